#ifndef FITNESS_UPDATE_TESTS_PROGRAM_RUNNER_H_
#define FITNESS_UPDATE_TESTS_PROGRAM_RUNNER_H_

#include <sys/resource.h>

#include <string>

// A fresh directory under $TMPDIR (or /tmp), removed with all it holds.
// The program runs in its subdirectory "work"; its own input and output are
// kept beside that, out of the program's sight.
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
  std::string read(const std::string& name) const;
  bool exists(const std::string& name) const;

 private:
  std::string root_;
};

struct Run_options {
  std::string input;  // standard input, from a file
  enum class Stdin { kFile, kDevNull, kClosed } stdin_kind = Stdin::kFile;
  rlim_t file_size_limit = RLIM_INFINITY;  // RLIMIT_FSIZE, SIGXFSZ ignored
  bool unprivileged = false;               // as uid and gid 65534 (needs root)
  bool stdout_closed = false;
};

struct Run_result {
  int status = -1;  // the exit status, or 128 + the signal that ended it
  std::string out;
  std::string err;
};

// Runs the built fitness_update in scratch.work() with no arguments.
Run_result run_program(const Scratch& scratch, const Run_options& options);
Run_result run_program(const Scratch& scratch, const std::string& input);

// The built fitness_update in scratch.work(), its standard input and output
// on pipes, its standard error in scratch.root() + "/stderr", driven one
// answer at a time. Each wait for output is bounded.
class Conversation {
 public:
  explicit Conversation(const Scratch& scratch);
  ~Conversation();  // kills the program if it still runs
  Conversation(const Conversation&) = delete;
  Conversation& operator=(const Conversation&) = delete;

  // Waits until the program has written `text` after what it wrote before;
  // a test failure when it does not. After one failure the rest of the
  // conversation is not waited for.
  void expect(const std::string& text);
  // Sends `text` to the program's standard input.
  void answer(const std::string& text);
  // Ends the input, checks that the whole output was expected and returns
  // the status as run_program() does.
  int finish();
  // Sends `signal` and returns the status as run_program() does.
  int end_by(int signal);

 private:
  int wait_for_exit();

  int pid_ = -1;
  int to_program_ = -1;
  int from_program_ = -1;
  std::string expected_;
  std::string seen_;
  bool broken_ = false;
};

// The path of the built program.
const char* program_path();

// Whether this process runs as root.
bool running_as_root();

#endif  // FITNESS_UPDATE_TESTS_PROGRAM_RUNNER_H_
