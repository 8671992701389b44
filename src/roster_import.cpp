#include "roster_import.h"

#include <cstdint>
#include <limits>
#include <ostream>
#include <sstream>
#include <string>

#include "csv_reader.h"
#include "csv_students.h"
#include "exit_status.h"
#include "file_names.h"
#include "interrupt_ledger.h"
#include "message.h"
#include "new_file.h"
#include "platform.h"
#include "roster_check.h"
#include "roster_writer.h"
#include "stop.h"
#include "text_input.h"

namespace {

constexpr unsigned kNewRosterMode = 0644;

// Runs the checks of --check on the roster just written; a stop
// (kExitSoftware) after passing on what they found.
Step check_written(Console& console) {
  Text_input no_answers{std::string()};
  std::ostringstream out;
  std::ostringstream err;
  Console quiet{no_answers, out, err};
  if (check_roster(quiet) == kExitOk) return std::nullopt;
  console.err << err.str();
  return Stop{kExitSoftware, kRosterFile,
              "the roster just written does not pass --check; this is a "
              "fault of fitness_update"};
}

// Closes a descriptor, unless it is -1, when it goes out of scope.
struct Closer {
  explicit Closer(int& descriptor) : fd(descriptor) {}
  Closer(const Closer&) = delete;
  Closer& operator=(const Closer&) = delete;
  int& fd;
  ~Closer() {
    platform::Error ignored;
    if (fd >= 0) (void)platform::close(fd, &ignored);
  }
};

// Opens "store.dat", when there is one, and locks it against runs until
// `fd` is closed; `mode` becomes its permission bits.
Step lock_roster(int& fd, unsigned& mode) {
  platform::Error error;
  fd = platform::open_for_reading(kRosterFile, &error);
  if (fd < 0) {
    if (error.kind == platform::Error_kind::kNotFound) return std::nullopt;
    // Only a missing roster is made anew; one that cannot be read is kept.
    return stop_for(kExitCannotCreate, kRosterFile, error,
                    "; nothing was changed");
  }
  platform::Lock lock =
      platform::lock(fd, platform::Lock_kind::kExclusive, &error);
  if (lock == platform::Lock::kBusy) {
    // A run holds it: which one, and how a stopped one goes on.
    return Stop{kExitInUse, kRosterFile, in_use(fd)};
  }
  platform::File_info info;
  if (lock == platform::Lock::kFailed ||
      !platform::file_info(fd, &info, &error)) {
    return stop_for(kExitCannotCreate, kRosterFile, error);
  }
  if (!info.regular) {
    return Stop{kExitCannotCreate, kRosterFile,
                "is no ordinary file; nothing was changed"};
  }
  if (info.mode != 0) mode = info.mode;
  return std::nullopt;
}

// Opens the CSV into `fd`, which must be an ordinary file and not the roster
// of `roster_fd` (or -1).
Step open_csv(const std::string& csv_path, int roster_fd, int& fd) {
  platform::Error error;
  fd = platform::open_for_reading(csv_path.c_str(), &error);
  platform::File_info info;
  if (fd < 0 || !platform::file_info(fd, &info, &error)) {
    return stop_for(kExitNoInput, csv_path, error);
  }
  if (!info.regular) {
    // It is read twice: once to check it, once to write the roster.
    return Stop{kExitNoInput, csv_path,
                "is no ordinary file; save the spreadsheet as a CSV file and "
                "name that file"};
  }
  if (roster_fd >= 0 && platform::same_file(fd, roster_fd)) {
    return Stop{kExitCannotCreate, csv_path,
                std::string("is the roster ") + kRosterFile +
                    " itself; nothing was changed"};
  }
  return std::nullopt;
}

// The first pass: tells how the CSV is written, says every refusal on
// `err` and counts the students.
Step check_csv(std::ostream& err, Csv_reader& csv, const std::string& csv_path,
               bool roster_existed, std::size_t& students) {
  platform::Error error;
  if (!csv.start(&error)) return stop_for(kExitNoInput, csv_path, error);
  if (csv.utf16()) {
    return Stop{kExitDataError, csv_path,
                "saved as UTF-16 (\"Unicode\"); in Excel save it as \"CSV "
                "UTF-8 (Comma delimited)\", or in Notepad choose the encoding "
                "\"UTF-8\", and run again"};
  }
  Csv_pass pass;
  Step stop = read_students(
      csv, csv_path, &err, [](const Student&) { return Step(); }, &pass);
  students = pass.students;
  if (stop) return stop;
  constexpr std::size_t kMostStudents =
      std::numeric_limits<std::int32_t>::max();
  if (pass.refusals > 0) {
    return Stop{kExitDataError, csv_path,
                counted(static_cast<long long>(pass.refusals), "refusal") +
                    "; " + untouched(roster_existed)};
  }
  if (students == 0) {
    return Stop{kExitDataError, csv_path,
                "holds no students; " + untouched(roster_existed)};
  }
  if (students > kMostStudents) {
    return Stop{kExitDataError, csv_path,
                "holds " + std::to_string(students) +
                    " students; a roster holds " +
                    std::to_string(kMostStudents)};
  }
  return std::nullopt;
}

// The import's steps, in order; the stop of the first that fails.
Step import_steps(Console& console, const std::string& csv_path,
                  Interrupt_ledger& ledger) {
  // One import at a time in a folder, whether store.dat exists or not: the
  // folder is locked, which stays put while files come and go.
  platform::Folder_lock folder;
  platform::Error error;
  switch (folder.take(kRosterFile, &error)) {
    case platform::Lock::kTaken:
      break;
    case platform::Lock::kBusy:
      return Stop{kExitInUse, kRosterFile, std::string(kInUse)};
    case platform::Lock::kFailed:
      return stop_for(kExitCannotCreate, kRosterFile, error,
                      "; nothing was changed");
  }
  // The roster is locked first, so that no run reads it while it changes.
  int roster_fd = -1;
  Closer roster_closer{roster_fd};
  unsigned mode = kNewRosterMode;
  if (Step stop = lock_roster(roster_fd, mode)) return stop;
  if (roster_fd < 0) ledger.set_file_missing();
  int csv_fd = -1;
  Closer csv_closer{csv_fd};
  if (Step stop = open_csv(csv_path, roster_fd, csv_fd)) return stop;
  // No run reads the roster while it is locked: the program's temporaries
  // are leftovers of a killed run.
  remove_own_leftovers();
  // The new roster goes beside the file that a link named store.dat leads
  // to; the old one is kept in this folder, as the results are. Its file is
  // made before the CSV is read.
  const std::string path = platform::link_target(kRosterFile);
  New_file roster(ledger);
  if (Step stop = create_roster(roster, path, mode, roster_fd >= 0)) {
    return stop;
  }
  Csv_reader csv(csv_fd);
  std::size_t students = 0;
  if (Step stop =
          check_csv(console.err, csv, csv_path, roster_fd >= 0, students)) {
    return stop;
  }
  if (roster_fd >= 0) {
    if (Step stop = keep_previous_roster(roster_fd, mode, ledger)) {
      return stop;
    }
  }
  if (Step stop = write_roster({csv, csv_path}, roster, students, roster_fd)) {
    return stop;
  }
  if (Step stop = check_written(console)) return stop;
  console.out << kRosterFile << ": "
              << counted(static_cast<long long>(students), "student")
              << " from " << csv_path
              << "; fitness_update --check finds nothing in it" << std::endl;
  return std::nullopt;
}

}  // namespace

int import_roster(Console& console, const std::string& csv_path) {
  Interrupt_ledger ledger;
  ledger.follow_file(kRosterFile);
  Interrupt_ledger::Guard interrupts(ledger);
  Step stop = import_steps(console, csv_path, ledger);
  if (!stop) return kExitOk;
  report(console.err, stop->file, stop->reason);
  return stop->status;
}
