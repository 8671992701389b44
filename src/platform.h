#ifndef FITNESS_UPDATE_PLATFORM_H_
#define FITNESS_UPDATE_PLATFORM_H_

// The program's only door to the operating system: raw bytes through
// descriptors, a few questions about files, and the interrupt handlers.
// platform_posix.cpp and platform_windows.cpp each implement all of it; the
// build picks one. Everything above this layer is portable C++.
//
// Descriptors are small integers (POSIX descriptors, or the C runtime's on
// Windows), always in binary mode. Functions that can fail return false or
// a negative count and leave the system's error number in *error.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace platform {

#ifdef _WIN32
inline constexpr bool kWindows = true;
#else
inline constexpr bool kWindows = false;
#endif

inline constexpr int kStandardInput = 0;
inline constexpr int kStandardOutput = 1;
inline constexpr int kStandardError = 2;

// The text line end of this platform: CR LF on Windows, LF elsewhere.
std::string_view native_line_end();

// Gives each of the standard descriptors 0-2 that is closed the null device,
// so that no file the program opens can take its number, and puts all three
// into binary mode.
void prepare_standard_descriptors();

// Opens `path` for reading. Returns the descriptor, or -1.
[[nodiscard]] int open_for_reading(const char* path, int* error);

// Opens `path` for reading and writing, creating it (readable and writable,
// as the umask allows) when missing; an existing file keeps its bytes and
// the position is at its start. *created tells whether this call made the
// file. Returns the descriptor, or -1.
[[nodiscard]] int open_for_update(const char* path, bool* created, int* error);

// Creates `path` for writing; fails when anything, a link included, already
// has that name. Its permission bits are `mode` (never wider, whatever the
// umask). Returns the descriptor, or -1.
[[nodiscard]] int create_exclusive(const char* path, unsigned mode, int* error);

// Closes `fd`; false when the close reported an error (a write that the
// system had delayed failed, say).
[[nodiscard]] bool close(int fd, int* error);

// Reads up to `size` bytes, waiting only until some are there. Returns the
// count (0 at the end of the input) or -1. Waits, rather than fails, on a
// descriptor that another program left non-blocking. At an interactive
// Windows console a line holding only Ctrl-Z reads as the end of the input.
[[nodiscard]] std::int64_t read_some(int fd, char* data, std::size_t size,
                                     int* error);

// Writes up to `size` bytes. Returns the count written (at least 1 when
// `size` is not 0) or -1. Waits on a non-blocking descriptor, as read_some.
[[nodiscard]] std::int64_t write_some(int fd, const char* data,
                                      std::size_t size, int* error);

// Makes the file `length` bytes long and moves the write position there.
// A descriptor that is no regular file (a device, a pipe) is left alone.
[[nodiscard]] bool cut_to(int fd, std::int64_t length, int* error);

// Moves the read and write position of `fd` to `offset` from the start.
[[nodiscard]] bool seek(int fd, std::int64_t offset, int* error);

// The read and write position of `fd`, or -1. Signal-safe.
std::int64_t position(int fd);

// Hands what was written to the disk (fsync): once it returns true, a crash
// or a power cut no longer loses it.
[[nodiscard]] bool sync(int fd, int* error);

// Hands the folder that holds `path` to the disk, so that a file created or
// renamed there keeps its name after a crash. Windows writes renames through
// (MOVEFILE_WRITE_THROUGH), so there it does nothing.
[[nodiscard]] bool sync_folder(const char* path, int* error);

// A lock on the file of `fd`, taken without waiting and held until `fd` is
// closed: exclusive (no other process may hold any lock on the file) or
// shared (others may share it). It binds only programs that ask for it; it
// never keeps anyone from reading or writing the file.
enum class Lock { kTaken, kBusy, kFailed };
[[nodiscard]] Lock lock(int fd, bool exclusive, int* error);

// Whether a read of `fd` now would wait for someone to type: nothing is
// there to read yet on a terminal or a pipe (POSIX: poll with no timeout
// finds nothing); on Windows a console always, a pipe holding nothing. A
// file never waits.
bool read_would_wait(int fd);

// The path of the file that `path` leads to through symbolic links, to make
// a file beside it; `path` itself when it is no link or when that cannot be
// told.
std::string link_target(const char* path);

struct File_info {
  bool regular = false;  // an ordinary file, not a directory or a device
  std::int64_t size = 0;
  unsigned mode = 0;  // permission bits (POSIX), 0 where there are none
};
[[nodiscard]] bool file_info(int fd, File_info* info, int* error);

// Whether two open descriptors lead to the same file (through a link, say).
bool same_file(int a, int b);

// Renames `from` onto `to`, replacing a file of that name.
[[nodiscard]] bool rename_replacing(const char* from, const char* to,
                                    int* error);

// Removes `path`; quietly does nothing when it cannot.
void remove_file(const char* path);

// The system's text for an error number.
const char* error_text(int error);

// Whether the program has a console window of its own that closes when it
// ends: on Windows, started from Explorer (the only process on its console)
// with standard input on that console. Never on POSIX.
bool console_window_of_its_own();

// Whether the last byte written to standard output was not a line end, so
// that a prompt stands waiting on its line.
bool standard_output_line_open();

// What an interrupt does before the program ends: writes the line to show
// into [out, out + capacity) and returns its length. `what` is
// "interrupted", "terminated" or "hung up"; `line_open` says whether a
// prompt stands waiting on its line. It runs in a signal handler (on
// Windows on another thread, while the program goes on), so it may only
// read lock-free atomics and call the signal-safe functions of this layer
// (sync, remove_file, position, native_line_end).
using Interrupt_callback = std::size_t (*)(void* context, char* out,
                                           std::size_t capacity,
                                           const char* what, bool line_open);

// Interrupts (SIGINT, SIGTERM and SIGHUP; on Windows Ctrl-C, Ctrl-Break and
// the console closing), for as long as the guard lives. An interrupt calls
// the callback, writes its line to standard error and ends the program as
// the interrupt would have without a handler (so a shell sees status 130
// for Ctrl-C). A signal that was ignored when the guard was made stays
// ignored. The destructor puts back the handlers that were there before;
// declare the guard after everything its callback reads.
class Interrupt_guard {
 public:
  Interrupt_guard(Interrupt_callback callback, void* context);
  ~Interrupt_guard();
  Interrupt_guard(const Interrupt_guard&) = delete;
  Interrupt_guard& operator=(const Interrupt_guard&) = delete;

 private:
  struct Saved;  // the handlers before
  Saved* saved_;
};

// While one lives, an interrupt waits, and is handled when it ends: for a
// step and the note that it happened, which no interrupt may come between.
class Interrupts_held {
 public:
  Interrupts_held();
  ~Interrupts_held();
  Interrupts_held(const Interrupts_held&) = delete;
  Interrupts_held& operator=(const Interrupts_held&) = delete;

 private:
  struct Saved;  // the signal mask before
  Saved* saved_;
};

}  // namespace platform

#endif  // FITNESS_UPDATE_PLATFORM_H_
