// One student's turn: the echo line and the questions.

#include "student_dialogue.h"

#include <algorithm>
#include <string>
#include <string_view>
#include <utility>

#include "stop.h"
#include "text_encoding.h"

bool ask_student(Console& console, const Studrec& record, Male_physical& male,
                 Female_physical& female, std::int32_t student) {
  console.student = student;
  type_in_encoding_of(record.name);
  // A terminal that shows UTF-8 shows a Windows-1252 name as the Windows
  // console does; everywhere else the name's bytes go out as they stand.
  const bool convert = console.names_in_utf8 && !is_utf8(record.name);
  constexpr std::string_view kBefore = "\nStudent: ";
  char line[64];
  if (!convert && record.name.size() <= sizeof line - kBefore.size() - 5) {
    // The echo line in one piece: the usual name fits.
    char* end = std::copy(kBefore.begin(), kBefore.end(), line);
    end = std::copy(record.name.begin(), record.name.end(), end);
    *end++ = ' ';
    *end++ = '(';
    *end++ = record.sex;
    *end++ = ')';
    *end++ = '\n';
    put_text(console.out,
             std::string_view(line, static_cast<std::size_t>(end - line)));
  } else {
    console.out << kBefore
                << (convert ? windows_1252_to_utf8(record.name) : record.name)
                << " (" << record.sex << ")\n";
  }
  if (record.sex == 'M') return male.get_results(record, console);
  return female.get_results(record, console);
}

void write_student(std::ostream& out, const Studrec& record,
                   const Male_physical& male, const Female_physical& female) {
  if (record.sex == 'M') {
    male.write_record(out);
  } else {
    female.write_record(out);
  }
}

Stop answers_ended(const Console& console) {
  Failure ended;
  ended.error = console.in.error();
  ended.what = ended.error.failed() ? Failure::What::kAnswersUnreadable
                                    : Failure::What::kAnswersEnded;
  Stop stop(std::move(ended));
  stop.said = Stop::Said::kWithProgress;
  return stop;
}
