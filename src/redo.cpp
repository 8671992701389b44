#include "redo.h"

#include <algorithm>
#include <sstream>
#include <string>
#include <string_view>

#include "exit_status.h"
#include "file_names.h"
#include "message.h"
#include "platform.h"
#include "saved_results.h"
#include "student_dialogue.h"
#include "studrec.h"

namespace {

// The results fields of a results line, its first `columns` bytes and its
// line end left out: "12:30  25".
std::string results_fields(std::string_view line, std::size_t columns) {
  line = line.substr(std::min(columns, line.size()));
  if (!line.empty() && line.back() == '\n') line.remove_suffix(1);
  return std::string(without_trailing_blanks(line));
}

// What the results fields of a saved line hold, as a person reads them:
// "run time 12:30, sit-ups 25"; the fields as they stand when a value wider
// than its column moved the next ones.
std::string saved_values(std::string_view line, std::size_t columns,
                         bool male) {
  std::string_view results = line.substr(std::min(columns, line.size()));
  if (!results.empty() && results.back() == '\n') results.remove_suffix(1);
  results = without_trailing_blanks(results);
  constexpr std::size_t kRunTime = Studrec::kRunTimeWidth;
  constexpr std::size_t kCount = Studrec::kCountWidth;
  if (results.size() > kRunTime + 2 * kCount) return quote(results);
  auto field = [&](std::size_t from, std::size_t width) {
    return std::string(without_trailing_blanks(
        results.substr(std::min(from, results.size()), width)));
  };
  std::string values = "run time " + field(0, kRunTime);
  if (male) values += ", chin-ups " + field(kRunTime, kCount);
  return values + ", sit-ups " + field(kRunTime + kCount, kCount);
}

}  // namespace

Step redo_student_line(Console& console, Roster& roster, Results_file& results,
                       std::int32_t student, Studrec& record,
                       Male_physical& male, Female_physical& female) {
  const std::int32_t count = roster.count();
  if (student > count) {
    return Stop{kExitUsage, kRosterFile,
                "--redo " + std::to_string(student) + ": there is no student " +
                    std::to_string(student) + "; the roster has " +
                    counted(count, "student")};
  }
  Saved_results saved;
  Saved_student kept;
  if (results.size_at_open() > 0) {
    if (Step stop = check_saved_results(results, roster, record, "--redo",
                                        &saved, student, &kept)) {
      return stop;
    }
  }
  if (saved.students < student) {
    return Stop{kExitBadRoster, kResultsFile,
                "student " + std::to_string(student) +
                    " is not saved yet; run 'fitness_update --resume' to go on "
                    "from student " +
                    std::to_string(saved.students + 1)};
  }
  if (Step stop = results.begin_replacement(kept.line)) return stop;
  console.out << "Saved now: "
              << saved_values(kept.line.head, kept.columns,
                              kept.record.sex == 'M')
              << std::endl;
  if (!ask_student(console, kept.record, male, female)) {
    return answers_ended(console);
  }
  std::ostringstream line_stream;
  if (kept.fixed) Male_physical::set_notation(line_stream);
  write_student(line_stream, kept.record, male, female);
  const std::string line = line_stream.str();
  if (Step stop = results.replace_line(line, saved.line_end)) {
    return stop;
  }
  console.out.flush();
  if (platform::standard_output_line_open()) console.out << '\n';
  console.out << "Student " << student << " "
              << quote(without_trailing_blanks(kept.record.name)) << ": "
              << quote(results_fields(kept.line.head, kept.columns))
              << " is now " << quote(results_fields(line, kept.columns)) << "."
              << std::endl;
  return std::nullopt;
}
