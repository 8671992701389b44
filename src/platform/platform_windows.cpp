// The platform on Windows: every system call of the program.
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
#include <cstdint>
#include <cstring>
#include <cwchar>
#include <cwctype>
#include <string>
#include <vector>

#include "line_breaks.h"
#include "platform.h"
#include "utf8.h"

// msvcrt's wide command line, split as for main's arguments.
struct Startup_info {
  int new_mode;
};
extern "C" int __wgetmainargs(int* argc, wchar_t*** argv, wchar_t*** env,
                              int expand_wildcards, Startup_info* startup);

namespace platform {

namespace {

// Win32 error codes are kept as negative numbers beside the runtime's errno
// values, so that error_text() can tell the two apart.
Error win32_error() { return error_from(-static_cast<int>(GetLastError())); }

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
// Set once the interrupt's "Press Enter to close this window." is shown:
// the next line the console gives, to whichever thread, is its answer.
std::atomic<bool> close_prompt_shown{false};

// A console read that returned nothing was most likely cut short by Ctrl-C,
// whose handler thread may not have started yet: give it a moment, and if
// it did come, wait for it to end the program.
void wait_if_interrupted(bool console) {
  for (int waited = 0; console && !interrupted && waited < 500; waited += 10) {
    Sleep(10);
  }
  // A line read after the closing prompt answered it: the program ends.
  if (close_prompt_shown) ExitProcess(static_cast<UINT>(STATUS_CONTROL_C_EXIT));
  if (interrupted) Sleep(INFINITE);
}

// --- Text on the console ---------------------------------------------------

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
                           Error* error) {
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
    if (utf8_but_tail(std::string_view(bytes.data() + begin, end - begin),
                      &open_tail)) {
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
  // The console would break a line that reaches its width mid-word.
  CONSOLE_SCREEN_BUFFER_INFO screen{};
  if (GetConsoleScreenBufferInfo(console, &screen) != 0 &&
      screen.dwSize.X > 0 && screen.dwCursorPosition.X >= 0) {
    wide = broken_between_words(
        wide, static_cast<std::size_t>(screen.dwCursorPosition.X),
        static_cast<std::size_t>(screen.dwSize.X));
  }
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

// --- File names -----------------------------------------------------------

// A path of the program (UTF-8) as Windows names files: any letters, not
// only those of the ANSI code page. Bytes that are no UTF-8 are read in the
// ANSI code page.
std::wstring wide_path(const char* path) {
  std::wstring wide;
  std::size_t size = std::strlen(path);
  if (size == 0) return wide;
  UINT code_page = CP_UTF8;
  int count = MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, path,
                                  static_cast<int>(size), nullptr, 0);
  if (count <= 0) {
    code_page = GetACP();
    count = MultiByteToWideChar(code_page, 0, path, static_cast<int>(size),
                                nullptr, 0);
  }
  if (count <= 0) return wide;
  wide.resize(static_cast<std::size_t>(count));
  MultiByteToWideChar(code_page, 0, path, static_cast<int>(size), wide.data(),
                      count);
  return wide;
}

// Wide text in UTF-8.
std::string utf8_of(const wchar_t* wide, std::size_t size) {
  std::string text;
  if (size == 0) return text;
  int count = WideCharToMultiByte(CP_UTF8, 0, wide, static_cast<int>(size),
                                  nullptr, 0, nullptr, nullptr);
  if (count <= 0) return text;
  text.resize(static_cast<std::size_t>(count));
  WideCharToMultiByte(CP_UTF8, 0, wide, static_cast<int>(size), text.data(),
                      count, nullptr, nullptr);
  return text;
}

// --- Text typed at the console ---------------------------------------------

// The encoding typed text is handed on in: UTF-8, or the ANSI code page.
std::atomic<bool> typed_in_ansi{false};

// What the console gave that the reads have not taken yet, and whether a
// Ctrl-Z inside a line ended the input after it.
std::string typed_pending;
bool typed_end_pending = false;

// Reads the console of `fd` as letters (ReadConsoleW) and hands them on in
// the typed-text encoding. A Ctrl-Z ends the input where it stands: what
// came before it is handed on, then one read gives the end of the input;
// later reads ask the console again. Returns a count as read_some().
std::int64_t read_console(int fd, char* data, std::size_t size, Error* error) {
  if (typed_pending.empty()) {
    if (typed_end_pending) {
      typed_end_pending = false;
      return 0;
    }
    wchar_t wide[4096];
    DWORD got = 0;
    if (ReadConsoleW(handle_of(fd), wide, 4096, &got, nullptr) == 0) {
      Error read_error = win32_error();
      wait_if_interrupted(true);
      *error = read_error;
      return -1;
    }
    // A line cut short by Ctrl-C may come back (without its line end, or
    // with one wine adds): the interrupt ends the program, and the line is
    // not taken.
    if (got > 0) wait_if_interrupted(wide[got - 1] != L'\n');
    std::size_t length = got;
    for (std::size_t i = 0; i < got; ++i) {
      if (wide[i] == L'\x1a') {
        length = i;
        typed_end_pending = true;
        break;
      }
    }
    if (length == 0) {
      // Nothing typed before a Ctrl-Z, or a read that Ctrl-C cut short.
      if (!typed_end_pending) wait_if_interrupted(true);
      typed_end_pending = false;
      return 0;
    }
    const UINT code_page = typed_in_ansi ? CP_ACP : CP_UTF8;
    const auto count = static_cast<int>(length);
    int bytes = WideCharToMultiByte(code_page, 0, wide, count, nullptr, 0,
                                    nullptr, nullptr);
    if (bytes <= 0) {
      *error = win32_error();
      return -1;
    }
    typed_pending.resize(static_cast<std::size_t>(bytes));
    WideCharToMultiByte(code_page, 0, wide, count, typed_pending.data(), bytes,
                        nullptr, nullptr);
  }
  std::size_t n = std::min(size, typed_pending.size());
  std::memcpy(data, typed_pending.data(), n);
  typed_pending.erase(0, n);
  return static_cast<std::int64_t>(n);
}

// For an open of `path` that failed with `error`: EISDIR when `path` is a
// folder, the sharing violation when another program holds the file (the
// runtime says EACCES for both); `error` otherwise.
int folder_or(int error, const char* path) {
  if (error != EACCES) return error;
  // Another program holds the file without sharing it (Excel, say).
  if (GetLastError() == ERROR_SHARING_VIOLATION) {
    return -static_cast<int>(ERROR_SHARING_VIOLATION);
  }
  DWORD attributes = GetFileAttributesW(wide_path(path).c_str());
  if (attributes != INVALID_FILE_ATTRIBUTES &&
      (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0) {
    return EISDIR;
  }
  return error;
}

// The name of the shared record of who holds the lock on the file of `fd`,
// made from the file's identity; false when that cannot be told.
bool holder_record_name(int fd, wchar_t (&name)[64]) {
  BY_HANDLE_FILE_INFORMATION info{};
  if (GetFileInformationByHandle(handle_of(fd), &info) == 0) return false;
  swprintf(name, 64, L"Local\\fitness_update-lock-%08lx-%08lx%08lx",
           static_cast<unsigned long>(info.dwVolumeSerialNumber),
           static_cast<unsigned long>(info.nFileIndexHigh),
           static_cast<unsigned long>(info.nFileIndexLow));
  return true;
}

// The shared record of a file's lock holders: a few process ids, one a
// slot, 0 for a free one. Every process that takes a lock on the file puts
// its id in a slot, so that one that only looked (a --list during a run)
// never hides the run that holds the lock still.
constexpr DWORD kHolderSlots = 16;

// Whether the process `pid` still runs.
bool process_runs(DWORD pid) {
  HANDLE process = OpenProcess(SYNCHRONIZE, FALSE, pid);
  if (process == nullptr) return false;
  bool runs = WaitForSingleObject(process, 0) == WAIT_TIMEOUT;
  CloseHandle(process);
  return runs;
}

// Records this process as a holder of a lock on the file of `fd`, best
// effort: in a free slot, or in one of a process that has ended. The record
// lives while a process keeps it open: this one keeps it to its end.
void record_holder(int fd) {
  wchar_t name[64];
  if (!holder_record_name(fd, name)) return;
  constexpr DWORD kSize = kHolderSlots * sizeof(LONG);
  HANDLE record = CreateFileMappingW(INVALID_HANDLE_VALUE, nullptr,
                                     PAGE_READWRITE, 0, kSize, name);
  if (record == nullptr) return;
  void* view = MapViewOfFile(record, FILE_MAP_WRITE, 0, 0, kSize);
  if (view == nullptr) {
    CloseHandle(record);
    return;
  }
  auto* slots = static_cast<volatile LONG*>(view);
  const auto self = static_cast<LONG>(GetCurrentProcessId());
  bool recorded = false;
  for (DWORD i = 0; i < kHolderSlots && !recorded; ++i) {
    recorded = slots[i] == self;
  }
  for (DWORD i = 0; i < kHolderSlots && !recorded; ++i) {
    LONG held = slots[i];
    if (held != 0 && process_runs(static_cast<DWORD>(held))) continue;
    recorded = InterlockedCompareExchange(&slots[i], self, held) == held;
  }
  UnmapViewOfFile(view);
}

}  // namespace

void set_typed_text(Typed_text encoding) {
  typed_in_ansi = encoding == Typed_text::kAnsi;
}

std::vector<std::string> arguments(int argc, char** argv) {
  // The runtime's own wide arguments, split as it splits the narrow ones.
  int count = 0;
  wchar_t** wide = nullptr;
  wchar_t** environment = nullptr;
  Startup_info startup{};
  std::vector<std::string> out;
  if (__wgetmainargs(&count, &wide, &environment, 0, &startup) == 0 &&
      wide != nullptr && count == argc) {
    for (int i = 1; i < count; ++i) {
      out.push_back(utf8_of(wide[i], std::wcslen(wide[i])));
    }
    return out;
  }
  for (int i = 1; i < argc; ++i) out.emplace_back(argv[i]);
  return out;
}

std::string_view native_line_end() { return "\r\n"; }

const Traits& traits() {
  static const Traits windows = [] {
    Traits found;
    found.windows_spellings = true;
    found.interrupts = Traits::Interrupts::kCtrlC;
    found.manual = Traits::Manual::kTextBesideProgram;
    found.line_end = native_line_end();
    found.zips_open_in_temporary_folders = true;
    found.folder_separators = "\\/:";
    found.renames_onto_open_files = false;
    found.advice_as_started = true;
    found.job_control = false;
    found.files_dropped_on_program = true;
    return found;
  }();
  return windows;
}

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

int open_for_reading(const char* path, Error* error) {
  int fd = -1;
  int number = folder_or(
      ::_wsopen_s(&fd, wide_path(path).c_str(),
                  _O_RDONLY | _O_BINARY | _O_NOINHERIT, _SH_DENYNO, 0),
      path);
  if (number == 0) return fd;
  *error = error_from(number);
  return -1;
}

int open_for_update(const char* path, bool* created, Error* error) {
  constexpr int kFlags = _O_RDWR | _O_BINARY | _O_NOINHERIT;
  for (;;) {
    int fd = -1;
    int number = folder_or(
        ::_wsopen_s(&fd, wide_path(path).c_str(), kFlags, _SH_DENYNO, 0), path);
    if (number != ENOENT) {
      *created = false;
      if (number == 0) return fd;
      *error = error_from(number);
      return -1;
    }
    number =
        ::_wsopen_s(&fd, wide_path(path).c_str(), kFlags | _O_CREAT | _O_EXCL,
                    _SH_DENYNO, _S_IREAD | _S_IWRITE);
    if (number != EEXIST) {  // EEXIST: made meanwhile, open it
      *created = number == 0;
      if (number == 0) return fd;
      *error = error_from(number);
      return -1;
    }
  }
}

int create_exclusive(const char* path, unsigned /*mode*/, Error* error) {
  // CREATE_NEW underneath: fails on any existing name, a link included. The
  // new file takes its folder's access rights, as every new file does.
  int fd = -1;
  int number =
      ::_wsopen_s(&fd, wide_path(path).c_str(),
                  _O_WRONLY | _O_CREAT | _O_EXCL | _O_BINARY | _O_NOINHERIT,
                  _SH_DENYNO, _S_IREAD | _S_IWRITE);
  if (number == 0) return fd;
  *error = error_from(number);
  return -1;
}

bool close(int fd, Error* error) {
  if (::_close(fd) != 0) {
    *error = error_from(errno);
    return false;
  }
  return true;
}

std::int64_t read_some(int fd, char* data, std::size_t size, Error* error) {
  if (size == 0) return 0;
  if (fd == kStandardInput && standard_console(fd)) {
    return read_console(fd, data, size, error);
  }
  auto count = static_cast<unsigned>(std::min<std::size_t>(size, 1u << 30));
  int n = ::_read(fd, data, count);
  if (n <= 0) {
    int read_error = errno;
    // At a console only Ctrl-Z ends the input (as bytes, below); a read that
    // gave nothing was cut short.
    wait_if_interrupted(is_console(fd));
    if (n == 0) return 0;
    *error = error_from(read_error);
    return -1;
  }
  return n;
}

std::int64_t write_some(int fd, const char* data, std::size_t size,
                        Error* error) {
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
      *error = n < 0 ? error_from(errno) : own_error(Error_kind::kWroteNothing);
      return -1;
    }
  }
  if (fd == kStandardOutput) output_line_open = data[n - 1] != '\n';
  return n;
}

bool cut_to(int fd, std::int64_t length, Error* error) {
  if (GetFileType(handle_of(fd)) != FILE_TYPE_DISK) return true;
  if (int number = ::_chsize_s(fd, length); number != 0) {
    *error = error_from(number);
    return false;
  }
  if (::_lseeki64(fd, length, SEEK_SET) < 0) {
    *error = error_from(errno);
    return false;
  }
  return true;
}

bool seek(int fd, std::int64_t offset, Error* error) {
  if (::_lseeki64(fd, offset, SEEK_SET) < 0) {
    *error = error_from(errno);
    return false;
  }
  return true;
}

std::int64_t position(int fd) { return ::_telli64(fd); }

bool sync(int fd, Error* error) {
  if (::_commit(fd) != 0) {
    *error = error_from(errno);
    return false;
  }
  return true;
}

bool sync_folder(const char* /*path*/, Error* /*error*/) { return true; }

Lock lock(int fd, Lock_kind kind, Error* error) {
  const bool exclusive = kind == Lock_kind::kExclusive;
  // Windows byte-range locks are mandatory: whoever reads or writes a locked
  // byte fails. So the lock covers one byte far past the end of any real
  // file, where nobody reads or writes; only lock() asks about it.
  OVERLAPPED where{};
  where.Offset = 0;
  where.OffsetHigh = 0x7FFFFFFF;
  DWORD flags = LOCKFILE_FAIL_IMMEDIATELY;
  if (exclusive) flags |= LOCKFILE_EXCLUSIVE_LOCK;
  if (LockFileEx(handle_of(fd), flags, 0, 1, 0, &where) != 0) {
    record_holder(fd);
    return Lock::kTaken;
  }
  DWORD failure = GetLastError();
  if (failure == ERROR_LOCK_VIOLATION || failure == ERROR_IO_PENDING) {
    return Lock::kBusy;
  }
  *error = error_from(-static_cast<int>(failure));
  return Lock::kFailed;
}

Lock Folder_lock::take(const char* path, Error* error) {
  // A folder cannot be locked on Windows: a mutex named after its full
  // path stands for it, and is let go when its holder ends, however.
  std::wstring wide = wide_path(path);
  std::size_t end = wide.find_last_of(L"\\/");
  std::wstring folder =
      end == std::wstring::npos ? L"." : wide.substr(0, end + 1);
  DWORD needed = GetFullPathNameW(folder.c_str(), 0, nullptr, nullptr);
  std::wstring full(needed + 1, L'\0');
  DWORD size = needed == 0 ? 0
                           : GetFullPathNameW(folder.c_str(), needed + 1,
                                              full.data(), nullptr);
  if (size == 0 || size > needed) {
    *error = win32_error();
    return Lock::kFailed;
  }
  std::wstring folder_name;
  for (DWORD i = 0; i < size; ++i) {
    wchar_t c = full[i] == L'\\' ? L'/' : full[i];
    folder_name += static_cast<wchar_t>(std::towlower(c));
  }
  // A mutex's name is at most MAX_PATH long: a deep folder is named by a
  // hash of its path (FNV-1a) instead.
  if (folder_name.size() > 200) {
    std::uint64_t hash = 14695981039346656037ull;
    for (wchar_t c : folder_name) {
      hash = (hash ^ static_cast<std::uint64_t>(c)) * 1099511628211ull;
    }
    wchar_t hex[17];
    swprintf(hex, 17, L"%016llx", static_cast<unsigned long long>(hash));
    folder_name = hex;
  }
  std::wstring name = L"Local\\fitness_update " + folder_name;
  HANDLE mutex = CreateMutexW(nullptr, FALSE, name.c_str());
  if (mutex == nullptr) {
    *error = win32_error();
    return Lock::kFailed;
  }
  DWORD waited = WaitForSingleObject(mutex, 0);
  if (waited != WAIT_OBJECT_0 && waited != WAIT_ABANDONED) {
    CloseHandle(mutex);
    return Lock::kBusy;
  }
  held_ = reinterpret_cast<std::intptr_t>(mutex);
  return Lock::kTaken;
}

Folder_lock::~Folder_lock() {
  if (held_ == -1) return;
  HANDLE mutex = reinterpret_cast<HANDLE>(held_);
  ReleaseMutex(mutex);
  CloseHandle(mutex);
}

bool is_terminal(int fd) { return is_console(fd); }

bool terminal_shows_utf8(int /*fd*/) { return false; }

std::int64_t lock_holder(int fd) {
  wchar_t name[64];
  if (!holder_record_name(fd, name)) return 0;
  HANDLE record = OpenFileMappingW(FILE_MAP_READ, FALSE, name);
  if (record == nullptr) return 0;
  constexpr DWORD kSize = kHolderSlots * sizeof(LONG);
  LONG slots[kHolderSlots] = {};
  if (const void* view = MapViewOfFile(record, FILE_MAP_READ, 0, 0, kSize)) {
    std::memcpy(slots, view, sizeof slots);
    UnmapViewOfFile(view);
  }
  CloseHandle(record);
  // The first that still runs, other than this one: this process may have
  // taken and dropped a lock on the file before.
  const DWORD self = GetCurrentProcessId();
  for (LONG held : slots) {
    const auto pid = static_cast<DWORD>(held);
    if (held != 0 && pid != self && process_runs(pid)) return pid;
  }
  return 0;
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
  const std::wstring wide = wide_path(path);
  DWORD attributes = GetFileAttributesW(wide.c_str());
  if (attributes == INVALID_FILE_ATTRIBUTES ||
      (attributes & FILE_ATTRIBUTE_REPARSE_POINT) == 0) {
    return path;
  }
  HANDLE file = CreateFileW(
      wide.c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
      nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) return path;
  wchar_t resolved[MAX_PATH + 8];
  constexpr DWORD kRoom = sizeof resolved / sizeof resolved[0];
  DWORD size =
      GetFinalPathNameByHandleW(file, resolved, kRoom, FILE_NAME_NORMALIZED);
  CloseHandle(file);
  if (size == 0 || size >= kRoom) return path;
  std::string target = utf8_of(resolved, size);
  // "\\?\C:\..." as a plain path; "\\?\UNC\server\..." as "\\server\...".
  if (target.rfind("\\\\?\\UNC\\", 0) == 0) return "\\\\" + target.substr(8);
  if (target.rfind("\\\\?\\", 0) == 0) return target.substr(4);
  return target;
}

bool file_info(int fd, File_info* info, Error* error) {
  struct _stat64 st {};
  if (::_fstat64(fd, &st) != 0) {
    *error = error_from(errno);
    return false;
  }
  // Only a disk file is an ordinary file: the runtime tells the null device
  // and the console apart from a file only by their type.
  switch (GetFileType(handle_of(fd))) {
    case FILE_TYPE_DISK:
      info->kind = (st.st_mode & _S_IFMT) == _S_IFREG ? File_kind::kRegular
                                                      : File_kind::kFolder;
      break;
    case FILE_TYPE_CHAR:
      info->kind = File_kind::kDevice;
      break;
    case FILE_TYPE_PIPE:
      info->kind = File_kind::kPipe;
      break;
    default:
      info->kind = File_kind::kOther;
      break;
  }
  info->regular = info->kind == File_kind::kRegular;
  info->size = st.st_size;
  info->mode = 0;
  info->modified = static_cast<std::int64_t>(st.st_mtime);
  return true;
}

namespace {
// Windows counts 100-nanosecond steps from 1601.
constexpr std::int64_t kFileTimeTicksPerSecond = 10000000;
constexpr std::int64_t kFileTimeSecondsTo1970 = 11644473600;
}  // namespace

bool set_modified(int fd, std::int64_t seconds, Error* error) {
  const std::uint64_t ticks =
      static_cast<std::uint64_t>(seconds + kFileTimeSecondsTo1970) *
      kFileTimeTicksPerSecond;
  FILETIME written{};
  written.dwLowDateTime = static_cast<DWORD>(ticks & 0xFFFFFFFFu);
  written.dwHighDateTime = static_cast<DWORD>(ticks >> 32);
  if (SetFileTime(handle_of(fd), nullptr, nullptr, &written) == 0) {
    *error = win32_error();
    return false;
  }
  return true;
}

bool local_time(std::int64_t seconds, Local_time* time) {
  if (seconds < -kFileTimeSecondsTo1970) return false;
  const std::uint64_t ticks =
      static_cast<std::uint64_t>(seconds + kFileTimeSecondsTo1970) *
      kFileTimeTicksPerSecond;
  FILETIME utc{};
  utc.dwLowDateTime = static_cast<DWORD>(ticks & 0xFFFFFFFFu);
  utc.dwHighDateTime = static_cast<DWORD>(ticks >> 32);
  FILETIME local{};
  SYSTEMTIME parts{};
  if (FileTimeToLocalFileTime(&utc, &local) == 0 ||
      FileTimeToSystemTime(&local, &parts) == 0) {
    return false;
  }
  time->year = parts.wYear;
  time->month = parts.wMonth;
  time->day = parts.wDay;
  time->weekday = parts.wDayOfWeek;
  time->hour = parts.wHour;
  time->minute = parts.wMinute;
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

bool names_file(const char* path, int fd) {
  HANDLE named = CreateFileA(
      path, 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
      OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (named == INVALID_HANDLE_VALUE) return false;
  BY_HANDLE_FILE_INFORMATION a{};
  BY_HANDLE_FILE_INFORMATION b{};
  bool same = GetFileInformationByHandle(named, &a) != 0 &&
              GetFileInformationByHandle(handle_of(fd), &b) != 0 &&
              a.dwVolumeSerialNumber == b.dwVolumeSerialNumber &&
              a.nFileIndexHigh == b.nFileIndexHigh &&
              a.nFileIndexLow == b.nFileIndexLow;
  CloseHandle(named);
  return same;
}

bool rename_replacing(const char* from, const char* to, Error* error) {
  if (MoveFileExW(wide_path(from).c_str(), wide_path(to).c_str(),
                  MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH) == 0) {
    *error = win32_error();
    return false;
  }
  return true;
}

bool change_folder(const char* path, Error* error) {
  if (SetCurrentDirectoryW(wide_path(path).c_str()) == 0) {
    *error = win32_error();
    return false;
  }
  return true;
}

void remove_file(const char* path) {
  (void)::_wunlink(wide_path(path).c_str());
}

bool remove_file(const char* path, Error* error) {
  if (::_wunlink(wide_path(path).c_str()) == 0) return true;
  *error = error_from(errno);
  return false;
}

Error error_from(int number) {
  switch (number) {
    case 0:
      return {};
    case ENOENT:
    case -static_cast<int>(ERROR_FILE_NOT_FOUND):
    case -static_cast<int>(ERROR_PATH_NOT_FOUND):
      return {number, Error_kind::kNotFound};
    case EEXIST:
    case -static_cast<int>(ERROR_FILE_EXISTS):
    case -static_cast<int>(ERROR_ALREADY_EXISTS):
      return {number, Error_kind::kExists};
    case EISDIR:
      return {number, Error_kind::kIsFolder};
    case EACCES:
    case -static_cast<int>(ERROR_ACCESS_DENIED):
      return {number, Error_kind::kNoPermission};
    case EROFS:
    case -static_cast<int>(ERROR_WRITE_PROTECT):
      return {number, Error_kind::kReadOnly};
    case ENOSPC:
    case EFBIG:
    case -static_cast<int>(ERROR_DISK_FULL):
    case -static_cast<int>(ERROR_HANDLE_DISK_FULL):
      return {number, Error_kind::kNoSpace};
    case EBUSY:
    case -static_cast<int>(ERROR_LOCK_VIOLATION):
      return {number, Error_kind::kInUse};
    case -static_cast<int>(ERROR_SHARING_VIOLATION):
      return {number, Error_kind::kOpenElsewhere};
    default:
      return {number, Error_kind::kOther};
  }
}

const char* error_text(const Error& failure) {
  if (const char* own = own_error_text(failure.kind)) return own;
  const int error = failure.number;
  if (error == 0) return "unknown error";
  if (error == EISDIR) return "Is a folder, not a file";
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

bool same_file_name(std::string_view a, std::string_view b) {
  auto lower = [](char c) {
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
  };
  return a.size() == b.size() &&
         std::equal(a.begin(), a.end(), b.begin(),
                    [&](char x, char y) { return lower(x) == lower(y); });
}

bool names_in_folder(std::string_view prefix, std::vector<std::string>* names,
                     Error* error) {
  names->clear();
  std::string pattern(prefix);
  pattern += '*';
  WIN32_FIND_DATAA found{};
  HANDLE search = FindFirstFileA(pattern.c_str(), &found);
  if (search == INVALID_HANDLE_VALUE) {
    if (GetLastError() == ERROR_FILE_NOT_FOUND) return true;
    *error = win32_error();
    return false;
  }
  do {
    std::string_view name(found.cFileName);
    if (same_file_name(name.substr(0, prefix.size()), prefix)) {
      names->emplace_back(name);
    }
  } while (FindNextFileA(search, &found) != 0);
  bool ended = GetLastError() == ERROR_NO_MORE_FILES;
  if (!ended) *error = win32_error();
  FindClose(search);
  return ended;
}

std::string current_folder() {
  DWORD size = GetCurrentDirectoryW(0, nullptr);
  if (size == 0) return "";
  std::wstring wide(size, L'\0');
  size = GetCurrentDirectoryW(size, wide.data());
  if (size == 0 || size >= wide.size()) return "";
  wide.resize(size);
  int count = WideCharToMultiByte(CP_UTF8, 0, wide.data(),
                                  static_cast<int>(wide.size()), nullptr, 0,
                                  nullptr, nullptr);
  if (count <= 0) return "";
  std::string path(static_cast<std::size_t>(count), '\0');
  WideCharToMultiByte(CP_UTF8, 0, wide.data(), static_cast<int>(wide.size()),
                      path.data(), count, nullptr, nullptr);
  return path;
}

bool console_window_of_its_own() {
  if (!is_console(kStandardInput)) return false;
  DWORD processes[2] = {};
  return GetConsoleProcessList(processes, 2) == 1;
}

bool standard_output_line_open() { return output_line_open; }

namespace {

// The first character of the user's locale setting `type`, when it is one
// byte a CSV file can hold; '\0' otherwise.
char locale_character(LCTYPE type) {
  wchar_t text[8] = {};
  if (GetLocaleInfoEx(LOCALE_NAME_USER_DEFAULT, type, text, 8) <= 0) {
    return '\0';
  }
  wchar_t first = text[0];
  if (first <= L' ' || first >= 0x7F || first == L'"' ||
      (first >= L'0' && first <= L'9') || (first >= L'A' && first <= L'Z') ||
      (first >= L'a' && first <= L'z')) {
    return '\0';
  }
  return static_cast<char>(first);
}

}  // namespace

Spreadsheet_format spreadsheet_format() {
  Spreadsheet_format format;
  char mark = locale_character(LOCALE_SDECIMAL);
  if (mark == ',' || mark == '.') format.decimal_mark = mark;
  char separator = locale_character(LOCALE_SLIST);
  if (separator != '\0' && separator != format.decimal_mark) {
    format.separator = separator;
  } else if (format.decimal_mark == ',') {
    format.separator = ';';
  }
  return format;
}

bool held_open_elsewhere(const char* path) {
  // What a rename onto the file needs: it may be deleted, whoever reads or
  // writes it.
  HANDLE file =
      CreateFileW(wide_path(path).c_str(), DELETE,
                  FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                  nullptr, OPEN_EXISTING, 0, nullptr);
  if (file != INVALID_HANDLE_VALUE) {
    CloseHandle(file);
    return false;
  }
  return GetLastError() == ERROR_SHARING_VIOLATION;
}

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
  // A window of its own closes with the program: its last lines stay until
  // the operator has read them (the window closing needs no answer).
  if ((event == CTRL_C_EVENT || event == CTRL_BREAK_EVENT) &&
      console_window_of_its_own()) {
    static const char kClose[] = "Press Enter to close this window.\r\n";
    DWORD written = 0;
    (void)WriteFile(handle_of(kStandardOutput), kClose, sizeof kClose - 1,
                    &written, nullptr);
    // The Enter may reach a read the program has under way instead (wine
    // gives it there): that read then ends the program.
    close_prompt_shown = true;
    char c = 0;
    DWORD got = 0;
    while (ReadFile(handle_of(kStandardInput), &c, 1, &got, nullptr) != 0 &&
           got == 1 && c != '\n') {
    }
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

Interrupts_held::Interrupts_held() : saved_(new Saved{}) {
  ++interrupts_held;
  // The handler's thread took an interrupt already: it writes its line and
  // ends the program, so the step may not begin (its line would not be
  // true). The handler sets the flag before it waits for the count, and
  // this counts before it looks at the flag: one of the two sees the other.
  if (interrupted) {
    --interrupts_held;
    for (;;) Sleep(INFINITE);
  }
}

Interrupts_held::~Interrupts_held() {
  --interrupts_held;
  delete saved_;
}

}  // namespace platform
