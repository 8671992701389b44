/*
 * Picks by the record's sex which of the two physicals asks a student's questions and writes the
 * results, and words the stop for answers that run out.
 */
#include "student_dialogue.h"

#include <string>

#include "exit_status.h"
#include "file_names.h"
#include "platform.h"

bool ask_student(Console& console, const Studrec& record, Male_physical& male,
                 Female_physical& female) {
  console.out << "\nStudent: " << record.name << " (" << record.sex << ")\n";
  if (record.sex == 'M') return male.get_results(record, console);
  return female.get_results(record, console);
}

void write_student(std::ostream& out, const Studrec& record,
                   const Male_physical& male, const Female_physical& female) {
  // The same test as in ask_student(), so that the object written is the one that was asked; any
  // letter but M takes the female branch.
  if (record.sex == 'M') {
    male.write_record(out);
  } else {
    female.write_record(out);
  }
}

Stop answers_ended(const Console& console) {
  std::string why = console.in.error() != 0
                        ? std::string("cannot be read (") +
                              platform::error_text(console.in.error()) + ")"
                        : std::string("input ended");
  return Stop{kExitInputEnded, std::string(kStandardInputName), why,
              /*in_progress=*/true};
}
