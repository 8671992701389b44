#ifndef FITNESS_UPDATE_ROSTER_H_
#define FITNESS_UPDATE_ROSTER_H_

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "failure.h"
#include "file_names.h"
#include "platform.h"
#include "studrec.h"
#include "text_input.h"

// One line of the roster as it is read: no more of its bytes than the
// columns and a quoted excerpt need, whatever its length.
struct Roster_line {
  static constexpr std::size_t kKept = 128;
  // Its first kKept bytes at most, valid until the roster is read again:
  // in the roster's input buffer, or in `kept` for a line read across
  // blocks.
  std::string_view start;
  std::size_t length = 0;  // in bytes, without the line feed
  bool ended = false;      // by a line feed, not by the end of the roster
  std::string kept;        // see `start`

  // Whether it is long enough to hold a student's fields.
  bool holds_fields() const { return Studrec::holds_fields(length); }
  // Whether it holds nothing but blanks and tabs, if anything.
  bool blank() const {
    if (length > kKept) return false;
    // A loop that ends at the first letter of a name: every line asks.
    for (char c : start) {
      if (c != ' ' && c != '\t') return false;
    }
    return true;
  }
};

// The roster's count line as it was read.
struct Count_line {
  static constexpr int kNone = -1;  // `after` at the end of the roster

  // The line where the count ends, from 1: after the blank lines before it
  // and a line end after its sign.
  std::size_t number = 1;
  bool has_count = false;
  std::int32_t count = 0;
  std::string taken;  // what the count's read took: sign, blanks, digits
  // With a count: the one character after it, taken as the line's end
  // ('\n' when nothing follows the count on its line), or kNone.
  int after = kNone;
  // Without one: the rest of its line (its first Roster_line::kKept bytes),
  // for quoting.
  std::string rest;
};

// The roster "store.dat" in the current directory, read one line at a time
// as a run reads it (CR LF as LF, a UTF-8 byte order mark dropped): the
// count line, then the student lines, and, when a line is not what a run
// needs, why. Every mode opens, locks and reads the roster through it.
class Roster {
 public:
  Roster() = default;
  ~Roster() { close(); }
  Roster(const Roster&) = delete;
  Roster& operator=(const Roster&) = delete;

  // Opens store.dat, takes a shared lock on it (an import of a new roster
  // holds an exclusive one), and reads the count line. Fails when it is
  // missing (kNoRoster), cannot be opened, locked or read or is a pipe, a
  // device or a socket (before anything reads or waits on it), is saved as
  // UTF-16 or holds no count (kRosterSavedAsUtf16, kNoCount), or is being
  // imported (kLockTaken); nothing else is touched then.
  [[nodiscard]] Outcome open();

  // Opens store.dat as open() does, but takes no lock (a check reads what
  // is there, whoever uses it) and reads the count line without judging it:
  // count_line() tells what it holds. Fails as open() does for a roster
  // that cannot be opened or read or is saved as UTF-16.
  [[nodiscard]] Outcome open_unlocked();

  // Opens a kept roster `path` (store.dat~, store.dat.~N~) as
  // open_unlocked() opens store.dat, and reads its count line, failing as
  // open() does for one without a count. Its failures name store.dat.
  [[nodiscard]] Outcome open_kept(const std::string& path);

  // Opens store.dat to replace it whole (an import). Takes the folder's lock
  // first, so that one import at a time works in a folder whether there is a
  // store.dat or not; then, when there is one, opens it and locks it
  // exclusively, so that no run reads it while it changes. Both are held
  // until close(). missing() then tells whether there was none, mode() gives
  // its permission bits. Nothing is read. Fails while another import or a
  // run uses it (kReplacementTaken, kLockTaken); when the folder cannot be
  // locked (kFolderLockFailed); when store.dat cannot be opened or locked
  // (kCannotReadToReplace), or is no ordinary file (kNotAFileToRead: a
  // folder, or a pipe, a device or a socket).
  [[nodiscard]] Outcome open_for_replacing();
  // After open_for_replacing(): whether there was no store.dat.
  bool missing() const { return fd_ < 0; }
  // After open_for_replacing(): store.dat's permission bits, 0 where there
  // are none (or there was no store.dat).
  unsigned mode() const { return mode_; }

  // Goes back to the first student, as after open(), and reads the count
  // line again. Fails when the roster cannot be read, and as open() does
  // (kNoCount) when another program left it without a count meanwhile.
  [[nodiscard]] Outcome rewind();
  std::int32_t count() const { return count_line_.count; }
  const Count_line& count_line() const { return count_line_; }
  int descriptor() const { return fd_; }

  // Reads the line of student `student` (from 1, in order) into `record`.
  // Fails when the line is missing or too short, naming the student
  // (kLineMissing, kLineTooShort; kCountLineNotAlone when the first line
  // was the rest of the count line), or unreadable.
  // With `line`, the line as it stands goes there too (its first
  // Roster_line::kKept bytes).
  [[nodiscard]] Outcome read_student(std::int32_t student, Studrec& record,
                                     std::string* line = nullptr);
  // Takes the next student line when it is the usual one: whole in the
  // input's buffer, ended by a line feed and long enough to hold a
  // student's fields. Its bytes go to *line, valid until the roster is read
  // again (Studrec::take_fields() reads the record from them). Returns
  // false, with nothing taken, for any other line: read_student() reads
  // it then, and says what is wrong with it.
  bool take_usual_student_line(std::string_view* line) {
    const std::string_view ahead = in_.buffer()->ahead();
    const std::size_t end = ahead.find('\n');
    if (end == std::string_view::npos || !Studrec::holds_fields(end)) {
      return false;
    }
    *line = ahead.substr(0, end);
    in_.buffer()->take(end + 1);
    return true;
  }

  // Reads the next line into `line`: after the count line's end, the first
  // student line (the rest of the count line when something follows the
  // count there). False when nothing at all was left, or when a read failed
  // (read_failed(); unreadable() tells why); `line` is then empty.
  [[nodiscard]] bool next_line(Roster_line& line);
  bool read_failed() const { return in_.error().failed(); }
  // The input that next_line() reads, for a reader that takes the student
  // lines from its buffer itself (see Text_lines); after open().
  Text_inbuf& input() { return *in_.buffer(); }
  // Takes up to `most` of the next lines, as many as are plainly student
  // lines: ended by a line feed, long enough to hold a student's fields
  // and starting with neither a blank nor a tab (so not blank). Stops before
  // the first that is not, or that the input's buffer does not hold whole
  // (next_line() reads it). Returns how many it took.
  std::size_t skip_student_lines(std::size_t most);
  // The failure of a failed read.
  [[nodiscard]] Failure unreadable() const;

  // For a caller that closed descriptor() itself (an import on Windows,
  // which renames nothing onto an open file): forgets it, so that close()
  // does not close it again. The folder's lock stays held.
  void descriptor_closed() {
    in_.close();
    fd_ = -1;
  }

  // Closes store.dat and lets go of its locks; a roster that was never
  // opened, or is closed, is left alone.
  void close();

 private:
  enum class Locking { kNone, kShared };
  [[nodiscard]] Outcome open_file(Locking locking,
                                  const char* path = kRosterFile);
  [[nodiscard]] Outcome read_count_line();
  [[nodiscard]] Outcome no_count() const;

  int fd_ = -1;
  Text_input in_;
  Count_line count_line_;
  Roster_line read_;  // read_student()'s, its buffer kept from line to line
  unsigned mode_ = 0;
  std::unique_ptr<platform::Folder_lock> folder_;
};

// The whole message for a store.dat that is not in `folder` (the current
// one; empty when it cannot be told): the folder searched and what to do,
// "no store.dat in FOLDER; start the program in the class folder that holds
// store.dat, or make one from a spreadsheet with --import FILE.csv"; on
// Windows, in a ZIP's temporary folder, to extract the ZIP first.
std::string no_roster(const std::string& folder);

// "student N of COUNT", for messages about one student.
std::string student_of(std::int32_t student, std::int32_t count);

#endif  // FITNESS_UPDATE_ROSTER_H_
