// The platform on POSIX systems: every system call of the program.
// The platform layer on POSIX systems.

#include <dirent.h>
#include <fcntl.h>
#include <limits.h>
#include <poll.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

#include <cerrno>
#include <clocale>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

#include "platform.h"

namespace platform {

namespace {

// Waits until `fd` is ready for `events`, for a descriptor that another
// program left non-blocking.
void wait_until_ready(int fd, short events) {
  pollfd ready = {fd, events, 0};
  (void)::poll(&ready, 1, -1);
}

bool would_block(int error) { return error == EAGAIN || error == EWOULDBLOCK; }

// Set by write_some() for standard output; read by the interrupt handler.
volatile std::sig_atomic_t output_line_open = 0;

}  // namespace

std::string_view native_line_end() { return "\n"; }

const Traits& traits() {
  static const Traits posix = [] {
    Traits found;
    found.line_end = native_line_end();
    return found;
  }();
  return posix;
}

void prepare_standard_descriptors() {
  // A file size limit (a shell's ulimit -f) fails the write that passes it,
  // which the program reports, instead of killing it part way through a line.
  (void)std::signal(SIGXFSZ, SIG_IGN);
  // So does a write to a pipe whose reader has gone (`fitness_update | tee
  // log`, and tee ends): it fails with EPIPE as any failed write to standard
  // output does, and the run goes on saving its results.
  (void)std::signal(SIGPIPE, SIG_IGN);
  for (int fd = kStandardInput; fd <= kStandardError; ++fd) {
    if (::fcntl(fd, F_GETFD) < 0 && errno == EBADF) {
      // open() takes the lowest free number, which is fd; it stays open.
      // cppcheck-suppress leakReturnValNotUsed
      (void)::open("/dev/null", fd == kStandardInput ? O_RDONLY : O_WRONLY);
    }
  }
}

namespace {

// The error of an open of `path` that failed with `number`: a socket, which
// no open() opens (ENXIO, or EOPNOTSUPP on some systems), is told apart.
Error open_error(const char* path, int number) {
  struct stat st {};
  if ((number == ENXIO || number == EOPNOTSUPP) && ::stat(path, &st) == 0 &&
      S_ISSOCK(st.st_mode)) {
    return {number, Error_kind::kIsSocket};
  }
  return error_from(number);
}

// open() that never waits: O_NONBLOCK, without which a pipe opened for
// reading waits for a program to open its other end (and a device may wait
// too). An ordinary file gets its blocking back; anything else stays
// non-blocking, which read_some() and write_some() wait on. Returns the
// descriptor, or -1 with the error in *error.
int open_without_waiting(const char* path, int flags, Error* error) {
  int fd = ::open(path, flags | O_NONBLOCK | O_CLOEXEC, 0666);
  if (fd < 0) {
    *error = open_error(path, errno);
    return -1;
  }
  struct stat st {};
  if (::fstat(fd, &st) != 0) {
    *error = error_from(errno);
    (void)::close(fd);
    return -1;
  }
  if (S_ISREG(st.st_mode)) {
    int status = ::fcntl(fd, F_GETFL);
    if (status < 0 || ::fcntl(fd, F_SETFL, status & ~O_NONBLOCK) != 0) {
      *error = error_from(errno);
      (void)::close(fd);
      return -1;
    }
  }
  return fd;
}

}  // namespace

int open_for_reading(const char* path, Error* error) {
  return open_without_waiting(path, O_RDONLY, error);
}

int open_for_update(const char* path, bool* created, Error* error) {
  *created = false;
  Error failed;
  int fd = open_without_waiting(path, O_RDWR, &failed);
  if (fd >= 0 || failed.number != ENOENT) {
    if (fd < 0) *error = failed;
    return fd;
  }
  fd = open_without_waiting(path, O_RDWR | O_CREAT | O_EXCL, &failed);
  if (fd >= 0 || failed.number != EEXIST) {
    if (fd < 0) *error = failed;
    *created = fd >= 0;
    return fd;
  }
  // EEXIST: a link that leads nowhere yet (or a file made meanwhile): make
  // what it leads to, as writing through the link would. Where the link
  // leads into a folder that is not there, that fails (ENOENT) for good.
  fd = open_without_waiting(path, O_RDWR | O_CREAT, error);
  *created = fd >= 0;
  return fd;
}

int create_exclusive(const char* path, unsigned mode, Error* error) {
  const bool as_new = mode == kNewFileMode;
  int fd = ::open(path, O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC,
                  static_cast<mode_t>(as_new ? 0666 : mode & 0777));
  if (fd < 0) {
    *error = error_from(errno);
    return -1;
  }
  if (as_new) return fd;
  // The umask may have narrowed the bits; never widen them past `mode`.
  if (::fchmod(fd, static_cast<mode_t>(mode & 0777)) != 0) {
    *error = error_from(errno);
    (void)::close(fd);
    ::unlink(path);
    return -1;
  }
  return fd;
}

bool close(int fd, Error* error) {
  if (::close(fd) != 0) {
    *error = error_from(errno);
    return false;
  }
  return true;
}

std::int64_t read_some(int fd, char* data, std::size_t size, Error* error) {
  for (;;) {
    ssize_t n = ::read(fd, data, size);
    if (n >= 0) return n;
    if (would_block(errno)) {
      wait_until_ready(fd, POLLIN);
    } else if (errno != EINTR) {
      *error = error_from(errno);
      return -1;
    }
  }
}

std::int64_t write_some(int fd, const char* data, std::size_t size,
                        Error* error) {
  if (size == 0) return 0;
  // Set before the bytes can be seen, so that an interrupt that follows
  // them finds it right.
  if (fd == kStandardOutput) output_line_open = data[size - 1] != '\n';
  for (;;) {
    ssize_t n = ::write(fd, data, size);
    if (n > 0) {
      if (fd == kStandardOutput) output_line_open = data[n - 1] != '\n';
      return n;
    }
    if (n < 0 && would_block(errno)) {
      wait_until_ready(fd, POLLOUT);
    } else if (n == 0 || errno != EINTR) {
      *error =
          n == 0 ? own_error(Error_kind::kWroteNothing) : error_from(errno);
      return -1;
    }
  }
}

bool cut_to(int fd, std::int64_t length, Error* error) {
  struct stat st {};
  if (::fstat(fd, &st) == 0 && !S_ISREG(st.st_mode)) return true;
  if (::ftruncate(fd, static_cast<off_t>(length)) != 0 ||
      ::lseek(fd, static_cast<off_t>(length), SEEK_SET) < 0) {
    *error = error_from(errno);
    return false;
  }
  return true;
}

bool seek(int fd, std::int64_t offset, Error* error) {
  if (::lseek(fd, static_cast<off_t>(offset), SEEK_SET) < 0) {
    *error = error_from(errno);
    return false;
  }
  return true;
}

std::int64_t position(int fd) {
  return static_cast<std::int64_t>(::lseek(fd, 0, SEEK_CUR));
}

bool sync(int fd, Error* error) {
  if (::fsync(fd) != 0) {
    *error = error_from(errno);
    return false;
  }
  return true;
}

namespace {

// The folder that holds `path`, to open: "." for a name alone.
std::string folder_of(const char* path) {
  const std::string_view folder = split_path(path).folder;
  return folder.empty() ? std::string(".") : std::string(folder);
}

}  // namespace

bool sync_folder(const char* path, Error* error) {
  const std::string folder = folder_of(path);
  int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) {
    *error = error_from(errno);
    return false;
  }
  // Some file systems cannot sync a folder (EINVAL); they keep names safe
  // in their own way.
  bool ok = ::fsync(fd) == 0 || errno == EINVAL;
  if (!ok) *error = error_from(errno);
  (void)::close(fd);
  return ok;
}

namespace {

// The byte whose fcntl() lock tells others the holder's process id: far past
// the end of any real file, where nobody reads or writes.
constexpr off_t kHolderByte = std::numeric_limits<off_t>::max() - 1;

}  // namespace

Lock lock(int fd, Lock_kind kind, Error* error) {
  const bool exclusive = kind == Lock_kind::kExclusive;
  // flock(), not fcntl(): its lock belongs to this descriptor, so closing
  // another descriptor of the same file does not drop it.
  int operation = (exclusive ? LOCK_EX : LOCK_SH) | LOCK_NB;
  for (;;) {
    if (::flock(fd, operation) == 0) {
      // The record of the holder, best effort: only fcntl() locks tell
      // their process (a descriptor open only for reading takes a read
      // lock, which tells it as well).
      struct flock holder {};
      holder.l_type = exclusive ? F_WRLCK : F_RDLCK;
      holder.l_whence = SEEK_SET;
      holder.l_start = kHolderByte;
      holder.l_len = 1;
      if (::fcntl(fd, F_SETLK, &holder) != 0 && exclusive) {
        holder.l_type = F_RDLCK;
        (void)::fcntl(fd, F_SETLK, &holder);
      }
      return Lock::kTaken;
    }
    if (errno == EWOULDBLOCK) return Lock::kBusy;
    if (errno != EINTR) {
      *error = error_from(errno);
      return Lock::kFailed;
    }
  }
}

Lock Folder_lock::take(const char* path, Error* error) {
  const std::string folder = folder_of(path);
  int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) {
    *error = error_from(errno);
    return Lock::kFailed;
  }
  Lock taken = lock(fd, Lock_kind::kExclusive, error);
  if (taken != Lock::kTaken) {
    (void)::close(fd);
    return taken;
  }
  held_ = fd;
  return taken;
}

Folder_lock::~Folder_lock() {
  if (held_ >= 0) (void)::close(static_cast<int>(held_));
}

std::vector<std::string> arguments(int argc, char** argv) {
  if (argc <= 1) return {};
  return std::vector<std::string>(argv + 1, argv + argc);
}

bool change_folder(const char* path, Error* error) {
  if (::chdir(path) != 0) {
    *error = error_from(errno);
    return false;
  }
  return true;
}

void set_typed_text(Typed_text /*encoding*/) {}

bool is_terminal(int fd) { return ::isatty(fd) == 1; }

bool terminal_shows_utf8(int fd) {
  if (!is_terminal(fd)) return false;
  const char* locale = nullptr;
  for (const char* name : {"LC_ALL", "LC_CTYPE", "LANG"}) {
    locale = std::getenv(name);
    if (locale != nullptr && *locale != '\0') break;
  }
  if (locale == nullptr) return false;
  std::string lower(locale);
  for (char& c : lower) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  return lower.find("utf-8") != std::string::npos ||
         lower.find("utf8") != std::string::npos;
}

std::int64_t lock_holder(int fd) {
  struct flock holder {};
  holder.l_type = F_WRLCK;
  holder.l_whence = SEEK_SET;
  holder.l_start = kHolderByte;
  holder.l_len = 1;
  if (::fcntl(fd, F_GETLK, &holder) != 0 || holder.l_type == F_UNLCK) return 0;
  return holder.l_pid > 0 ? holder.l_pid : 0;
}

bool read_would_wait(int fd) {
  pollfd ready = {fd, POLLIN, 0};
  int n = ::poll(&ready, 1, 0);
  return n == 0;
}

std::string link_target(const char* path) {
  char resolved[PATH_MAX];
  struct stat st {};
  if (::lstat(path, &st) != 0 || !S_ISLNK(st.st_mode) ||
      ::realpath(path, resolved) == nullptr) {
    return path;
  }
  return resolved;
}

bool file_info(int fd, File_info* info, Error* error) {
  struct stat st {};
  if (::fstat(fd, &st) != 0) {
    *error = error_from(errno);
    return false;
  }
  info->kind = S_ISREG(st.st_mode)    ? File_kind::kRegular
               : S_ISDIR(st.st_mode)  ? File_kind::kFolder
               : S_ISFIFO(st.st_mode) ? File_kind::kPipe
               : S_ISCHR(st.st_mode) || S_ISBLK(st.st_mode) ? File_kind::kDevice
               : S_ISSOCK(st.st_mode)                       ? File_kind::kSocket
                                                            : File_kind::kOther;
  info->regular = info->kind == File_kind::kRegular;
  info->size = st.st_size;
  info->mode = static_cast<unsigned>(st.st_mode & 0777);
  info->modified = static_cast<std::int64_t>(st.st_mtime);
  return true;
}

bool set_modified(int fd, std::int64_t seconds, Error* error) {
  struct timespec times[2] = {};
  times[0].tv_nsec = UTIME_OMIT;
  times[1].tv_sec = static_cast<time_t>(seconds);
  if (::futimens(fd, times) != 0) {
    *error = error_from(errno);
    return false;
  }
  return true;
}

bool local_time(std::int64_t seconds, Local_time* time) {
  const auto moment = static_cast<time_t>(seconds);
  if (static_cast<std::int64_t>(moment) != seconds) return false;
  struct tm parts {};
  if (::localtime_r(&moment, &parts) == nullptr) return false;
  time->year = parts.tm_year + 1900;
  time->month = parts.tm_mon + 1;
  time->day = parts.tm_mday;
  time->weekday = parts.tm_wday;
  time->hour = parts.tm_hour;
  time->minute = parts.tm_min;
  return true;
}

bool same_file(int a, int b) {
  struct stat sa {};
  struct stat sb {};
  return ::fstat(a, &sa) == 0 && ::fstat(b, &sb) == 0 &&
         sa.st_dev == sb.st_dev && sa.st_ino == sb.st_ino;
}

bool names_file(const char* path, int fd) {
  struct stat named {};
  struct stat open {};
  return ::stat(path, &named) == 0 && ::fstat(fd, &open) == 0 &&
         named.st_dev == open.st_dev && named.st_ino == open.st_ino;
}

bool rename_replacing(const char* from, const char* to, Error* error) {
  if (std::rename(from, to) != 0) {
    *error = error_from(errno);
    return false;
  }
  return true;
}

void remove_file(const char* path) { (void)::unlink(path); }

bool remove_file(const char* path, Error* error) {
  if (::unlink(path) == 0) return true;
  *error = error_from(errno);
  return false;
}

Error error_from(int number) {
  switch (number) {
    case 0:
      return {};
    case ENOENT:
      return {number, Error_kind::kNotFound};
    case EEXIST:
      return {number, Error_kind::kExists};
    case EISDIR:
      return {number, Error_kind::kIsFolder};
    case EACCES:
    case EPERM:
      return {number, Error_kind::kNoPermission};
    case EROFS:
      return {number, Error_kind::kReadOnly};
    case ENOSPC:
    case EDQUOT:
    case EFBIG:
      return {number, Error_kind::kNoSpace};
    case EBUSY:
    case ETXTBSY:
    case EAGAIN:
      return {number, Error_kind::kInUse};
    default:
      return {number, Error_kind::kOther};
  }
}

const char* error_text(const Error& error) {
  if (const char* own = own_error_text(error.kind)) return own;
  return error.number == 0 ? "unknown error" : std::strerror(error.number);
}

bool same_file_name(std::string_view a, std::string_view b) { return a == b; }

bool names_in_folder(std::string_view prefix, std::vector<std::string>* names,
                     Error* error) {
  DIR* folder = ::opendir(".");
  if (folder == nullptr) {
    *error = error_from(errno);
    return false;
  }
  names->clear();
  errno = 0;
  // One thread reads the folder; readdir_r is deprecated.
  // cppcheck-suppress readdirCalled
  while (const dirent* entry = ::readdir(folder)) {
    std::string_view name(entry->d_name);
    if (name.substr(0, prefix.size()) == prefix) names->emplace_back(name);
  }
  int read_error = errno;
  ::closedir(folder);
  if (read_error != 0) {
    *error = error_from(read_error);
    return false;
  }
  return true;
}

std::string current_folder() {
  char path[PATH_MAX];
  if (::getcwd(path, sizeof path) == nullptr) return "";
  return path;
}

bool console_window_of_its_own() { return false; }

bool standard_output_line_open() { return output_line_open != 0; }

Spreadsheet_format spreadsheet_format() {
  Spreadsheet_format format;
  const char* current = std::setlocale(LC_NUMERIC, nullptr);
  std::string before = current != nullptr ? current : "C";
  if (std::setlocale(LC_NUMERIC, "") != nullptr) {
    const char* mark = std::localeconv()->decimal_point;
    if (mark != nullptr && mark[0] == ',' && mark[1] == '\0') {
      format.decimal_mark = ',';
      format.separator = ';';
    }
  }
  // The program's own conversions stay independent of the environment.
  (void)std::setlocale(LC_NUMERIC, before.c_str());
  return format;
}

bool held_open_elsewhere(const char* /*path*/) { return false; }

namespace {

constexpr int kInterrupts[] = {SIGINT, SIGTERM, SIGHUP};
constexpr int kInterruptCount = sizeof kInterrupts / sizeof kInterrupts[0];

// The guard in force; one at a time.
Interrupt_callback interrupt_callback = nullptr;
void* interrupt_context = nullptr;

extern "C" void on_interrupt(int signal_number) {
  static char line[1024];
  const char* what = signal_number == SIGINT    ? "interrupted"
                     : signal_number == SIGTERM ? "terminated"
                                                : "hung up";
  std::size_t size = interrupt_callback(interrupt_context, line, sizeof line,
                                        what, output_line_open != 0);
  for (std::size_t done = 0; done < size;) {
    ssize_t n = ::write(kStandardError, line + done, size - done);
    if (n <= 0) break;
    done += static_cast<std::size_t>(n);
  }
  ::signal(signal_number, SIG_DFL);
  ::raise(signal_number);
}

}  // namespace

struct Interrupt_guard::Saved {
  struct sigaction old[kInterruptCount];
  bool installed[kInterruptCount];
  Interrupt_callback callback;
  void* context;
};

Interrupt_guard::Interrupt_guard(Interrupt_callback callback, void* context)
    : saved_(new Saved{}) {
  saved_->callback = interrupt_callback;
  saved_->context = interrupt_context;
  interrupt_callback = callback;
  interrupt_context = context;
  for (int i = 0; i < kInterruptCount; ++i) {
    struct sigaction action {};
    action.sa_handler = on_interrupt;
    sigemptyset(&action.sa_mask);
    for (int other : kInterrupts) sigaddset(&action.sa_mask, other);
    struct sigaction& old = saved_->old[i];
    // A signal ignored by whoever started the program stays ignored.
    saved_->installed[i] = ::sigaction(kInterrupts[i], nullptr, &old) == 0 &&
                           old.sa_handler != SIG_IGN &&
                           ::sigaction(kInterrupts[i], &action, nullptr) == 0;
  }
}

Interrupt_guard::~Interrupt_guard() {
  for (int i = 0; i < kInterruptCount; ++i) {
    if (saved_->installed[i]) {
      (void)::sigaction(kInterrupts[i], &saved_->old[i], nullptr);
    }
  }
  interrupt_callback = saved_->callback;
  interrupt_context = saved_->context;
  delete saved_;
}

struct Interrupts_held::Saved {
  sigset_t mask;
};

Interrupts_held::Interrupts_held() : saved_(new Saved{}) {
  sigset_t held;
  sigemptyset(&held);
  for (int signal_number : kInterrupts) sigaddset(&held, signal_number);
  (void)::sigprocmask(SIG_BLOCK, &held, &saved_->mask);
}

Interrupts_held::~Interrupts_held() {
  (void)::sigprocmask(SIG_SETMASK, &saved_->mask, nullptr);
  delete saved_;
}

}  // namespace platform
