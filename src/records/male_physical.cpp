// A male student's results: run time, chin-ups and sit-ups.

#include "male_physical.h"

#include <utility>

#include "questions.h"
#include "results_line_writer.h"
#include "typing_slips.h"

bool Male_physical::get_results(Studrec record, Console& console) {
  set_record(std::move(record));
  if (!ask_line(console, "Enter 2.4Km Run time in MM:SS (min sec format) ",
                run_time)) {
    return false;
  }
  note_run_time(console, run_time);
  if (!ask_whole_number(console,
                        "Enter no of chinups in  1 minute : ", chinups)) {
    // The run time just typed stays in the record here, while both counts keep their earlier
    // values.
    return false;
  }
  note_count(console, "chin-ups", chinups);
  // Typing "8 30" at the chin-ups question answers this one too: the 30 stays in the input and is
  // read here.
  if (!ask_whole_number(console, kSitupsPrompt, situps)) return false;
  note_count(console, "sit-ups", situps);
  return true;
}

void Male_physical::set_notation(std::ostream& out) {
  out.setf(std::ios_base::fixed, std::ios_base::floatfield);
  // With fixed set this counts digits after the point; without it, significant digits.
  out.precision(2);
}

void Male_physical::write_record(std::ostream& out) const {
  out.setf(std::ios_base::left, std::ios_base::adjustfield);
  // Must come before the roster fields, whose decimal is written in the notation the stream holds:
  // 7.5 goes out as 7.50.
  set_notation(out);
  Results_line_writer line(out);
  write_roster_fields(line);
  line.text(run_time, kRunTimeWidth);
  line.number(chinups, kCountWidth);
  line.number(situps, kCountWidth);
  line.end();
}
