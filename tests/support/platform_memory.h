#ifndef FITNESS_UPDATE_PLATFORM_MEMORY_H_
#define FITNESS_UPDATE_PLATFORM_MEMORY_H_

// The test platform: an implementation of platform.h that holds one folder
// of files in memory, for a test copy of the library. Each file has the
// bytes a reader sees now and the bytes a sync made durable; each name is
// durable once the folder was synced after it was made. A crash keeps only
// the durable state, as a power cut would.
//
// Every call of platform.h is counted. A fault makes the Nth call of a
// named function (on a named file, if given) fail with an error, or write
// part of its bytes before the next call fails; after crash_after(N) the
// Nth call takes effect and every later call fails and changes nothing;
// interrupt_after(N) calls the interrupt callback right after the Nth call
// and then ends the program likewise, keeping what it wrote (with no
// callback in place the program just ends, as an unhandled signal ends it).
// A fault, crash or interrupt that no call met by the next reset() or
// check_faults_fired() is reported as a failure of the test.
//
// A name can be a symbolic link to another name, in the folder or in
// another one ("other/results.dat"); the calls follow links as POSIX does.
//
// Standard input is a list of chunks: a read takes from the current chunk,
// and moving on to the next one is a wait for the operator.

#include <cstdint>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "platform.h"

namespace memory_platform {

// The calls of platform.h that are counted, by name.
enum class Call_name {
  kOpenForReading,
  kOpenForUpdate,
  kCreateExclusive,
  kClose,
  kReadSome,
  kWriteSome,
  kCutTo,
  kSeek,
  kSync,
  kSyncFolder,
  kLock,
  kLockHolder,
  kReadWouldWait,
  kFileInfo,
  kSameFile,
  kFolderLockTake,
  kNamesFile,
  kRenameReplacing,
  kRemoveFile,
  kNamesInFolder,
  kSetModified,
};
// Its name in platform.h: "write_some", "Folder_lock::take", ...
const char* name_of(Call_name call);

struct Fault {
  // A constructor, not an aggregate: GCC 12 at -O3 takes tables of
  // aggregates holding a string for uninitialized.
  Fault(Call_name call, std::string path, int nth = 1, int error = 0,
        std::int64_t part = -1)
      : call(call), path(std::move(path)), nth(nth), error(error), part(part) {}
  Call_name call;
  std::string path;   // only calls on this file count; "" for any
  int nth;            // the Nth such call, from 1
  int error;          // errno value it fails with
  std::int64_t part;  // write_some only: writes this many bytes first
};

// The files by name: what a reader sees now, or what survives a crash.
using Files = std::map<std::string, std::string>;

// Reports every fault, crash or interrupt set since the last reset that
// never fired, then forgets everything; then holds `files` (durable as they
// are; a name with a "/" is in another folder) and the standard input
// `chunks`.
void reset(const Files& files, const std::vector<std::string>& chunks);
// Makes `name` a symbolic link to `target` (a name as in Files), durable as
// it stands; a link to a name that holds no file leads nowhere.
void make_link(const std::string& name, const std::string& target);
// The traits that traits() tells from now on: those of the system the tests
// were built for until set, and again after reset().
void set_traits(const platform::Traits& traits);
// Windows' traits, as the Windows platform tells them.
platform::Traits windows_traits();
// Whether the program has a console window of its own (started from
// Explorer), from now on until reset(): never until set.
void set_console_window_of_its_own(bool own);
// Makes `name` a file of `kind` that is no ordinary file, durable as it
// stands: a pipe or a device opens (never waiting, as platform.h has it),
// and file_info() tells its kind; a socket fails every open (kIsSocket). A
// read or a write of one is reported as a failure of the test: a real pipe
// would wait for a writer, a real device read zeros forever or take the
// bytes nowhere.
void make_special(const std::string& name, platform::File_kind kind);
// The links by name, with their targets: now, or what survives a crash.
using Links = std::map<std::string, std::string>;
Links links();
Links durable_links();
// How a fault, crash or interrupt that never fired is reported (the tests
// add a failure); none until set.
using Unfired_report = void (*)(const std::string& what);
void set_unfired_report(Unfired_report report);
// Reports what reset() would, now, and does not report it again.
void check_faults_fired();
// Another process's lock on the folder, held until reset.
void hold_folder_lock();
// Standard input as a terminal (a person types the answers) from now on.
void set_terminal(bool terminal);
// How a spreadsheet here reads a CSV file, from now on (a comma and a full
// stop until set).
void set_spreadsheet_format(char separator, char decimal_mark);
void add_fault(const Fault& fault);
// The error number of a fault that fails as Windows fails a file that
// another program holds open without sharing it (Excel, say): a
// kOpenElsewhere Error, whose text is "Sharing violation".
inline constexpr int kSharingViolation = -32;
// When the program waits for the operator's `wait`th answer chunk (from 1),
// another program replaces `path` by a new file holding `bytes`, as an
// editor that saves by renaming does.
void replace_at_wait(std::size_t wait, const std::string& path,
                     const std::string& bytes);
void crash_after(std::int64_t call);
void interrupt_after(std::int64_t call);
// Another program gives `path` the bytes `bytes` right after the Nth call,
// making the file when there is none.
void rewrite_after(std::int64_t call, const std::string& path,
                   const std::string& bytes);
// Another process's lock on `path` (exclusive or shared), held until reset;
// lock_holder() names it as process kLockHolder.
void hold_lock(const std::string& path, bool exclusive);
inline constexpr std::int64_t kLockHolder = 4321;
// The folder that holds the files, as current_folder() gives it.
inline constexpr char kCurrentFolder[] = "/home/teacher/4B";

std::int64_t calls();   // counted so far
bool crashed();         // a crash or an interrupt ended the run
Files files();          // the state now
Files durable_files();  // what a crash would leave
// The permission bits of the file named `path` now, 0 when there is none.
unsigned mode_of(const std::string& path);
// When the file named `path` was last written (seconds since 1970; the test
// platform's clock starts at Mon 14 Dec 2026 10:42 UTC, which is also its
// local time, and moves on a minute with every call), 0 when there is none;
// and setting it, for a file made by reset().
inline constexpr std::int64_t kClockStart = 1797244920;
std::int64_t modified_of(const std::string& path);
void set_modified_of(const std::string& path, std::int64_t seconds);
// Another program holds `path` open so that it cannot be replaced (a
// spreadsheet on Windows): held_open_elsewhere() tells so until reset().
void hold_open_elsewhere(const std::string& path);
std::string standard_output();
std::string standard_error();
std::string interrupt_line();  // what the interrupt callback wrote
// The state at the last wait for the operator (empty before any).
Files files_at_last_wait();
// The names of the calls made, in order, each with its file: "seek
// class.csv" (for a test's trace).
const std::vector<std::string>& trace();
// The numbers of the calls of `call` on `path` made so far, in order.
std::vector<std::int64_t> calls_of(Call_name call, const std::string& path);

}  // namespace memory_platform

#endif  // FITNESS_UPDATE_PLATFORM_MEMORY_H_
