// fitness_update: brings a class roster up to date with the results of a
// physical-fitness test. Reads the roster "store.dat", asks the operator for
// each student's results and writes "stud_rec.dat".

#include "console.h"
#include "fitness_update.h"
#include "message.h"
#include "platform.h"

int main(int argc, char** argv) {
  platform::prepare_standard_descriptors();
  if (argc > 0) set_started_as(argv[0]);
  return fitness_update(platform::arguments(argc, argv), standard_console());
}
