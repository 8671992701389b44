#include "female_physical.h"

#include <iomanip>
#include <utility>

#include "answers.h"

bool Female_physical::get_results(Studrec record, Console& console) {
  set_record(std::move(record));
  return ask_line(console, "2.4Km road run time in MM:SS (min ses forMAT) ",
                  run_time) &&
         ask_whole_number(console, "Enter no of situps in  1 minute :", situps);
}

void Female_physical::write_record(std::ostream& out) const {
  out << std::left << std::setw(25) << name << sex << std::setw(5)
      << decimal_field << std::setw(2) << integer_field << std::setw(5)
      << run_time << "  " << std::setw(2) << situps << std::endl;
}
