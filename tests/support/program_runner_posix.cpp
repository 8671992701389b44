// The test runner on POSIX systems: fork and exec, pipes, poll.

#include <fcntl.h>
#include <grp.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/file.h>
#include <sys/ioctl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <stdexcept>

#include "platform.h"
#include "program_runner.h"

namespace {

using Clock = std::chrono::steady_clock;
// The forked child cannot report to the test framework, so it leaves by one of these statuses and
// check_started in the parent turns them into test failures. A program that itself exited with 124
// or 127 would be reported the same way.
constexpr int kNoChdir = 124;
constexpr int kNoExec = 127;

// The helpers below place pipes and files on the program's descriptors 0-2.
// Were one of those closed in the test process itself (a CI job with no
// standard input), a pipe could land on it and be closed again in the child;
// keep all three taken, as the program does.
const bool kStandardDescriptorsTaken =
    (platform::prepare_standard_descriptors(), true);

// In a forked child: becomes the program in scratch.work(), with the
// default handling of SIGINT and SIGHUP, as at a terminal, whatever the test
// runner set.
[[noreturn]] void exec_program(const Scratch& scratch,
                               const std::vector<std::string>& arguments,
                               const std::string& started_as = "") {
  signal(SIGINT, SIG_DFL);
  signal(SIGHUP, SIG_DFL);
  signal(SIGTERM, SIG_DFL);
  if (chdir(scratch.work().c_str()) != 0) _exit(kNoChdir);
  // Only argv[0] follows started_as; the file executed is program_path() either way. The pointers
  // borrow from the caller's strings, which stay alive until execv replaces the process.
  std::vector<char*> argv = {const_cast<char*>(
      started_as.empty() ? program_path() : started_as.c_str())};
  for (const std::string& argument : arguments) {
    argv.push_back(const_cast<char*>(argument.c_str()));
  }
  argv.push_back(nullptr);
  execv(program_path(), argv.data());
  // Reached only when execv failed. _exit rather than exit, so that the child does not run the
  // test process's exit handlers or flush its copy of the stdio buffers.
  _exit(kNoExec);
}

// Folds both kinds of ending into one number as a shell does: exit(3) gives 3, death by SIGKILL
// (9) gives 137.
int status_of(int wstatus) {
  return WIFEXITED(wstatus) ? WEXITSTATUS(wstatus) : 128 + WTERMSIG(wstatus);
}

// Fails the test for a child that could not become the program.
void check_started(int status) {
  EXPECT_NE(status, kNoChdir) << "the runner could not chdir to the scratch "
                                 "directory";
  EXPECT_NE(status, kNoExec) << "the runner could not exec " << program_path();
}

}  // namespace

bool running_as_root() { return geteuid() == 0; }

Run_result run_program(const Scratch& scratch, const Run_options& options) {
  // Input comes from a file, so the parent has nothing to feed while it drains the two output
  // pipes.
  scratch.write("stdin", options.input);
  std::string in = scratch.root() + "/stdin";
  // Pipes, not files, so that a file size limit cannot cut them short.
  int out[2];
  int err[2];
  if (pipe(out) != 0 || pipe(err) != 0) throw std::runtime_error("pipe");
  pid_t pid = fork();
  if (pid < 0) throw std::runtime_error("fork");
  if (pid == 0) {
    dup2(out[1], 1);
    dup2(err[1], 2);
    close(out[0]), close(out[1]), close(err[0]), close(err[1]);
    // Without O_CREAT the path must already exist. This and the input are opened before any change
    // of user below, so with the runner's own rights.
    if (!options.stdout_path.empty()) {
      int fd = open(options.stdout_path.c_str(), O_WRONLY);
      if (fd > 1) dup2(fd, 1), close(fd);
    }
    if (options.stdout_closed) close(1);
    if (options.stderr_closed) close(2);
    // With 0 closed first, open takes the lowest free descriptor, which is 0 itself; dup2 is
    // needed only if it got another.
    close(0);
    if (options.stdin_kind != Run_options::Stdin::kClosed) {
      const char* path =
          options.stdin_kind == Run_options::Stdin::kDevNull ? "/dev/null"
          : options.stdin_path.empty()                       ? in.c_str()
                                       : options.stdin_path.c_str();
      int fd = open(path, O_RDONLY);
      if (fd > 0) dup2(fd, 0), close(fd);
    }
    // Limits and an ignored signal both survive exec. With SIGXFSZ ignored, a write past the limit
    // fails with EFBIG; with the default action the signal ends the program.
    if (options.file_size_limit != 0) {
      signal(SIGXFSZ, options.file_size_signal ? SIG_DFL : SIG_IGN);
      auto bytes = static_cast<rlim_t>(options.file_size_limit);
      struct rlimit limit = {bytes, bytes};
      setrlimit(RLIMIT_FSIZE, &limit);
    }
    if (options.memory_limit != 0) {
      auto bytes = static_cast<rlim_t>(options.memory_limit);
      struct rlimit limit = {bytes, bytes};
      setrlimit(RLIMIT_AS, &limit);
    }
    // The order matters: setgroups and setgid need the privilege that setuid gives away, so the
    // user goes last.
    if (options.unprivileged && (setgroups(0, nullptr) != 0 ||
                                 setgid(65534) != 0 || setuid(65534) != 0)) {
      _exit(kCouldNotStart);
    }
    exec_program(scratch, options.arguments, options.started_as);
  }
  // While the parent held a write end, read would never report end of file and the loop below
  // would not finish.
  close(out[1]);
  close(err[1]);
  Run_result result;
  std::string raw[2];
  pollfd streams[2] = {{out[0], POLLIN, 0}, {err[0], POLLIN, 0}};
  auto deadline = Clock::now() + options.deadline;
  bool killed = false;
  // Both pipes are drained together; reading one to its end first could leave the program blocked
  // on the other once that was full. The loop ends when both streams are at end of file, not when
  // the process exits.
  for (int open_streams = 2; open_streams > 0;) {
    if (!killed && Clock::now() > deadline) {
      kill(pid, SIGKILL);
      killed = true;
    }
    // The 100 ms timeout brings the loop back to the deadline check even while the program is
    // silent.
    if (poll(streams, 2, 100) <= 0) continue;
    for (int i = 0; i < 2; ++i) {
      if (streams[i].fd < 0 || streams[i].revents == 0) continue;
      char chunk[65536];
      ssize_t n = read(streams[i].fd, chunk, sizeof chunk);
      if (n > 0) {
        raw[i].append(chunk, static_cast<std::size_t>(n));
      } else {
        close(streams[i].fd);
        // poll skips entries with a negative descriptor, so the finished stream no longer wakes
        // it.
        streams[i].fd = -1;
        --open_streams;
      }
    }
  }
  int wstatus = 0;
  waitpid(pid, &wstatus, 0);
  EXPECT_FALSE(killed) << "the program did not end within the deadline";
  result.status = status_of(wstatus);
  check_started(result.status);
  result.out = plain_lines(raw[0]);
  result.err = plain_lines(raw[1]);
  return result;
}

struct Conversation::Process {
  pid_t pid = -1;
  bool terminal = false;
  int to_program = -1;  // at a terminal the same descriptor as from_program
  int from_program = -1;
};

namespace {

// A pseudo-terminal's two ends, its line mode kept (an answer reaches the
// program at its line end) but with neither echo nor line end translation,
// so that the program's output is all that is read and its bytes stand.
void open_terminal(int* controller, int* terminal) {
  *controller = posix_openpt(O_RDWR | O_NOCTTY);
  if (*controller < 0 || grantpt(*controller) != 0 ||
      unlockpt(*controller) != 0) {
    throw std::runtime_error("posix_openpt");
  }
  const char* name = ptsname(*controller);
  *terminal = name != nullptr ? open(name, O_RDWR | O_NOCTTY) : -1;
  termios mode{};
  if (*terminal < 0 || tcgetattr(*terminal, &mode) != 0) {
    throw std::runtime_error("the pseudo-terminal");
  }
  // With echo on, each answer written to the controller would come back as if the program had
  // printed it.
  mode.c_lflag &= ~static_cast<tcflag_t>(ECHO | ECHOE | ECHOK | ECHONL);
  mode.c_lflag |= ICANON;
  mode.c_iflag &= ~static_cast<tcflag_t>(ICRNL | INLCR | IGNCR);
  mode.c_oflag &= ~static_cast<tcflag_t>(OPOST);
  // close_input writes this very byte to signal the end of input. The mode is set before the fork,
  // so the program never sees the terminal without it.
  mode.c_cc[VEOF] = '\x04';
  if (tcsetattr(*terminal, TCSANOW, &mode) != 0) {
    throw std::runtime_error("tcsetattr");
  }
}

}  // namespace

Conversation::Conversation(const Scratch& scratch,
                           const Conversation_options& options)
    : process_(new Process) {
  process_->terminal = options.terminal;
  int in[2] = {-1, -1};  // the program's end first, as with a pipe
  int out[2] = {-1, -1};
  if (options.terminal) {
    int controller = -1;
    int terminal = -1;
    open_terminal(&controller, &terminal);
    // One terminal descriptor serves as the program's input and output, and one controller as the
    // runner's two ends; the closing code below and in the destructor has to allow for the shared
    // numbers.
    in[0] = out[1] = terminal;
    in[1] = out[0] = controller;
  } else if (pipe(in) != 0 || pipe(out) != 0) {
    throw std::runtime_error("pipe");
  }
  process_->pid = fork();
  if (process_->pid < 0) throw std::runtime_error("fork");
  if (process_->pid == 0) {
    if (options.terminal) {
      // The terminal becomes the program's own, as a login's is.
      setsid();
      // Only a session leader without a controlling terminal can take one, which is why setsid
      // comes first.
      ioctl(in[0], TIOCSCTTY, 0);
    }
    dup2(in[0], 0);
    dup2(out[1], 1);
    if (options.err_with_out) {
      dup2(out[1], 2);
    } else {
      int err = open((scratch.root() + "/stderr").c_str(),
                     O_WRONLY | O_CREAT | O_TRUNC, 0666);
      dup2(err, 2);
    }
    // At a terminal the list names each descriptor twice, and the second close merely fails with
    // EBADF.
    for (int fd : {in[0], in[1], out[0], out[1]}) {
      if (fd > 2) close(fd);
    }
    exec_program(scratch, options.arguments);
  }
  close(in[0]);
  if (out[1] != in[0]) close(out[1]);
  process_->to_program = in[1];
  process_->from_program = out[0];
}

std::int64_t Conversation::pid() const { return process_->pid; }

// Resolves symbolic links, giving the form in which getcwd reports the folder to the program.
// Throws if the folder does not exist.
std::string work_folder(const Scratch& scratch) {
  return std::filesystem::canonical(scratch.work()).string();
}

Conversation::~Conversation() {
  // At a terminal to_program is the same descriptor as from_program and is closed once, below.
  if (process_->to_program >= 0 && !process_->terminal) {
    close(process_->to_program);
  }
  close(process_->from_program);
  // The test matters: wait_for_exit leaves -1 here, and kill with -1 would signal every process
  // the runner may signal.
  if (process_->pid > 0) {
    kill(process_->pid, SIGKILL);
    waitpid(process_->pid, nullptr, 0);
  }
  delete process_;
}

// False means the output has ended or cannot be read; a wait that passes with nothing to read
// still returns true, so a caller that loops needs its own limit.
bool Conversation::read_some(int wait_ms) {
  pollfd ready = {process_->from_program, POLLIN, 0};
  if (poll(&ready, 1, wait_ms) <= 0) return true;
  char chunk[4096];
  ssize_t n = read(process_->from_program, chunk, sizeof chunk);
  if (n <= 0) return false;
  seen_.append(chunk, static_cast<std::size_t>(n));
  return true;
}

void Conversation::answer(const std::string& text) {
  ASSERT_EQ(write(process_->to_program, text.data(), text.size()),
            static_cast<ssize_t>(text.size()));
}

void Conversation::close_input() {
  if (process_->terminal) {
    // In line mode this byte means end of file only at the start of a line; after an unfinished
    // line it just hands over what was typed.
    const char kEndOfFile = '\x04';  // the line mode's Ctrl-D
    ASSERT_EQ(write(process_->to_program, &kEndOfFile, 1), 1);
    return;
  }
  close(process_->to_program);
  // Keeps the destructor from closing the number again, when it might belong to another file.
  process_->to_program = -1;
}

// A program that dies of the signal gives 128 plus its number, so 130 for SIGINT (2); one that
// handles it gives its own exit status.
int Conversation::end_by(int signal) {
  kill(process_->pid, signal);
  return wait_for_exit();
}

// Polls without blocking so that the deadline can be enforced. It reads no output, so a program
// with more to write than the pipe holds has to be read from first. After a timeout the status is
// that of the SIGKILL, 137.
int Conversation::wait_for_exit() {
  int status = 0;
  auto deadline = Clock::now() + kDeadline;
  while (waitpid(process_->pid, &status, WNOHANG) == 0) {
    if (Clock::now() > deadline) {
      ADD_FAILURE() << "the program did not end within the deadline";
      kill(process_->pid, SIGKILL);
      waitpid(process_->pid, &status, 0);
      break;
    }
    usleep(1000);
  }
  // The process has been reaped and its number may be reused; from here on pid() returns -1.
  process_->pid = -1;
  int result = status_of(status);
  check_started(result);
  return result;
}

Held_run::Held_run(const Scratch& scratch,
                   const std::vector<std::string>& arguments) {
  int out[2];
  int err[2];
  if (pipe(out) != 0 || pipe(err) != 0) throw std::runtime_error("pipe");
  // Full: the program's first write to it waits.
  (void)fcntl(err[1], F_SETFL, O_NONBLOCK);
  // Non-blocking writes fail once the pipe is full instead of hanging the test. filler_ counts
  // what went in, for instance 16 writes of 4096 bytes for a 65536-byte pipe, so that release can
  // cut it off again.
  const std::string filler(4096, '.');
  for (;;) {
    ssize_t n = write(err[1], filler.data(), filler.size());
    if (n <= 0) break;
    filler_ += static_cast<std::size_t>(n);
  }
  (void)fcntl(err[1], F_SETFL, 0);
  // O_NONBLOCK belongs to the open pipe end that the child shares, so it had to be cleared before
  // this; left set, the program's write would fail with EAGAIN rather than wait.
  pid_ = fork();
  if (pid_ < 0) throw std::runtime_error("fork");
  if (pid_ == 0) {
    dup2(out[1], 1);
    dup2(err[1], 2);
    close(out[0]), close(out[1]), close(err[0]), close(err[1]);
    close(0);
    int fd = open("/dev/null", O_RDONLY);
    if (fd > 0) dup2(fd, 0), close(fd);
    exec_program(scratch, arguments);
  }
  close(out[1]);
  close(err[1]);
  out_ = out[0];
  err_ = err[0];
}

// Covers a run that was never released; release leaves -1 in all three fields, and nothing is then
// done twice.
Held_run::~Held_run() {
  if (pid_ > 0) {
    kill(pid_, SIGKILL);
    waitpid(pid_, nullptr, 0);
  }
  if (out_ >= 0) close(out_);
  if (err_ >= 0) close(err_);
}

void Held_run::wait_until_it_locks(const std::string& path) {
  auto deadline = Clock::now() + kDeadline;
  for (;;) {
    int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd >= 0) {
      // A shared lock is refused with EWOULDBLOCK only while another holder has the exclusive one.
      // If the attempt succeeds, the close below drops the lock. A file that does not exist yet is
      // simply tried again.
      bool held = flock(fd, LOCK_SH | LOCK_NB) != 0 && errno == EWOULDBLOCK;
      close(fd);
      if (held) return;
    }
    int status = 0;
    if (waitpid(pid_, &status, WNOHANG) == pid_) {
      // This waitpid reaped the child, so release and the destructor must neither signal nor wait
      // for it.
      pid_ = -1;
      ADD_FAILURE() << "the held run ended (status " << status_of(status)
                    << ") before it locked " << path;
      return;
    }
    if (Clock::now() > deadline) {
      ADD_FAILURE() << "the held run never locked " << path;
      return;
    }
    usleep(1000);
  }
}

// Reading the error pipe takes out the filler, and that makes room for the write the program is
// waiting in. The rest drains both streams to their end, as run_program does.
Run_result Held_run::release() {
  std::string raw[2];
  pollfd streams[2] = {{out_, POLLIN, 0}, {err_, POLLIN, 0}};
  auto deadline = Clock::now() + kDeadline;
  bool killed = false;
  for (int open_streams = 2; open_streams > 0;) {
    if (!killed && Clock::now() > deadline && pid_ > 0) {
      kill(pid_, SIGKILL);
      killed = true;
    }
    if (poll(streams, 2, 100) <= 0) continue;
    for (int i = 0; i < 2; ++i) {
      if (streams[i].fd < 0 || streams[i].revents == 0) continue;
      char chunk[65536];
      ssize_t n = read(streams[i].fd, chunk, sizeof chunk);
      if (n > 0) {
        raw[i].append(chunk, static_cast<std::size_t>(n));
      } else {
        close(streams[i].fd);
        streams[i].fd = -1;
        --open_streams;
      }
    }
  }
  // The loop has closed both descriptors.
  out_ = err_ = -1;
  Run_result result;
  // No process is left to wait for if wait_until_it_locks saw it end; the status then keeps its
  // initial value.
  if (pid_ > 0) {
    int wstatus = 0;
    waitpid(pid_, &wstatus, 0);
    pid_ = -1;
    result.status = status_of(wstatus);
    check_started(result.status);
  }
  EXPECT_FALSE(killed) << "the program did not end within the deadline";
  result.out = plain_lines(raw[0]);
  // The filler comes first in the stream: with 65536 bytes of it and 65550 read, the program's 14
  // remain. The min keeps substr from throwing when less than the filler was read.
  result.err = plain_lines(raw[1].substr(std::min(filler_, raw[1].size())));
  return result;
}
