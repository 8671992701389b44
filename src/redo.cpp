#include "redo.h"

#include <algorithm>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "exit_status.h"
#include "file_names.h"
#include "message.h"
#include "saved_results.h"
#include "student_dialogue.h"
#include "studrec.h"

namespace {

// One result of a student, as the closing line names it.
struct Result_field {
  std::string name;
  std::string before;
  std::string now;
};

// A value as the closing line shows it: as it stands, or quoted when it is
// empty or holds a blank or a control character, so that it can be seen.
std::string shown(std::string_view value) {
  bool plain = !value.empty();
  for (char c : value) {
    if (static_cast<unsigned char>(c) <= ' ' || c == '"') plain = false;
  }
  return plain ? std::string(value) : quote(value);
}

// Where a field of a results line ends.
enum class Field_end {
  kItsWidth,  // after its columns
  kLineEnd,   // at the line's end: the last field, which a wider value may
              // have lengthened
};

// The field of `width` columns at `offset` of a results line's tail, blanks
// at its end dropped.
std::string field_at(std::string_view tail, std::size_t offset,
                     std::size_t width, Field_end end) {
  if (offset >= tail.size()) return "";
  tail = tail.substr(
      offset, end == Field_end::kLineEnd ? std::string_view::npos : width);
  return std::string(without_trailing_blanks(tail));
}

// Which results a student's line holds.
enum class Results_held {
  kWithChinups,  // a male student's: run time, chin-ups, sit-ups
  kNoChinups,    // a female student's: run time, sit-ups
};

Results_held results_held(const Studrec& record) {
  return record.sex == 'M' ? Results_held::kWithChinups
                           : Results_held::kNoChinups;
}

// What changed and what stayed: "sit-ups 25 is now 52 (run time 12:30 as
// before)".
std::string changes(const std::vector<Result_field>& fields) {
  std::string changed;
  std::string kept;
  for (const Result_field& field : fields) {
    if (field.before == field.now) {
      kept += (kept.empty() ? "" : ", ") + field.name + " " + shown(field.now);
    } else {
      changed += (changed.empty() ? "" : ", ") + field.name + " " +
                 shown(field.before) + " is now " + shown(field.now);
    }
  }
  if (changed.empty()) return "nothing changed (" + kept + " as before)";
  if (kept.empty()) return changed;
  return changed + " (" + kept + " as before)";
}

// The results part of a saved line: after its first `columns` bytes, its
// line end left out.
std::string_view results_tail(std::string_view line, std::size_t columns) {
  std::string_view tail = line.substr(std::min(columns, line.size()));
  if (!tail.empty() && tail.back() == '\n') tail.remove_suffix(1);
  return tail;
}

// The results a saved line holds in the columns a run writes them: the run
// time, the chin-ups of a male student and the sit-ups, each as `before`.
std::vector<Result_field> saved_fields(std::string_view tail,
                                       Results_held held) {
  constexpr std::size_t kCounts = Studrec::kRunTimeWidth;
  constexpr std::size_t kSitups = kCounts + Studrec::kCountWidth;
  std::vector<Result_field> fields;
  fields.push_back(
      {"run time",
       field_at(tail, 0, Studrec::kRunTimeWidth, Field_end::kItsWidth), ""});
  if (held == Results_held::kWithChinups) {
    fields.push_back(
        {"chin-ups",
         field_at(tail, kCounts, Studrec::kCountWidth, Field_end::kItsWidth),
         ""});
  }
  fields.push_back(
      {"sit-ups", field_at(tail, kSitups, 0, Field_end::kLineEnd), ""});
  return fields;
}

// The results of the line before and after.
std::vector<Result_field> result_fields(std::string_view old_line,
                                        std::size_t columns, Results_held held,
                                        const Male_physical& male,
                                        const Female_physical& female) {
  const bool male_line = held == Results_held::kWithChinups;
  std::vector<Result_field> fields =
      saved_fields(results_tail(old_line, columns), held);
  fields.front().now = male_line ? male.run_time : female.run_time;
  if (male_line) fields[1].now = std::to_string(male.chinups);
  fields.back().now = std::to_string(male_line ? male.situps : female.situps);
  return fields;
}

// What the results fields of a saved line hold, as a person reads them:
// "run time 12:30, sit-ups 25"; the fields as they stand, quoted, when a
// value wider than its column moved the next ones.
std::string saved_values(std::string_view line, std::size_t columns,
                         Results_held held) {
  std::string_view tail = results_tail(line, columns);
  std::string_view results = without_trailing_blanks(tail);
  if (results.size() > Studrec::kRunTimeWidth + 2 * Studrec::kCountWidth) {
    return quote(results);
  }
  std::string values;
  for (const Result_field& field : saved_fields(tail, held)) {
    values += (values.empty() ? "" : ", ") + field.name + " " + field.before;
  }
  return values;
}

}  // namespace

Step redo_student_line(const Redo_context& run, std::int32_t student) {
  Console& console = run.console;
  Roster& roster = run.roster;
  Results_file& results = run.results;
  Studrec& record = run.record;
  Male_physical& male = run.male;
  Female_physical& female = run.female;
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
                                        &saved, {student, &kept})) {
      name_kept_roster(results, &*stop);
      return stop;
    }
  }
  if (saved.students < student) {
    return Stop{kExitDataError, kResultsFile,
                "student " + std::to_string(student) +
                    " is not saved yet; run 'fitness_update --resume' to go on "
                    "from student " +
                    std::to_string(saved.students + 1)};
  }
  if (Step stop = results.begin_replacement(kept.line)) return stop;
  console.out << "Saved now: "
              << saved_values(kept.line.head, kept.columns,
                              results_held(kept.record))
              << std::endl;
  if (!ask_student(console, kept.record, male, female, student)) {
    return answers_ended(console);
  }
  std::ostringstream line_stream;
  if (kept.fixed) Male_physical::set_notation(line_stream);
  write_student(line_stream, kept.record, male, female);
  const std::string line = line_stream.str();
  if (Step stop = results.replace_line(line, saved.line_end)) {
    return stop;
  }
  console.new_line_if_prompt_open(console.out);
  console.out << "Student " << student << " "
              << quote(without_trailing_blanks(kept.record.name)) << ": "
              << changes(result_fields(kept.line.head, kept.columns,
                                       results_held(kept.record), male, female))
              << "." << std::endl;
  return std::nullopt;
}
