// fitness_update: brings a class roster up to date with the results of a
// physical-fitness test. Reads the roster "store.dat", asks the operator for
// each student's results and writes "stud_rec.dat".

#include <fcntl.h>

#include <cerrno>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>

#include "console.h"
#include "female_physical.h"
#include "male_physical.h"
#include "message.h"
#include "studrec.h"
#include "text_input.h"
#include "text_output.h"
#include "whole_number.h"

namespace {

// Exit statuses; those above 1 follow sysexits.h.
// Every counted student was saved.
constexpr int kExitOk = 0;
// The answers ended, or standard input failed, before the last student.
constexpr int kExitInputEnded = 1;
// The roster has no count, or a student line is missing or too short.
constexpr int kExitBadRoster = 65;
// The roster cannot be opened or read.
constexpr int kExitNoRoster = 66;
// The results file cannot be opened for writing.
constexpr int kExitCannotCreate = 73;
// A write to the results file failed.
constexpr int kExitWriteFailed = 74;

constexpr char kRosterFile[] = "store.dat";
constexpr char kResultsFile[] = "stud_rec.dat";

// Ends the run: flushes the dialogue, says why on the console's error stream.
int stop(Console& console, int status, std::string_view file,
         std::string_view reason) {
  console.out.flush();
  report(console.err, file, reason);
  return status;
}

// The roster could not be opened or read.
int roster_unreadable(Console& console, const Text_input& roster) {
  return stop(console, kExitNoRoster, kRosterFile,
              std::strerror(roster.error()));
}

// The results file could not be written.
int write_failed(Console& console, const Text_output& results) {
  return stop(console, kExitWriteFailed, kResultsFile,
              std::strerror(results.error()));
}

// Why the count line gave no count.
int no_count(Console& console, Text_input& roster, const std::string& taken) {
  if (roster.error() != 0) return roster_unreadable(console, roster);
  if (roster.eof() && taken.empty()) {
    return stop(console, kExitBadRoster, kRosterFile,
                "no student count in the file");
  }
  roster.clear();
  std::string rest;
  std::getline(roster, rest);
  return stop(console, kExitBadRoster, kRosterFile,
              "student count " + why_not_whole_number(taken, rest));
}

// "student N of COUNT", for messages about one student.
std::string student_of(std::int32_t student, std::int32_t count) {
  return "student " + std::to_string(student) + " of " + std::to_string(count);
}

// Why the student in progress has no results line.
int no_answers(Console& console, std::int32_t saved, std::int32_t count) {
  std::string why = console.in.error() != 0 ? std::strerror(console.in.error())
                                            : std::string("input ended");
  return stop(console, kExitInputEnded, kStandardInputName,
              why + " before " + student_of(saved + 1, count) +
                  " was complete; " + std::to_string(saved) +
                  (saved == 1 ? " student" : " students") + " saved in " +
                  kResultsFile);
}

}  // namespace

// One run of the program in the current directory, with `console` for the
// dialogue. Returns the exit status.
int update_run(Console& console) {
  Text_input roster;
  Text_output results;
  Studrec roster_record;
  Male_physical male;
  Female_physical female;

  console.out << "after decclaration\\ " << std::endl;

  roster.open(kRosterFile);
  if (!roster) return roster_unreadable(console, roster);
  // The count is read before the results file is touched, so that a roster
  // without one leaves an earlier results file as it was.
  std::int32_t count = 0;
  std::string taken;
  if (!read_whole_number(roster, count, &taken)) {
    return no_count(console, roster, taken);
  }
  roster.get();  // the count line's line end

  results.open(kResultsFile);
  if (!results) {
    return stop(console, kExitCannotCreate, kResultsFile,
                std::strerror(results.error()));
  }
  results << count << std::endl;
  if (!results) return write_failed(console, results);

  for (std::int32_t saved = 0; saved < count; ++saved) {
    std::int32_t student = saved + 1;
    bool line_missing = roster.peek() == std::char_traits<char>::eof();
    if (!line_missing) roster_record.read_record(roster);
    if (roster.error() != 0) return roster_unreadable(console, roster);
    if (line_missing) {
      return stop(
          console, kExitBadRoster, kRosterFile,
          student_of(student, count) + ": line missing, the roster ends early");
    }
    if (!roster) {
      return stop(console, kExitBadRoster, kRosterFile,
                  student_of(student, count) + ": line shorter than " +
                      std::to_string(Studrec::kMinLineLength) + " characters");
    }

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
    if (!answered) return no_answers(console, saved, count);
    if (!results) return write_failed(console, results);
  }

  roster.close();
  results.close();
  if (!results) return write_failed(console, results);
  console.out.flush();
  return kExitOk;
}

#ifndef FITNESS_UPDATE_NO_MAIN
namespace {

// A program started with standard input, output or error closed would hand
// that descriptor to the first file it opens; give it /dev/null instead.
void open_standard_descriptors() {
  for (int fd = 0; fd <= 2; ++fd) {
    if (fcntl(fd, F_GETFD) < 0 && errno == EBADF) {
      // open() takes the lowest free number, which is fd; it stays open.
      // cppcheck-suppress leakReturnValNotUsed
      (void)open("/dev/null", fd == 0 ? O_RDONLY : O_WRONLY);
    }
  }
}

}  // namespace

int main() {
  open_standard_descriptors();
  return update_run(standard_console());
}
#endif
