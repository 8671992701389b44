/*
 * Carries one run from the operator's answers to the results file, one student at a time. An outer
 * function owns the progress record and the message writer, and turns a returned stop into an exit
 * status; no stop means success. Within the run the roster is opened and counted first, then the
 * results file is opened, and the start mode chooses between replacing one line, going on after
 * saved lines and starting afresh. Each pass of the loop reads a roster record, asks for the
 * answers and writes the line before the next student begins.
 */
#include "update_run.h"

#include <cstdint>
#include <string>
#include <string_view>

#include "exit_status.h"
#include "female_physical.h"
#include "file_names.h"
#include "male_physical.h"
#include "message.h"
#include "platform.h"
#include "progress.h"
#include "redo.h"
#include "results_file.h"
#include "roster.h"
#include "run_messages.h"
#include "saved_results.h"
#include "stop.h"
#include "student_dialogue.h"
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
  if (start == Run_start::kRedo) progress.set_redo(redo_student);
  // Set up only now, so the count and the student to redo are already in `progress` before an
  // interrupt can reach on_interrupt().
  platform::Interrupt_guard interrupts(&Progress::on_interrupt, &progress);

  if (Step stop = results.open(roster.descriptor(),
                               /*must_exist=*/start == Run_start::kRedo)) {
    return stop;
  }
  if (start == Run_start::kRedo) {
    return redo_student_line(console, roster, results, redo_student,
                             roster_record, male, female);
  }

  Saved_results saved;
  saved.line_end = std::string(platform::native_line_end());
  // An empty file has nothing to go on from, so --resume then takes the other branch, just as a
  // first run does.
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
  } else if (Step stop = results.keep_previous()) {
    return stop;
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

  // Declared after `results` and so destroyed before it: on every way out the hook is cleared
  // while the Results_file it points to still exists.
  Sync_before_waiting sync_before_waiting(console.in, results);
  for (std::int32_t student = saved.students + 1; student <= count; ++student) {
    if (Step stop = roster.read_student(student, roster_record)) {
      stop->between_students = true;
      return stop;
    }
    if (!ask_student(console, roster_record, male, female, student)) {
      // Asked first, so that a failed sync is what the operator hears about, even when the answers
      // ended as well.
      if (Step stop = results.sync_failure()) return stop;
      return answers_ended(console);
    }
    write_student(results.stream(), roster_record, male, female);
    if (Step stop = results.line_written()) return stop;
  }

  roster.close();
  // Closing can still fail, so its result decides whether the whole run succeeded.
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
