// The run: every student asked and saved, or the rest after the saved.

#include "update_run.h"

#include <cstdint>
#include <initializer_list>
#include <string>
#include <string_view>
#include <utility>

#include "exit_status.h"
#include "female_physical.h"
#include "file_names.h"
#include "interrupt_ledger.h"
#include "male_physical.h"
#include "message.h"
#include "redo.h"
#include "results_check.h"
#include "results_file.h"
#include "roster.h"
#include "roster_mistakes.h"
#include "start_questions.h"
#include "stop.h"
#include "stop_messages.h"
#include "student_dialogue.h"
#include "studrec.h"

namespace {

// While it lives, every read of the operator's answers that would wait
// first hands the results written so far to the disk; a failure there ends
// the answers, and failure() tells why.
class Sync_before_waiting {
 public:
  Sync_before_waiting(Text_input& in, Results_file& results)
      : in_(in), results_(results) {
    in_.set_wait_hook(&Sync_before_waiting::sync, this);
  }
  ~Sync_before_waiting() { in_.set_wait_hook(nullptr, nullptr); }
  Sync_before_waiting(const Sync_before_waiting&) = delete;
  Sync_before_waiting& operator=(const Sync_before_waiting&) = delete;

  // Why the answers ended, when a sync before a wait failed: another
  // program's change of the file, met first, before the last sync that
  // failed; std::nullopt when none did.
  Outcome failure() const { return taken_over_ ? taken_over_ : sync_failed_; }

 private:
  static bool sync(void* self) {
    auto& waiting = *static_cast<Sync_before_waiting*>(self);
    Outcome failure = waiting.results_.sync_before_wait();
    if (!failure) return true;
    if (failure->what == Failure::What::kSyncFailed) {
      waiting.sync_failed_ = std::move(failure);
    } else if (!waiting.taken_over_) {
      waiting.taken_over_ = std::move(failure);
    }
    return false;
  }

  Text_input& in_;
  Results_file& results_;
  Outcome taken_over_;
  Outcome sync_failed_;
};

// The stop of a failure of the results file once the run has begun
// writing it: a write or a sync that failed (`failed`, as the call tells
// them) is said with the run's progress; another program's change of the
// file alone.
Stop stop_with_progress(const Failure& failure,
                        std::initializer_list<Failure::What> failed) {
  Stop stop = stop_of_failure(failure);
  for (Failure::What what : failed) {
    if (failure.what == what) stop.said = Stop::Said::kWithProgress;
  }
  return stop;
}

// What a run writes afresh goes on from: nobody saved, the system's line
// end.
Saved_results nothing_saved() {
  Saved_results saved;
  saved.line_end = std::string(platform::traits().line_end);
  return saved;
}

// What the results file holds of this roster, as --resume checks it.
enum class Held {
  kNothing,     // no saved student of this roster
  kUnfinished,  // some of its students, *saved says how far it went
  kWholeClass,  // every one of its students
};

// What `results` holds of `roster`. The roster is back at its first student
// afterwards, unless the run is unfinished.
Step held_results(Results_file& results, Roster& roster, Studrec& record,
                  Saved_results* saved, Held* held) {
  *held = Held::kNothing;
  if (results.size_at_open() > 0 &&
      !check_saved_results(results, roster, record, "--resume", saved) &&
      saved->students >= 1) {
    *held = saved->students < roster.count() ? Held::kUnfinished
                                             : Held::kWholeClass;
  }
  if (*held == Held::kUnfinished) return std::nullopt;
  *saved = nothing_saved();
  return roster.rewind();
}

// At the end of a run at a terminal: how many are saved and where the
// results that the file held before went.
void say_where_results_are(Console& console, const Results_file& results,
                           const Interrupt_ledger& progress,
                           std::int32_t count) {
  // A line of its own, even after an answer typed ahead on the line before
  // (at a terminal the echo of an Enter leaves an empty line then).
  if (!console.typed) return;
  console.new_line_if_prompt_open(console.out);
  console.out << counted(count, "student") << " saved in " << kResultsFile;
  if (progress.previous_kept()) {
    console.out << "; the results it held before are in "
                << kPreviousResultsFile;
    if (!results.earlier_kept_as().empty()) {
      console.out << ", and what " << kPreviousResultsFile << " held in "
                  << results.earlier_kept_as();
    }
  }
  console.out << "." << std::endl;
}

// The run's steps once the roster is checked and the interrupt guard is up,
// with `results` not open yet.
Step ask_and_save(Console& console, const Run_request& request,
                  Interrupt_ledger& progress, Roster& roster,
                  const Roster_findings& findings, Results_file& results);

Step run(Console& console, const Run_request& request,
         Interrupt_ledger& progress) {
  using Kind = Run_request::Kind;
  const std::int32_t redo_student = request.student;
  Roster roster;

  // The count is read before the results file is touched, so that a roster
  // without one leaves an earlier results file as it was; and the whole
  // roster is read once, so that one that would stop the run part way is
  // refused before the first question.
  if (Step stop = roster.open()) return stop;
  Roster_findings findings;
  if (Step stop =
          check_before_run(roster, console.typed ? &findings : nullptr)) {
    return stop;
  }
  const std::int32_t count = roster.count();
  progress.set_count(count);
  if (request.kind == Kind::kOneAgain) progress.set_redo(redo_student);
  Interrupt_ledger::Guard interrupts(progress);
  // Declared after the guard, so that whatever the results file does when
  // it closes (its sync, removing its copy) is still under it.
  Results_file results(progress);
  Step stop =
      ask_and_save(console, request, progress, roster, findings, results);
  // A stop may follow another program's change of the file while the run
  // waited: then the lines are saved beside it, and that is the stop to say.
  if (stop) {
    if (Outcome changed = results.close_after_stop()) {
      return stop_of_failure(*changed);
    }
  }
  return stop;
}

// Where the run starts, in *saved: nobody saved when it writes the results
// afresh, else after the students saved (--resume, or an unfinished run
// that the operator at a terminal chooses to go on with). *ask is false when
// every student is saved already (and that was said).
Step choose_start(Console& console, Run_request::Kind kind, Roster& roster,
                  Studrec& record, Results_file& results, Saved_results* saved,
                  bool* ask) {
  using Kind = Run_request::Kind;
  const std::int32_t count = roster.count();
  *ask = true;
  *saved = nothing_saved();
  if (kind == Kind::kAllStudents && console.typed) {
    Held held = Held::kNothing;
    if (Step stop = held_results(results, roster, record, saved, &held)) {
      return stop;
    }
    if (held == Held::kWholeClass &&
        !start_new_week(console, count, results.modified_at_open())) {
      return answers_ended(console);
    }
    if (held == Held::kUnfinished) {
      switch (ask_to_go_on(console, saved->students, count,
                           results.modified_at_open())) {
        case Restart::kGoOn:
          kind = Kind::kRestAfterSaved;
          break;
        case Restart::kStartAgain:
          *saved = nothing_saved();
          if (Step stop = roster.rewind()) return stop;
          break;
        case Restart::kAnswersEnded:
          return answers_ended(console);
      }
    }
  } else if (kind == Kind::kRestAfterSaved && results.size_at_open() > 0) {
    if (Outcome failure =
            check_saved_results(results, roster, record, "--resume", saved)) {
      name_kept_roster(results, &*failure);
      return *failure;
    }
    if (saved->students == count) {
      console.out << "All " << counted(count, "student")
                  << " are already saved in " << kResultsFile
                  << "; nothing to do." << std::endl;
      *ask = false;
      return std::nullopt;
    }
  }
  // A run that writes the results afresh keeps what the file held first.
  if (kind == Kind::kAllStudents) {
    if (Outcome failure = results.keep_previous()) {
      return stop_of_failure(*failure);
    }
  }
  return std::nullopt;
}

// Asks each student after the `saved` ones and writes each line as it is
// complete; the file is synced before each wait for an answer.
Step ask_students(Console& console, Roster& roster, Results_file& results,
                  const Saved_results& saved) {
  const std::int32_t count = roster.count();
  Studrec record;
  Male_physical male;
  Female_physical female;
  if (Outcome failure =
          results.start(saved.length, saved.students, saved.line_end, count)) {
    // Its cut and its count line come before any student.
    return stop_with_progress(*failure, {Failure::What::kSyncFailed});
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
    if (Step stop = roster.read_student(student, record)) {
      stop->said = Stop::Said::kBetweenStudents;
      return stop;
    }
    if (!ask_student(console, record, male, female, student)) {
      if (Outcome failure = sync_before_waiting.failure()) {
        return stop_with_progress(*failure, {Failure::What::kSyncFailed});
      }
      return answers_ended(console);
    }
    results.note_wait_over();
    write_student(results.stream(), record, male, female);
    if (Outcome failure = results.line_written()) {
      return stop_with_progress(
          *failure, {Failure::What::kWriteFailed, Failure::What::kSyncFailed});
    }
  }
  return std::nullopt;
}

Step ask_and_save(Console& console, const Run_request& request,
                  Interrupt_ledger& progress, Roster& roster,
                  const Roster_findings& findings, Results_file& results) {
  using Kind = Run_request::Kind;
  const bool redo = request.kind == Kind::kOneAgain;
  if (Outcome failure = results.open(
          roster.descriptor(), redo ? Results_file::When_missing::kRefuse
                                    : Results_file::When_missing::kCreate)) {
    return stop_of_failure(*failure);
  }
  if (findings.likely_count > 0 && !go_on_with_roster(console, findings)) {
    results.remove_if_made_unused();
    return answers_ended(console);
  }
  if (redo) {
    Studrec record;
    Male_physical male;
    Female_physical female;
    return redo_student_line({console, roster, results, record, male, female},
                             request.student);
  }
  Saved_results saved;
  Studrec record;
  bool ask = true;
  if (Step stop = choose_start(console, request.kind, roster, record, results,
                               &saved, &ask)) {
    return stop;
  }
  if (!ask) return std::nullopt;
  if (Step stop = ask_students(console, roster, results, saved)) return stop;
  roster.close();
  if (Outcome failure = results.close()) return stop_of_failure(*failure);
  say_where_results_are(console, results, progress, roster.count());
  return std::nullopt;
}

}  // namespace

int update_run(Console& console, const Run_request& request) {
  Interrupt_ledger progress;
  Stop_messages messages(console, progress);
  console.out << "after decclaration\\ " << std::endl;
  if (Step stop = run(console, request, progress)) {
    return messages.say(*stop);
  }
  console.out.flush();
  return kExitOk;
}
