#include "update_run.h"

#include <cstdint>
#include <ios>
#include <sstream>
#include <string>
#include <string_view>

#include "female_physical.h"
#include "male_physical.h"
#include "message.h"
#include "platform.h"
#include "progress.h"
#include "results_file.h"
#include "roster.h"
#include "run_messages.h"
#include "saved_results.h"
#include "stop.h"
#include "studrec.h"

namespace {

// While it lives, every read of the operator's answers that would wait
// first hands the results written so far to the disk.
class Sync_before_waiting {
 public:
  Sync_before_waiting(Text_input& in, Results_file& results) : in_(in) {
    in_.set_wait_hook(&Results_file::sync_before_wait, &results);
  }
  ~Sync_before_waiting() { in_.set_wait_hook(nullptr, nullptr); }
  Sync_before_waiting(const Sync_before_waiting&) = delete;
  Sync_before_waiting& operator=(const Sync_before_waiting&) = delete;

 private:
  Text_input& in_;
};

// Why the operator's answers stopped before a student was complete.
Stop answers_ended(const Console& console) {
  std::string why =
      console.in.error() != 0
          ? std::string("cannot be read (") +
                platform::error_text(console.in.error()) + ")"
          : std::string("input ended");
  return Stop{kExitInputEnded, std::string(kStandardInputName), why,
              /*in_progress=*/true};
}

// Shows `record` and asks for its results, into the male or the female
// record by its sex. Returns whether every answer came.
bool ask_student(Console& console, const Studrec& record, Male_physical& male,
                 Female_physical& female) {
  console.out << "\nStudent: " << record.name << " (" << record.sex << ")"
              << std::endl;
  if (record.sex == 'M') return male.get_results(record, console);
  return female.get_results(record, console);
}

// The results line of the student just asked, for a file whose stream is
// in the notation `fixed` says.
std::string results_line_of(const Studrec& record, const Male_physical& male,
                            const Female_physical& female, bool fixed) {
  std::ostringstream line;
  if (fixed) Male_physical::set_notation(line);
  if (record.sex == 'M') {
    male.write_record(line);
  } else {
    female.write_record(line);
  }
  return line.str();
}

// The results fields of a results line, its first `columns` bytes left out.
std::string results_fields(std::string_view line, std::size_t columns) {
  line = line.substr(std::min(columns, line.size()));
  if (!line.empty() && line.back() == '\n') line.remove_suffix(1);
  std::size_t end = line.find_last_not_of(' ');
  return std::string(line.substr(0, end == std::string_view::npos ? 0 : end + 1));
}

// --redo: asks the saved student `student` again and replaces that line.
Step redo(Console& console, Roster& roster, Results_file& results,
          Progress& progress, std::int32_t student, Studrec& record,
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
  progress.set_redo(student);
  if (!ask_student(console, kept.record, male, female)) {
    return answers_ended(console);
  }
  std::string line = results_line_of(kept.record, male, female, kept.fixed);
  if (Step stop = results.replace_line(kept.line, line, saved.line_end)) {
    return stop;
  }
  console.out << "Student " << student << " "
              << quote(std::string(kept.record.name.substr(
                     0, kept.record.name.find_last_not_of(' ') + 1)))
              << ": " << quote(results_fields(kept.line.head, kept.columns))
              << " is now " << quote(results_fields(line, kept.columns)) << "."
              << std::endl;
  return std::nullopt;
}

Step run(Console& console, Run_start start, std::int32_t redo_student,
         Progress& progress) {
  Roster roster;
  Results_file results(progress);
  Studrec roster_record;
  Male_physical male;
  Female_physical female;

  // The count is read before the results file is touched, so that a roster
  // without one leaves an earlier results file as it was.
  if (Step stop = roster.open()) return stop;
  const std::int32_t count = roster.count();
  progress.set_count(count);
  platform::Interrupt_guard interrupts(&Progress::on_interrupt, &progress);

  if (Step stop = results.open(roster.descriptor())) return stop;
  if (start == Run_start::kRedo) {
    return redo(console, roster, results, progress, redo_student,
                roster_record, male, female);
  }

  Saved_results saved;
  saved.line_end = std::string(platform::native_line_end());
  if (start == Run_start::kResume && results.size_at_open() > 0) {
    if (Step stop = check_saved_results(results, roster, roster_record,
                                        "--resume", &saved)) {
      return stop;
    }
    if (saved.students == count) {
      console.out << "All " << counted(count, "student")
                  << " are already saved in " << kResultsFile
                  << "; nothing to do." << std::endl;
      return std::nullopt;
    }
  } else {
    // Only results are worth keeping: a file that holds the count line
    // alone never replaces an earlier copy.
    int error = 0;
    bool holds_results = results.holds_results(&error);
    if (error != 0) {
      return Stop{kExitCannotCreate, kResultsFile, platform::error_text(error)};
    }
    if (holds_results) {
      if (Step stop = results.keep_previous()) return stop;
    }
  }

  if (Step stop =
          results.start(saved.length, saved.students, saved.line_end, count)) {
    return stop;
  }
  if (saved.fixed) Male_physical::set_notation(results.stream());
  if (saved.length > 0) {
    console.out << "Going on from student " << saved.students + 1 << " of "
                << count << "; " << saved.students
                << (saved.students == 1 ? " is" : " are") << " saved in "
                << kResultsFile << "." << std::endl;
  }

  Sync_before_waiting sync_before_waiting(console.in, results);
  for (std::int32_t student = saved.students + 1; student <= count; ++student) {
    if (Step stop = roster.read_student(student, roster_record)) return stop;
    if (!ask_student(console, roster_record, male, female)) {
      if (Step stop = results.sync_failure()) return stop;
      return answers_ended(console);
    }
    if (roster_record.sex == 'M') {
      male.write_record(results.stream());
    } else {
      female.write_record(results.stream());
    }
    if (Step stop = results.line_written()) return stop;
  }

  roster.close();
  return results.close();
}

}  // namespace

int update_run(Console& console, Run_start start, std::int32_t redo_student) {
  Progress progress;
  Run_messages messages(console, progress);
  console.out << "after decclaration\\ " << std::endl;
  if (Step stop = run(console, start, redo_student, progress)) {
    return messages.say(*stop);
  }
  console.out.flush();
  return kExitOk;
}
