#include "results_file.h"

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "exit_status.h"
#include "file_names.h"
#include "message.h"
#include "platform.h"

namespace {

constexpr std::size_t kBufferSize = std::size_t{64} * 1024;

std::string error_text(int error) { return platform::error_text(error); }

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

}  // namespace

Results_file::Results_file(Progress& progress) : progress_(progress) {}

Results_file::~Results_file() { (void)close(); }

Step Results_file::failure(int status, const std::string& file, int error,
                           bool in_progress) const {
  return Stop{status, file, error_text(error), in_progress};
}

Step Results_file::open(int roster_fd, bool must_exist) {
  int error = 0;
  bool created = false;
  if (must_exist) {
    int fd = platform::open_for_reading(kResultsFile, &error);
    if (fd < 0) {
      missing_ = error == ENOENT;
      return failure(kExitNoRoster, kResultsFile, error);
    }
    (void)platform::close(fd, &error);
  }
  fd_ = platform::open_for_update(kResultsFile, &created, &error);
  if (fd_ < 0) return failure(kExitCannotCreate, kResultsFile, error);
  // Before the lock: the roster's own shared lock would look like another
  // run's.
  if (platform::same_file(roster_fd, fd_)) {
    return Stop{kExitCannotCreate, kResultsFile,
                std::string("is the roster ") + kRosterFile +
                    " itself; nothing was changed"};
  }
  // The files this run replaces or removes must be neither the results nor
  // the roster, through any link.
  const std::string others[] = {
      kPreviousResultsFile, New_file::temporary_for(kPreviousResultsFile),
      New_file::temporary_for(platform::link_target(kResultsFile))};
  for (const std::string& other : others) {
    int fd = platform::open_for_reading(other.c_str(), &error);
    if (fd < 0) continue;
    bool results = platform::same_file(fd, fd_);
    bool roster = platform::same_file(fd, roster_fd);
    int ignored = 0;
    (void)platform::close(fd, &ignored);
    if (results || roster) {
      return Stop{
          kExitCannotCreate, results ? kResultsFile : kRosterFile,
          "is " +
              std::string(other == kPreviousResultsFile ? "the kept copy "
                                                        : "the temporary ") +
              other + " itself; nothing was changed"};
    }
  }
  switch (platform::lock(fd_, /*exclusive=*/true, &error)) {
    case platform::Lock::kTaken:
      break;
    case platform::Lock::kBusy:
      return Stop{kExitInUse, kResultsFile, std::string(kInUse)};
    case platform::Lock::kFailed:
      return failure(kExitCannotCreate, kResultsFile, error);
  }
  platform::File_info info;
  if (!platform::file_info(fd_, &info, &error) ||
      (created && !platform::sync_folder(kResultsFile, &error))) {
    return failure(kExitCannotCreate, kResultsFile, error);
  }
  mode_ = info.mode;
  regular_ = info.regular;
  size_at_open_ = info.regular ? info.size : 0;
  progress_.watch_results(fd_);
  // Under the lock, a temporary is a leftover of a killed run.
  for (const std::string& other : {others[1], others[2]}) {
    platform::remove_file(other.c_str());
  }
  return std::nullopt;
}

bool Results_file::read_line(Line* line) {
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

bool Results_file::rewind(int* error) {
  buffer_begin_ = buffer_end_ = 0;
  read_offset_ = 0;
  read_at_end_ = false;
  read_error_ = 0;
  return platform::seek(fd_, 0, error);
}

bool Results_file::holds_results(int* error) {
  if (!regular_ || size_at_open_ == 0) return false;  // a device reads forever
  if (!rewind(error)) return false;
  Line line;
  bool more = read_line(&line) && line.complete && read_line(&line);
  *error = read_error_;
  return more;
}

Step Results_file::keep_previous() {
  int error = 0;
  if (!holds_results(&error)) {
    if (error == 0) return std::nullopt;
    return failure(kExitCannotCreate, kResultsFile, error);
  }
  New_file copy;
  // Named for an interrupt before it exists, so that none is left behind.
  temporary_ = New_file::temporary_for(kPreviousResultsFile);
  progress_.set_temporary(temporary_.c_str());
  bool ok = copy.create(kPreviousResultsFile, mode_, &error) &&
            platform::seek(fd_, 0, &error) && copy.copy_from(fd_, &error) &&
            copy.commit(&error);
  progress_.set_temporary(nullptr);
  if (!ok) {
    return Stop{kExitCannotCreate, kPreviousResultsFile,
                "cannot keep the previous results (" + error_text(error) +
                    "); " + kResultsFile + " was not changed"};
  }
  progress_.set_previous_kept();
  return std::nullopt;
}

Step Results_file::start(std::int64_t length, std::int32_t saved_students,
                         std::string_view line_end, std::int32_t count) {
  progress_.set_started();
  int error = 0;
  if (!platform::cut_to(fd_, length, &error)) {
    return failure(kExitWriteFailed, kResultsFile, error);
  }
  out_.attach(fd_, length);
  out_.set_line_end(line_end);
  saved_ = saved_students;
  if (length == 0) {
    out_ << count << '\n';
    out_.flush();
    if (!out_) return failure(kExitWriteFailed, kResultsFile, out_.error());
  }
  progress_.set_saved(saved_, out_.flushed_length());
  return sync();
}

Step Results_file::line_written() {
  if (sync_error_ != 0) {
    return failure(kExitWriteFailed, kResultsFile, sync_error_, true);
  }
  if (!out_) {
    return failure(kExitWriteFailed, kResultsFile, out_.error(), true);
  }
  ++saved_;
  progress_.set_saved(saved_, out_.flushed_length());
  return std::nullopt;
}

Step Results_file::sync() {
  if (fd_ < 0 || !regular_ || out_.flushed_length() == synced_) {
    return std::nullopt;
  }
  int error = 0;
  if (!platform::sync(fd_, &error)) {
    sync_error_ = error;
    return failure(kExitWriteFailed, kResultsFile, error, true);
  }
  synced_ = out_.flushed_length();
  return std::nullopt;
}

bool Results_file::sync_before_wait(void* results_file) {
  return !static_cast<Results_file*>(results_file)->sync();
}

Step Results_file::sync_failure() const {
  if (sync_error_ == 0) return std::nullopt;
  return failure(kExitWriteFailed, kResultsFile, sync_error_, true);
}

Step Results_file::close() {
  if (fd_ < 0) return std::nullopt;
  Step step;
  out_.flush();
  if (!out_) step = failure(kExitWriteFailed, kResultsFile, out_.error());
  if (!step && sync()) {
    step = failure(kExitWriteFailed, kResultsFile, sync_error_);
  }
  out_.close();
  progress_.watch_results(-1);
  int error = 0;
  if (!platform::close(fd_, &error) && !step) {
    step = failure(kExitWriteFailed, kResultsFile, error);
  }
  fd_ = -1;
  return step;
}

bool Results_file::copy_range(New_file& to, std::int64_t from,
                              std::int64_t to_offset, int* error) {
  if (!buffer_) buffer_.reset(new char[kBufferSize]);
  if (!platform::seek(fd_, from, error)) return false;
  for (std::int64_t left = to_offset - from; left > 0;) {
    auto want = static_cast<std::size_t>(
        std::min<std::int64_t>(left, static_cast<std::int64_t>(kBufferSize)));
    std::int64_t n = platform::read_some(fd_, buffer_.get(), want, error);
    if (n < 0) return false;
    if (n == 0) {
      *error = 0;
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

Step Results_file::replace_line(const Line& line, std::string_view replacement,
                                std::string_view line_end) {
  buffer_begin_ = buffer_end_ = 0;  // the reading position moves
  std::int64_t start = line.end - line.size - (line.crlf ? 2 : 1);
  std::string target = platform::link_target(kResultsFile);
  New_file next;
  int error = 0;
  temporary_ = New_file::temporary_for(target);
  progress_.set_temporary(temporary_.c_str());
  bool ok = next.create(target, mode_, &error) &&
            copy_range(next, 0, start, &error) &&
            next.write(with_line_end(replacement, line_end), &error) &&
            platform::seek(fd_, line.end, &error) &&
            next.copy_from(fd_, &error);
  if (ok) {
    if (platform::kWindows) {
      // Windows renames nothing onto a file that is still open: the lock
      // goes with it, just before the new file takes the name.
      (void)close();
    }
    // No interrupt between the new file taking the name and the note of it.
    platform::Interrupts_held held;
    ok = next.commit(&error);
    if (ok) progress_.set_redone();
  }
  progress_.set_temporary(nullptr);
  if (!ok) {
    return Stop{kExitWriteFailed, kResultsFile,
                error_text(error) + "; " + kResultsFile + " was not changed"};
  }
  return std::nullopt;
}
