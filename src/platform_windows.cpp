// The platform layer on Windows: the C runtime's descriptors in binary mode,
// Win32 where the runtime has no call.

#include <fcntl.h>
#include <io.h>
#include <share.h>
#include <sys/stat.h>
#include <windows.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstring>

#include "platform.h"
#include "progress.h"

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

// Set by write_some() for standard output; read by the interrupt handler.
volatile LONG output_line_open = 0;
// Set once an interrupt arrived: a console read that it cut short must not
// look like the end of the input while the handler ends the program.
volatile LONG interrupted = 0;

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

int open_for_writing(const char* path, int* error) {
  int fd = -1;
  *error =
      ::_sopen_s(&fd, path, _O_WRONLY | _O_CREAT | _O_BINARY | _O_NOINHERIT,
                 _SH_DENYNO, _S_IREAD | _S_IWRITE);
  return *error == 0 ? fd : -1;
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
  if (n < 0) {
    if (interrupted) Sleep(INFINITE);
    *error = errno;
    return -1;
  }
  if (n == 0 && interrupted) Sleep(INFINITE);
  if (fd == kStandardInput && n > 0 && data[0] == '\x1a' && is_console(fd)) {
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
  int n = ::_write(fd, data, count);
  if (n <= 0) {
    *error = n < 0 ? errno : ENOSPC;
    return -1;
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

bool sync(int fd, int* error) {
  if (::_commit(fd) != 0) {
    *error = errno;
    return false;
  }
  return true;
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

bool standard_output_line_open() { return output_line_open != 0; }

namespace {

const Progress* interrupted_run = nullptr;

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
  InterlockedExchange(&interrupted, 1);
  static char line[1024];
  std::size_t size = interrupted_run->write_interrupt_line(
      line, sizeof line, what, output_line_open != 0);
  DWORD written = 0;
  WriteFile(handle_of(kStandardError), line, static_cast<DWORD>(size), &written,
            nullptr);
  // What the system does without a handler.
  ExitProcess(static_cast<UINT>(STATUS_CONTROL_C_EXIT));
}

}  // namespace

void install_interrupt_handlers(const Progress& progress) {
  interrupted_run = &progress;
  SetConsoleCtrlHandler(on_interrupt, TRUE);
}

void remove_interrupt_handlers() { SetConsoleCtrlHandler(on_interrupt, FALSE); }

}  // namespace platform
