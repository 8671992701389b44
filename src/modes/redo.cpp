// --redo N: one student asked again, the saved line replaced.

#include "redo.h"

#include <algorithm>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "exit_status.h"
#include "file_names.h"
#include "message.h"
#include "results_check.h"
#include "student_dialogue.h"
#include "studrec.h"

namespace {

// A value as the closing line shows it: as it stands, or quoted when it is
// empty or holds a blank or a control character, so that it can be seen.
std::string shown(std::string_view value) {
  bool plain = !value.empty();
  for (char c : value) {
    if (static_cast<unsigned char>(c) <= ' ' || c == '"') plain = false;
  }
  return plain ? std::string(value) : quote(value);
}

// "a", "a and b", "a, b and c".
std::string listed(const std::vector<std::string>& items) {
  std::string text;
  for (std::size_t i = 0; i < items.size(); ++i) {
    if (i > 0) text += i + 1 == items.size() ? " and " : ", ";
    text += items[i];
  }
  return text;
}

// The results of a student's line, as the closing line names them: each
// field that the saved line splits into, then, when the line does not split
// all the way, the fields from there on as one, with the saved text that
// --list shows across their columns.
struct Result_field {
  std::vector<std::string> names;  // one, or the unsplit fields
  std::string before;              // already shown as the line says it
  std::vector<std::string> now;
};

std::vector<Result_field> saved_fields(const Results_split& saved, bool male) {
  struct Field {
    const char* name;
    int index;  // in Results_split's order
    const std::string* value;
  };
  std::vector<Field> all = {{"run time", 0, &saved.run_time}};
  if (male) all.push_back({"chin-ups", 1, &saved.chinups});
  all.push_back({"sit-ups", 2, &saved.situps});
  std::vector<Result_field> fields;
  for (const Field& field : all) {
    if (field.index < saved.unsplit_from) {
      fields.push_back({{field.name}, shown(*field.value), {}});
    } else if (field.index == saved.unsplit_from) {
      fields.push_back({{field.name}, quote(*field.value), {}});
    } else {
      fields.back().names.push_back(field.name);
    }
  }
  return fields;
}

// The old and new results of a student.
std::vector<Result_field> result_fields(const Results_split& saved, bool male,
                                        const Male_physical& male_results,
                                        const Female_physical& female) {
  std::vector<std::string> now;
  now.push_back(shown(male ? male_results.run_time : female.run_time));
  if (male) now.push_back(std::to_string(male_results.chinups));
  now.push_back(std::to_string(male ? male_results.situps : female.situps));
  std::vector<Result_field> fields = saved_fields(saved, male);
  std::size_t next = 0;
  for (Result_field& field : fields) {
    for (std::size_t i = 0; i < field.names.size(); ++i) {
      field.now.push_back(now[next++]);
    }
  }
  return fields;
}

// What changed and what stayed: "sit-ups 25 is now 52 (run time 12:30 as
// before)"; unsplit fields: "run time, chin-ups and sit-ups "12:30.51020"
// are now 9:58, 5 and 6".
std::string changes(const std::vector<Result_field>& fields) {
  std::string changed;
  std::string kept;
  for (const Result_field& field : fields) {
    const std::string names = listed(field.names);
    const std::string now = listed(field.now);
    if (field.names.size() == 1 && field.before == now) {
      kept.append(kept.empty() ? "" : ", ")
          .append(names)
          .append(" ")
          .append(now);
    } else {
      changed.append(changed.empty() ? "" : ", ")
          .append(names)
          .append(" ")
          .append(field.before)
          .append(field.names.size() == 1 ? " is now " : " are now ")
          .append(now);
    }
  }
  if (changed.empty()) return "nothing changed (" + kept + " as before)";
  if (kept.empty()) return changed;
  return changed + " (" + kept + " as before)";
}

// What the results fields of a saved line hold, as a person reads them:
// "run time 12:30, sit-ups 25"; where the line does not split, the fields
// from there on with the saved text, quoted: "run time, chin-ups and
// sit-ups "12:30.51020"".
std::string saved_values(const Results_split& saved, bool male) {
  std::string values;
  for (const Result_field& field : saved_fields(saved, male)) {
    values +=
        (values.empty() ? "" : ", ") + listed(field.names) + " " + field.before;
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
    Failure no_such;
    no_such.what = Failure::What::kNoSuchStudent;
    no_such.file = kRosterFile;
    no_such.student = student;
    no_such.count = count;
    return no_such;
  }
  Saved_results saved;
  Saved_student kept;
  if (results.size_at_open() > 0) {
    if (Outcome failure = check_saved_results(results, roster, record, "--redo",
                                              &saved, {student, &kept})) {
      name_kept_roster(results, &*failure);
      return *failure;
    }
  }
  if (saved.students < student) {
    Failure not_saved;
    not_saved.what = Failure::What::kNotSavedYet;
    not_saved.file = kResultsFile;
    not_saved.student = student;
    not_saved.count = saved.students;
    return not_saved;
  }
  if (Outcome failure = results.begin_replacement(kept.line)) {
    return stop_of_failure(*failure);
  }
  const bool male_line = kept.record.sex == 'M';
  console.out << "Saved now: " << saved_values(kept.fields.results, male_line)
              << std::endl;
  if (!ask_student(console, kept.record, male, female, student)) {
    return answers_ended(console);
  }
  std::ostringstream line_stream;
  if (kept.fixed) Male_physical::set_notation(line_stream);
  write_student(line_stream, kept.record, male, female);
  const std::string line = line_stream.str();
  if (Outcome failure = results.replace_line(line, saved.line_end)) {
    return stop_of_failure(*failure);
  }
  console.new_line_if_prompt_open(console.out);
  console.out << "Student " << student << " "
              << quote(without_trailing_blanks(kept.record.name)) << ": "
              << changes(result_fields(kept.fields.results, male_line, male,
                                       female))
              << "." << std::endl;
  return std::nullopt;
}
