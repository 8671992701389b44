#include "roster.h"

#include <sstream>
#include <string_view>

#include "exit_status.h"
#include "file_names.h"
#include "message.h"
#include "platform.h"
#include "roster_encoding.h"
#include "whole_number.h"

namespace {

using Traits = std::char_traits<char>;

}  // namespace

std::string student_of(std::int32_t student, std::int32_t count) {
  return "student " + std::to_string(student) + " of " + std::to_string(count);
}

Step Roster::open() {
  int error = 0;
  fd_ = platform::open_for_reading(kRosterFile, &error);
  if (fd_ < 0)
    return Stop{kExitNoRoster, kRosterFile, platform::error_text(error)};
  switch (platform::lock(fd_, /*exclusive=*/false, &error)) {
    case platform::Lock::kTaken:
      break;
    case platform::Lock::kBusy:
      return Stop{kExitInUse, kRosterFile, std::string(kInUse)};
    case platform::Lock::kFailed:
      return Stop{kExitNoRoster, kRosterFile, platform::error_text(error)};
  }
  bool utf16 = false;
  if (!roster_saved_as_utf16(fd_, &utf16, &error)) {
    return Stop{kExitNoRoster, kRosterFile, platform::error_text(error)};
  }
  if (utf16)
    return Stop{kExitBadRoster, kRosterFile, std::string(kSavedAsUtf16)};
  in_.attach(fd_);
  in_.skip_byte_order_mark();
  std::string taken;
  if (!read_whole_number(in_, count_, &taken)) return no_count(taken);
  int after_count = in_.get();  // the count line's line end
  if (after_count != '\n' && after_count != Traits::eof()) {
    count_line_rest_ = taken + Traits::to_char_type(after_count);
  }
  return std::nullopt;
}

Step Roster::unreadable() const {
  return Stop{kExitNoRoster, kRosterFile, platform::error_text(in_.error())};
}

Step Roster::no_count(const std::string& taken) {
  if (in_.error() != 0) return unreadable();
  if (in_.eof() && taken.empty()) {
    return Stop{kExitBadRoster, kRosterFile, "no student count in the file"};
  }
  in_.clear();
  std::string rest;
  std::getline(in_, rest);
  return Stop{kExitBadRoster, kRosterFile,
              "student count " + why_not_whole_number(taken, rest)};
}

Step Roster::read_student(std::int32_t student, Studrec& record,
                          std::string* line) {
  bool line_missing = in_.peek() == Traits::eof();
  if (!line_missing && line == nullptr) record.read_record(in_);
  if (!line_missing && line != nullptr) {
    std::getline(in_, *line);
    std::istringstream one(*line);
    record.read_record(one);
    if (one.fail()) in_.setstate(std::ios_base::failbit);
  }
  if (in_.error() != 0) return unreadable();
  if (line_missing) {
    return Stop{
        kExitBadRoster, kRosterFile,
        student_of(student, count_) + ": line missing, the roster ends early"};
  }
  if (in_) return std::nullopt;
  if (student == 1 && !count_line_rest_.empty()) {
    // The first student line was the rest of the count line.
    return Stop{kExitBadRoster, kRosterFile,
                "count line " + quote(count_line_rest_) +
                    ": nothing may follow the count on its line"};
  }
  return Stop{kExitBadRoster, kRosterFile,
              student_of(student, count_) + ": line shorter than " +
                  std::to_string(Studrec::kMinLineLength) + " characters"};
}

void Roster::close() {
  in_.close();
  if (fd_ >= 0) {
    int ignored = 0;  // read only: nothing to lose
    (void)platform::close(fd_, &ignored);
    fd_ = -1;
  }
}
