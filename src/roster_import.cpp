#include "roster_import.h"

#include "exit_status.h"
#include "message.h"

int import_roster(Console& console, const std::string& csv_path) {
  report(console.err, csv_path, "cannot import yet");
  return kExitUsage;
}
