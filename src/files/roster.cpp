// The roster store.dat, read a line at a time, with why a line will not do.

#include "roster.h"

#include <algorithm>
#include <cstring>
#include <limits>
#include <streambuf>
#include <string_view>
#include <utility>

#include "characters.h"
#include "console.h"
#include "file_names.h"
#include "message.h"
#include "ordinary_file.h"
#include "platform.h"
#include "roster_encoding.h"
#include "whole_number.h"

namespace {

using Traits = std::streambuf::traits_type;

// Whether `folder` is one that a ZIP viewer made to run a program from inside
// the ZIP (Explorer's "Temp1_class.zip"): one of its parts ends in ".zip".
bool inside_a_zip(const std::string& folder) {
  // Only A to Z are lowered, so "CLASS.ZIP" is found as ".zip" is, and every other byte goes over
  // as it is.
  std::string lower;
  for (char c : folder) {
    lower += c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
  }
  for (std::size_t end = lower.find(".zip"); end != std::string::npos;
       end = lower.find(".zip", end + 1)) {
    // ".zip" counts where a path part ends: at the end of the folder, or before a separator, when
    // the text cut just after that separator has an empty name. In "a.zipper" the cut gives
    // "a.zipp", whose name is not empty, so the search goes on.
    std::size_t after = end + 4;
    if (after == lower.size() ||
        platform::split_path(lower.substr(0, after + 1)).name.empty()) {
      return true;
    }
  }
  return false;
}

using What = Failure::What;

// Asks through the descriptor who holds the lock, so `fd` must still be open here; both callers
// leave fd_ open when they return this.
Failure taken(int fd) {
  Failure failure = failed(What::kLockTaken, kRosterFile);
  failure.process = platform::lock_holder(fd);
  return failure;
}

}  // namespace

std::string no_roster(const std::string& folder) {
  std::string where = folder.empty() ? "the current folder" : folder;
  std::string text = "no " + std::string(kRosterFile) + " in " + where + "; ";
  if (platform::traits().zips_open_in_temporary_folders &&
      inside_a_zip(folder)) {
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

Outcome Roster::open() {
  // An Outcome that holds something is a failure. The order matters: the count line is read
  // through the fd_ that open_file() sets. After a failure the descriptor and its lock may still
  // be held, until close() or the next opening.
  if (Outcome failure = open_file(Locking::kShared)) return failure;
  if (Outcome failure = read_count_line()) return failure;
  return no_count();
}

Outcome Roster::open_unlocked() {
  if (Outcome failure = open_file(Locking::kNone)) return failure;
  return read_count_line();
}

Outcome Roster::open_for_replacing() {
  // Lets go of an earlier opening and sets fd_ to -1 and mode_ to 0, so that missing() and mode()
  // speak of this call. When the folder's lock is refused fd_ is still -1, so missing() means
  // something only after a success.
  close();
  platform::Error error;
  folder_ = std::make_unique<platform::Folder_lock>();
  switch (folder_->take(kRosterFile, &error)) {
    case platform::Lock::kTaken:
      break;
    case platform::Lock::kBusy:
      return failed(What::kReplacementTaken, kRosterFile);
    case platform::Lock::kFailed:
      return failed(What::kFolderLockFailed, kRosterFile, error);
  }
  fd_ = platform::open_for_reading(kRosterFile, &error);
  // A socket fails at the opening itself, so there is no descriptor to ask for its kind, as is
  // done further down; the error tells it.
  if (fd_ < 0 && error.kind == platform::Error_kind::kIsSocket) {
    Failure socket = failed(What::kNotAFileToRead, kRosterFile);
    socket.kind = platform::File_kind::kSocket;
    return socket;
  }
  if (fd_ < 0) {
    // Only a missing roster is made anew; one that cannot be read is kept.
    if (error.kind == platform::Error_kind::kNotFound) return std::nullopt;
    return failed(What::kCannotReadToReplace, kRosterFile, error);
  }
  switch (platform::lock(fd_, platform::Lock_kind::kExclusive, &error)) {
    case platform::Lock::kTaken:
      break;
    case platform::Lock::kBusy:
      // A run holds it: which one, and how a stopped one goes on.
      return taken(fd_);
    case platform::Lock::kFailed:
      return failed(What::kCannotReadToReplace, kRosterFile, error);
  }
  platform::File_info info;
  // Asked of the open descriptor, not of the name, so the kind and the permission bits are those
  // of the very file that was locked.
  if (!platform::file_info(fd_, &info, &error)) {
    return failed(What::kCannotReadToReplace, kRosterFile, error);
  }
  if (!info.regular) {
    Failure refused = failed(What::kNotAFileToRead, kRosterFile);
    refused.kind = info.kind;
    return refused;
  }
  mode_ = info.mode;
  return std::nullopt;
}

Outcome Roster::open_kept(const std::string& path) {
  if (Outcome failure = open_file(Locking::kNone, path.c_str())) {
    return failure;
  }
  if (Outcome failure = read_count_line()) return failure;
  return no_count();
}

Outcome Roster::open_file(Locking locking, const char* path) {
  close();
  platform::Error error;
  // The refusal gets the error of the opening too, so it comes before fd_ is tested.
  fd_ = platform::open_for_reading(path, &error);
  // Before anything reads it: a pipe would wait for a writer, a device
  // would read forever.
  if (Outcome refused = refusal_unless_file(fd_, error, path, Access::kRead)) {
    return refused;
  }
  if (fd_ < 0 && error.kind == platform::Error_kind::kNotFound) {
    // The folder searched goes into the text, in place of a file name.
    Failure missing = failed(What::kNoRoster, "");
    missing.text = platform::current_folder();
    return missing;
  }
  if (fd_ < 0) return failed(What::kOpenToReadFailed, kRosterFile, error);
  if (locking == Locking::kShared) {
    switch (platform::lock(fd_, platform::Lock_kind::kShared, &error)) {
      case platform::Lock::kTaken:
        break;
      case platform::Lock::kBusy:
        return taken(fd_);
      case platform::Lock::kFailed:
        return failed(What::kOpenToReadFailed, kRosterFile, error);
    }
  }
  bool utf16 = false;
  // Asked before the count line is read, so that such a roster is reported for its encoding and
  // not judged by what its bytes give as a count.
  if (!roster_saved_as_utf16(fd_, &utf16, &error)) {
    return failed(What::kOpenToReadFailed, kRosterFile, error);
  }
  if (utf16) return failed(What::kRosterSavedAsUtf16, kRosterFile);
  return std::nullopt;
}

Outcome Roster::read_count_line() {
  // A roster read to its end leaves the stream's flags set, and rewind() comes back through here:
  // without this the count's read would fail at once.
  in_.clear();
  in_.attach(fd_);
  in_.skip_byte_order_mark();
  count_line_ = Count_line();
  std::streambuf& in = *in_.rdbuf();
  // The count line is the line where the count ends: after the line ends
  // passed over before the count and after its sign.
  for (int c = in.sgetc(); c != Traits::eof() && is_white_space(c);
       c = in.snextc()) {
    // The loop only looks at a character before passing it, so the count's first one is left for
    // the read below. With "\n\n12\n" the number becomes 3.
    if (c == '\n') ++count_line_.number;
  }
  Count_line& line = count_line_;
  line.has_count = read_whole_number(in_, line.count, &line.taken);
  // A count that is absent or ends the roster leaves flags behind. A real read error is kept
  // apart, in in_.error(), and is still seen by the next line.
  in_.clear();
  if (read_failed()) return unreadable();
  line.number += static_cast<std::size_t>(
      std::count(line.taken.begin(), line.taken.end(), '\n'));
  if (line.has_count) {
    // One character goes, whatever it is. After "12\n" the next line read is the second one; after
    // "12 Ann" the blank is dropped and "Ann" is what next_line() gives as the first student line.
    int after = in.sbumpc();
    if (read_failed()) return unreadable();
    line.after = after == Traits::eof() ? Count_line::kNone : after;
    return std::nullopt;
  }
  Roster_line rest;
  if (!next_line(rest) && read_failed()) return unreadable();
  // Copied, since `start` is a view that the next read may spoil. If nothing was left, it is
  // empty.
  line.rest = std::string(rest.start);
  return std::nullopt;
}

Outcome Roster::no_count() const {
  if (count_line_.has_count) return std::nullopt;
  Failure failure = failed(What::kNoCount, kRosterFile);
  failure.text = count_line_.taken;
  failure.rest = count_line_.rest;
  return failure;
}

Outcome Roster::rewind() {
  platform::Error error;
  // The file stays open, so a lock taken by open() is held all through the rewind.
  if (!platform::seek(fd_, 0, &error)) {
    return failed(What::kOpenToReadFailed, kRosterFile, error);
  }
  if (Outcome failure = read_count_line()) return failure;
  return no_count();
}

Failure Roster::unreadable() const {
  return failed(What::kOpenToReadFailed, kRosterFile, in_.error());
}

bool Roster::next_line(Roster_line& line) {
  // Straight from the input's buffer: the first bytes are kept, the rest of
  // a longer line is only counted.
  Text_inbuf& in = *in_.buffer();
  const std::string_view first = in.ahead();
  // An empty view may have no bytes at all, which memchr may not be given.
  const auto* first_end = first.empty()
                              ? nullptr
                              : static_cast<const char*>(std::memchr(
                                    first.data(), '\n', first.size()));
  if (first_end != nullptr) {  // the usual line: whole in the buffer
    // The length is the whole line's, while `start` is cut: a line of 300 bytes has length 300 and
    // a `start` of 128. Callers must judge a line's size by its length.
    line.length = static_cast<std::size_t>(first_end - first.data());
    line.start = first.substr(0, std::min(line.length, Roster_line::kKept));
    line.ended = true;
    in.take(line.length + 1);
    return true;
  }
  line.kept.clear();
  line.start = {};
  line.length = 0;
  line.ended = false;
  bool any = false;
  // An empty view means the end or a failed read. A line split as "abc" and "de\nf" adds 3, then
  // 2, to the length and leaves "f" for the next call.
  for (std::string_view ahead = first; !ahead.empty(); ahead = in.ahead()) {
    any = true;
    const std::size_t end = std::min(ahead.find('\n'), ahead.size());
    if (line.kept.size() < Roster_line::kKept) {
      line.kept.append(ahead.substr(
          0, std::min(end, Roster_line::kKept - line.kept.size())));
    }
    line.length += end;
    if (end < ahead.size()) {
      in.take(end + 1);
      line.ended = true;
      // Set only once `kept` has stopped growing, because an append may move its bytes and leave a
      // view of them dangling.
      line.start = line.kept;
      return true;
    }
    in.take(end);
  }
  // A line cut off by a failed read is thrown away, or it would pass for a short last line.
  if (read_failed()) {
    line = Roster_line();
    return false;
  }
  // The last line may lack a line feed: it is given with `ended` false. With no bytes at all the
  // result is false.
  line.start = line.kept;
  return any;
}

std::size_t Roster::skip_student_lines(std::size_t most) {
  Text_inbuf& in = *in_.buffer();
  std::size_t taken = 0;
  while (taken < most) {
    const std::string_view ahead = in.ahead();
    if (ahead.empty()) break;
    const char* const begin = ahead.data();
    const char* const end = begin + ahead.size();
    const char* next = begin;
    bool plain = true;
    while (taken < most) {
      const auto* lf = static_cast<const char*>(
          std::memchr(next, '\n', static_cast<std::size_t>(end - next)));
      if (lf == nullptr) break;
      // The length is tested first, so an empty line is turned down before its first byte is
      // looked at.
      plain = Studrec::holds_fields(static_cast<std::size_t>(lf - next)) &&
              *next != ' ' && *next != '\t';
      if (!plain) break;
      next = lf + 1;
      ++taken;
    }
    in.take(static_cast<std::size_t>(next - begin));
    // Not a plain line, or one that the buffer does not hold whole.
    if (!plain || next == begin || taken == most || next != end) break;
  }
  return taken;
}

Outcome Roster::read_student(std::int32_t student, Studrec& record,
                             std::string* line) {
  // The usual line, whole in the input's buffer and long enough, is taken
  // from there.
  Text_inbuf& in = *in_.buffer();
  const std::string_view ahead = in.ahead();
  const std::size_t end = ahead.find('\n');
  // A short line, one across blocks or a last one without a line feed falls through with nothing
  // taken, so next_line() starts at its first byte.
  if (end != std::string_view::npos && Studrec::holds_fields(end)) {
    record.take_fields(ahead.substr(0, end));
    if (line != nullptr) {
      line->assign(ahead.data(), std::min(end, Roster_line::kKept));
    }
    in.take(end + 1);
    return std::nullopt;
  }
  Roster_line& read = read_;
  if (!next_line(read)) {
    if (read_failed()) return unreadable();
    Failure missing = failed(What::kLineMissing, kRosterFile);
    missing.student = student;
    missing.count = count();
    return missing;
  }
  if (read.holds_fields()) {
    record.take_fields(read.start);
    if (line != nullptr) line->assign(read.start);
    return std::nullopt;
  }
  // With "12 Ann" the dropped blank makes "Ann" student 1, too short, and the text quoted is "12
  // ". If the rest is long enough, it was accepted above as student 1.
  if (student == 1 && count_line_.after != '\n' &&
      count_line_.after != Count_line::kNone) {
    // The first student line was the rest of the count line.
    Failure not_alone = failed(What::kCountLineNotAlone, kRosterFile);
    not_alone.text = count_line_.taken;
    not_alone.text += Traits::to_char_type(count_line_.after);
    return not_alone;
  }
  Failure too_short = failed(What::kLineTooShort, kRosterFile);
  too_short.student = student;
  too_short.count = count();
  return too_short;
}

void Roster::close() {
  in_.close();
  in_.clear();
  if (fd_ >= 0) {
    platform::Error ignored;  // read only: nothing to lose
    (void)platform::close(fd_, &ignored);
    // Makes a second close(), or the destructor, leave alone a number that the system may since
    // have given to another file.
    fd_ = -1;
  }
  // Released after store.dat is closed, so that an import which gets the folder's lock does not
  // meet this roster's own lock on the file.
  folder_.reset();
  mode_ = 0;
}
