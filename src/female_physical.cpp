/*
 * Asks for a female student's two results and writes them after her roster fields as one line of
 * columns.
 */
#include "female_physical.h"

#include <utility>

#include "answers.h"
#include "results_line.h"

bool Female_physical::get_results(Studrec record, Console& console) {
  set_record(std::move(record));
  // When the run time is not obtained, the second question is not asked and the result is false.
  return ask_line(console, "2.4Km road run time in MM:SS (min ses forMAT) ",
                  run_time) &&
         ask_whole_number(console, "Enter no of situps in  1 minute :", situps);
}

void Female_physical::write_record(std::ostream& out) const {
  // Left adjustment stays set on `out` after the return.
  out.setf(std::ios_base::left, std::ios_base::adjustfield);
  Results_line line(out);
  line.text(name, 25);
  line.character(sex);
  line.decimal(decimal_field, 5);  // in the notation `out` holds
  line.number(integer_field, 2);
  line.text(run_time, 5);
  line.text("  ", 0);  // where a male line has the chin-ups
  line.number(situps, 2);
  line.end();
}
