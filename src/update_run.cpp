#include "update_run.h"

#include <cstdint>
#include <ios>
#include <sstream>
#include <string>
#include <string_view>
#include <utility>

#include "female_physical.h"
#include "male_physical.h"
#include "message.h"
#include "platform.h"
#include "progress.h"
#include "results_line.h"
#include "save_file.h"
#include "studrec.h"
#include "text_input.h"
#include "text_output.h"
#include "whole_number.h"

namespace {

using Traits = std::char_traits<char>;

// "student N of COUNT", for messages about one student.
std::string student_of(std::int32_t student, std::int32_t count) {
  return "student " + std::to_string(student) + " of " + std::to_string(count);
}

// What the stops of a run say; its progress is also what an interrupt says.
class Run_messages {
 public:
  explicit Run_messages(Console& console) : console_(console) {}

  Progress& progress() { return progress_; }

  // Ends the run: flushes the dialogue and says why in one line, on a line of
  // its own, with where the previous results are and, for a stop that can be
  // resumed, how to go on.
  int stop(int status, std::string_view file, std::string reason,
           bool resumable = false) {
    console_.out.flush();
    if (platform::standard_output_line_open()) console_.err << '\n';
    char notes[256];
    reason.append(notes, progress_.write_notes(notes, sizeof notes, resumable));
    report(console_.err, file, reason);
    return status;
  }

  // A stop of the run before the student in progress was complete:
  // "WHY before student N of COUNT was complete; ...".
  int stop_in_progress(int status, std::string_view file, std::string why) {
    char text[256];
    why.append(text, progress_.write_progress(text, sizeof text));
    return stop(status, file, std::move(why), /*resumable=*/true);
  }

  int roster_unreadable(const Text_input& roster) {
    return stop(kExitNoRoster, kRosterFile,
                platform::error_text(roster.error()));
  }
  int results_failed(int status, int error) {
    return stop(status, kResultsFile, platform::error_text(error));
  }

 private:
  Console& console_;
  Progress progress_;
};

// Why the count line gave no count.
int no_count(Run_messages& run, Text_input& roster, const std::string& taken) {
  if (roster.error() != 0) return run.roster_unreadable(roster);
  if (roster.eof() && taken.empty()) {
    return run.stop(kExitBadRoster, kRosterFile,
                    "no student count in the file");
  }
  roster.clear();
  std::string rest;
  std::getline(roster, rest);
  return run.stop(kExitBadRoster, kRosterFile,
                  "student count " + why_not_whole_number(taken, rest));
}

// Reads the line of student `student` into `record`. Returns 0, or the exit
// status after saying why there is no such line.
int read_student(Run_messages& run, Text_input& roster, Studrec& record,
                 std::int32_t student, std::int32_t count,
                 const std::string& count_line_rest) {
  bool line_missing = roster.peek() == Traits::eof();
  if (!line_missing) record.read_record(roster);
  if (roster.error() != 0) return run.roster_unreadable(roster);
  if (line_missing) {
    return run.stop(
        kExitBadRoster, kRosterFile,
        student_of(student, count) + ": line missing, the roster ends early");
  }
  if (roster) return 0;
  if (student == 1 && !count_line_rest.empty()) {
    // The first student line was the rest of the count line.
    return run.stop(kExitBadRoster, kRosterFile,
                    "count line " + quote(count_line_rest) +
                        ": nothing may follow the count on its line");
  }
  return run.stop(kExitBadRoster, kRosterFile,
                  student_of(student, count) + ": line shorter than " +
                      std::to_string(Studrec::kMinLineLength) + " characters");
}

// The columns that a results line of `record` begins with, the decimal field
// in fixed notation with two decimals or in general notation.
std::string roster_columns(const Studrec& record, bool fixed) {
  struct Columns : Studrec {
    using Studrec::write_roster_fields;
  };
  Columns columns;
  columns.set_record(record);
  std::ostringstream out;
  out.setf(std::ios_base::left, std::ios_base::adjustfield);
  if (fixed) Male_physical::set_notation(out);
  {
    Results_line line(out);
    columns.write_roster_fields(line);
  }
  return out.str();
}

// What an earlier run left in the results file.
struct Saved_results {
  std::int32_t students = 0;  // complete results lines of this roster
  std::int64_t length = 0;    // bytes up to the end of the last of them
  bool fixed = false;         // whether any of them was a male line
};

// Checks the complete lines of `previous` against the roster: the count line
// as this run writes it, then for each line the columns that the run would
// write for the roster's student at that position. Reads one roster line per
// saved student. Returns 0, or the exit status after saying what does not
// match.
int check_saved_results(Run_messages& run, Text_input& roster, Studrec& record,
                        const std::string& previous, std::int32_t count,
                        const std::string& count_line_rest,
                        Saved_results& saved) {
  auto refuse = [&](std::size_t line, const std::string& why) {
    return run.stop(
        kExitBadRoster, kResultsFile,
        "line " + std::to_string(line) + ": " + why + "; nothing was changed");
  };
  std::size_t line_number = 0;
  for (std::size_t start = 0, end;
       (end = previous.find('\n', start)) != std::string::npos;
       start = end + 1) {
    std::string_view line(previous.data() + start, end - start);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    ++line_number;
    if (line_number == 1) {
      std::string count_line = std::to_string(count);
      if (line != count_line) {
        return refuse(1, quote(line) + " is not the roster's count line " +
                             quote(count_line));
      }
    } else {
      std::int32_t student = saved.students + 1;
      if (saved.students == count) {
        return refuse(line_number, "more results lines than the roster's " +
                                       counted(count, "student"));
      }
      int status =
          read_student(run, roster, record, student, count, count_line_rest);
      if (status != 0) return status;
      bool male = record.sex == 'M';
      std::string columns = roster_columns(record, saved.fixed || male);
      if (line.substr(0, columns.size()) != columns) {
        return refuse(line_number,
                      "not the results of " + student_of(student, count) + " " +
                          quote(record.name) + " of " + kRosterFile);
      }
      saved.fixed = saved.fixed || male;
      saved.students = student;
    }
    saved.length = static_cast<std::int64_t>(end) + 1;
  }
  if (line_number == 0) {
    return refuse(1, "the count line is not complete");
  }
  return 0;
}

// Opens the results file for writing, creating it when missing but not yet
// emptying it: first it must prove not to be the roster, and what it holds
// goes into `previous` (with its permission bits in `mode`) to be kept.
// Returns 0, or the exit status after saying why not.
int open_results(Run_messages& run, const Text_input& roster,
                 Text_output& results, std::string& previous, unsigned& mode) {
  results.open_keeping(kResultsFile);
  if (!results) return run.results_failed(kExitCannotCreate, results.error());
  if (platform::same_file(roster.descriptor(), results.descriptor())) {
    return run.stop(kExitCannotCreate, kResultsFile,
                    std::string("is the roster ") + kRosterFile +
                        " itself; nothing was changed");
  }
  int error = 0;
  platform::File_info info;
  if (!platform::file_info(results.descriptor(), &info, &error) ||
      (info.regular && info.size > 0 &&
       !read_whole_file(kResultsFile, previous, error))) {
    return run.results_failed(kExitCannotCreate, error);
  }
  mode = info.mode;
  return 0;
}

int run_students(Console& console, Run_start start) {
  Text_input roster;
  Text_output results;
  Studrec roster_record;
  Male_physical male;
  Female_physical female;
  Run_messages run(console);

  console.out << "after decclaration\\ " << std::endl;

  roster.skip_byte_order_mark();
  roster.open(kRosterFile);
  if (!roster) return run.roster_unreadable(roster);
  // The count is read before the results file is touched, so that a roster
  // without one leaves an earlier results file as it was.
  std::int32_t count = 0;
  std::string taken;
  if (!read_whole_number(roster, count, &taken)) {
    return no_count(run, roster, taken);
  }
  run.progress().set_count(count);
  int after_count = roster.get();  // the count line's line end
  std::string count_line_rest;     // the count, if something follows it
  if (after_count != '\n' && after_count != Traits::eof()) {
    count_line_rest = taken + Traits::to_char_type(after_count);
  }

  std::string previous;
  unsigned mode = 0;
  if (int status = open_results(run, roster, results, previous, mode)) {
    return status;
  }

  Saved_results saved;
  if (start == Run_start::kResume && !previous.empty()) {
    int status = check_saved_results(run, roster, roster_record, previous,
                                     count, count_line_rest, saved);
    if (status != 0) return status;
    if (saved.students == count) {
      console.out << "All " << counted(count, "student")
                  << " are already saved in " << kResultsFile
                  << "; nothing to do." << std::endl;
      return kExitOk;
    }
  }
  if (!previous.empty()) {
    int error = 0;
    New_file copy;
    if (!copy.create(kPreviousResultsFile, mode, &error) ||
        !copy.write(previous, &error) || !copy.commit(&error)) {
      return run.stop(kExitCannotCreate, kPreviousResultsFile,
                      std::string("cannot keep the previous results (") +
                          platform::error_text(error) + "); " + kResultsFile +
                          " was not changed");
    }
    run.progress().set_previous_kept();
  }

  results.cut_to(saved.length);
  if (saved.length == 0) results << count << std::endl;
  if (!results) return run.results_failed(kExitWriteFailed, results.error());
  if (saved.fixed) Male_physical::set_notation(results);  // as they left it

  platform::Interrupt_guard interrupts(
      [](void* progress, char* out, std::size_t capacity, const char* what,
         bool line_open) {
        return static_cast<const Progress*>(progress)->write_interrupt_line(
            out, capacity, what, line_open);
      },
      &run.progress());
  for (std::int32_t done = saved.students; done < count; ++done) {
    std::int32_t student = done + 1;
    run.progress().set_saved(done);
    int status = read_student(run, roster, roster_record, student, count,
                              count_line_rest);
    if (status != 0) return status;

    console.out << "\nStudent: " << roster_record.name << " ("
                << roster_record.sex << ")" << std::endl;

    bool answered = false;
    if (roster_record.sex == 'M') {
      answered = male.get_results(roster_record, console);
      if (answered) male.write_record(results);
    } else {
      answered = female.get_results(roster_record, console);
      if (answered) female.write_record(results);
    }
    if (!answered) {
      std::string why = console.in.error() != 0
                            ? std::string("cannot be read (") +
                                  platform::error_text(console.in.error()) +
                                  ") "
                            : std::string("input ended ");
      return run.stop_in_progress(kExitInputEnded, kStandardInputName, why);
    }
    if (!results) return run.results_failed(kExitWriteFailed, results.error());
  }

  roster.close();
  results.close();
  if (!results) return run.results_failed(kExitWriteFailed, results.error());
  console.out.flush();
  return kExitOk;
}

}  // namespace

int update_run(Console& console, Run_start start,
               std::int32_t /*redo_student*/) {
  return run_students(console, start);
}
