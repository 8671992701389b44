#ifndef FITNESS_UPDATE_PROGRAM_RUNNER_H_
#define FITNESS_UPDATE_PROGRAM_RUNNER_H_

#include <chrono>
#include <cstdint>
#include <string>
#include <vector>

// A fresh directory under the system's temporary folder, removed with all it
// holds. The program runs in its subdirectory "work"; its own input and
// output are kept beside that, out of the program's sight.
class Scratch {
 public:
  Scratch();
  ~Scratch();
  Scratch(const Scratch&) = delete;
  Scratch& operator=(const Scratch&) = delete;

  const std::string& root() const { return root_; }
  std::string work() const { return root_ + "/work"; }
  std::string in_work(const std::string& name) const {
    return work() + "/" + name;
  }

  void write(const std::string& name, const std::string& bytes) const;
  // The file's bytes with each of the platform's line ends made "\n".
  std::string read(const std::string& name) const;
  // The file's bytes as they stand.
  std::string read_bytes(const std::string& name) const;
  bool exists(const std::string& name) const;

 private:
  std::string root_;
};

// How long a run may take before it is killed and its test fails.
inline constexpr std::chrono::seconds kDeadline{30};

struct Run_options {
  std::vector<std::string> arguments;
  std::string input;       // standard input, from a file
  std::string stdin_path;  // standard input from this path instead
  enum class Stdin { kFile, kDevNull, kClosed } stdin_kind = Stdin::kFile;
  // POSIX only: RLIMIT_FSIZE with SIGXFSZ ignored; 0 for none.
  std::uint64_t file_size_limit = 0;
  // POSIX only: SIGXFSZ left at its default, as a shell's `ulimit -f` leaves
  // it, instead of ignored.
  bool file_size_signal = false;
  // POSIX only: RLIMIT_AS, the address space, in bytes; 0 for none.
  std::uint64_t memory_limit = 0;
  bool unprivileged = false;  // POSIX only: as uid and gid 65534 (root only)
  bool stdout_closed = false;
  bool stderr_closed = false;  // Run_result::err is then ""
  std::string stdout_path;     // standard output to this file instead
  // The program's name as the operator typed it (its argv[0]); empty for
  // "fitness_update" on Windows and the program's path on POSIX.
  std::string started_as;
  // How long this run may take before it is killed and its test fails:
  // shorter for a run that must end at once (a refusal before anything
  // waits).
  std::chrono::milliseconds deadline = kDeadline;
};

struct Run_result {
  int status = -1;  // the exit status, or 128 + the signal that ended it
  std::string out;  // line ends made "\n", as Scratch::read
  std::string err;
};

// The status of a run that could not start as asked (no unprivileged user).
inline constexpr int kCouldNotStart = 125;

// Runs the built fitness_update in scratch.work(). A run that has not ended
// after a deadline is killed and fails the test.
Run_result run_program(const Scratch& scratch, const Run_options& options);
Run_result run_program(const Scratch& scratch, const std::string& input);

struct Conversation_options {
  std::vector<std::string> arguments;
  // POSIX only: standard input and output on one pseudo-terminal, in its
  // line mode with neither echo nor line end translation, instead of pipes.
  bool terminal = false;
  // Standard error on standard output's pipe or terminal, so that the order
  // of the two shows; otherwise in scratch.root() + "/stderr".
  bool err_with_out = false;
};

// The built fitness_update in scratch.work(), its standard input and output
// on pipes (or a terminal), driven one answer at a time. Each wait for output
// is bounded.
class Conversation {
 public:
  explicit Conversation(const Scratch& scratch,
                        const Conversation_options& options = {});
  ~Conversation();  // kills the program if it still runs
  Conversation(const Conversation&) = delete;
  Conversation& operator=(const Conversation&) = delete;

  // Waits until the program has written `text` after what it wrote before
  // (line ends as "\n"); a test failure when it does not. After one failure
  // the rest of the conversation is not waited for.
  void expect(const std::string& text);
  // Sends `text` to the program's standard input.
  void answer(const std::string& text);
  // Ends the input (at a terminal by its end-of-file character, which ends
  // it at the start of a line), checks that the whole output was what was
  // expected and then `last` and returns the status as run_program() does.
  int finish(const std::string& last = "");
  // POSIX only: sends `signal` and returns the status as run_program() does.
  int end_by(int signal);
  // The program's process id.
  std::int64_t pid() const;

 private:
  // The platform's part: waits up to `wait_ms` for output and appends it to
  // seen_; false once the program closed its output.
  bool read_some(int wait_ms);
  void close_input();
  int wait_for_exit();

  struct Process;
  Process* process_;
  std::string expected_;  // line ends as "\n"
  std::string seen_;      // as the program wrote it
  bool broken_ = false;
};

#ifndef _WIN32
// POSIX only: the built fitness_update started in scratch.work() with
// `arguments` and no input, its standard error a pipe that is full before it
// starts, so that the program stops at its first message (whatever it holds
// then, it holds) until release() reads the pipe. Its standard output is
// read at release() too.
class Held_run {
 public:
  Held_run(const Scratch& scratch, const std::vector<std::string>& arguments);
  ~Held_run();  // kills the program if it still runs
  Held_run(const Held_run&) = delete;
  Held_run& operator=(const Held_run&) = delete;

  // Waits (bounded) until the program holds a lock on the file at `path`
  // that keeps a shared lock out; a test failure when it ends or times out
  // first.
  void wait_until_it_locks(const std::string& path);
  // Lets it go on and returns its result as run_program() does.
  Run_result release();
  std::int64_t pid() const { return pid_; }

 private:
  int pid_ = -1;
  int out_ = -1;
  int err_ = -1;
  std::size_t filler_ = 0;  // bytes in the pipe before the program wrote
};
#endif

// The bytes of the file at `path`, as they stand ("" when it cannot be read).
std::string file_bytes(const std::string& path);

// The path of the built program.
const char* program_path();

// scratch.work() as the program there names its current folder.
std::string work_folder(const Scratch& scratch);
// `text` with its first "FOLDER" made work_folder(scratch).
std::string in_folder(std::string text, const Scratch& scratch);

// `text` with each "\n" made the platform's line end.
std::string native_lines(const std::string& text);
// The reverse; a test failure when `bytes` holds a "\n" that is not part of
// a native line end.
std::string plain_lines(const std::string& bytes);

// Advice inside a sentence as the program started by a test gives it:
// `command` between single quotes on POSIX, bare on Windows (where cmd
// would keep the quotes).
inline std::string advised(const std::string& command) {
#ifdef _WIN32
  return command;
#else
  return "'" + command + "'";
#endif
}

// Whether this process runs as root (never on Windows).
bool running_as_root();

#endif  // FITNESS_UPDATE_PROGRAM_RUNNER_H_
