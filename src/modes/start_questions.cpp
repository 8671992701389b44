// What a person at a terminal is asked before the first student.

#include "start_questions.h"

#include <cctype>
#include <istream>
#include <ostream>
#include <string>
#include <string_view>

#include "file_names.h"
#include "message.h"
#include "written_at.h"

namespace {

// The answer on one line, its blanks dropped and in lower case; false when
// the answers ended.
bool read_answer(Console& console, std::string* answer) {
  std::string line;
  if (!std::getline(console.in, line)) return false;
  answer->clear();
  for (char c : line) {
    // A line of blanks alone ends up empty, the same as a bare Enter, and " Yes " comes out as
    // "yes".
    if (c != ' ' && c != '\t') {
      // tolower is defined only for unsigned char values and EOF, so a byte above 127 must not
      // reach it as a negative char.
      answer->push_back(
          static_cast<char>(std::tolower(static_cast<unsigned char>(c))));
    }
  }
  return true;
}

// Expects an answer already stripped and lowered by read_answer; an empty one is Enter alone, the
// default choice of the prompts.
bool is_yes(const std::string& answer) {
  return answer.empty() || answer == "y" || answer == "yes";
}

}  // namespace

bool go_on_with_roster(Console& console, const Roster_findings& findings) {
  for (const std::string& finding : findings.likely) {
    report(console.err, kRosterFile, finding);
  }
  // The count can exceed the list: with 12 likely mistakes and 10 listed, the last line speaks of
  // 2 more.
  if (findings.likely_count >
      static_cast<std::int64_t>(findings.likely.size())) {
    report(console.err, kRosterFile,
           "and " +
               counted(findings.likely_count -
                           static_cast<std::int64_t>(findings.likely.size()),
                       "more likely mistake") +
               " (" + typed_command("--check") + " lists them all)");
  }
  console.out << "Press Enter to go on with this roster, or Ctrl-C to stop "
                 "and mend "
              << kRosterFile << ": " << std::flush;
  std::string answer;
  // What is typed does not matter here: a line of any content goes on, and only the end of the
  // answers gives false.
  return read_answer(console, &answer);
}

Restart ask_to_go_on(Console& console, std::int32_t saved, std::int32_t count,
                     std::int64_t written) {
  console.out << kResultsFile << " holds " << saved << " of " << count
              << " students of an unfinished run (written "
              << written_at(written) << ")." << std::endl;
  // An answer that is neither yes nor no brings the prompt back; the end of the answers must leave
  // the loop, or it would never finish.
  for (;;) {
    // With 12 saved this offers student 13 and says "the 12 stay kept"; with 1 saved, "the 1 stays
    // kept".
    console.out << "Press Enter to go on from student " << saved + 1
                << ", or type N and Enter to start the class again (the "
                << saved << (saved == 1 ? " stays" : " stay")
                << " kept): " << std::flush;
    std::string answer;
    if (!read_answer(console, &answer)) return Restart::kAnswersEnded;
    if (is_yes(answer)) return Restart::kGoOn;
    if (answer == "n" || answer == "no") return Restart::kStartAgain;
  }
}

bool start_new_week(Console& console, std::int32_t count,
                    std::int64_t written) {
  console.out << kResultsFile << " holds the whole class ("
              << counted(count, "student") << ", written "
              << written_at(written) << ")." << std::endl;
  // There is no answer for no: "n" only repeats the prompt, and false comes from the end of the
  // answers alone.
  for (;;) {
    console.out << "Press Enter to start a new week (those results are kept "
                   "and --history lists them), or Ctrl-C to stop: "
                << std::flush;
    std::string answer;
    if (!read_answer(console, &answer)) return false;
    if (is_yes(answer)) return true;
  }
}
