// The platform layer on Windows: the C runtime's descriptors in binary mode,
// Win32 where the runtime has no call.

#include <fcntl.h>
#include <io.h>
#include <share.h>
#include <sys/stat.h>
#include <windows.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstring>
#include <string>

#include "platform.h"

namespace platform {

namespace {

// Win32 error codes are kept as negative numbers beside the runtime's errno
// values, so that error_text() can tell the two apart.
int win32_error() { return -static_cast<int>(GetLastError()); }

HANDLE handle_of(int fd) {
  return reinterpret_cast<HANDLE>(::_get_osfhandle(fd));
}

bool is_console(int fd) {
  DWORD mode = 0;
  return GetConsoleMode(handle_of(fd), &mode) != 0;
}

// The interrupt handler runs on a thread of its own while the program goes
// on, so all it reads is atomic, and lock-free.
static_assert(std::atomic<bool>::is_always_lock_free);
static_assert(std::atomic<void*>::is_always_lock_free);
static_assert(std::atomic<Interrupt_callback>::is_always_lock_free);

// Set by write_some() for standard output; read by the interrupt handler.
std::atomic<bool> output_line_open{false};
// Set once an interrupt arrived: a console read that it cut short must not
// look like the end of the input while the handler ends the program.
std::atomic<bool> interrupted{false};

// A console read that returned nothing was most likely cut short by Ctrl-C,
// whose handler thread may not have started yet: give it a moment, and if
// it did come, wait for it to end the program.
void wait_if_interrupted(bool console) {
  for (int waited = 0; console && !interrupted && waited < 500; waited += 10) {
    Sleep(10);
  }
  if (interrupted) Sleep(INFINITE);
}

// --- Text on the console ---------------------------------------------------

// The length of the UTF-8 sequence that `lead` begins, 0 for a byte that
// begins none.
std::size_t utf8_length(unsigned char lead) {
  if (lead < 0x80) return 1;
  if (lead >= 0xC2 && lead <= 0xDF) return 2;
  if (lead >= 0xE0 && lead <= 0xEF) return 3;
  if (lead >= 0xF0 && lead <= 0xF4) return 4;
  return 0;
}

// Whether `second` may follow `lead` (no overlong form, no surrogate, nothing
// past U+10FFFF).
bool second_fits(unsigned char lead, unsigned char second) {
  if ((second & 0xC0) != 0x80) return false;
  if (lead == 0xE0) return second >= 0xA0;
  if (lead == 0xED) return second < 0xA0;
  if (lead == 0xF0) return second >= 0x90;
  if (lead == 0xF4) return second < 0x90;
  return true;
}

// Whether [text, text + size) is UTF-8, but for a sequence that the end cuts
// short, whose length goes to *open_tail.
bool utf8_but_tail(const char* text, std::size_t size, std::size_t* open_tail) {
  *open_tail = 0;
  for (std::size_t i = 0; i < size;) {
    auto lead = static_cast<unsigned char>(text[i]);
    std::size_t length = utf8_length(lead);
    if (length == 0) return false;
    for (std::size_t k = 1; k < length; ++k) {
      if (i + k == size) {
        *open_tail = k;
        return true;
      }
      auto next = static_cast<unsigned char>(text[i + k]);
      if (k == 1 ? !second_fits(lead, next) : (next & 0xC0) != 0x80) {
        return false;
      }
    }
    i += length;
  }
  return true;
}

// Appends [text, text + size) decoded from `code_page` to *wide.
void append_decoded(UINT code_page, const char* text, std::size_t size,
                    std::wstring* wide) {
  if (size == 0) return;
  int count = MultiByteToWideChar(code_page, 0, text, static_cast<int>(size),
                                  nullptr, 0);
  if (count <= 0) return;
  std::size_t start = wide->size();
  wide->resize(start + static_cast<std::size_t>(count));
  MultiByteToWideChar(code_page, 0, text, static_cast<int>(size),
                      wide->data() + start, count);
}

// The start of a UTF-8 sequence that the last write to a console ended in
// the middle of, per standard descriptor (1 and 2), put before the next.
struct Pending {
  char bytes[4];
  std::size_t size;
};
Pending pending[3] = {};

// Whether the standard descriptor `fd` is a console: asked once.
bool standard_console(int fd) {
  static std::atomic<int> known[3] = {{-1}, {-1}, {-1}};
  int answer = known[fd].load();
  if (answer < 0) {
    answer = is_console(fd) ? 1 : 0;
    known[fd] = answer;
  }
  return answer == 1;
}

// Writes bytes to the console of `fd` as letters: each line decoded as UTF-8
// when it is, otherwise in the system's ANSI code page. Returns the count of
// bytes consumed or -1.
std::int64_t write_console(int fd, const char* data, std::size_t size,
                           int* error) {
  std::size_t take = std::min<std::size_t>(size, 8192);
  Pending& held = pending[fd];
  std::string bytes(held.bytes, held.size);
  bytes.append(data, take);
  held.size = 0;

  std::wstring wide;
  for (std::size_t begin = 0; begin < bytes.size();) {
    std::size_t end = bytes.find('\n', begin);
    end = end == std::string::npos ? bytes.size() : end + 1;
    std::size_t open_tail = 0;
    if (utf8_but_tail(bytes.data() + begin, end - begin, &open_tail)) {
      std::size_t whole = end - begin - open_tail;
      append_decoded(CP_UTF8, bytes.data() + begin, whole, &wide);
      // Only the last line can end inside a sequence.
      std::memcpy(held.bytes, bytes.data() + begin + whole, open_tail);
      held.size = open_tail;
    } else {
      append_decoded(GetACP(), bytes.data() + begin, end - begin, &wide);
    }
    begin = end;
  }

  HANDLE console = handle_of(fd);
  for (std::size_t done = 0; done < wide.size();) {
    DWORD written = 0;
    auto count =
        static_cast<DWORD>(std::min<std::size_t>(wide.size() - done, 16384));
    if (WriteConsoleW(console, wide.data() + done, count, &written, nullptr) ==
            0 ||
        written == 0) {
      *error = win32_error();
      return -1;
    }
    done += written;
  }
  return static_cast<std::int64_t>(take);
}

}  // namespace

std::string_view native_line_end() { return "\r\n"; }

void prepare_standard_descriptors() {
  for (int fd = kStandardInput; fd <= kStandardError; ++fd) {
    intptr_t handle = ::_get_osfhandle(fd);
    if (handle == -1 || handle == -2) {
      int null = ::_open("NUL", fd == kStandardInput ? _O_RDONLY : _O_WRONLY);
      if (null >= 0 && null != fd) {
        ::_dup2(null, fd);
        ::_close(null);
      }
    }
    ::_setmode(fd, _O_BINARY);
  }
}

int open_for_reading(const char* path, int* error) {
  int fd = -1;
  *error = ::_sopen_s(&fd, path, _O_RDONLY | _O_BINARY | _O_NOINHERIT,
                      _SH_DENYNO, 0);
  return *error == 0 ? fd : -1;
}

int open_for_update(const char* path, bool* created, int* error) {
  constexpr int kFlags = _O_RDWR | _O_BINARY | _O_NOINHERIT;
  for (;;) {
    int fd = -1;
    *error = ::_sopen_s(&fd, path, kFlags, _SH_DENYNO, 0);
    if (*error != ENOENT) {
      *created = false;
      return *error == 0 ? fd : -1;
    }
    *error = ::_sopen_s(&fd, path, kFlags | _O_CREAT | _O_EXCL, _SH_DENYNO,
                        _S_IREAD | _S_IWRITE);
    if (*error != EEXIST) {  // EEXIST: made meanwhile, open it
      *created = *error == 0;
      return *error == 0 ? fd : -1;
    }
  }
}

int create_exclusive(const char* path, unsigned /*mode*/, int* error) {
  // CREATE_NEW underneath: fails on any existing name, a link included. The
  // new file takes its folder's access rights, as every new file does.
  int fd = -1;
  *error = ::_sopen_s(&fd, path,
                      _O_WRONLY | _O_CREAT | _O_EXCL | _O_BINARY | _O_NOINHERIT,
                      _SH_DENYNO, _S_IREAD | _S_IWRITE);
  return *error == 0 ? fd : -1;
}

bool close(int fd, int* error) {
  if (::_close(fd) != 0) {
    *error = errno;
    return false;
  }
  return true;
}

std::int64_t read_some(int fd, char* data, std::size_t size, int* error) {
  auto count = static_cast<unsigned>(std::min<std::size_t>(size, 1u << 30));
  int n = ::_read(fd, data, count);
  if (n <= 0) {
    int read_error = errno;
    // At a console only Ctrl-Z ends the input (as bytes, below); a read that
    // gave nothing was cut short.
    wait_if_interrupted(is_console(fd));
    if (n == 0) return 0;
    *error = read_error;
    return -1;
  }
  if (fd == kStandardInput && data[0] == '\x1a' && is_console(fd)) {
    // The console convention: a line holding only Ctrl-Z ends the input.
    std::string_view line(data, static_cast<std::size_t>(n));
    if (line == "\x1a" || line == "\x1a\n" || line == "\x1a\r\n") return 0;
  }
  return n;
}

std::int64_t write_some(int fd, const char* data, std::size_t size,
                        int* error) {
  if (size == 0) return 0;
  auto count = static_cast<unsigned>(std::min<std::size_t>(size, 1u << 30));
  // Set before the bytes can be seen, so that an interrupt that follows
  // them finds it right.
  if (fd == kStandardOutput) output_line_open = data[count - 1] != '\n';
  std::int64_t n = 0;
  if ((fd == kStandardOutput || fd == kStandardError) && standard_console(fd)) {
    n = write_console(fd, data, count, error);
    if (n < 0) return -1;
  } else {
    n = ::_write(fd, data, count);
    if (n <= 0) {
      *error = n < 0 ? errno : ENOSPC;
      return -1;
    }
  }
  if (fd == kStandardOutput) output_line_open = data[n - 1] != '\n';
  return n;
}

bool cut_to(int fd, std::int64_t length, int* error) {
  if (GetFileType(handle_of(fd)) != FILE_TYPE_DISK) return true;
  *error = ::_chsize_s(fd, length);
  if (*error != 0) return false;
  if (::_lseeki64(fd, length, SEEK_SET) < 0) {
    *error = errno;
    return false;
  }
  return true;
}

bool seek(int fd, std::int64_t offset, int* error) {
  if (::_lseeki64(fd, offset, SEEK_SET) < 0) {
    *error = errno;
    return false;
  }
  return true;
}

std::int64_t position(int fd) { return ::_telli64(fd); }

bool sync(int fd, int* error) {
  if (::_commit(fd) != 0) {
    *error = errno;
    return false;
  }
  return true;
}

bool sync_folder(const char* /*path*/, int* /*error*/) { return true; }

Lock lock(int fd, bool exclusive, int* error) {
  // Windows byte-range locks are mandatory: whoever reads or writes a locked
  // byte fails. So the lock covers one byte far past the end of any real
  // file, where nobody reads or writes; only lock() asks about it.
  OVERLAPPED where{};
  where.Offset = 0;
  where.OffsetHigh = 0x7FFFFFFF;
  DWORD flags = LOCKFILE_FAIL_IMMEDIATELY;
  if (exclusive) flags |= LOCKFILE_EXCLUSIVE_LOCK;
  if (LockFileEx(handle_of(fd), flags, 0, 1, 0, &where) != 0) {
    return Lock::kTaken;
  }
  DWORD failure = GetLastError();
  if (failure == ERROR_LOCK_VIOLATION || failure == ERROR_IO_PENDING) {
    return Lock::kBusy;
  }
  *error = -static_cast<int>(failure);
  return Lock::kFailed;
}

bool read_would_wait(int fd) {
  HANDLE handle = handle_of(fd);
  switch (GetFileType(handle)) {
    case FILE_TYPE_CHAR:
      return is_console(fd);  // the null device never waits
    case FILE_TYPE_PIPE: {
      DWORD available = 0;
      // A broken pipe: the read will see the end at once.
      if (PeekNamedPipe(handle, nullptr, 0, nullptr, &available, nullptr) ==
          0) {
        return false;
      }
      return available == 0;
    }
    default:
      return false;
  }
}

std::string link_target(const char* path) {
  DWORD attributes = GetFileAttributesA(path);
  if (attributes == INVALID_FILE_ATTRIBUTES ||
      (attributes & FILE_ATTRIBUTE_REPARSE_POINT) == 0) {
    return path;
  }
  HANDLE file = CreateFileA(
      path, 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
      OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) return path;
  char resolved[MAX_PATH + 8];
  DWORD size = GetFinalPathNameByHandleA(file, resolved, sizeof resolved,
                                         FILE_NAME_NORMALIZED);
  CloseHandle(file);
  if (size == 0 || size >= sizeof resolved) return path;
  std::string target(resolved, size);
  // "\\?\C:\..." as a plain path; "\\?\UNC\server\..." as "\\server\...".
  if (target.rfind("\\\\?\\UNC\\", 0) == 0) return "\\\\" + target.substr(8);
  if (target.rfind("\\\\?\\", 0) == 0) return target.substr(4);
  return target;
}

bool file_info(int fd, File_info* info, int* error) {
  struct _stat64 st {};
  if (::_fstat64(fd, &st) != 0) {
    *error = errno;
    return false;
  }
  info->regular = (st.st_mode & _S_IFMT) == _S_IFREG;
  info->size = st.st_size;
  info->mode = 0;
  return true;
}

bool same_file(int a, int b) {
  BY_HANDLE_FILE_INFORMATION ia{};
  BY_HANDLE_FILE_INFORMATION ib{};
  return GetFileInformationByHandle(handle_of(a), &ia) != 0 &&
         GetFileInformationByHandle(handle_of(b), &ib) != 0 &&
         ia.dwVolumeSerialNumber == ib.dwVolumeSerialNumber &&
         ia.nFileIndexHigh == ib.nFileIndexHigh &&
         ia.nFileIndexLow == ib.nFileIndexLow;
}

bool rename_replacing(const char* from, const char* to, int* error) {
  if (MoveFileExA(from, to,
                  MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH) == 0) {
    *error = win32_error();
    return false;
  }
  return true;
}

void remove_file(const char* path) { (void)::_unlink(path); }

const char* error_text(int error) {
  if (error >= 0) return std::strerror(error);
  static char text[256];
  DWORD size = FormatMessageA(
      FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr,
      static_cast<DWORD>(-error), MAKELANGID(LANG_ENGLISH, SUBLANG_DEFAULT),
      text, sizeof text, nullptr);
  // The system's text ends in a full stop and a line end; a message line
  // has neither.
  while (size > 0 && (text[size - 1] == '\n' || text[size - 1] == '\r' ||
                      text[size - 1] == '.')) {
    --size;
  }
  if (size == 0) return "unknown error";
  text[size] = '\0';
  return text;
}

bool console_window_of_its_own() {
  if (!is_console(kStandardInput)) return false;
  DWORD processes[2] = {};
  return GetConsoleProcessList(processes, 2) == 1;
}

bool standard_output_line_open() { return output_line_open; }

namespace {

// The guard in force; one at a time.
std::atomic<Interrupt_callback> interrupt_callback{nullptr};
std::atomic<void*> interrupt_context{nullptr};
// Taken by the first interrupt, which alone writes its line and ends the
// program.
std::atomic_flag interrupt_taken = ATOMIC_FLAG_INIT;

// Interrupts_held alive: the handler waits until none is.
std::atomic<int> interrupts_held{0};

BOOL WINAPI on_interrupt(DWORD event) {
  const char* what = nullptr;
  switch (event) {
    case CTRL_C_EVENT:
    case CTRL_BREAK_EVENT:
      what = "interrupted";
      break;
    case CTRL_CLOSE_EVENT:
    case CTRL_LOGOFF_EVENT:
    case CTRL_SHUTDOWN_EVENT:
      what = "hung up";
      break;
    default:
      return FALSE;
  }
  Interrupt_callback callback = interrupt_callback;
  if (callback == nullptr) return FALSE;  // the guard is going away
  interrupted = true;
  // A second interrupt waits for the first to end the program.
  if (interrupt_taken.test_and_set()) Sleep(INFINITE);
  while (interrupts_held > 0) Sleep(1);
  static char line[1024];
  std::size_t size =
      callback(interrupt_context, line, sizeof line, what, output_line_open);
  HANDLE err = handle_of(kStandardError);
  for (std::size_t done = 0; done < size;) {
    DWORD written = 0;
    if (WriteFile(err, line + done, static_cast<DWORD>(size - done), &written,
                  nullptr) == 0 ||
        written == 0) {
      break;
    }
    done += written;
  }
  // What the system does without a handler.
  ExitProcess(static_cast<UINT>(STATUS_CONTROL_C_EXIT));
}

}  // namespace

struct Interrupt_guard::Saved {
  Interrupt_callback callback;
  void* context;
  bool installed;
};

Interrupt_guard::Interrupt_guard(Interrupt_callback callback, void* context)
    : saved_(new Saved{}) {
  saved_->callback = interrupt_callback;
  saved_->context = interrupt_context;
  // The handler reads the context only once it sees a callback, so the
  // callback goes last.
  interrupt_callback = nullptr;
  interrupt_context = context;
  interrupt_callback = callback;
  saved_->installed = SetConsoleCtrlHandler(on_interrupt, TRUE) != 0;
}

Interrupt_guard::~Interrupt_guard() {
  if (saved_->installed) (void)SetConsoleCtrlHandler(on_interrupt, FALSE);
  interrupt_callback = nullptr;
  interrupt_context = saved_->context;
  interrupt_callback = saved_->callback;
  delete saved_;
}

struct Interrupts_held::Saved {};

Interrupts_held::Interrupts_held() : saved_(new Saved{}) { ++interrupts_held; }

Interrupts_held::~Interrupts_held() {
  --interrupts_held;
  delete saved_;
}

}  // namespace platform
