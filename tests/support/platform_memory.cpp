// The test platform (see platform_memory.h): platform.h over one folder of
// files in memory.

#include "platform_memory.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <iterator>
#include <memory>
#include <set>
#include <utility>

#include "platform.h"

namespace memory_platform {

// Starts from a default Traits, so a field not set here keeps its default. The "\r\n" holds only
// for a test that hands this value to set_traits(); built_for_traits() puts "\n" in its place.
platform::Traits windows_traits() {
  platform::Traits windows;
  windows.windows_spellings = true;
  windows.interrupts = platform::Traits::Interrupts::kCtrlC;
  windows.manual = platform::Traits::Manual::kTextBesideProgram;
  windows.line_end = "\r\n";
  windows.zips_open_in_temporary_folders = true;
  windows.folder_separators = "\\/:";
  windows.renames_onto_open_files = false;
  windows.advice_as_started = true;
  windows.job_control = false;
  windows.files_dropped_on_program = true;
  return windows;
}

namespace {

// A file apart from its name. The name maps, the open descriptors and the held locks share it by
// pointer, so a descriptor keeps its bytes after the name is removed or given to another file.
// Writes change `data` alone; sync() copies it to `durable`.
struct Inode {
  std::string data;     // what a reader sees
  std::string durable;  // what a sync made durable
  unsigned mode = 0644;
  // Earlier than the time of any write, as now() adds at least a minute once a call has been
  // counted.
  std::int64_t modified = kClockStart;
  platform::File_kind kind = platform::File_kind::kRegular;
};

// One descriptor's view of a file: two opens of the same file share the Inode but have their own
// position and lock. close() erases the entry, and the lock goes with it.
struct Open_file {
  std::shared_ptr<Inode> inode;
  std::int64_t position = 0;
  int lock = 0;  // 0 none, 1 shared, 2 exclusive
};

struct Set_fault {
  Fault fault;
  bool fired = false;
};

// The traits of the system the tests were built for, but the line end: the
// test platform's text files end their lines in LF everywhere, as its
// tests write them.
platform::Traits built_for_traits() {
  platform::Traits traits =
      platform::kWindows ? windows_traits() : platform::Traits();
  traits.line_end = "\n";
  return traits;
}

// All that a test can change, but for the report function. reset() assigns a fresh State, so the
// defaults here are what each test starts from.
struct State {
  platform::Traits traits = built_for_traits();
  platform::Spreadsheet_format spreadsheet;
  std::map<std::string, std::shared_ptr<Inode>> names;
  std::map<std::string, std::shared_ptr<Inode>> durable_names;
  Links links;
  Links durable_links;
  std::map<int, Open_file> open;
  // 0 to 2 are the standard streams, which have no entry in `open`.
  int next_fd = 3;
  std::vector<std::string> input;
  // The index in `input` of the answer being read; `chunk_position` is how far into it the reads
  // have come. A `chunk` equal to input.size() means end of input.
  std::size_t chunk = 0;
  std::size_t chunk_position = 0;
  std::string out;
  std::string err;
  bool line_open = false;
  std::vector<Set_fault> faults;
  std::map<Call_name, int> seen;                             // calls by name
  std::map<std::pair<Call_name, std::string>, int> seen_on;  // and file
  std::int64_t calls = 0;
  // Calls are numbered from 1, so a negative number in this field or the next two matches none of
  // them.
  std::int64_t crash_at = -1;
  std::int64_t interrupt_at = -1;
  std::int64_t rewrite_at = -1;
  std::string rewrite_path;
  std::string rewrite_bytes;
  bool crashed = false;
  std::string interrupt_line;
  Files at_last_wait;
  std::vector<std::string> trace;  // made's first calls, worded
  // The entry at index i is call i + 1; calls_of() and add_fault() depend on every call being
  // entered here in order.
  std::vector<std::pair<Call_name, std::string>> made;  // the calls made
  // Owns the files whose addresses are the keys of `held_locks`. Without it a removed file could
  // be freed and a new one made at the same address, which would then seem locked.
  std::vector<std::shared_ptr<Inode>> held;             // others' locks
  std::set<std::string> held_open;  // by another program, not to be replaced
  std::map<const Inode*, int> held_locks;
  platform::Interrupt_callback callback = nullptr;
  void* context = nullptr;
  int partial_left = -1;  // a part-way write: the next write fails
  int partial_error = 0;
  int held_depth = 0;  // Interrupts_held alive
  bool interrupt_pending = false;
  bool terminal = false;        // standard input is a terminal
  bool console_window = false;  // console_window_of_its_own()
  // Folder locks by folder ("" the current one), taken here or held by
  // another process; a Folder_lock holds the folder of its index, from 1.
  std::map<std::string, int> folder_locks;
  // Grows until the next reset() and is not shortened when a lock is released, so the indexes kept
  // by other Folder_locks stay right.
  std::vector<std::string> locked_folders;
  struct Replacement {
    std::size_t wait;
    std::string path;
    std::string bytes;
  };
  std::vector<Replacement> replacements;
};

// Built on first use, so it is ready even for a caller that runs during static initialization.
State& state() {
  static State s;
  return s;
}

// The clock: a minute on with every call.
std::int64_t now() { return kClockStart + 60 * state().calls; }

// Kept outside State because reset() must not lose it: reset() itself reports through it before a
// new test begins.
Unfired_report unfired_report = nullptr;

// The folder that holds `name`: "" for the current one.
std::string folder_of(const std::string& name) {
  // The last character, the separator, is dropped so that folders compare by bare name. The test
  // for empty is needed, as remove_suffix(1) on an empty view is undefined.
  std::string_view folder = platform::split_path(name).folder;
  if (!folder.empty()) folder.remove_suffix(1);
  return std::string(folder);
}

// Where `path` leads through links (the name of a file, there or not), or
// "" after too many links, as ELOOP.
std::string resolved(const std::string& path) {
  std::string at = path;
  // The bound ends a loop of links such as a to b to a. The last pass must find a name that is no
  // link, so a chain of 39 links is followed and one of 40 gives "".
  for (int links = 0; links < 40; ++links) {
    auto link = state().links.find(at);
    if (link == state().links.end()) return at;
    at = link->second;
  }
  return "";
}

// Copies the bytes as a reader would see them, synced or not, so later writes do not alter the
// result. Each pointer in `names` must be non-null here.
Files snapshot() {
  Files files;
  for (const auto& [name, inode] : state().names) files[name] = inode->data;
  return files;
}

// The interrupt: its callback's line is kept, and the program ends there.
void deliver_interrupt() {
  State& s = state();
  if (s.callback != nullptr) {
    char line[1024];
    std::size_t size =
        s.callback(s.context, line, sizeof line, "interrupted", s.line_open);
    s.interrupt_line.assign(line, size);
  }
  // Set even with no callback in place. From here on every Call fails with EIO and its destructor
  // changes nothing more.
  s.crashed = true;
}

// One call: counted, maybe failed by a fault or a crash. Returns the error
// to fail with, or 0 to go on.
class Call {
 public:
  // The constructor counts the call and settles whether it fails; the destructor brings on what is
  // due after it. The object must therefore be a named local that lives through the whole
  // operation: a temporary would crash or interrupt before the work was done. `path` is compared
  // as passed, so an open through a link counts under the link's name, while calls on a descriptor
  // count under the name path_of() finds.
  Call(Call_name name, const std::string& path) {
    State& s = state();
    ++s.calls;
    s.made.emplace_back(name, path);  // worded only when trace() is asked
    // A call after the crash is still numbered and recorded, but it returns before the faults are
    // looked at, so none fires then.
    if (s.crashed) {
      error_ = EIO;
      return;
    }
    // Counted only while a fault waits for its call (add_fault() counts
    // the calls before it).
    const int any = s.faults.empty() ? 0 : ++s.seen[name];
    const int on_path = s.faults.empty() ? 0 : ++s.seen_on[{name, path}];
    for (Set_fault& set : s.faults) {
      const Fault& fault = set.fault;
      if (fault.call != name) continue;
      // An empty fault path counts all calls of that name, a given one only those on that path.
      // With writes to a, b, a, a fault with nth 2 fires on the second write if its path is empty
      // and on the third if it is "a". For another path, -1 matches no count.
      int nth = fault.path.empty() ? any : fault.path == path ? on_path : -1;
      if (nth != fault.nth) continue;
      set.fired = true;
      // A part-way write does not fail itself: write_some() shortens it to part() bytes, and the
      // error is put by for the write after it.
      if (fault.part >= 0) {
        part_ = fault.part;
        s.partial_error = fault.error;
      } else {
        error_ = fault.error;
      }
    }
    // The write that follows a part-way one, on whatever descriptor, gets the stored error.
    // write_some() sets `partial_left` to 0 once the short write has been made; clearing both
    // fields here makes the error come once.
    if (name == Call_name::kWriteSome && s.partial_error != 0 && part_ < 0 &&
        s.partial_left == 0) {
      error_ = s.partial_error;
      s.partial_error = 0;
      s.partial_left = -1;
    }
  }
  // Runs as the operation returns, so "after call n" means with the effects of call n in place.
  // The rewrite comes before the crash, so a crash at the same call finds the new bytes.
  ~Call() {
    State& s = state();
    if (s.crashed) return;
    if (s.calls == s.rewrite_at) {
      std::shared_ptr<Inode>& inode = s.names[s.rewrite_path];
      if (!inode) {  // made anew, 0644, and not durable until a sync
        inode = std::make_shared<Inode>();
        inode->mode = 0644;
      }
      // Changes the existing Inode in place, so descriptors already open on the file see the new
      // bytes. `durable` is left alone: durable_files() still gives the old ones.
      inode->data = s.rewrite_bytes;
      inode->modified = now();
    }
    if (s.calls == s.crash_at) s.crashed = true;
    if (s.calls == s.interrupt_at) {
      if (s.held_depth > 0) {
        // Put off while an Interrupts_held is alive; the destructor of the outermost one delivers
        // it. Calls made in between go on as usual.
        s.interrupt_pending = true;
      } else {
        deliver_interrupt();
      }
    }
  }
  Call(const Call&) = delete;
  Call& operator=(const Call&) = delete;
  // For the operations that have no Error to fill, such as lock_holder() and names_file().
  int error() const { return error_; }
  // Whether the call fails; if so, says why in *error.
  bool failed(platform::Error* error) const {
    if (error_ == 0) return false;
    *error = platform::error_from(error_);
    return true;
  }
  // The number of bytes a part-way write may take, or -1 for a write without a limit.
  std::int64_t part() const { return part_; }

 private:
  int error_ = 0;
  std::int64_t part_ = -1;
};

// Null for a closed or unknown descriptor and for the standard streams alike, so each caller
// decides what that means: cut_to() succeeds, seek() gives ESPIPE, others EBADF. The pointer holds
// until that descriptor is closed, since a map's other inserts and erases do not move it.
Open_file* file_of(int fd) {
  auto it = state().open.find(fd);
  return it == state().open.end() ? nullptr : &it->second;
}

// Looks up the name the file has now, not the one it was opened by. After a rename, faults and
// trace() see the new name; an open file with no name left is "(removed)". The standard streams'
// words can serve as a fault's path too.
std::string path_of(int fd) {
  if (fd == platform::kStandardInput) return "standard input";
  if (fd == platform::kStandardOutput) return "standard output";
  if (fd == platform::kStandardError) return "standard error";
  const Open_file* file = file_of(fd);
  if (file == nullptr) return "?";
  for (const auto& [name, inode] : state().names) {
    if (inode == file->inode) return name;
  }
  return "(removed)";
}

// Numbers are not used again before a reset(), so a descriptor used after its close finds no file
// rather than another one.
int open_inode(std::shared_ptr<Inode> inode) {
  int fd = state().next_fd++;
  state().open[fd] = Open_file{std::move(inode)};
  return fd;
}

std::string described(const Fault& fault) {
  std::string text = "the fault on call " + std::to_string(fault.nth) + " of " +
                     name_of(fault.call);
  if (!fault.path.empty()) text += " on " + fault.path;
  text += " (error " + std::to_string(fault.error);
  if (fault.part >= 0) text += ", after " + std::to_string(fault.part);
  return text + ") never fired";
}

void report(const std::string& what) {
  if (unfired_report != nullptr) unfired_report(what);
}

}  // namespace

// These words make up the lines of trace() and the fault reports, so changing one changes what
// tests compare. The switch has no default, which lets a compiler warn about a Call_name without a
// case; "?" is for a value outside the enumeration.
const char* name_of(Call_name call) {
  switch (call) {
    case Call_name::kOpenForReading:
      return "open_for_reading";
    case Call_name::kOpenForUpdate:
      return "open_for_update";
    case Call_name::kCreateExclusive:
      return "create_exclusive";
    case Call_name::kClose:
      return "close";
    case Call_name::kReadSome:
      return "read_some";
    case Call_name::kWriteSome:
      return "write_some";
    case Call_name::kCutTo:
      return "cut_to";
    case Call_name::kSeek:
      return "seek";
    case Call_name::kSync:
      return "sync";
    case Call_name::kSyncFolder:
      return "sync_folder";
    case Call_name::kLock:
      return "lock";
    case Call_name::kLockHolder:
      return "lock_holder";
    case Call_name::kReadWouldWait:
      return "read_would_wait";
    case Call_name::kFileInfo:
      return "file_info";
    case Call_name::kSameFile:
      return "same_file";
    case Call_name::kFolderLockTake:
      return "Folder_lock::take";
    case Call_name::kNamesFile:
      return "names_file";
    case Call_name::kRenameReplacing:
      return "rename_replacing";
    case Call_name::kRemoveFile:
      return "remove_file";
    case Call_name::kNamesInFolder:
      return "names_in_folder";
    case Call_name::kSetModified:
      return "set_modified";
  }
  return "?";
}

void set_unfired_report(Unfired_report report) { unfired_report = report; }

// Reports the faults and points that did not come, and marks them as dealt with, so a second call,
// such as the one in reset(), does not repeat them.
void check_faults_fired() {
  State& s = state();
  for (Set_fault& set : s.faults) {
    if (!set.fired) report(described(set.fault));
    set.fired = true;
  }
  const std::pair<std::int64_t*, const char*> points[] = {
      {&s.crash_at, "crash"},
      {&s.interrupt_at, "interrupt"},
      {&s.rewrite_at, "rewrite"}};
  for (const auto& [at, what] : points) {
    if (*at > s.calls) {
      report(std::string("the ") + what + " after call " + std::to_string(*at) +
             " never came: the run made " + std::to_string(s.calls) + " calls");
    }
    // A crash set for call 7 becomes -8: neither equal to a later call's number nor greater than
    // the count, so it cannot happen or be reported afterwards. Points that were reached are
    // turned off in the same way.
    if (*at > 0) *at = -1 - *at;  // reported: below every call number
  }
}

// Starts a new test. Everything set before is lost, so traits, links, faults, locks and the
// terminal must be set after this call.
void reset(const Files& files, const std::vector<std::string>& chunks) {
  // Must come before the assignment below, which throws away the faults it looks at.
  check_faults_fired();
  State& s = state();
  s = State();
  for (const auto& [name, bytes] : files) {
    auto inode = std::make_shared<Inode>();
    // The starting files count as synced: a crash before any sync still leaves them, with these
    // bytes.
    inode->data = inode->durable = bytes;
    s.names[name] = inode;
  }
  // Both maps point to the same Inodes; a later write tells them apart only by `data` and
  // `durable`.
  s.durable_names = s.names;
  s.input = chunks;
}

void set_traits(const platform::Traits& traits) { state().traits = traits; }

void set_console_window_of_its_own(bool own) { state().console_window = own; }

// The link is durable at once. `target` is looked up as a full name, not relative to the folder of
// the link, and need not exist.
void make_link(const std::string& name, const std::string& target) {
  state().links[name] = target;
  state().durable_links[name] = target;
}

// A socket is refused by both open_for_reading() and open_for_update(). Other kinds open, but
// reading from one is reported and gives end of file.
void make_special(const std::string& name, platform::File_kind kind) {
  auto inode = std::make_shared<Inode>();
  inode->kind = kind;
  state().names[name] = inode;
  state().durable_names[name] = inode;
}

Links links() { return state().links; }
Links durable_links() { return state().durable_links; }

void set_terminal(bool terminal) { state().terminal = terminal; }
void set_spreadsheet_format(char separator, char decimal_mark) {
  state().spreadsheet = {separator, decimal_mark};
}
// Held as if by another process: nothing here releases it, so Folder_lock::take() for a path in
// the current folder is busy until the next reset().
void hold_folder_lock() { ++state().folder_locks[""]; }
// `wait` is numbered from 1: wait 1 comes when the first answer is used up and the program reads
// on. The file is put in place in read_some(), before the next answer is given.
void replace_at_wait(std::size_t wait, const std::string& path,
                     const std::string& bytes) {
  state().replacements.push_back({wait, path, bytes});
}
void add_fault(const Fault& fault) {
  State& s = state();
  // Call keeps no counts while there are no faults, so the first fault makes them up from the
  // record. `nth` thus counts from the reset() and not from here, and a fault for a call already
  // made does not fire.
  if (s.faults.empty()) {
    for (const auto& [name, path] : s.made) {
      ++s.seen[name];
      ++s.seen_on[{name, path}];
    }
  }
  s.faults.push_back({fault});
}
// The call with this number still does its work; the ones after it fail. calls_of() gives numbers
// that fit here and in the next two functions.
void crash_after(std::int64_t call) { state().crash_at = call; }
void interrupt_after(std::int64_t call) { state().interrupt_at = call; }

void rewrite_after(std::int64_t call, const std::string& path,
                   const std::string& bytes) {
  state().rewrite_at = call;
  state().rewrite_path = path;
  state().rewrite_bytes = bytes;
}

// A lock of another process, kept until the next reset(). The path is not followed through links,
// and a path with no file does nothing.
void hold_lock(const std::string& path, bool exclusive) {
  auto it = state().names.find(path);
  if (it == state().names.end()) return;
  state().held.push_back(it->second);
  state().held_locks[it->second.get()] = exclusive ? 2 : 1;
}

std::int64_t calls() { return state().calls; }
bool crashed() { return state().crashed; }
Files files() { return snapshot(); }

// What a crash would leave: the names as of the last sync_folder(), each with the bytes as of its
// last sync(). A new file whose folder was synced but whose bytes were not is there but empty; one
// synced without its folder is missing.
Files durable_files() {
  Files files;
  for (const auto& [name, inode] : state().durable_names) {
    files[name] = inode->durable;
  }
  return files;
}

// Looks at the name itself, without following a link; 0 means no such file.
unsigned mode_of(const std::string& path) {
  auto named = state().names.find(path);
  return named != state().names.end() ? named->second->mode : 0;
}

std::int64_t modified_of(const std::string& path) {
  auto named = state().names.find(path);
  return named != state().names.end() ? named->second->modified : 0;
}

// Only recorded, for held_open_elsewhere() to answer from. rename_replacing() does not look at it,
// so a rename that is to fail needs a fault of its own.
void hold_open_elsewhere(const std::string& path) {
  state().held_open.insert(path);
}

void set_modified_of(const std::string& path, std::int64_t seconds) {
  auto named = state().names.find(path);
  if (named != state().names.end()) named->second->modified = seconds;
}

std::string standard_output() { return state().out; }
std::string standard_error() { return state().err; }
std::string interrupt_line() { return state().interrupt_line; }
Files files_at_last_wait() { return state().at_last_wait; }
const std::vector<std::string>& trace() {
  State& s = state();
  // Words only the calls made since it was last asked. The reference is to the live list, which a
  // later trace() lengthens and reset() empties.
  for (std::size_t i = s.trace.size(); i < s.made.size(); ++i) {
    const auto& [name, path] = s.made[i];
    s.trace.push_back(path.empty() ? name_of(name)
                                   : std::string(name_of(name)) + " " + path);
  }
  return s.trace;
}

// `path` must be just what the call was recorded with; for a rename that is the new name, and for
// same_file() and names_in_folder() it is "".
std::vector<std::int64_t> calls_of(Call_name call, const std::string& path) {
  std::vector<std::int64_t> numbers;
  const auto& made = state().made;
  for (std::size_t i = 0; i < made.size(); ++i) {
    if (made[i].first == call && made[i].second == path) {
      numbers.push_back(static_cast<std::int64_t>(i) + 1);
    }
  }
  return numbers;
}

}  // namespace memory_platform

namespace platform {

using memory_platform::Call;
using memory_platform::Call_name;
using memory_platform::deliver_interrupt;
using memory_platform::file_of;
using memory_platform::folder_of;
using memory_platform::Inode;
using memory_platform::now;
using memory_platform::Open_file;
using memory_platform::open_inode;
using memory_platform::path_of;
using memory_platform::resolved;
using memory_platform::State;
using memory_platform::state;

std::string_view native_line_end() { return "\n"; }

const Traits& traits() { return state().traits; }

void prepare_standard_descriptors() {}

int open_for_reading(const char* path, Error* error) {
  Call call(Call_name::kOpenForReading, path);
  if (call.failed(error)) return -1;
  std::string file = resolved(path);
  auto it = state().names.find(file);
  if (it == state().names.end()) {
    *error = error_from(file.empty() ? ELOOP : ENOENT);
    return -1;
  }
  // As open() does for a socket, with the kind set directly, since error_from() would make ENXIO
  // kOther.
  if (it->second->kind == File_kind::kSocket) {
    *error = Error{ENXIO, Error_kind::kIsSocket};
    return -1;
  }
  return open_inode(it->second);
}

int open_for_update(const char* path, bool* created, Error* error) {
  Call call(Call_name::kOpenForUpdate, path);
  if (call.failed(error)) return -1;
  std::string file = resolved(path);
  if (file.empty()) {
    *error = error_from(ELOOP);
    return -1;
  }
  // The brackets add an empty pointer for a name not there, and `inode` refers to that entry, so
  // filling it below gives the new file its name. No return may leave it null, as snapshot()
  // dereferences each one; the socket branch has a non-null one.
  auto& inode = state().names[file];  // through a link that leads nowhere
  if (inode && inode->kind == File_kind::kSocket) {
    *error = Error{ENXIO, Error_kind::kIsSocket};
    *created = false;
    return -1;
  }
  *created = !inode;
  if (!inode) {
    inode = std::make_shared<Inode>();
    inode->modified = now();
  }
  return open_inode(inode);
}

int create_exclusive(const char* path, unsigned mode, Error* error) {
  Call call(Call_name::kCreateExclusive, path);
  if (call.failed(error)) return -1;
  auto& inode = state().names[path];
  // Like O_EXCL, a link counts as existing even when it leads nowhere, so the path is not
  // resolved. In that case the null entry just added must be erased again.
  if (inode || state().links.count(path) != 0) {
    if (!inode) state().names.erase(path);
    *error = error_from(EEXIST);
    return -1;
  }
  inode = std::make_shared<Inode>();
  // A new file's bits as the usual umask, 022, leaves them.
  inode->mode = mode == platform::kNewFileMode ? 0644 : mode;
  inode->modified = now();
  return open_inode(inode);
}

bool close(int fd, Error* error) {
  // The name is found before the erase below, after which the descriptor would be "?".
  Call call(Call_name::kClose, path_of(fd));
  state().open.erase(fd);  // even when it reports an error
  return !call.failed(error);
}

std::int64_t read_some(int fd, char* data, std::size_t size, Error* error) {
  Call call(Call_name::kReadSome, path_of(fd));
  if (call.failed(error)) return -1;
  auto& s = state();
  if (fd == kStandardInput) {
    // Moves on when the current answer is used up. With answers "a" and "b", the first read gives
    // "a", the second comes to wait 1 and gives "b", the third comes to wait 2 and returns 0.
    // Empty answers are passed over but still count as waits. Further reads at the end take no new
    // snapshot.
    while (s.chunk < s.input.size() &&
           s.chunk_position == s.input[s.chunk].size()) {
      ++s.chunk;
      s.chunk_position = 0;
      s.at_last_wait = memory_platform::snapshot();  // the operator types
      for (const auto& replacement : s.replacements) {
        if (replacement.wait != s.chunk) continue;
        // A new Inode rather than new bytes in the old one: descriptors already open keep the old
        // file, and names_file() turns false for them.
        auto inode = std::make_shared<Inode>();
        inode->data = inode->durable = replacement.bytes;
        s.names[replacement.path] = inode;
        s.durable_names[replacement.path] = inode;
      }
    }
    if (s.chunk == s.input.size()) return 0;
    const std::string& chunk = s.input[s.chunk];
    // A read stops at the end of an answer even when the buffer has room, as a terminal gives one
    // line at a time.
    std::size_t n = std::min(size, chunk.size() - s.chunk_position);
    std::copy_n(chunk.data() + s.chunk_position, n, data);
    s.chunk_position += n;
    return static_cast<std::int64_t>(n);
  }
  Open_file* file = file_of(fd);
  if (file == nullptr) {
    *error = error_from(EBADF);
    return -1;
  }
  // Reported, and ended as if at end of file, so that the test goes on instead of hanging.
  if (file->inode->kind != File_kind::kRegular) {
    memory_platform::report("read_some on " + path_of(fd) +
                            ", no ordinary file: a real one waits or reads "
                            "forever");
    return 0;
  }
  const std::string& bytes = file->inode->data;
  auto at = static_cast<std::size_t>(file->position);
  // seek() may have put the position past the end; the unsigned subtraction would then wrap round
  // to a huge count, so that case reads 0 bytes.
  std::size_t n = at < bytes.size() ? std::min(size, bytes.size() - at) : 0;
  std::copy_n(bytes.data() + at, n, data);
  file->position += static_cast<std::int64_t>(n);
  return static_cast<std::int64_t>(n);
}

std::int64_t write_some(int fd, const char* data, std::size_t size,
                        Error* error) {
  Call call(Call_name::kWriteSome, path_of(fd));
  if (call.failed(error)) return -1;
  // An empty write counts as a call but changes nothing; past this point `size` is at least 1,
  // unless a fault's part cuts it.
  if (size == 0) return 0;
  auto& s = state();
  if (call.part() >= 0) {
    // With a part of 3, a write of 10 bytes stores 3 and returns 3, and the next write fails. A
    // part of 0 leaves nothing to store, so this call fails itself.
    size = std::min(size, static_cast<std::size_t>(call.part()));
    s.partial_left = 0;
    if (size == 0) {
      *error = error_from(s.partial_error);
      return -1;
    }
  }
  if (fd == kStandardOutput || fd == kStandardError) {
    (fd == kStandardOutput ? s.out : s.err).append(data, size);
    // Kept for standard output alone; deliver_interrupt() passes it to the callback.
    if (fd == kStandardOutput) s.line_open = data[size - 1] != '\n';
    return static_cast<std::int64_t>(size);
  }
  Open_file* file = file_of(fd);
  if (file == nullptr) {
    *error = error_from(EBADF);
    return -1;
  }
  if (file->inode->kind != File_kind::kRegular) {
    memory_platform::report("write_some on " + path_of(fd) +
                            ", no ordinary file: the bytes go nowhere");
  }
  std::string& bytes = file->inode->data;
  auto at = static_cast<std::size_t>(file->position);
  // A write past the end fills the gap with zero bytes: 2 bytes written at 5 in a file of 3 make
  // 7, with zeros at 3 and 4.
  if (bytes.size() < at + size) bytes.resize(at + size, '\0');
  // Overwrites and does not insert: "XY" at 2 in "abcdef" gives "abXYef".
  bytes.replace(at, size, data, size);
  file->inode->modified = now();
  file->position += static_cast<std::int64_t>(size);
  return static_cast<std::int64_t>(size);
}

bool cut_to(int fd, std::int64_t length, Error* error) {
  Call call(Call_name::kCutTo, path_of(fd));
  if (call.failed(error)) return false;
  Open_file* file = file_of(fd);
  if (file == nullptr) return true;  // a standard stream: no file
  file->inode->data.resize(static_cast<std::size_t>(length), '\0');
  file->inode->modified = now();
  // Unlike ftruncate(), which leaves the offset, this moves it to the new end, so the next write
  // carries on at the cut.
  file->position = length;
  return true;
}

bool seek(int fd, std::int64_t offset, Error* error) {
  Call call(Call_name::kSeek, path_of(fd));
  if (call.failed(error)) return false;
  Open_file* file = file_of(fd);
  if (file == nullptr) {
    *error = error_from(ESPIPE);
    return false;
  }
  // Counted from the start of the file and not checked against its size; reads and writes deal
  // with a position past the end.
  file->position = offset;
  return true;
}

std::int64_t position(int fd) {
  Open_file* file = file_of(fd);  // not counted: the interrupt's own look
  return file == nullptr ? -1 : file->position;
}

bool sync(int fd, Error* error) {
  Call call(Call_name::kSync, path_of(fd));
  if (call.failed(error)) return false;
  // Makes the bytes durable but not the name, which needs sync_folder(). On a standard stream this
  // succeeds without doing anything.
  if (Open_file* file = file_of(fd)) file->inode->durable = file->inode->data;
  return true;
}

bool sync_folder(const char* path, Error* error) {
  Call call(Call_name::kSyncFolder, path);
  if (call.failed(error)) return false;
  // The names in that folder, as they stand now, survive a crash.
  State& s = state();
  // `path` is that of a file in the folder, not of the folder: "a/b" syncs the names in "a".
  const std::string folder = folder_of(path);
  // First drops the folder's durable names, then copies the present ones, so removals and renames
  // last as well as new names. The drop must come first, since insert() leaves an entry that
  // exists as it is. Names in other folders, subfolders included, are untouched.
  auto sync_names = [&folder](const auto& now, auto& durable) {
    for (auto it = durable.begin(); it != durable.end();) {
      it = folder_of(it->first) == folder ? durable.erase(it) : std::next(it);
    }
    for (const auto& entry : now) {
      if (folder_of(entry.first) == folder) durable.insert(entry);
    }
  };
  sync_names(s.names, s.durable_names);
  sync_names(s.links, s.durable_links);
  return true;
}

Lock lock(int fd, Lock_kind kind, Error* error) {
  const bool exclusive = kind == Lock_kind::kExclusive;
  Call call(Call_name::kLock, path_of(fd));
  if (call.failed(error)) return Lock::kFailed;
  Open_file* file = file_of(fd);
  if (file == nullptr) {
    *error = error_from(EBADF);
    return Lock::kFailed;
  }
  const Inode* inode = file->inode.get();
  auto held = state().held_locks.find(inode);
  // Only two shared locks go together. A clash gives kBusy at once, without waiting, and leaves
  // this descriptor's earlier lock as it was.
  if (held != state().held_locks.end() && (exclusive || held->second == 2)) {
    return Lock::kBusy;
  }
  for (const auto& [other_fd, other] : state().open) {
    // Another descriptor of this same process clashes too, as with flock(); the descriptor's own
    // lock does not, so it can change from shared to exclusive.
    if (other_fd != fd && other.inode.get() == inode && other.lock != 0 &&
        (exclusive || other.lock == 2)) {
      return Lock::kBusy;
    }
  }
  file->lock = exclusive ? 2 : 1;
  return Lock::kTaken;
}

std::vector<std::string> arguments(int argc, char** argv) {
  // Leaves out the program's name. With an argc of 0 the range below would end before it began.
  if (argc <= 1) return {};
  return std::vector<std::string>(argv + 1, argv + argc);
}

bool change_folder(const char* /*path*/, Error* error) {
  *error = error_from(ENOSYS);
  return false;
}

void set_typed_text(Typed_text /*encoding*/) {}

bool terminal_shows_utf8(int /*fd*/) { return false; }

std::int64_t lock_holder(int fd) {
  Call call(Call_name::kLockHolder, path_of(fd));
  const Open_file* file = file_of(fd);
  // 0 stands for no known holder. Only locks set by hold_lock() have one, not those of this
  // process's other descriptors.
  if (call.error() != 0 || file == nullptr) return 0;
  return state().held_locks.count(file->inode.get()) != 0
             ? memory_platform::kLockHolder
             : 0;
}

bool read_would_wait(int fd) {
  Call call(Call_name::kReadWouldWait, path_of(fd));
  if (call.error() != 0 || fd != kStandardInput) return false;
  const auto& s = state();
  // True only when the current answer is used up and another follows. After the last one it is
  // false, because a read then returns end of input at once.
  return s.chunk < s.input.size() &&
         s.chunk_position == s.input[s.chunk].size() &&
         s.chunk + 1 < s.input.size();
}

std::string link_target(const char* path) {
  // As realpath: only a link that leads to a file is followed.
  if (state().links.count(path) == 0) return path;
  std::string file = resolved(path);
  // A link that leads nowhere, or round in a loop (resolved() gives ""), yields the path
  // unchanged.
  return state().names.count(file) != 0 ? file : path;
}

bool file_info(int fd, File_info* info, Error* error) {
  Call call(Call_name::kFileInfo, path_of(fd));
  if (call.failed(error)) return false;
  Open_file* file = file_of(fd);
  if (file == nullptr) {
    *error = error_from(EBADF);
    return false;
  }
  info->kind = file->inode->kind;
  info->regular = info->kind == File_kind::kRegular;
  info->size = static_cast<std::int64_t>(file->inode->data.size());
  info->mode = file->inode->mode;
  info->modified = file->inode->modified;
  return true;
}

bool set_modified(int fd, std::int64_t seconds, Error* error) {
  Call call(Call_name::kSetModified, path_of(fd));
  if (call.failed(error)) return false;
  Open_file* file = file_of(fd);
  if (file == nullptr) {
    *error = error_from(EBADF);
    return false;
  }
  // Holds only until the next write or cut, which sets the time from now() again.
  file->inode->modified = seconds;
  return true;
}

bool local_time(std::int64_t seconds, Local_time* time) {
  // The test platform's local time is UTC: the civil date of a day count
  // (days from 1970), by the proleptic Gregorian calendar.
  std::int64_t days =
      seconds >= 0 ? seconds / 86400 : (seconds - 86399) / 86400;
  // `days` is rounded down, also before 1970, so this is 0 to 86399: second -1 is day -1 and
  // second 86399 of it.
  const std::int64_t of_day = seconds - days * 86400;
  // Sunday is 0. The 11 is Thursday's 4 plus 7, which keeps the sum positive for negative days:
  // day 0 gives 4, day -1 gives 10 % 7 = 3, a Wednesday.
  time->weekday =
      static_cast<int>((days % 7 + 11) % 7);  // 1970-01-01 a Thursday
  // Now counted from 1 March of year 0. With years that begin in March the leap day is the last of
  // its year, and 146097 days make each 400-year era. 1970-01-01 is day 719468: era 4, day 135080
  // of it.
  days += 719468;
  const std::int64_t era = (days >= 0 ? days : days - 146096) / 146097;
  const std::int64_t of_era = days - era * 146097;
  // Takes out the leap days before dividing by 365. For 135080: (135080 - 92 + 3 - 0) / 365 = 369,
  // and the day of that year is then 306.
  const std::int64_t year_of_era =
      (of_era - of_era / 1460 + of_era / 36524 - of_era / 146096) / 365;
  const std::int64_t of_year =
      of_era - (365 * year_of_era + year_of_era / 4 - year_of_era / 100);
  // Five months from March have 153 days, which gives the month without a table: day 306 gives
  // 1532 / 153 = 10, January, and the day of the month is 306 - 306 + 1 = 1.
  const std::int64_t month_from_march = (5 * of_year + 2) / 153;
  time->day = static_cast<int>(of_year - (153 * month_from_march + 2) / 5 + 1);
  time->month = static_cast<int>(month_from_march < 10 ? month_from_march + 3
                                                       : month_from_march - 9);
  // January and February belong to the year that began the March before, so they add 1: 369 + 1600
  // + 1 = 1970.
  time->year = static_cast<int>(year_of_era + era * 400 + (time->month <= 2));
  time->hour = static_cast<int>(of_day / 3600);
  time->minute = static_cast<int>(of_day % 3600 / 60);
  return true;
}

bool same_file(int a, int b) {
  Call call(Call_name::kSameFile, "");
  const Open_file* fa = file_of(a);
  const Open_file* fb = file_of(b);
  // Compares the files themselves and not their names, so descriptors opened before and after a
  // replacement differ.
  return fa != nullptr && fb != nullptr && fa->inode == fb->inode;
}

Lock Folder_lock::take(const char* path, Error* error) {
  Call call(Call_name::kFolderLockTake, path);
  if (call.failed(error)) return Lock::kFailed;
  State& s = state();
  std::string folder = folder_of(path);
  // The lock is on the folder holding `path`. One already taken in this process makes it busy just
  // as another process's does.
  if (s.folder_locks[folder] > 0) return Lock::kBusy;
  ++s.folder_locks[folder];
  s.locked_folders.push_back(folder);
  // The index plus 1, so that 0 can mean that no lock is held, as the destructor tests.
  held_ = static_cast<std::intptr_t>(s.locked_folders.size());
  return Lock::kTaken;
}

Folder_lock::~Folder_lock() {
  State& s = state();
  // A lock that outlives a reset() may have an index beyond the new, shorter list; it then
  // releases nothing.
  if (held_ > 0 && static_cast<std::size_t>(held_) <= s.locked_folders.size()) {
    --s.folder_locks[s.locked_folders[static_cast<std::size_t>(held_ - 1)]];
  }
}

bool names_file(const char* path, int fd) {
  Call call(Call_name::kNamesFile, path);
  auto it = state().names.find(resolved(path));
  const Open_file* file = file_of(fd);
  // False once the name has been removed or given to another file, even though the descriptor
  // still works.
  return call.error() == 0 && it != state().names.end() && file != nullptr &&
         it->second == file->inode;
}

bool rename_replacing(const char* from, const char* to, Error* error) {
  Call call(Call_name::kRenameReplacing, to);
  if (call.failed(error)) return false;
  // The name itself moves, a link as a link; whatever had the name `to`
  // is replaced, a link included.
  auto& names = state().names;
  auto& links = state().links;
  if (auto it = names.find(from); it != names.end()) {
    // The pointer is taken out before its entry is erased and put back last, so a file renamed
    // onto itself survives. Descriptors open on the replaced file keep it, and the change is not
    // durable until sync_folder().
    auto inode = it->second;
    names.erase(it);
    links.erase(to);
    names[to] = std::move(inode);
  } else if (auto link = links.find(from); link != links.end()) {
    std::string target = link->second;
    links.erase(link);
    names.erase(to);
    links[to] = std::move(target);
  } else {
    *error = error_from(ENOENT);
    return false;
  }
  return true;
}

void remove_file(const char* path) {
  Error ignored;
  (void)remove_file(path, &ignored);
}

bool remove_file(const char* path, Error* error) {
  Call call(Call_name::kRemoveFile, path);
  if (call.failed(error)) return false;
  State& s = state();
  // erase() returns how many entries it removed, so a sum of 0 means there was neither a file nor
  // a link. Open descriptors go on working on the removed file.
  if (s.names.erase(path) + s.links.erase(path) == 0) {
    *error = error_from(ENOENT);
    return false;
  }
  return true;  // the link, never what it leads to
}

// The number is kept beside the kind for error_text(). Numbers of one meaning share a kind.
// kSharingViolation must differ from the other case values, or the switch does not compile.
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
    case EFBIG:
      return {number, Error_kind::kNoSpace};
    case EBUSY:
      return {number, Error_kind::kInUse};
    case memory_platform::kSharingViolation:
      return {number, Error_kind::kOpenElsewhere};
    default:
      return {number, Error_kind::kOther};
  }
}

const char* error_text(const Error& error) {
  // The program's own wording for a kind comes first; the system's text is used only for kinds
  // without one. strerror() may reuse its buffer, so the text should be used before the next call.
  if (const char* own = own_error_text(error.kind)) return own;
  if (error.number == memory_platform::kSharingViolation)
    return "Sharing violation";
  return error.number == 0 ? "unknown error" : std::strerror(error.number);
}

bool is_terminal(int fd) { return fd == kStandardInput && state().terminal; }

// Case counts here, whatever the traits say, just as in the lookups by name.
bool same_file_name(std::string_view a, std::string_view b) { return a == b; }

bool names_in_folder(std::string_view prefix, std::vector<std::string>* names,
                     Error* error) {
  Call call(Call_name::kNamesInFolder, "");
  if (call.failed(error)) return false;
  // Cleared only after the call is known to succeed; a failure leaves the caller's list as it was.
  names->clear();
  auto add = [&](const std::string& name) {
    if (folder_of(name).empty() &&
        std::string_view(name).substr(0, prefix.size()) == prefix) {
      names->push_back(name);
    }
  };
  // Files come first and then links, each group sorted, so the list as a whole is not in order.
  for (const auto& entry : state().names) add(entry.first);
  for (const auto& entry : state().links) add(entry.first);
  return true;
}
std::string current_folder() { return memory_platform::kCurrentFolder; }

bool console_window_of_its_own() { return state().console_window; }

bool standard_output_line_open() { return state().line_open; }

Spreadsheet_format spreadsheet_format() { return state().spreadsheet; }

bool held_open_elsewhere(const char* path) {
  return state().held_open.count(path) > 0;
}

// The callback that was in place before the guard. Guards nest, each putting back the one before
// it, so they must end in the reverse order of their making.
struct Interrupt_guard::Saved {
  Interrupt_callback callback;
  void* context;
};

Interrupt_guard::Interrupt_guard(Interrupt_callback callback, void* context)
    : saved_(new Saved{state().callback, state().context}) {
  state().callback = callback;
  state().context = context;
}

Interrupt_guard::~Interrupt_guard() {
  state().callback = saved_->callback;
  state().context = saved_->context;
  delete saved_;
}

// Empty, since the nesting depth is kept in State, where Call looks at it.
struct Interrupts_held::Saved {};

Interrupts_held::Interrupts_held() : saved_(new Saved{}) {
  ++state().held_depth;
}

Interrupts_held::~Interrupts_held() {
  delete saved_;
  auto& s = state();
  // Only the end of the outermost hold delivers a waiting interrupt; an inner one just lowers the
  // depth. The flag is cleared first, so it is delivered once.
  if (--s.held_depth == 0 && s.interrupt_pending) {
    s.interrupt_pending = false;
    deliver_interrupt();
  }
}

}  // namespace platform
