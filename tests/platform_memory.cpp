// The test platform (see platform_memory.h): platform.h over one folder of
// files in memory.

#include "platform_memory.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <memory>

#include "platform.h"

namespace memory_platform {
namespace {

// Answers the platform calls from one shared State, where names lead to inodes and descriptors
// hold an inode with a position and a lock. Bytes and names each have a durable copy that lags
// behind until sync or sync_folder, so a test can see what a crash would leave. Most calls open
// with a Call object: its constructor counts and traces the call and picks the error to fail with,
// and its destructor applies a planned rewrite, crash or interrupt once the work is done. A test
// begins with reset, then plans its faults, runs the program and reads the results.
struct Inode {
  std::string data;     // what a reader sees
  std::string durable;  // what a sync made durable
  unsigned mode = 0644;
};

// Two descriptors on one file share the inode but not the position or the lock. The shared pointer
// keeps the bytes readable after the name is removed or replaced.
struct Open_file {
  std::shared_ptr<Inode> inode;
  std::int64_t position = 0;
  int lock = 0;  // 0 none, 1 shared, 2 exclusive
};

struct State {
  std::map<std::string, std::shared_ptr<Inode>> names;
  // The names as of the last sync_folder. They share inodes with the live names, so a durable name
  // can lead to bytes that are not durable yet.
  std::map<std::string, std::shared_ptr<Inode>> durable_names;
  std::map<int, Open_file> open;
  // Starts past the three standard descriptors and only counts up until reset, so a closed number
  // is not given to another file.
  int next_fd = 3;
  // What standard input delivers, piece by piece; one read does not cross from one chunk into the
  // next.
  std::vector<std::string> input;
  std::size_t chunk = 0;
  std::size_t chunk_position = 0;
  std::string out;
  std::string err;
  bool line_open = false;
  std::vector<Fault> faults;
  std::map<std::string, int> seen;  // calls by "call" and "call path"
  std::int64_t calls = 0;
  // Calls are numbered from 1, so -1 in this and the next two fields matches none.
  std::int64_t crash_at = -1;
  std::int64_t interrupt_at = -1;
  std::int64_t rewrite_at = -1;
  std::string rewrite_path;
  std::string rewrite_bytes;
  bool crashed = false;
  std::string interrupt_line;
  Files at_last_wait;
  std::vector<std::string> trace;
  // Keeps the locked inodes alive: held_locks is keyed by plain address, and a freed inode's
  // address could come back for another file.
  std::vector<std::shared_ptr<Inode>> held;  // others' locks
  std::map<const Inode*, int> held_locks;
  platform::Interrupt_callback callback = nullptr;
  void* context = nullptr;
  // -1 when nothing is due; 0 after a part-way write, when the next write must return
  // partial_error.
  int partial_left = -1;  // a part-way write: the next write fails
  int partial_error = 0;
  int held_depth = 0;  // Interrupts_held alive
  bool interrupt_pending = false;
  bool terminal = false;  // standard input is a terminal
  int folder_locks = 0;   // taken here, or held by another process
  struct Replacement {
    // Compared with the chunk index after it moves on, so 1 means the wait between the first chunk
    // and the second.
    std::size_t wait;
    std::string path;
    std::string bytes;
  };
  std::vector<Replacement> replacements;
};

// One object for the whole process, which is why a test has to call reset before it relies on the
// contents.
State& state() {
  static State s;
  return s;
}

Files snapshot() {
  Files files;
  for (const auto& [name, inode] : state().names) files[name] = inode->data;
  return files;
}

// The interrupt: its callback's line is kept, and the program ends there.
void deliver_interrupt() {
  State& s = state();
  // With no callback set the interrupt is dropped, not kept for later.
  if (s.callback == nullptr) return;
  char line[1024];
  std::size_t size =
      s.callback(s.context, line, sizeof line, "interrupted", s.line_open);
  // The callback returns the length it wrote, which must not exceed the buffer.
  s.interrupt_line.assign(line, size);
  // From here on each Call carries EIO and its destructor does nothing.
  s.crashed = true;
}

// One call: counted, maybe failed by a fault or a crash. Returns the error
// to fail with, or 0 to go on.
class Call {
 public:
  Call(const char* name, const std::string& path) {
    State& s = state();
    ++s.calls;
    s.trace.push_back(path.empty() ? name : std::string(name) + " " + path);
    // A call after the crash is still counted and traced, but it no longer advances the counts
    // that faults go by.
    if (s.crashed) {
      error_ = EIO;
      return;
    }
    int& any = s.seen[name];
    ++any;
    // With an empty path this key is the name and a trailing space, so it stays apart from the
    // plain name and neither is counted twice.
    int& on_path = s.seen[std::string(name) + " " + path];
    ++on_path;
    for (const Fault& fault : s.faults) {
      if (fault.call != name) continue;
      // A fault without a path counts every call of that name, one with a path only the calls on
      // it. With path "a" and nth 2, writes to b, a, a fail at the third, where on_path is 2
      // although any is 3.
      int nth = fault.path.empty() ? any : fault.path == path ? on_path : -1;
      if (nth != fault.nth) continue;
      // A part-way fault lets this call go on, to write at most that many bytes, and keeps the
      // error for the write that follows.
      if (fault.part >= 0) {
        part_ = fault.part;
        s.partial_error = fault.error;
      } else {
        error_ = fault.error;
      }
    }
    // The write after a part-way one fails once, whichever descriptor it is for. With part 2, a
    // write of 5 bytes returns 2, and the attempt at the other 3 gets the error.
    if (std::strcmp(name, "write_some") == 0 && s.partial_error != 0 &&
        part_ < 0 && s.partial_left == 0) {
      error_ = s.partial_error;
      s.partial_error = 0;
      s.partial_left = -1;
    }
  }
  // Runs as the platform function returns, so the call with the planned number has had its effect
  // before the crash or interrupt takes hold.
  ~Call() {
    State& s = state();
    if (s.crashed) return;
    if (s.calls == s.rewrite_at) {
      auto it = s.names.find(s.rewrite_path);
      // Changes the bytes in place, so open descriptors see them; the durable copy stays as it
      // was, and a missing name is ignored.
      if (it != s.names.end()) it->second->data = s.rewrite_bytes;
    }
    if (s.calls == s.crash_at) s.crashed = true;
    if (s.calls == s.interrupt_at) {
      // While an Interrupts_held is alive the interrupt is only noted; the last one to go delivers
      // it.
      if (s.held_depth > 0) {
        s.interrupt_pending = true;
      } else {
        deliver_interrupt();
      }
    }
  }
  Call(const Call&) = delete;
  Call& operator=(const Call&) = delete;
  int error() const { return error_; }
  std::int64_t part() const { return part_; }

 private:
  int error_ = 0;
  std::int64_t part_ = -1;
};

// Null for a closed descriptor and for the standard streams, which have no entry. The pointer
// stays good while other files open and close, until this descriptor is closed.
Open_file* file_of(int fd) {
  auto it = state().open.find(fd);
  return it == state().open.end() ? nullptr : &it->second;
}

// Looks the name up at the time of the call, so a file renamed while open is traced under its new
// name.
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

int open_inode(std::shared_ptr<Inode> inode) {
  int fd = state().next_fd++;
  state().open[fd] = Open_file{std::move(inode)};
  return fd;
}

}  // namespace

void reset(const Files& files, const std::vector<std::string>& chunks) {
  State& s = state();
  // Drops descriptors, faults, the callback and all counts together. A Folder_lock or
  // Interrupts_held from before must be gone by now, since its destructor would lower a count that
  // starts again at 0.
  s = State();
  for (const auto& [name, bytes] : files) {
    auto inode = std::make_shared<Inode>();
    inode->data = inode->durable = bytes;
    s.names[name] = inode;
  }
  // The starting files count as already durable, both their bytes and their names.
  s.durable_names = s.names;
  s.input = chunks;
}

void set_terminal(bool terminal) { state().terminal = terminal; }
// No object owns this hold, so it lasts until reset.
void hold_folder_lock() { ++state().folder_locks; }
void replace_at_wait(std::size_t wait, const std::string& path,
                     const std::string& bytes) {
  state().replacements.push_back({wait, path, bytes});
}
void add_fault(const Fault& fault) { state().faults.push_back(fault); }
void crash_after(std::int64_t call) { state().crash_at = call; }
void interrupt_after(std::int64_t call) { state().interrupt_at = call; }

void rewrite_after(std::int64_t call, const std::string& path,
                   const std::string& bytes) {
  state().rewrite_at = call;
  state().rewrite_path = path;
  state().rewrite_bytes = bytes;
}

// The lock belongs to the inode, not to the name: the file must exist already, and one renamed
// over it later is not locked.
void hold_lock(const std::string& path, bool exclusive) {
  auto it = state().names.find(path);
  if (it == state().names.end()) return;
  state().held.push_back(it->second);
  state().held_locks[it->second.get()] = exclusive ? 2 : 1;
}

std::int64_t calls() { return state().calls; }
bool crashed() { return state().crashed; }
Files files() { return snapshot(); }

// Pairs durable names with durable bytes. A new file whose folder was synced but whose data was
// not shows up here as empty.
Files durable_files() {
  Files files;
  for (const auto& [name, inode] : state().durable_names) {
    files[name] = inode->durable;
  }
  return files;
}

unsigned mode_of(const std::string& path) {
  auto named = state().names.find(path);
  return named != state().names.end() ? named->second->mode : 0;
}

std::string standard_output() { return state().out; }
std::string standard_error() { return state().err; }
std::string interrupt_line() { return state().interrupt_line; }
Files files_at_last_wait() { return state().at_last_wait; }
const std::vector<std::string>& trace() { return state().trace; }

}  // namespace memory_platform

namespace platform {

using memory_platform::Call;
using memory_platform::deliver_interrupt;
using memory_platform::file_of;
using memory_platform::Inode;
using memory_platform::Open_file;
using memory_platform::open_inode;
using memory_platform::path_of;
using memory_platform::state;

std::string_view native_line_end() { return "\n"; }

void prepare_standard_descriptors() {}

int open_for_reading(const char* path, int* error) {
  Call call("open_for_reading", path);
  // The assignment also clears the caller's error when the call may go on.
  if ((*error = call.error()) != 0) return -1;
  auto it = state().names.find(path);
  if (it == state().names.end()) {
    *error = ENOENT;
    return -1;
  }
  return open_inode(it->second);
}

int open_for_update(const char* path, bool* created, int* error) {
  Call call("open_for_update", path);
  if ((*error = call.error()) != 0) return -1;
  // Looking up a new name inserts a null pointer, which is how a missing file is told. The fault
  // check has to come first, or a failed open would leave that null behind for snapshot to follow.
  auto& inode = state().names[path];
  *created = !inode;
  if (!inode) inode = std::make_shared<Inode>();
  return open_inode(inode);
}

int create_exclusive(const char* path, unsigned mode, int* error) {
  Call call("create_exclusive", path);
  if ((*error = call.error()) != 0) return -1;
  auto& inode = state().names[path];
  if (inode) {
    *error = EEXIST;
    return -1;
  }
  inode = std::make_shared<Inode>();
  // Only files made here get a mode of the caller's; the others keep 0644.
  inode->mode = mode;
  return open_inode(inode);
}

bool close(int fd, int* error) {
  // The name is taken before the erase, after which the trace would show "?". Erasing the entry
  // also releases the descriptor's lock.
  Call call("close", path_of(fd));
  state().open.erase(fd);  // even when it reports an error
  return (*error = call.error()) == 0;
}

std::int64_t read_some(int fd, char* data, std::size_t size, int* error) {
  Call call("read_some", path_of(fd));
  if ((*error = call.error()) != 0) return -1;
  auto& s = state();
  if (fd == kStandardInput) {
    // Moves on only when a read finds the chunk used up, which is the moment a real program would
    // wait. With "1\n" and "2\n", the second read is wait 1, and the third is wait 2 and returns 0
    // for the end. Empty chunks are skipped, each counting as a wait.
    while (s.chunk < s.input.size() &&
           s.chunk_position == s.input[s.chunk].size()) {
      ++s.chunk;
      s.chunk_position = 0;
      s.at_last_wait = memory_platform::snapshot();  // the operator types
      for (const auto& replacement : s.replacements) {
        if (replacement.wait != s.chunk) continue;
        // A new inode takes over the name, as when another program replaces the file: descriptors
        // already open keep the old bytes.
        auto inode = std::make_shared<Inode>();
        inode->data = inode->durable = replacement.bytes;
        s.names[replacement.path] = inode;
        s.durable_names[replacement.path] = inode;
      }
    }
    if (s.chunk == s.input.size()) return 0;
    const std::string& chunk = s.input[s.chunk];
    std::size_t n = std::min(size, chunk.size() - s.chunk_position);
    std::copy_n(chunk.data() + s.chunk_position, n, data);
    s.chunk_position += n;
    return static_cast<std::int64_t>(n);
  }
  Open_file* file = file_of(fd);
  if (file == nullptr) {
    *error = EBADF;
    return -1;
  }
  const std::string& bytes = file->inode->data;
  auto at = static_cast<std::size_t>(file->position);
  // A position at or past the end reads 0 bytes; the test also keeps the unsigned subtraction from
  // wrapping.
  std::size_t n = at < bytes.size() ? std::min(size, bytes.size() - at) : 0;
  std::copy_n(bytes.data() + at, n, data);
  file->position += static_cast<std::int64_t>(n);
  return static_cast<std::int64_t>(n);
}

std::int64_t write_some(int fd, const char* data, std::size_t size,
                        int* error) {
  Call call("write_some", path_of(fd));
  if ((*error = call.error()) != 0) return -1;
  // Leaves before data[size - 1] is looked at below, though the call has been counted.
  if (size == 0) return 0;
  auto& s = state();
  if (call.part() >= 0) {
    size = std::min(size, static_cast<std::size_t>(call.part()));
    // Arms the failure of the next write. With part 0 nothing is written and the error is returned
    // at once.
    s.partial_left = 0;
    if (size == 0) {
      *error = s.partial_error;
      return -1;
    }
  }
  if (fd == kStandardOutput || fd == kStandardError) {
    (fd == kStandardOutput ? s.out : s.err).append(data, size);
    // Only standard output decides whether a line is open, which the interrupt callback is told.
    if (fd == kStandardOutput) s.line_open = data[size - 1] != '\n';
    return static_cast<std::int64_t>(size);
  }
  Open_file* file = file_of(fd);
  if (file == nullptr) {
    *error = EBADF;
    return -1;
  }
  std::string& bytes = file->inode->data;
  auto at = static_cast<std::size_t>(file->position);
  // A position past the end fills the gap with zero bytes: "x" at position 4 of "ab" gives five
  // bytes, with two zeros between.
  if (bytes.size() < at + size) bytes.resize(at + size, '\0');
  bytes.replace(at, size, data, size);
  file->position += static_cast<std::int64_t>(size);
  return static_cast<std::int64_t>(size);
}

bool cut_to(int fd, std::int64_t length, int* error) {
  Call call("cut_to", path_of(fd));
  if ((*error = call.error()) != 0) return false;
  Open_file* file = file_of(fd);
  if (file == nullptr) return true;  // a standard stream: no file
  file->inode->data.resize(static_cast<std::size_t>(length), '\0');
  // The position moves to the cut, so the next write goes on from there.
  file->position = length;
  return true;
}

bool seek(int fd, std::int64_t offset, int* error) {
  Call call("seek", path_of(fd));
  if ((*error = call.error()) != 0) return false;
  Open_file* file = file_of(fd);
  if (file == nullptr) {
    *error = ESPIPE;
    return false;
  }
  // A position past the end is accepted; reads there give nothing and writes fill the gap.
  file->position = offset;
  return true;
}

std::int64_t position(int fd) {
  Open_file* file = file_of(fd);  // not counted: the interrupt's own look
  return file == nullptr ? -1 : file->position;
}

bool sync(int fd, int* error) {
  Call call("sync", path_of(fd));
  if ((*error = call.error()) != 0) return false;
  // Only the bytes become durable; a new name needs sync_folder as well. A descriptor without a
  // file still succeeds.
  if (Open_file* file = file_of(fd)) file->inode->durable = file->inode->data;
  return true;
}

bool sync_folder(const char* path, int* error) {
  Call call("sync_folder", path);
  if ((*error = call.error()) != 0) return false;
  // There is one folder, so the path serves only the trace and the faults. Removals and renames
  // become durable here along with new names.
  state().durable_names = state().names;
  return true;
}

Lock lock(int fd, bool exclusive, int* error) {
  Call call("lock", path_of(fd));
  if ((*error = call.error()) != 0) return Lock::kFailed;
  Open_file* file = file_of(fd);
  if (file == nullptr) {
    *error = EBADF;
    return Lock::kFailed;
  }
  const Inode* inode = file->inode.get();
  auto held = state().held_locks.find(inode);
  // Another process's lock is looked at first: an exclusive one refuses every request, a shared
  // one only an exclusive request.
  if (held != state().held_locks.end() && (exclusive || held->second == 2)) {
    return Lock::kBusy;
  }
  for (const auto& [other_fd, other] : state().open) {
    // The descriptor's own lock is passed over, so it can go from shared to exclusive while no
    // other descriptor holds one.
    if (other_fd != fd && other.inode.get() == inode && other.lock != 0 &&
        (exclusive || other.lock == 2)) {
      return Lock::kBusy;
    }
  }
  file->lock = exclusive ? 2 : 1;
  return Lock::kTaken;
}

std::vector<std::string> arguments(int argc, char** argv) {
  // Also covers an argc of 0, where the range below would start past its end.
  if (argc <= 1) return {};
  return std::vector<std::string>(argv + 1, argv + argc);
}

bool change_folder(const char* /*path*/, int* error) {
  *error = ENOSYS;
  return false;
}

void set_typed_text(Typed_text /*encoding*/) {}

bool terminal_shows_utf8(int /*fd*/) { return false; }

std::int64_t lock_holder(int fd) {
  Call call("lock_holder", path_of(fd));
  const Open_file* file = file_of(fd);
  if (call.error() != 0 || file == nullptr) return 0;
  // Only locks set by hold_lock have a holder to name; those taken through descriptors here give
  // 0.
  return state().held_locks.count(file->inode.get()) != 0
             ? memory_platform::kLockHolder
             : 0;
}

bool read_would_wait(int fd) {
  Call call("read_would_wait", path_of(fd));
  if (call.error() != 0 || fd != kStandardInput) return false;
  const auto& s = state();
  // True only between two chunks. After the last one a read returns the end at once, so there is
  // nothing to wait for.
  return s.chunk < s.input.size() &&
         s.chunk_position == s.input[s.chunk].size() &&
         s.chunk + 1 < s.input.size();
}

std::string link_target(const char* path) { return path; }

bool file_info(int fd, File_info* info, int* error) {
  Call call("file_info", path_of(fd));
  if ((*error = call.error()) != 0) return false;
  Open_file* file = file_of(fd);
  if (file == nullptr) {
    *error = EBADF;
    return false;
  }
  info->regular = true;
  info->size = static_cast<std::int64_t>(file->inode->data.size());
  info->mode = file->inode->mode;
  return true;
}

bool same_file(int a, int b) {
  Call call("same_file", "");
  const Open_file* fa = file_of(a);
  const Open_file* fb = file_of(b);
  return fa != nullptr && fb != nullptr && fa->inode == fb->inode;
}

Lock Folder_lock::take(const char* path, int* error) {
  Call call("Folder_lock::take", path);
  if ((*error = call.error()) != 0) return Lock::kFailed;
  // One count serves all paths, so a second take is busy even in the thread that holds the first.
  if (state().folder_locks > 0) return Lock::kBusy;
  ++state().folder_locks;
  held_ = 1;
  return Lock::kTaken;
}

Folder_lock::~Folder_lock() {
  // held_ is 1 only after a successful take, so a refused lock does not release someone else's.
  if (held_ == 1) --state().folder_locks;
}

bool names_file(const char* path, int fd) {
  Call call("names_file", path);
  auto it = state().names.find(path);
  const Open_file* file = file_of(fd);
  // Compares inodes and not contents: after another file is renamed over the path, an older
  // descriptor no longer matches.
  return call.error() == 0 && it != state().names.end() && file != nullptr &&
         it->second == file->inode;
}

bool rename_replacing(const char* from, const char* to, int* error) {
  // Traced and matched against faults under the target's name, not the source's.
  Call call("rename_replacing", to);
  if ((*error = call.error()) != 0) return false;
  auto& names = state().names;
  auto it = names.find(from);
  if (it == names.end()) {
    *error = ENOENT;
    return false;
  }
  // The inode moves whole, so descriptors on the source follow it. The replaced inode lives on in
  // open descriptors and, until sync_folder, under its durable name.
  names[to] = it->second;
  names.erase(from);
  return true;
}

void remove_file(const char* path) {
  Call call("remove_file", path);
  // The durable name stays until sync_folder, so a crash before that brings the file back.
  if (call.error() == 0) state().names.erase(path);
}

Error_kind error_kind(int error) {
  // Only these two numbers have a kind of their own here; a full disk, for one, comes out as
  // kOther.
  if (error == ENOENT) return Error_kind::kNotFound;
  if (error == EEXIST) return Error_kind::kExists;
  return Error_kind::kOther;
}

const char* error_text(int error) { return std::strerror(error); }

bool is_terminal(int fd) { return fd == kStandardInput && state().terminal; }

bool names_in_folder(std::string_view prefix, std::vector<std::string>* names,
                     int* error) {
  Call call("names_in_folder", "");
  if ((*error = call.error()) != 0) return false;
  names->clear();
  for (const auto& [name, inode] : state().names) {
    // A name shorter than the prefix yields a shorter piece and does not match; an empty prefix
    // matches every name. The map hands the names over in sorted order.
    if (std::string_view(name).substr(0, prefix.size()) == prefix) {
      names->push_back(name);
    }
  }
  return true;
}
std::string current_folder() { return memory_platform::kCurrentFolder; }

bool console_window_of_its_own() { return false; }

bool standard_output_line_open() { return state().line_open; }

Spreadsheet_format spreadsheet_format() { return {}; }

bool held_open_elsewhere(const char* /*path*/) { return false; }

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

struct Interrupts_held::Saved {};

Interrupts_held::Interrupts_held() : saved_(new Saved{}) {
  ++state().held_depth;
}

Interrupts_held::~Interrupts_held() {
  delete saved_;
  auto& s = state();
  // Only the end of the outermost hold delivers, and the flag is cleared first, so the interrupt
  // arrives once.
  if (--s.held_depth == 0 && s.interrupt_pending) {
    s.interrupt_pending = false;
    deliver_interrupt();
  }
}

}  // namespace platform
