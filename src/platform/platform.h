#ifndef FITNESS_UPDATE_PLATFORM_H_
#define FITNESS_UPDATE_PLATFORM_H_

// The program's only door to the operating system: raw bytes through
// descriptors, a few questions about files, and the interrupt handlers.
// platform_posix.cpp and platform_windows.cpp each implement all of it; the
// build picks one. Everything above this layer is portable C++.
//
// Paths are bytes on POSIX and UTF-8 on Windows, where any letters open.
// Descriptors are small integers (POSIX descriptors, or the C runtime's on
// Windows), always in binary mode. Functions that can fail return false or
// a negative count and leave why in *error (an Error, below).

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

#ifdef _WIN32
inline constexpr bool kWindows = true;
#else
inline constexpr bool kWindows = false;
#endif

// What the program does differently on the system it was built for, the
// same for the whole run.
struct Traits {
  // Whether the command line also takes the spellings of Windows programs:
  // each option with a slash in place of its dashes, in any case (/resume,
  // /H), and /? and -? for help.
  bool windows_spellings = false;
  // How the operator stops the program early: by a signal, each ending it
  // with a status of its own, or by Ctrl-C at the console.
  enum class Interrupts { kSignals, kCtrlC };
  Interrupts interrupts = Interrupts::kSignals;
  // Where the manual is: a manual page, or a text file beside the program.
  enum class Manual { kManualPage, kTextBesideProgram };
  Manual manual = Manual::kManualPage;
  // The line end of the system's text files: CR LF or LF.
  std::string_view line_end = "\n";
  // Whether the file manager runs a program inside a ZIP file from a
  // temporary folder named after the ZIP (Windows Explorer does), so that a
  // class folder that is missing there wants the ZIP extracted.
  bool zips_open_in_temporary_folders = false;
  // The characters that end a folder's name in a path: '/', and on Windows
  // also '\\' and a drive's ':'. The first is the one the system writes
  // between a folder and a name.
  std::string_view folder_separators = "/";
  // Whether a file may be renamed onto while it is open (not on Windows,
  // where the file's descriptors must be closed first).
  bool renames_onto_open_files = true;
  // Whether advice names the program as the operator started it, bare, as
  // cmd takes a command ("C:\\fu\\fitness_update.exe --resume"), rather
  // than 'fitness_update --resume' between single quotes as a shell does.
  bool advice_as_started = false;
  // Whether a run stopped with Ctrl-Z goes on with 'fg' in its terminal
  // (a POSIX shell's job control; on Windows Ctrl-Z ends the input).
  bool job_control = true;
  // Whether the file manager starts the program with a file dropped on its
  // icon as its one argument (Explorer does), so that a lone CSV file in a
  // console window of the program's own asks to be imported.
  bool files_dropped_on_program = false;
};

// This system's traits.
const Traits& traits();

// A path cut after its last folder separator (traits().folder_separators):
// the folder, with that separator ("class/", "C:\\", "C:"; "" when the
// path names none), and the file's name ("store.dat"; "" after a trailing
// separator). Both view `path`. With `separators`, cut as a system with
// those folder separators would (a Windows desk's advice, told on POSIX).
struct Path_parts {
  std::string_view folder;
  std::string_view name;
};
inline Path_parts split_path(std::string_view path,
                             std::string_view separators) {
  const std::size_t last = path.find_last_of(separators);
  const std::size_t start = last == std::string_view::npos ? 0 : last + 1;
  return Path_parts{path.substr(0, start), path.substr(start)};
}
inline Path_parts split_path(std::string_view path) {
  return split_path(path, traits().folder_separators);
}

// What kind of failure an Error is, classified here from the system's
// number, for the program to act on and to word. The last two are the
// program's own, with no number: a write that the system took without
// writing a byte, and a file that ended before the bytes it was copied for.
enum class Error_kind {
  kNone,  // no failure
  kOther,
  kNotFound,       // no such file or folder
  kExists,         // something already has the name
  kIsFolder,       // a folder where a file was expected
  kNoPermission,   // the system's permissions refuse it
  kReadOnly,       // a read-only file or file system
  kNoSpace,        // the disk (or a quota or size limit) is full
  kInUse,          // busy, or locked by another program
  kOpenElsewhere,  // another program holds the file unshared (Windows)
  kIsSocket,       // a socket where a file was expected (it never opens)
  kWroteNothing,
  kEndedEarly,
};

// Why a call failed: the system's error number (errno; on Windows the
// runtime's errno, or a Win32 code kept negative) and its kind.
// A default Error is no failure.
struct Error {
  int number = 0;
  Error_kind kind = Error_kind::kNone;
  bool failed() const { return kind != Error_kind::kNone; }
};

// The Error for the system's error number `number`, classified (none for
// 0).
Error error_from(int number);

// The program's own Error of `kind` (kWroteNothing, kEndedEarly).
inline Error own_error(Error_kind kind) { return Error{0, kind}; }

// The words for the program's own kinds, which every platform's
// error_text() gives; nullptr for the system's.
inline const char* own_error_text(Error_kind kind) {
  switch (kind) {
    case Error_kind::kWroteNothing:
      return "the system wrote nothing";
    case Error_kind::kEndedEarly:
      return "changed while it was copied";
    default:
      return nullptr;
  }
}

// The system's text for `error` ("No space left on device"), or the
// program's for its own kinds; never "Success".
const char* error_text(const Error& error);

inline constexpr int kStandardInput = 0;
inline constexpr int kStandardOutput = 1;
inline constexpr int kStandardError = 2;

// The program's arguments (those after its name), file names included: on
// Windows the command line's own letters in UTF-8, whatever the ANSI code
// page holds (the paths below are UTF-8 there too); elsewhere argv's bytes.
std::vector<std::string> arguments(int argc, char** argv);

// The text line end of this platform: CR LF on Windows, LF elsewhere.
std::string_view native_line_end();

// Gives each of the standard descriptors 0-2 that is closed the null device,
// so that no file the program opens can take its number, and puts all three
// into binary mode. On POSIX it also ignores SIGXFSZ, so that a file size
// limit fails a write (EFBIG) instead of ending the program, and SIGPIPE, so
// that a write to a pipe whose reader has gone fails (EPIPE) instead.
void prepare_standard_descriptors();

// The open functions below fail with kIsFolder when `path` is a folder, and
// with kIsSocket when it is a socket. They never wait: a pipe opens at once,
// whether or not a program holds its other end, and so does a device; what
// they opened is told by file_info(). A descriptor of anything but an
// ordinary file may be left non-blocking, which read_some() and
// write_some() wait on as on any other.

// Opens `path` for reading. Returns the descriptor, or -1.
[[nodiscard]] int open_for_reading(const char* path, Error* error);

// Opens `path` for reading and writing, creating it (readable and writable,
// as the umask allows) when missing; an existing file keeps its bytes and
// the position is at its start. *created tells whether this call made the
// file. Returns the descriptor, or -1.
[[nodiscard]] int open_for_update(const char* path, bool* created,
                                  Error* error);

// Creates `path` for writing; fails when anything, a link included, already
// has that name. Its permission bits are `mode` (never wider, whatever the
// umask), or with kNewFileMode those the umask leaves of 0666, as for any
// new file. Returns the descriptor, or -1.
inline constexpr unsigned kNewFileMode = 0;
[[nodiscard]] int create_exclusive(const char* path, unsigned mode,
                                   Error* error);

// Closes `fd`; false when the close reported an error (a write that the
// system had delayed failed, say).
[[nodiscard]] bool close(int fd, Error* error);

// Reads up to `size` bytes, waiting only until some are there. Returns the
// count (0 at the end of the input) or -1. Waits, rather than fails, on a
// descriptor that another program left non-blocking. Standard input at a
// Windows console is read as letters and handed on in the typed-text
// encoding (see set_typed_text); a Ctrl-Z ends the input where it stands
// (what was typed before it on its line is handed on first).
[[nodiscard]] std::int64_t read_some(int fd, char* data, std::size_t size,
                                     Error* error);

// The encoding in which text typed at a Windows console is handed on:
// UTF-8 (the default), or the system's ANSI code page. Elsewhere typed text
// is bytes and this does nothing.
enum class Typed_text { kUtf8, kAnsi };
void set_typed_text(Typed_text encoding);

// Writes up to `size` bytes. Returns the count written (at least 1 when
// `size` is not 0) or -1. Waits on a non-blocking descriptor, as read_some.
[[nodiscard]] std::int64_t write_some(int fd, const char* data,
                                      std::size_t size, Error* error);

// Makes the file `length` bytes long and moves the write position there.
// A descriptor that is no regular file (a device, a pipe) is left alone.
[[nodiscard]] bool cut_to(int fd, std::int64_t length, Error* error);

// Moves the read and write position of `fd` to `offset` from the start.
[[nodiscard]] bool seek(int fd, std::int64_t offset, Error* error);

// The read and write position of `fd`, or -1. Signal-safe.
std::int64_t position(int fd);

// Hands what was written to the disk (fsync): once it returns true, a crash
// or a power cut no longer loses it.
[[nodiscard]] bool sync(int fd, Error* error);

// Hands the folder that holds `path` to the disk, so that a file created or
// renamed there keeps its name after a crash. Windows writes renames through
// (MOVEFILE_WRITE_THROUGH), so there it does nothing.
[[nodiscard]] bool sync_folder(const char* path, Error* error);

// A lock of `kind` on the file of `fd`, taken without waiting and held until
// `fd` is closed: exclusive (no other process may hold any lock on the file) or
// shared (others may share it). It binds only programs that ask for it; it
// never keeps anyone from reading or writing the file.
// A lock taken also records this process as its holder, for lock_holder().
enum class Lock { kTaken, kBusy, kFailed };
enum class Lock_kind { kShared, kExclusive };
[[nodiscard]] Lock lock(int fd, Lock_kind kind, Error* error);

// The process id of a process whose lock on the file of `fd` keeps lock()
// from being taken, or 0 when that cannot be told (POSIX: the holder closed
// another descriptor of the file, which drops the record). On Windows, where
// the system cannot tell it, one of the processes other than this one that
// took a lock on the file and still run: never one that has ended.
std::int64_t lock_holder(int fd);

// Whether a read of `fd` now would wait for someone to type: nothing is
// there to read yet on a terminal or a pipe (POSIX: poll with no timeout
// finds nothing); on Windows a console always, a pipe holding nothing. A
// file never waits.
bool read_would_wait(int fd);

// Whether `fd` is a terminal (POSIX) or a console (Windows), where a person
// types or reads.
bool is_terminal(int fd);

// Whether `fd` is a terminal whose locale shows UTF-8 (POSIX: LC_ALL,
// LC_CTYPE or LANG, the first that is set, names UTF-8). Never on Windows,
// whose console is written letters, not bytes.
bool terminal_shows_utf8(int fd);

// The path of the file that `path` leads to through symbolic links, to make
// a file beside it; `path` itself when it is no link or when that cannot be
// told.
std::string link_target(const char* path);

// What kind of file a descriptor leads to. On Windows only a disk file is
// an ordinary file; the null device and the console are devices, and a pipe
// is a pipe.
enum class File_kind { kRegular, kFolder, kPipe, kDevice, kSocket, kOther };

struct File_info {
  bool regular = false;  // an ordinary file: kind is kRegular
  File_kind kind = File_kind::kOther;
  std::int64_t size = 0;
  unsigned mode = 0;          // permission bits (POSIX), 0 where there are none
  std::int64_t modified = 0;  // when last written: seconds since 1970, UTC
};
[[nodiscard]] bool file_info(int fd, File_info* info, Error* error);

// Sets when the file of `fd` was last written to `seconds` since 1970, so
// that a copy tells when its original was written.
[[nodiscard]] bool set_modified(int fd, std::int64_t seconds, Error* error);

// A moment as this computer's clock shows it in its own time zone.
struct Local_time {
  int year = 1970;
  int month = 1;    // 1 to 12
  int day = 1;      // of the month, 1 to 31
  int weekday = 4;  // 0 Sunday to 6 Saturday
  int hour = 0;
  int minute = 0;
};
// `seconds` since 1970 (UTC) in local time; false when it has none.
[[nodiscard]] bool local_time(std::int64_t seconds, Local_time* time);

// A lock on the folder that holds `path` (the current folder when it names
// none), for a writer that makes a file there that may not exist yet: taken
// without waiting, held while the object lives, and binding only programs
// that ask for it. It stays put whatever files come and go.
class Folder_lock {
 public:
  Folder_lock() = default;
  ~Folder_lock();
  Folder_lock(const Folder_lock&) = delete;
  Folder_lock& operator=(const Folder_lock&) = delete;
  [[nodiscard]] Lock take(const char* path, Error* error);

 private:
  std::intptr_t held_ = -1;
};

// Whether two open descriptors lead to the same file (through a link, say).
bool same_file(int a, int b);

// Whether `path` leads to the file open on `fd` (false when it leads nowhere
// or to another file: a file renamed over it, say).
bool names_file(const char* path, int fd);

// Renames `from` onto `to`, replacing a file of that name.
[[nodiscard]] bool rename_replacing(const char* from, const char* to,
                                    Error* error);

// Makes `path` the current folder.
[[nodiscard]] bool change_folder(const char* path, Error* error);

// Removes `path`; quietly does nothing when it cannot.
void remove_file(const char* path);
// The same, saying why it could not (a missing file included).
[[nodiscard]] bool remove_file(const char* path, Error* error);

// Whether two file names name the same file as this platform compares them:
// exactly on POSIX, without regard to the case of ASCII letters on Windows.
bool same_file_name(std::string_view a, std::string_view b);

// The names in the current folder that begin with `prefix` (compared as
// same_file_name() does), in no order,
// into *names. False when the folder cannot be read.
[[nodiscard]] bool names_in_folder(std::string_view prefix,
                                   std::vector<std::string>* names,
                                   Error* error);

// The path of the current folder, as the operator would type it; empty when
// it cannot be told.
std::string current_folder();

// Whether the program has a console window of its own that closes when it
// ends: on Windows, started from Explorer (the only process on its console)
// with standard input on that console. Never on POSIX.
bool console_window_of_its_own();

// How a spreadsheet on this computer reads a CSV file: the list separator
// between fields and the decimal mark of numbers. On Windows the user's
// locale settings (LOCALE_SLIST, LOCALE_SDECIMAL) as Excel takes them;
// elsewhere the decimal mark of the environment's numeric locale (LC_ALL,
// LC_NUMERIC, LANG), with a semicolon between fields where that mark is a
// comma. Falls back to a comma and a full stop.
struct Spreadsheet_format {
  char separator = ',';
  char decimal_mark = '.';
};
Spreadsheet_format spreadsheet_format();

// Whether another program holds `path` open so that it cannot be replaced
// (on Windows a spreadsheet that has the file open). Never on POSIX.
bool held_open_elsewhere(const char* path);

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
