/*
 * Takes the results file through a whole run: it is opened and locked, its previous contents are
 * kept, lines are appended and synced, and single lines or the whole file can be replaced by way
 * of a new file. For a run, open() comes first, then keep_previous() while the old bytes are still
 * there, then start(), which cuts the file, and after each written line line_written().
 * open_to_read() is the other way in, for a file that is only read or compared. Both ways share
 * the descriptor fd_ and the one buffer. Failures come back as a Step, and the ledger is told at
 * each stage what an interrupt has to deal with.
 */
#include "results_file.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <vector>

#include "exit_status.h"
#include "file_names.h"
#include "message.h"
#include "platform.h"

namespace {

// One buffer of this size, made at first use, serves read_line(), same_as_open_file() and
// copy_range(). The last two overwrite what read_line() had waiting there, so the waiting range
// must be emptied before they use it.
constexpr std::size_t kBufferSize = std::size_t{64} * 1024;

// Every '\n' of `text` as `line_end`.
std::string with_line_end(std::string_view text, std::string_view line_end) {
  // Bytes other than '\n' pass unchanged, so "a\n" with the line end "\r\n" gives "a\r\n", but
  // text that already holds "\r\n" would come out as "\r\r\n". Hand in bare '\n' only.
  std::string out;
  for (char c : text) {
    if (c == '\n') {
      out.append(line_end);
    } else {
      out += c;
    }
  }
  return out;
}

}  // namespace

Results_file::Results_file(Interrupt_ledger& ledger)
    : ledger_(ledger), replacement_(ledger) {}

// A file this run made is only forgotten here, not removed; remove_if_made_unused() has to be
// called earlier for that. The result of close() is dropped as well, so a caller who must know
// whether the last bytes were saved calls close() itself first.
Results_file::~Results_file() {
  if (made_slot_ >= 0) ledger_.forget_temporary(made_slot_);
  (void)close();
}

// The refusals that depend on which file a name leads to come before the lock, and the size, mode
// and time are taken after it, when no other run can be writing. A Stop may leave fd_ open;
// close() or the destructor ends it.
Step Results_file::open(int roster_fd, When_missing when_missing) {
  platform::Error error;
  bool created = false;
  // Opening for update makes a file that is missing, so a caller who refuses a missing one needs
  // this trial opening for reading first. missing_ is set only when the name was not found, which
  // tells that case from a file that cannot be read.
  if (when_missing == When_missing::kRefuse) {
    int fd = platform::open_for_reading(kResultsFile, &error);
    if (fd < 0) {
      missing_ = error.kind == platform::Error_kind::kNotFound;
      return stop_for(kExitNoInput, kResultsFile, error);
    }
    (void)platform::close(fd, &error);
  }
  fd_ = platform::open_for_update(kResultsFile, &created, &error);
  if (fd_ < 0 && error.kind == platform::Error_kind::kOpenElsewhere) {
    return Stop{kExitInUse, kResultsFile,
                "open in another program; close it there and start again; "
                "nothing was changed"};
  }
  if (fd_ < 0) return stop_for(kExitCannotCreate, kResultsFile, error);
  // Before the lock: the roster's own shared lock would look like another
  // run's.
  if (platform::same_file(roster_fd, fd_)) {
    return Stop{kExitCannotCreate, kResultsFile,
                std::string("is the roster ") + kRosterFile +
                    " itself; nothing was changed"};
  }
  // The file the name leads to, now that it exists: --redo's new file goes
  // beside it, and a new one is named in its folder.
  target_ = platform::link_target(kResultsFile);
  // The files this run replaces or removes must be neither the results nor
  // the roster, through any link; nor may the results overwrite a kept copy.
  for (const Own_file& own : own_files()) {
    // These two entries are the files being compared against and would match themselves.
    if (own.kind == Own_file::Kind::kRoster ||
        own.kind == Own_file::Kind::kResults) {
      continue;
    }
    int fd = platform::open_for_reading(own.name.c_str(), &error);
    // A name that cannot be opened is passed over: a copy that does not exist yet is no reason to
    // stop.
    if (fd < 0) continue;
    bool results = platform::same_file(fd, fd_);
    bool roster = platform::same_file(fd, roster_fd);
    platform::Error ignored;
    (void)platform::close(fd, &ignored);
    // At most one of the two holds, because the results and the roster were found to be different
    // files above.
    if (results || roster) {
      return Stop{kExitCannotCreate, results ? kResultsFile : kRosterFile,
                  "is " + std::string(own_file_words(own.kind)) + own.name +
                      " itself; nothing was changed"};
    }
  }
  switch (platform::lock(fd_, platform::Lock_kind::kExclusive, &error)) {
    case platform::Lock::kTaken:
      break;
    case platform::Lock::kBusy:
      return Stop{kExitInUse, kResultsFile, in_use(fd_)};
    case platform::Lock::kFailed:
      return stop_for(kExitCannotCreate, kResultsFile, error);
  }
  platform::File_info info;
  // Syncing a file does not have to save its name in the folder, so for a file just made the
  // folder is synced too. Otherwise a power cut could lose the whole file in spite of later syncs.
  if (!platform::file_info(fd_, &info, &error) ||
      (created && !platform::sync_folder(target_.c_str(), &error))) {
    return stop_for(kExitCannotCreate, kResultsFile, error);
  }
  mode_ = info.mode;
  regular_ = info.regular;
  // A device or pipe counts as size 0, so holds_results() finds nothing in it to keep and does not
  // try to read it.
  size_at_open_ = info.regular ? info.size : 0;
  modified_at_open_ = info.modified;
  ledger_.watch_results(fd_);
  // Made by this run, under its lock: an interrupt before the run begins
  // takes it away again.
  if (created) made_slot_ = ledger_.name_temporary(target_.c_str());
  // Under the locks (no import runs while the roster is shared), a
  // temporary of any mode is a leftover of a killed run.
  remove_own_leftovers();
  return std::nullopt;
}

// Takes away the empty file that open() made when the run ends before start(). After start() this
// does nothing, since started_ is set and the slot given up. The ledger lets go of name and
// descriptor first, so that an interrupt in between does not act on either.
void Results_file::remove_if_made_unused() {
  if (made_slot_ < 0 || started_ || fd_ < 0) return;
  ledger_.forget_temporary(made_slot_);
  made_slot_ = -1;
  ledger_.watch_results(-1);
  platform::Error ignored;
  // Removed under the lock where the system allows it, so that no other run
  // takes the name meanwhile.
  if (platform::kRenamesOntoOpenFiles) platform::remove_file(target_.c_str());
  (void)platform::close(fd_, &ignored);
  fd_ = -1;
  // Here an open file cannot be removed, so the descriptor has to be closed first.
  if (!platform::kRenamesOntoOpenFiles) platform::remove_file(target_.c_str());
}

// Takes no lock and leaves target_ unset, so a file opened this way can be the source of
// replace_with() but not the one replaced. The size noted here is what replace_with() later
// measures its copy against.
Step Results_file::open_to_read(const std::string& path, int roster_fd) {
  name_ = path;
  platform::Error error;
  fd_ = platform::open_for_reading(path.c_str(), &error);
  if (fd_ < 0) {
    missing_ = error.kind == platform::Error_kind::kNotFound;
    return stop_for(kExitNoInput, name_, error);
  }
  if (platform::same_file(roster_fd, fd_)) {
    return Stop{kExitCannotCreate, name_,
                std::string("is the roster ") + kRosterFile +
                    " itself; nothing was changed"};
  }
  platform::File_info info;
  if (!platform::file_info(fd_, &info, &error)) {
    return stop_for(kExitNoInput, name_, error);
  }
  mode_ = info.mode;
  regular_ = info.regular;
  size_at_open_ = info.regular ? info.size : 0;
  modified_at_open_ = info.modified;
  // Makes close() skip the flush, the sync and the ledger, which concern only a file opened by
  // open().
  reading_only_ = true;
  return std::nullopt;
}

// Gives one line without its line end: head has its first kHeadSize bytes at most, size its full
// length, end the offset just after the line end. "ab\r\n" at offset 0 gives head "ab", size 2,
// crlf true and end 4. A last line without '\n' is returned with complete false; false is returned
// only when no byte was left.
bool Results_file::read_line(Saved_line* line) {
  if (!buffer_) buffer_.reset(new char[kBufferSize]);
  line->head.clear();
  line->size = 0;
  line->complete = false;
  line->crlf = false;
  bool any = false;
  bool last_cr = false;
  for (;;) {
    if (buffer_begin_ == buffer_end_) {
      if (read_at_end_) break;
      std::int64_t n =
          platform::read_some(fd_, buffer_.get(), kBufferSize, &read_error_);
      buffer_begin_ = buffer_end_ = 0;
      // A read error ends the reading just as the end of the file does, and read_error_ alone
      // tells them apart, so callers have to look at it. Nothing more is read until rewind()
      // clears the mark.
      if (n <= 0) {
        read_at_end_ = true;
        break;
      }
      buffer_end_ = static_cast<std::size_t>(n);
    }
    const char* from = buffer_.get() + buffer_begin_;
    std::size_t available = buffer_end_ - buffer_begin_;
    const auto* lf =
        static_cast<const char*>(std::memchr(from, '\n', available));
    std::size_t take =
        lf != nullptr ? static_cast<std::size_t>(lf - from) : available;
    // Set even when take is 0: the buffer was not empty, so an empty line's '\n' was found.
    any = true;
    if (line->head.size() < kHeadSize) {
      line->head.append(from, std::min(take, kHeadSize - line->head.size()));
    }
    // When '\r' is the last byte of one read and '\n' the first of the next, take is 0 on the
    // second round. Leaving last_cr alone then is what still recognizes the pair.
    if (take > 0) last_cr = from[take - 1] == '\r';
    line->size += static_cast<std::int64_t>(take);
    read_offset_ += static_cast<std::int64_t>(take);
    buffer_begin_ += take;
    if (lf != nullptr) {
      ++buffer_begin_;
      ++read_offset_;
      line->complete = true;
      break;
    }
  }
  if (line->complete && last_cr) {
    line->crlf = true;
    // The '\r' is in head only if head holds the whole line. In a longer line it lies beyond the
    // kept part, and popping would lose a real character.
    if (static_cast<std::int64_t>(line->head.size()) == line->size) {
      line->head.pop_back();
    }
    --line->size;
  }
  line->end = read_offset_;
  return any;
}

// Drops the buffered bytes, the end mark and the old read error together with the position; any of
// them left over would make the next read_line() give stale bytes or none at all.
bool Results_file::rewind(platform::Error* error) {
  buffer_begin_ = buffer_end_ = 0;
  read_offset_ = 0;
  read_at_end_ = false;
  read_error_ = {};
  return platform::seek(fd_, 0, error);
}

Step Results_file::read_from_start() {
  platform::Error error;
  if (rewind(&error)) return std::nullopt;
  return stop_for(kExitNoInput, name_, error);
}

// True when anything follows a complete first line: "2\n" is only a count and gives false,
// "2\nAnn" gives true even without its line end. False also stands for a failure, which *error
// then holds. The reading position has moved afterwards.
bool Results_file::holds_results(platform::Error* error) {
  if (!regular_ || size_at_open_ == 0) return false;  // a device reads forever
  if (!rewind(error)) return false;
  Saved_line line;
  bool more = read_line(&line) && line.complete && read_line(&line);
  if (read_error_.failed()) *error = read_error_;
  return more;
}

// The return value tells whether the comparison could be made, *same how it came out. Both
// descriptors are read from their start and left wherever the reading stopped, so read_line()
// needs a rewind() before it is used again.
bool Results_file::same_as_open_file(int other, bool* same,
                                     platform::Error* error) {
  if (!buffer_) buffer_.reset(new char[kBufferSize]);
  std::unique_ptr<char[]> theirs(new char[kBufferSize]);
  *same = false;
  if (!rewind(error) || !platform::seek(other, 0, error)) return false;
  for (;;) {
    std::int64_t n =
        platform::read_some(fd_, buffer_.get(), kBufferSize, error);
    if (n < 0) return false;
    // The other file in pieces of the same size, or to its end.
    std::int64_t got = 0;
    // A read may give fewer bytes than asked for, so the other file is read until it has matched
    // this piece in length or has ended.
    while (got < n) {
      std::int64_t m = platform::read_some(
          other, theirs.get() + got, static_cast<std::size_t>(n - got), error);
      if (m < 0) return false;
      if (m == 0) break;
      got += m;
    }
    if (got != n || std::memcmp(buffer_.get(), theirs.get(),
                                static_cast<std::size_t>(n)) != 0) {
      return true;
    }
    // All of this file matched, but the other may be longer. With 5 bytes here and 7 there, the
    // first round compares 5 equal ones, and the single byte read now shows that more follows.
    if (n == 0) {  // and the other ends here too
      std::int64_t more = platform::read_some(other, theirs.get(), 1, error);
      if (more < 0) return false;
      *same = more == 0;
      return true;
    }
  }
}

// Has to run before start(), which cuts the file. It returns without copying when there are no
// results to keep or when the kept copy already has the same bytes; that second case spares a
// numbered file for each repeated start.
Step Results_file::keep_previous() {
  platform::Error error;
  if (!holds_results(&error)) {
    if (!error.failed()) return std::nullopt;
    return stop_for(kExitCannotCreate, kResultsFile, error);
  }
  auto cannot_keep = [](const std::string& file, const platform::Error& why) {
    return stop_for_around(
        kExitCannotCreate, file, "cannot keep the previous results (", why,
        std::string("); ") + kResultsFile + " was not changed");
  };
  // What stud_rec.dat~ holds is moved on to the next numbered name first,
  // unless it is this very file's bytes already.
  std::vector<std::string> names;
  // The folder is searched for the name instead of trying to open it, because a copy that exists
  // but cannot be read must be moved on too and not overwritten.
  if (!platform::names_in_folder(kPreviousResultsFile, &names, &error)) {
    return cannot_keep(kPreviousResultsFile, error);
  }
  if (std::any_of(names.begin(), names.end(), [](const std::string& name) {
        return platform::same_file_name(name, kPreviousResultsFile);
      })) {
    bool same = false;
    int kept = platform::open_for_reading(kPreviousResultsFile, &error);
    if (kept >= 0) {
      platform::Error ignored;
      // A comparison that fails counts as different: the older copy then gets one more name, which
      // loses nothing.
      if (!same_as_open_file(kept, &same, &ignored)) same = false;
      (void)platform::close(kept, &ignored);
    }
    if (same) {
      ledger_.set_previous_kept();
      return std::nullopt;
    }
    if (!New_file::move_to_numbered(kPreviousResultsFile, kResultsFile,
                                    &earlier_kept_as_, &error)) {
      // Cleared so that no later message names a file the older copy was never moved to.
      earlier_kept_as_.clear();
      return cannot_keep(kPreviousResultsFile, error);
    }
  }
  New_file copy(ledger_);
  bool ok = copy.keep_copy(fd_, kPreviousResultsFile, mode_, &error);
  if (!ok) {
    Step stop =
        copy.read_failed()
            ? stop_for_around(
                  kExitCannotCreate, kResultsFile,
                  std::string("cannot be read to keep it in ") +
                      kPreviousResultsFile + " (",
                  error, std::string("); ") + kResultsFile + " was not changed")
            : cannot_keep(kPreviousResultsFile, error);
    // The older copy was moved on already: say where it is now.
    if (!earlier_kept_as_.empty()) {
      stop->reason += "; what " + std::string(kPreviousResultsFile) +
                      " held is in " + earlier_kept_as_;
    }
    return stop;
  }
  // Told to the ledger only after the copy has succeeded.
  ledger_.set_previous_kept();
  return std::nullopt;
}

// The first step that changes existing contents. `length` is how many bytes stay: 0 begins a new
// file with the count line, anything else continues after the lines of `saved_students`, and
// `count` is then not written.
Step Results_file::start(std::int64_t length, std::int32_t saved_students,
                         std::string_view line_end, std::int32_t count) {
  // Marked before the cut, so that a failure or an interrupt from here on finds a run that has
  // begun. The file is no longer one to take away, which is why its slot is given up as well.
  ledger_.set_started();
  started_ = true;
  if (made_slot_ >= 0) {
    ledger_.forget_temporary(made_slot_);
    made_slot_ = -1;
  }
  platform::Error error;
  if (!platform::cut_to(fd_, length, &error)) {
    return stop_for(kExitIoError, kResultsFile, error);
  }
  out_.attach(fd_, length);
  out_.set_line_end(line_end);
  saved_ = saved_students;
  if (length == 0) {
    out_ << count << '\n';
    // Flushed at once so that a full disk shows here, before the first student, and so that the
    // length given to the ledger includes the count line.
    out_.flush();
    if (!out_) return stop_for(kExitIoError, kResultsFile, out_.error());
  }
  ledger_.set_saved(saved_, out_.flushed_length());
  return sync();
}

// To be called once after each line has gone to out_ and been flushed. A failure leaves saved_ and
// the ledger at the previous line, so the count and the length they hold belong together.
Step Results_file::line_written() {
  // sync_before_wait() can only answer yes or no, so an error it met is waiting here to be
  // reported.
  if (sync_error_.failed()) {
    return stop_for(kExitIoError, kResultsFile, sync_error_, {},
                    Stop::Said::kWithProgress);
  }
  if (!out_) {
    return stop_for(kExitIoError, kResultsFile, out_.error(), {},
                    Stop::Said::kWithProgress);
  }
  ++saved_;
  ledger_.set_saved(saved_, out_.flushed_length());
  return std::nullopt;
}

// Does nothing when no bytes were flushed since the last sync, even if an earlier call failed;
// sync_failure() is what still knows of that. A failed sync leaves synced_ alone, so the next call
// tries again.
Step Results_file::sync() {
  if (fd_ < 0 || !regular_ || out_.flushed_length() == synced_) {
    return std::nullopt;
  }
  platform::Error error;
  if (!platform::sync(fd_, &error)) {
    sync_error_ = error;
    return stop_for(kExitIoError, kResultsFile, error, {},
                    Stop::Said::kWithProgress);
  }
  synced_ = out_.flushed_length();
  // Looked up only until a replacement is found. The result is then kept, so the rescue copy is
  // made once and not again at each sync.
  if (started_ && !renamed_over_) renamed_over_ = check_still_named();
  return renamed_over_;
}

// After another program has renamed a file over this name, fd_ still leads to the old file, which
// may have no name left and would vanish when closed. It is therefore copied whole under the next
// numbered name while it is open.
Step Results_file::check_still_named() {
  if (platform::names_file(kResultsFile, fd_)) return std::nullopt;
  platform::Error error;
  std::string name;
  New_file copy(ledger_);
  bool ok = New_file::next_numbered_name(kResultsFile, &name, &error) &&
            copy.keep_copy(fd_, name, mode_, &error);
  std::string reason =
      "was replaced by another program while this run wrote it; ";
  if (!ok) {
    return stop_for_around(kExitIoError, kResultsFile,
                           reason + "the " + counted(saved_, "student") +
                               " written could not be saved beside it (",
                           error, ")");
  }
  return Stop{kExitIoError, kResultsFile,
              reason + "the " + counted(saved_, "student") + " written " +
                  (saved_ == 1 ? "is" : "are") + " saved whole in " + name};
}

// Has the shape of a plain callback, with the object as its argument, and returns true when all
// went well. The reason for a failure stays in sync_error_ or renamed_over_.
bool Results_file::sync_before_wait(void* results_file) {
  return !static_cast<Results_file*>(results_file)->sync();
}

// The replaced name comes first, since its message tells where the written students were saved.
Step Results_file::sync_failure() const {
  if (renamed_over_) return renamed_over_;
  if (!sync_error_.failed()) return std::nullopt;
  return stop_for(kExitIoError, kResultsFile, sync_error_, {},
                  Stop::Said::kWithProgress);
}

// Reports the first failure but goes through all the steps, and a second call finds fd_ at -1 and
// does nothing.
Step Results_file::close() {
  if (fd_ < 0) return std::nullopt;
  if (reading_only_) {
    platform::Error ignored;  // nothing was written that a close could lose
    (void)platform::close(fd_, &ignored);
    fd_ = -1;
    return std::nullopt;
  }
  Step step;
  out_.flush();
  if (!out_) step = stop_for(kExitIoError, kResultsFile, out_.error());
  // The Stop that sync() returns is marked as said with the progress; a plain one is made here
  // from the error it stored.
  if (!step && sync()) {
    step = renamed_over_ ? renamed_over_
                         : stop_for(kExitIoError, kResultsFile, sync_error_);
  }
  out_.close();
  // Before the descriptor is closed, because its number can be given to another file right after,
  // and an interrupt would sync that one.
  ledger_.watch_results(-1);
  platform::Error error;
  // Some systems report a failed write only when the file is closed, so this result counts too.
  if (!platform::close(fd_, &error) && !step) {
    step = stop_for(kExitIoError, kResultsFile, error);
  }
  fd_ = -1;
  return step;
}

// Copies the bytes from `from` up to but not including `to_offset`. A file that ends sooner is an
// error, not a shorter copy. It fills the buffer without touching the waiting range, which the
// caller must have emptied.
bool Results_file::copy_range(New_file& to, std::int64_t from,
                              std::int64_t to_offset, platform::Error* error) {
  if (!buffer_) buffer_.reset(new char[kBufferSize]);
  if (!platform::seek(fd_, from, error)) return false;
  for (std::int64_t left = to_offset - from; left > 0;) {
    // With full reads, 150000 bytes go as 65536, 65536 and 18928.
    auto want = static_cast<std::size_t>(
        std::min<std::int64_t>(left, static_cast<std::int64_t>(kBufferSize)));
    std::int64_t n = platform::read_some(fd_, buffer_.get(), want, error);
    if (n < 0) return false;
    if (n == 0) {
      *error = platform::own_error(platform::Error_kind::kEndedEarly);
      return false;
    }
    if (!to.write(std::string_view(buffer_.get(), static_cast<std::size_t>(n)),
                  error)) {
      return false;
    }
    left -= n;
  }
  return true;
}

// First half of redoing a line: everything before it is copied into a new file beside the results,
// which stay as they are. replace_line() adds the rest, using the `line` remembered here.
Step Results_file::begin_replacement(const Saved_line& line) {
  buffer_begin_ = buffer_end_ = 0;  // the reading position moves
  replaced_ = line;
  // The line must be complete, since its line end is subtracted too: 30 characters with "\r\n"
  // that end at offset 100 start at 100 - 30 - 2 = 68.
  std::int64_t start = line.end - line.size - (line.crlf ? 2 : 1);
  platform::Error error;
  if (!replacement_.create(target_, mode_, &error) ||
      !copy_range(replacement_, 0, start, &error)) {
    replacement_.abandon();
    if (error.kind == platform::Error_kind::kInUse) {
      return Stop{kExitInUse, kResultsFile, std::string(kInUse)};
    }
    return stop_for(kExitCannotCreate, kResultsFile, error,
                    std::string("; ") + kResultsFile + " was not changed");
  }
  return std::nullopt;
}

// Finishes what begin_replacement() began: the new text, then everything after the old line.
// Copying resumes behind the old line end, so `replacement` has to bring its own '\n', or the next
// student's line would be joined to it.
Step Results_file::replace_line(std::string_view replacement,
                                std::string_view line_end) {
  platform::Error error;
  bool ok = replacement_.write(with_line_end(replacement, line_end), &error) &&
            platform::seek(fd_, replaced_.end, &error) &&
            replacement_.copy_from(fd_, &error);
  // Another program replaced the file while the student was asked (an
  // editor that saves by renaming): its file stays, and the redone one is
  // kept beside it under the next numbered name.
  std::string then = std::string("; ") + kResultsFile + " was not changed";
  if (ok && !platform::names_file(kResultsFile, fd_)) {
    std::string kept;
    ok = New_file::next_numbered_name(kResultsFile, &kept, &error) &&
         replacement_.commit_as(kept, &error);
    replacement_.abandon();
    if (ok) {
      // A Stop although the redone file is complete, because the results file itself does not have
      // the new line.
      return Stop{kExitIoError, kResultsFile,
                  "was replaced by another program while the student was "
                  "asked; it stays as that program left it, and the redone "
                  "file is saved whole in " +
                      kept};
    }
  } else if (ok) {
    // Where the commit closes the file (the lock goes with it, just before
    // the new file takes the name), an interrupt no longer syncs it.
    ledger_.watch_results(-1);
    ok = replacement_.commit_replacing(fd_, &error);
    then = replacement_.after_failed_commit(kResultsFile, then);
  }
  replacement_.abandon();
  if (!ok) return stop_for(kExitIoError, kResultsFile, error, then);
  return std::nullopt;
}

// Makes the whole of `kept` the new results file, with the mode of the present one. The present
// file has to come from open(), which sets target_, and it stays in place until the copy is
// complete.
Step Results_file::replace_with(Results_file& kept) {
  const std::string then =
      std::string("; ") + kResultsFile + " was not changed";
  platform::Error error;
  if (!replacement_.create(target_, mode_, &error)) {
    replacement_.abandon();
    if (error.kind == platform::Error_kind::kInUse) {
      return Stop{kExitInUse, kResultsFile, std::string(kInUse)};
    }
    return stop_for(kExitCannotCreate, kResultsFile, error, then);
  }
  bool ok = platform::seek(kept.fd_, 0, &error) &&
            replacement_.copy_from(kept.fd_, &error);
  // A file cut short by another program while it was copied is no week to
  // bring back.
  if (ok && platform::position(kept.fd_) < kept.size_at_open_) {
    error = platform::own_error(platform::Error_kind::kEndedEarly);
    ok = false;
  }
  if (!ok) {
    replacement_.abandon();
    return stop_for(kExitIoError, kept.name_, error, then);
  }
  ledger_.watch_results(-1);
  ok = replacement_.commit_replacing(fd_, &error);
  std::string said = replacement_.after_failed_commit(kResultsFile, then);
  replacement_.abandon();
  if (!ok) return stop_for(kExitIoError, kResultsFile, error, said);
  // The name leads to the new file now; this one holds nothing to save.
  if (fd_ >= 0) {
    platform::Error ignored;
    (void)platform::close(fd_, &ignored);
    fd_ = -1;
  }
  return std::nullopt;
}

// False as soon as either of the two is not open.
bool Results_file::same_file_as(const Results_file& other) const {
  return fd_ >= 0 && other.fd_ >= 0 && platform::same_file(fd_, other.fd_);
}

// The answer is in *same; the Step is only for a comparison that could not be made. Both files'
// positions move, so read_from_start() has to come before any further read_line().
Step Results_file::same_bytes_as(Results_file& other, bool* same) {
  platform::Error error;
  *same = false;
  if (!same_as_open_file(other.fd_, same, &error)) {
    return stop_for(kExitNoInput, other.name_, error);
  }
  return std::nullopt;
}
