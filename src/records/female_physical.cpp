// A female student's results: run time and sit-ups.

#include "female_physical.h"

#include <utility>

#include "questions.h"
#include "results_line_writer.h"
#include "typing_slips.h"

bool Female_physical::get_results(Studrec record, Console& console) {
  set_record(std::move(record));
  if (!ask_line(console, "2.4Km road run time in MM:SS (min ses forMAT) ",
                run_time)) {
    return false;
  }
  note_run_time(console, run_time);
  if (!ask_whole_number(console, kSitupsPrompt, situps)) return false;
  note_count(console, "sit-ups", situps);
  return true;
}

void Female_physical::write_record(std::ostream& out) const {
  out.setf(std::ios_base::left, std::ios_base::adjustfield);
  Results_line_writer line(out);
  write_roster_fields(line);  // the decimal field in the notation `out` holds
  line.text(run_time, kRunTimeWidth);
  line.text("", kCountWidth);  // where a male line has the chin-ups
  line.number(situps, kCountWidth);
  line.end();
}
