// The results file stud_rec.dat from open to close, and its kept copies.

#include "results_file.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <utility>
#include <vector>

#include "checksum.h"
#include "file_names.h"
#include "ordinary_file.h"
#include "own_files.h"
#include "platform.h"

namespace {

constexpr std::size_t kBufferSize = std::size_t{64} * 1024;

// Every '\n' of `text` as `line_end`.
std::string with_line_end(std::string_view text, std::string_view line_end) {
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

using What = Failure::What;

}  // namespace

Results_file::Results_file(Interrupt_ledger& ledger)
    : ledger_(ledger), replacement_(ledger), copy_(ledger) {}

Results_file::~Results_file() {
  if (made_slot_ >= 0) ledger_.forget_temporary(made_slot_);
  // After a stop, when an interrupt may no longer remove the copy.
  drop_copy({});
  (void)finish(false);
}

// The files this run replaces or removes must be neither the results nor
// the roster, through any link; nor may the results overwrite a kept copy.
Outcome Results_file::refuse_own_files_as(int roster_fd) const {
  platform::Error error;
  for (const Own_file& own : own_files()) {
    if (own.kind == Own_file::Kind::kRoster ||
        own.kind == Own_file::Kind::kResults) {
      continue;
    }
    int fd = platform::open_for_reading(own.name.c_str(), &error);
    if (fd < 0) continue;
    bool results = platform::same_file(fd, fd_);
    bool roster = platform::same_file(fd, roster_fd);
    platform::Error ignored;
    (void)platform::close(fd, &ignored);
    if (results || roster) {
      return own_file_refusal(own, results ? kResultsFile : kRosterFile);
    }
  }
  return std::nullopt;
}

Outcome Results_file::open_for_update(When_missing when_missing,
                                      bool* created) {
  platform::Error error;
  if (when_missing == When_missing::kRefuse) {
    int fd = platform::open_for_reading(kResultsFile, &error);
    // A socket is refused below, as a pipe is.
    if (fd < 0 && error.kind != platform::Error_kind::kIsSocket) {
      missing_ = error.kind == platform::Error_kind::kNotFound;
      return failed(What::kOpenToReadFailed, kResultsFile, error);
    }
    if (fd >= 0) (void)platform::close(fd, &error);
  }
  fd_ = platform::open_for_update(kResultsFile, created, &error);
  // A pipe, a device or a socket keeps no results: refused before anything
  // waits on it or writes to it.
  if (Outcome refused =
          refusal_unless_file(fd_, error, kResultsFile, Access::kWrite)) {
    return refused;
  }
  if (fd_ < 0 && error.kind == platform::Error_kind::kOpenElsewhere) {
    return failed(What::kOpenedElsewhere, kResultsFile, error);
  }
  if (fd_ < 0) return failed(What::kOpenToWriteFailed, kResultsFile, error);
  return std::nullopt;
}

Outcome Results_file::open(int roster_fd, When_missing when_missing) {
  platform::Error error;
  bool created = false;
  if (Outcome failure = open_for_update(when_missing, &created)) {
    return failure;
  }
  // Before the lock: the roster's own shared lock would look like another
  // run's.
  if (platform::same_file(roster_fd, fd_)) {
    return failed(What::kIsTheRoster, kResultsFile);
  }
  // The file the name leads to, now that it exists: --redo's new file goes
  // beside it, and a new one is named in its folder.
  target_ = platform::link_target(kResultsFile);
  if (Outcome refused = refuse_own_files_as(roster_fd)) return refused;
  switch (platform::lock(fd_, platform::Lock_kind::kExclusive, &error)) {
    case platform::Lock::kTaken:
      break;
    case platform::Lock::kBusy: {
      Failure taken = failed(What::kLockTaken, kResultsFile);
      taken.process = platform::lock_holder(fd_);
      return taken;
    }
    case platform::Lock::kFailed:
      return failed(What::kOpenToWriteFailed, kResultsFile, error);
  }
  platform::File_info info;
  if (!platform::file_info(fd_, &info, &error) ||
      (created && !platform::sync_folder(target_.c_str(), &error))) {
    return failed(What::kOpenToWriteFailed, kResultsFile, error);
  }
  mode_ = info.mode;
  regular_ = info.regular;
  size_at_open_ = info.regular ? info.size : 0;
  modified_at_open_ = info.modified;
  ledger_.watch_results(fd_);
  // Made by this run, under its lock: an interrupt before the run begins
  // takes it away again.
  if (created) {
    made_ = true;
    made_slot_ = ledger_.name_temporary(target_.c_str());
  }
  // Under the locks (no import runs while the roster is shared), a
  // temporary of any mode is a leftover of a killed run.
  remove_own_leftovers();
  return std::nullopt;
}

void Results_file::remove_if_made_unused() {
  if (!made_ || started_ || fd_ < 0) return;
  if (made_slot_ >= 0) ledger_.forget_temporary(made_slot_);
  made_slot_ = -1;
  ledger_.watch_results(-1);
  platform::Error ignored;
  // Removed under the lock where the system allows it, so that no other run
  // takes the name meanwhile.
  if (platform::traits().renames_onto_open_files)
    platform::remove_file(target_.c_str());
  (void)platform::close(fd_, &ignored);
  fd_ = -1;
  if (!platform::traits().renames_onto_open_files)
    platform::remove_file(target_.c_str());
}

Outcome Results_file::open_to_read(const std::string& path, int roster_fd) {
  name_ = path;
  platform::Error error;
  fd_ = platform::open_for_reading(path.c_str(), &error);
  // A pipe would wait for a writer, a device read forever.
  if (Outcome refused =
          refusal_unless_file(fd_, error, name_, Access::kWrite)) {
    return refused;
  }
  if (fd_ < 0 && error.kind == platform::Error_kind::kIsFolder) {
    Failure folder = failed(What::kNotAFileToRead, name_);
    folder.kind = platform::File_kind::kFolder;
    return folder;
  }
  if (fd_ < 0) {
    missing_ = error.kind == platform::Error_kind::kNotFound;
    return failed(What::kOpenToReadFailed, name_, error);
  }
  if (platform::same_file(roster_fd, fd_)) {
    return failed(What::kIsTheRoster, name_);
  }
  platform::File_info info;
  if (!platform::file_info(fd_, &info, &error)) {
    return failed(What::kOpenToReadFailed, name_, error);
  }
  if (!info.regular) {  // a folder
    Failure folder = failed(What::kNotAFileToRead, name_);
    folder.kind = info.kind;
    return folder;
  }
  mode_ = info.mode;
  regular_ = info.regular;
  size_at_open_ = info.size;
  modified_at_open_ = info.modified;
  reading_only_ = true;
  return std::nullopt;
}

bool Results_file::read_usual_line(Saved_line* line) {
  if (buffer_begin_ == buffer_end_) return false;
  const char* from = buffer_.get() + buffer_begin_;
  const std::size_t available = buffer_end_ - buffer_begin_;
  const auto* lf = static_cast<const char*>(std::memchr(from, '\n', available));
  if (lf == nullptr) return false;
  const auto take = static_cast<std::size_t>(lf - from);
  if (take > kHeadSize) return false;
  const std::size_t with_lf = take + 1;
  read_checksum_.add(from, with_lf);
  const bool crlf = take > 0 && from[take - 1] == '\r';
  const std::size_t size = crlf ? take - 1 : take;
  line->head.assign(from, size);
  line->size = static_cast<std::int64_t>(size);
  line->complete = true;
  line->crlf = crlf;
  buffer_begin_ += with_lf;
  read_offset_ += static_cast<std::int64_t>(with_lf);
  ++lines_read_;
  read_to_line_end_ = {read_offset_, read_checksum_};
  line->end = read_offset_;
  return true;
}

bool Results_file::read_line(Saved_line* line) {
  if (!buffer_) buffer_.reset(new char[kBufferSize]);
  if (read_usual_line(line)) return true;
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
    // Summed for a start() that reads the lines again.
    read_checksum_.add(from, take + (lf != nullptr ? 1 : 0));
    any = true;
    if (line->head.size() < kHeadSize) {
      line->head.append(from, std::min(take, kHeadSize - line->head.size()));
    }
    if (take > 0) last_cr = from[take - 1] == '\r';
    line->size += static_cast<std::int64_t>(take);
    read_offset_ += static_cast<std::int64_t>(take);
    buffer_begin_ += take;
    if (lf != nullptr) {
      ++buffer_begin_;
      ++read_offset_;
      line->complete = true;
      ++lines_read_;
      read_to_line_end_ = {read_offset_, read_checksum_};
      break;
    }
  }
  if (line->complete && last_cr) {
    line->crlf = true;
    if (static_cast<std::int64_t>(line->head.size()) == line->size) {
      line->head.pop_back();
    }
    --line->size;
  }
  line->end = read_offset_;
  return any;
}

bool Results_file::rewind(platform::Error* error) {
  lines_read_ = 0;
  buffer_begin_ = buffer_end_ = 0;
  read_offset_ = 0;
  read_at_end_ = false;
  read_error_ = {};
  read_checksum_ = Checksum();
  read_to_line_end_ = {0, Checksum()};
  return platform::seek(fd_, 0, error);
}

Outcome Results_file::read_from_start() {
  platform::Error error;
  if (!rewind(&error)) return failed(What::kRewindFailed, name_, error);
  return std::nullopt;
}

Outcome Results_file::read_next(Saved_line* line) {
  (void)read_line(line);
  if (!read_error_.failed()) return std::nullopt;
  return failed(What::kOpenToReadFailed, name_, read_error_);
}

bool Results_file::holds_results(platform::Error* error) {
  if (!regular_ || size_at_open_ == 0) return false;  // a device reads forever
  if (!rewind(error)) return false;
  Saved_line line;
  bool more = read_line(&line) && line.complete && read_line(&line);
  if (read_error_.failed()) *error = read_error_;
  return more;
}

Outcome Results_file::keep_previous() {
  platform::Error error;
  if (!holds_results(&error)) {
    if (!error.failed()) return std::nullopt;
    return failed(What::kOpenToWriteFailed, kResultsFile, error);
  }
  New_file copy(ledger_);
  bool ok = keep_in_history(copy, fd_, kResultsFile, mode_, &earlier_kept_as_,
                            &error);
  // The reading position moved.
  buffer_begin_ = buffer_end_ = 0;
  if (!ok) {
    Failure failure =
        copy.read_failed()
            ? failed(What::kReadToKeepFailed, kResultsFile, error)
            : failed(What::kKeepPreviousFailed, kPreviousResultsFile, error);
    // The older copy was moved on already: the failure tells where it is.
    failure.kept_as = kPreviousResultsFile;
    failure.text = earlier_kept_as_;
    return failure;
  }
  ledger_.set_previous_kept();
  return std::nullopt;
}

Outcome Results_file::start(std::int64_t length, std::int32_t saved_students,
                            std::string_view line_end, std::int32_t count) {
  count_ = count;
  if (Outcome failure = begin_copy(length)) return failure;
  ledger_.set_started();
  started_ = true;
  if (made_slot_ >= 0) {
    ledger_.forget_temporary(made_slot_);
    made_slot_ = -1;
  }
  platform::Error error;
  if (!platform::cut_to(fd_, length, &error)) {
    return failed(What::kWriteFailed, kResultsFile, error);
  }
  out_.attach(fd_, length);
  out_.set_line_end(line_end);
  out_.set_written_hook(&Results_file::note_written, this);
  saved_ = saved_students;
  if (length == 0) {
    out_ << count << '\n';
    out_.flush();
    if (!out_) return failed(What::kWriteFailed, kResultsFile, out_.error());
  }
  ledger_.set_saved(saved_, out_.flushed_length());
  return sync();
}

Outcome Results_file::line_written() {
  if (sync_error_.failed()) {
    return failed(What::kSyncFailed, kResultsFile, sync_error_);
  }
  if (!out_) return failed(What::kWriteFailed, kResultsFile, out_.error());
  ++saved_;
  ledger_.set_saved(saved_, out_.flushed_length());
  return std::nullopt;
}

Outcome Results_file::sync() {
  // A file that another took the name of (--redo and --restore write a new
  // one and rename it over this) holds nothing that is kept any more.
  // Any other is synced, even one this run never wrote: a run that says
  // its students are saved stands for what an earlier, killed run wrote.
  if (fd_ < 0 || !regular_ || renamed_over_ ||
      out_.flushed_length() == synced_) {
    return std::nullopt;
  }
  platform::Error error;
  if (!platform::sync(fd_, &error)) {
    sync_error_ = error;
    return failed(What::kSyncFailed, kResultsFile, error);
  }
  synced_ = out_.flushed_length();
  if (started_ && !taken_over_) taken_over_ = check_still_named();
  if (started_ && !taken_over_) taken_over_ = check_length();
  return taken_over_;
}

Outcome Results_file::begin_copy(std::int64_t length) {
  checksum_ = Checksum();
  if (!regular_) return std::nullopt;  // a device: nothing to read back
  platform::Error error;
  // Beside the name, in this folder, where the numbered copies are.
  copying_ = create_replacement(copy_, kResultsFile, mode_, &error);
  if (!copying_) copy_error_ = error;
  if (length == 0) return std::nullopt;
  if (!buffer_) buffer_.reset(new char[kBufferSize]);
  buffer_begin_ = buffer_end_ = 0;  // the reading position moves
  // What the lines that were read from the start and checked held, up to
  // `length`, must be what is read now: otherwise another program changed
  // them meanwhile, and the run would go on from lines nobody checked.
  const Read_checksum checked = read_to_line_end_;
  if (!platform::seek(fd_, 0, &error)) {
    return failed(What::kOpenToReadFailed, kResultsFile, error);
  }
  bool changed = false;
  for (std::int64_t left = length; left > 0 && !changed;) {
    auto want = static_cast<std::size_t>(
        std::min<std::int64_t>(left, static_cast<std::int64_t>(kBufferSize)));
    std::int64_t n = platform::read_some(fd_, buffer_.get(), want, &error);
    if (n < 0) return failed(What::kOpenToReadFailed, kResultsFile, error);
    changed = n == 0;
    note_bytes(buffer_.get(), static_cast<std::size_t>(n));
    left -= n;
  }
  if (checked.offset == length)
    changed = changed || checked.sum.value() != written_sum().value();
  if (!changed) return std::nullopt;
  return failed(What::kChangedWhileRead, kResultsFile);
}

void Results_file::note_written(void* results_file, const char* data,
                                std::size_t size) {
  static_cast<Results_file*>(results_file)->note_bytes(data, size);
}

void Results_file::note_bytes(const char* data, std::size_t size) {
  // Summed a block at a time where they are copied, as they come where not.
  if (copying_ && copy_used_ + size > kBufferSize) (void)write_copy_buffer();
  if (!copying_ || size >= kBufferSize) {
    checksum_.add(data, size);
    platform::Error error;
    if (copying_ && !copy_.write(std::string_view(data, size), &error)) {
      drop_copy(error);
    }
    return;
  }
  if (!copy_buffer_) copy_buffer_.reset(new char[kBufferSize]);
  std::memcpy(copy_buffer_.get() + copy_used_, data, size);
  copy_used_ += size;
}

Checksum Results_file::written_sum() const {
  Checksum sum = checksum_;
  if (copying_ && copy_used_ > 0) sum.add(copy_buffer_.get(), copy_used_);
  return sum;
}

bool Results_file::write_copy_buffer() {
  if (!copying_) return false;
  if (copy_used_ > 0) checksum_.add(copy_buffer_.get(), copy_used_);
  platform::Error error;
  bool ok =
      copy_.write(std::string_view(copy_buffer_.get(), copy_used_), &error);
  copy_used_ = 0;
  if (!ok) drop_copy(error);
  return ok;
}

void Results_file::drop_copy(const platform::Error& why) {
  // Its bytes not yet summed still count.
  if (copying_ && copy_used_ > 0) checksum_.add(copy_buffer_.get(), copy_used_);
  copy_.abandon();
  copying_ = false;
  copy_error_ = why;
  copy_used_ = 0;
}

Outcome Results_file::check_length() {
  platform::File_info info;
  platform::Error error;
  // One that cannot be told is read back whole at the end.
  if (!length_changed_ && (!platform::file_info(fd_, &info, &error) ||
                           info.size == out_.flushed_length())) {
    return std::nullopt;
  }
  return keep_copy_after(failed(What::kChangedWhileWritten, kResultsFile));
}

Outcome Results_file::check_bytes() {
  if (!buffer_) buffer_.reset(new char[kBufferSize]);
  buffer_begin_ = buffer_end_ = 0;  // the reading position moves
  platform::Error error;
  Checksum sum;
  std::int64_t size = 0;
  bool ok = platform::seek(fd_, 0, &error);
  while (ok) {
    std::int64_t n =
        platform::read_some(fd_, buffer_.get(), kBufferSize, &error);
    if (n <= 0) {
      ok = n == 0;
      break;
    }
    sum.add(buffer_.get(), static_cast<std::size_t>(n));
    size += n;
  }
  // Its length once more, after the last read: a file cut meanwhile would
  // end that read early.
  platform::File_info info;
  ok = ok && platform::file_info(fd_, &info, &error);
  if (!ok) {
    return keep_copy_after(failed(What::kReadBackFailed, kResultsFile, error));
  }
  if (size == out_.flushed_length() && info.size == size &&
      sum.value() == written_sum().value()) {
    return std::nullopt;
  }
  return keep_copy_after(failed(What::kChangedWhileWritten, kResultsFile));
}

Outcome Results_file::keep_copy_after(Failure failure) {
  failure.count = saved_;
  failure.student = count_;
  if (saved_ == 0) {
    // Only the count line was written: nothing of this run is lost.
    drop_copy({});
    return failure;
  }
  std::string name;
  platform::Error error;
  bool ok = copying_ && write_copy_buffer() &&
            next_numbered_name(kResultsFile, &name, &error) &&
            copy_.commit_as(name, &error);
  if (copying_ && !ok) drop_copy(error);  // a failed block dropped it
  copying_ = false;
  if (ok) {
    failure.text = name;
  } else if (failure.what == What::kReadBackFailed) {
    failure.also = copy_error_;
  } else {
    failure.error = copy_error_;
  }
  return failure;
}

Outcome Results_file::check_still_named() {
  if (platform::names_file(kResultsFile, fd_)) return std::nullopt;
  platform::Error error;
  std::string name;
  New_file copy(ledger_);
  Failure failure = failed(What::kReplacedWhileWritten, kResultsFile);
  failure.count = saved_;
  if (next_numbered_name(kResultsFile, &name, &error) &&
      keep_copy_of(copy, fd_, name, mode_, &error)) {
    failure.text = name;
  } else {
    failure.error = error;
  }
  return failure;
}

Outcome Results_file::sync_before_wait() {
  waited_ = true;
  return sync();
}

void Results_file::note_wait_over() {
  if (!waited_ || !started_ || !regular_ || taken_over_) return;
  waited_ = false;
  platform::File_info info;
  platform::Error error;
  if (platform::file_info(fd_, &info, &error) &&
      info.size != out_.flushed_length()) {
    length_changed_ = true;
  }
}

Outcome Results_file::close_after_stop() {
  if (fd_ < 0 || reading_only_) return std::nullopt;
  (void)finish(true);
  return taken_over_;
}

Outcome Results_file::close() { return finish(true); }

Outcome Results_file::finish(bool read_back) {
  if (fd_ < 0) return std::nullopt;
  if (reading_only_) {
    platform::Error ignored;  // nothing was written that a close could lose
    (void)platform::close(fd_, &ignored);
    fd_ = -1;
    return std::nullopt;
  }
  Outcome step;
  out_.flush();
  if (!out_) step = failed(What::kWriteFailed, kResultsFile, out_.error());
  if (!step && sync()) {
    step = taken_over_ ? taken_over_
                       : failed(What::kSyncFailed, kResultsFile, sync_error_);
  }
  // A name that leads elsewhere now is found here too when nothing was
  // written since the last save.
  if (!step && started_ && !taken_over_) {
    step = taken_over_ = check_still_named();
  }
  if (!step && read_back && started_ && regular_ && !taken_over_) {
    step = taken_over_ = check_bytes();
  }
  drop_copy({});
  out_.close();
  ledger_.watch_results(-1);
  platform::Error error;
  if (!platform::close(fd_, &error) && !step) {
    step = failed(What::kWriteFailed, kResultsFile, error);
  }
  fd_ = -1;
  return step;
}

bool Results_file::copy_range(New_file& to, std::int64_t from,
                              std::int64_t to_offset, platform::Error* error) {
  if (!buffer_) buffer_.reset(new char[kBufferSize]);
  if (!platform::seek(fd_, from, error)) return false;
  for (std::int64_t left = to_offset - from; left > 0;) {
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

Outcome Results_file::begin_replacement(const Saved_line& line) {
  buffer_begin_ = buffer_end_ = 0;  // the reading position moves
  replaced_ = line;
  std::int64_t start = line.end - line.size - (line.crlf ? 2 : 1);
  platform::Error error;
  if (!create_replacement(replacement_, target_, mode_, &error) ||
      !copy_range(replacement_, 0, start, &error)) {
    replacement_.abandon();
    if (error.kind == platform::Error_kind::kInUse) {
      return failed(What::kReplacementTaken, kResultsFile);
    }
    return failed(What::kCreateReplacementFailed, kResultsFile, error);
  }
  return std::nullopt;
}

Outcome Results_file::replace_line(std::string_view replacement,
                                   std::string_view line_end) {
  platform::Error error;
  bool ok = replacement_.write(with_line_end(replacement, line_end), &error) &&
            platform::seek(fd_, replaced_.end, &error) &&
            replacement_.copy_from(fd_, &error);
  // Another program replaced the file while the student was asked (an
  // editor that saves by renaming): its file stays, and the redone one is
  // kept beside it under the next numbered name.
  // Or it changed the file where it stands (an editor that empties it and
  // writes its own bytes): its length or its time tell.
  platform::File_info info;
  const bool replaced = ok && !platform::names_file(kResultsFile, fd_);
  const bool changed =
      ok && !replaced && regular_ &&
      (!platform::file_info(fd_, &info, &error) || info.size != size_at_open_ ||
       info.modified != modified_at_open_);
  if (replaced || changed) {
    std::string kept;
    ok = next_numbered_name(kResultsFile, &kept, &error) &&
         replacement_.commit_as(kept, &error);
    replacement_.abandon();
    if (ok) {
      Failure failure = failed(
          replaced ? What::kReplacedWhileAsked : What::kChangedWhileAsked,
          kResultsFile);
      failure.text = kept;
      return failure;
    }
  } else if (ok) {
    // Where the commit closes the file (the lock goes with it, just before
    // the new file takes the name), an interrupt no longer syncs it.
    ledger_.watch_results(-1);
    // A failure after the rename is noted in the ledger, which tells it.
    ok = replacement_.commit_replacing(fd_, &error);
    renamed_over_ = ok;
  }
  replacement_.abandon();
  if (!ok) return failed(What::kReplaceFailed, kResultsFile, error);
  return std::nullopt;
}

Outcome Results_file::replace_with(Results_file& kept) {
  platform::Error error;
  if (!create_replacement(replacement_, target_, mode_, &error)) {
    replacement_.abandon();
    if (error.kind == platform::Error_kind::kInUse) {
      return failed(What::kReplacementTaken, kResultsFile);
    }
    return failed(What::kCreateReplacementFailed, kResultsFile, error);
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
    return failed(What::kReplaceFailed, kept.name_, error);
  }
  // stud_rec.dat tells when the results it holds now were written.
  if (!replacement_.set_modified(kept.modified_at_open_, &error)) {
    replacement_.abandon();
    return failed(What::kReplaceFailed, kResultsFile, error);
  }
  ledger_.watch_results(-1);
  ok = replacement_.commit_replacing(fd_, &error);
  renamed_over_ = ok;
  replacement_.abandon();
  if (!ok) return failed(What::kReplaceFailed, kResultsFile, error);
  // The name leads to the new file now; this one holds nothing to save.
  if (fd_ >= 0) {
    platform::Error ignored;
    (void)platform::close(fd_, &ignored);
    fd_ = -1;
  }
  return std::nullopt;
}

bool Results_file::same_file_as(const Results_file& other) const {
  return fd_ >= 0 && other.fd_ >= 0 && platform::same_file(fd_, other.fd_);
}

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
    if (n == 0) {  // and the other ends here too
      std::int64_t more = platform::read_some(other, theirs.get(), 1, error);
      if (more < 0) return false;
      *same = more == 0;
      return true;
    }
  }
}

Outcome Results_file::same_bytes_as(Results_file& other, bool* same) {
  platform::Error error;
  *same = false;
  if (!same_as_open_file(other.fd_, same, &error)) {
    return failed(What::kOpenToReadFailed, other.name_, error);
  }
  return std::nullopt;
}
