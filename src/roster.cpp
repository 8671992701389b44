/*
 * Opens the roster under a shared lock, reads its student count and then hands out one student
 * record at a time, in file order. open() leaves the reading position at the first student.
 * check_before_run() may read the whole file in between, because it ends with rewind(), which
 * reads the count again. read_student() relies on that position and uses its student number only
 * for messages.
 */
#include "roster.h"

#include <cerrno>
#include <sstream>
#include <string_view>
#include <utility>

#include "exit_status.h"
#include "file_names.h"
#include "message.h"
#include "platform.h"
#include "roster_encoding.h"
#include "whole_number.h"

namespace {

using Traits = std::char_traits<char>;

// Whether `folder` is one that a ZIP viewer made to run a program from inside
// the ZIP (Explorer's "Temp1_class.zip"): one of its parts ends in ".zip".
bool inside_a_zip(const std::string& folder) {
  // Only A to Z are lowered, byte by byte, so the result does not depend on the locale and other
  // characters in a path stay whole.
  std::string lower;
  for (char c : folder) {
    lower += c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
  }
  // ".zip" counts only at the end of a folder name: "Temp1_class.zip\class" matches and
  // "class.zipped" does not, so the search goes on after a miss.
  for (std::size_t end = lower.find(".zip"); end != std::string::npos;
       end = lower.find(".zip", end + 1)) {
    std::size_t after = end + 4;
    if (after == lower.size() || lower[after] == '\\' || lower[after] == '/') {
      return true;
    }
  }
  return false;
}

}  // namespace

std::string no_roster(const std::string& folder) {
  std::string where = folder.empty() ? "the current folder" : folder;
  std::string text = "no " + std::string(kRosterFile) + " in " + where + "; ";
  if (platform::kWindows && inside_a_zip(folder)) {
    return text +
           "this is a ZIP's temporary folder: extract the ZIP first "
           "(right-click "
           "it, Extract All), then start the program in the class folder that "
           "holds " +
           kRosterFile;
  }
  return text + "start the program in the class folder that holds " +
         kRosterFile +
         ", or make one from a spreadsheet with --import FILE.csv";
}

std::string student_of(std::int32_t student, std::int32_t count) {
  return "student " + std::to_string(student) + " of " + std::to_string(count);
}

// The lock is taken before anything is read, so the encoding check and the count see a file that
// no run holding the exclusive lock is changing. The descriptor and its lock stay until close(),
// even after a Stop.
Step Roster::open() {
  platform::Error error;
  fd_ = platform::open_for_reading(kRosterFile, &error);
  if (fd_ < 0 && error.kind == platform::Error_kind::kNotFound) {
    return Stop{kExitNoInput, "", no_roster(platform::current_folder())};
  }
  if (fd_ < 0) {
    return Stop{kExitNoInput, kRosterFile, platform::error_text(error)};
  }
  switch (platform::lock(fd_, platform::Lock_kind::kShared, &error)) {
    case platform::Lock::kTaken:
      break;
    case platform::Lock::kBusy:
      return Stop{kExitInUse, kRosterFile, in_use(fd_)};
    case platform::Lock::kFailed:
      return Stop{kExitNoInput, kRosterFile, platform::error_text(error)};
  }
  bool utf16 = false;
  if (!roster_saved_as_utf16(fd_, &utf16, &error)) {
    return Stop{kExitNoInput, kRosterFile, platform::error_text(error)};
  }
  if (utf16)
    return Stop{kExitDataError, kRosterFile, std::string(kSavedAsUtf16)};
  return read_count();
}

// Expects the descriptor at the start of the file. The stream state is cleared first because
// rewind() comes here again, perhaps after the end was reached.
Step Roster::read_count() {
  in_.clear();
  in_.attach(fd_);
  count_line_rest_.clear();
  in_.skip_byte_order_mark();
  std::string taken;
  if (!read_whole_number(in_, count_, &taken)) return no_count(taken);
  int after_count = in_.get();  // the count line's line end
  // Text after the count is not refused yet, only remembered; read_student() uses it to explain
  // why the first student could not be read.
  if (after_count != '\n' && after_count != Traits::eof()) {
    count_line_rest_ = taken + Traits::to_char_type(after_count);
  }
  return std::nullopt;
}

Step Roster::rewind() {
  platform::Error error;
  if (!platform::seek(fd_, 0, &error)) {
    return Stop{kExitNoInput, kRosterFile, platform::error_text(error)};
  }
  return read_count();
}

// With `likely` null only the mistakes that stop a run are looked for; otherwise the others are
// handed over in it, provided none stops the run.
Step Roster::check_before_run(Roster_findings* likely) {
  platform::Error error;
  if (!platform::seek(fd_, 0, &error)) {
    return Stop{kExitNoInput, kRosterFile, platform::error_text(error)};
  }
  Roster_findings findings;
  {
    // A second stream on the same descriptor, so its reading moves the position that in_ depends
    // on. The rewind() at the end puts that right.
    Text_input whole(fd_);
    whole.skip_byte_order_mark();
    if (!find_roster_mistakes(whole, likely != nullptr, &findings)) {
      return Stop{kExitNoInput, kRosterFile,
                  platform::error_text(whole.error())};
    }
  }
  if (!findings.stopping.empty()) {
    return Stop{kExitDataError, kRosterFile,
                findings.stopping + "; nothing was changed"};
  }
  if (likely != nullptr) *likely = std::move(findings);
  return rewind();
}

Step Roster::unreadable() const {
  return Stop{kExitNoInput, kRosterFile, platform::error_text(in_.error())};
}

// A read error is asked about first, since it also leaves no count behind and would pass for an
// empty file or a wrong number.
Step Roster::no_count(const std::string& taken) {
  if (in_.error().failed()) return unreadable();
  if (in_.eof() && taken.empty()) {
    return Stop{kExitDataError, kRosterFile, "no student count in the file"};
  }
  // getline() takes nothing from a stream in a failed state, so the state is cleared to fetch the
  // rest of the line for the message.
  in_.clear();
  std::string rest;
  std::getline(in_, rest);
  return Stop{kExitDataError, kRosterFile,
              "student count " + why_not_whole_number(taken, rest)};
}

// With `line` given, the whole line is taken and the record read from a copy of it, so the caller
// gets the text as well; otherwise the record is read straight from the file.
Step Roster::read_student(std::int32_t student, Studrec& record,
                          std::string* line) {
  bool line_missing = in_.peek() == Traits::eof();
  if (!line_missing && line == nullptr) record.read_record(in_);
  if (!line_missing && line != nullptr) {
    std::getline(in_, *line);
    std::istringstream one(*line);
    record.read_record(one);
    // Passed on to in_ so that the one check below serves both ways of reading.
    if (one.fail()) in_.setstate(std::ios_base::failbit);
  }
  // Before the missing line, because a failed read looks like the end of the file too.
  if (in_.error().failed()) return unreadable();
  if (line_missing) {
    return Stop{
        kExitDataError, kRosterFile,
        student_of(student, count_) + ": line missing, the roster ends early"};
  }
  if (in_) return std::nullopt;
  if (student == 1 && !count_line_rest_.empty()) {
    // The first student line was the rest of the count line.
    return Stop{kExitDataError, kRosterFile,
                "count line " + quote(count_line_rest_) +
                    ": nothing may follow the count on its line"};
  }
  return Stop{kExitDataError, kRosterFile,
              student_of(student, count_) + ": line shorter than " +
                  std::to_string(Studrec::kMinLineLength) + " characters"};
}

void Roster::close() {
  in_.close();
  // A second call finds -1 and closes nothing.
  if (fd_ >= 0) {
    platform::Error ignored;  // read only: nothing to lose
    (void)platform::close(fd_, &ignored);
    fd_ = -1;
  }
}
