/*
 * Asks for one student's run time, chin-ups and sit-ups, then writes them after the roster fields
 * as one line of columns.
 */
#include "male_physical.h"

#include <iomanip>
#include <utility>

#include "answers.h"

bool Male_physical::get_results(Studrec record, Console& console) {
  set_record(std::move(record));
  // The && chain stops at the first answer that fails, so later questions are not asked.
  return ask_line(console, "Enter 2.4Km Run time in MM:SS (min sec format) ",
                  run_time) &&
         ask_whole_number(console,
                          "Enter no of chinups in  1 minute : ", chinups) &&
         ask_whole_number(console, "Enter no of situps in  1 minute :", situps);
}

void Male_physical::write_record(std::ostream& out) const {
  out << std::left << std::setw(25) << name << sex << std::fixed
      << std::setprecision(2) << std::setw(5) << decimal_field << std::setw(2)
      << integer_field << std::setw(5) << run_time << std::setw(2) << chinups
      << std::setw(2) << situps << std::endl;
}
