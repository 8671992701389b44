#include "program_runner.h"

#include <fcntl.h>
#include <grp.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <vector>

namespace fs = std::filesystem;

namespace {

// The helpers below place pipes and files on the program's descriptors 0-2.
// Were one of those closed in the test process itself (a CI job with no
// standard input), a pipe could land on it and be closed again in the child;
// keep all three taken.
const bool kStandardDescriptorsTaken = [] {
  for (int fd = 0; fd <= 2; ++fd) {
    if (fcntl(fd, F_GETFD) < 0) {
      // open() takes the lowest free number, fd; it stays open.
      // cppcheck-suppress leakReturnValNotUsed
      (void)open("/dev/null", O_RDWR);
    }
  }
  return true;
}();

// In a forked child: becomes the program in scratch.work(), with the
// default handling of SIGINT and SIGHUP, as at a terminal, whatever the test
// runner set.
[[noreturn]] void exec_program(const Scratch& scratch) {
  signal(SIGINT, SIG_DFL);
  signal(SIGHUP, SIG_DFL);
  if (chdir(scratch.work().c_str()) != 0) _exit(126);
  execl(program_path(), program_path(), static_cast<char*>(nullptr));
  _exit(127);
}

}  // namespace

const char* program_path() { return FITNESS_UPDATE_BINARY; }

bool running_as_root() { return geteuid() == 0; }

Scratch::Scratch() {
  const char* tmp = std::getenv("TMPDIR");
  std::string pattern =
      std::string(tmp != nullptr && *tmp != '\0' ? tmp : "/tmp") +
      "/fitness_update_test.XXXXXX";
  std::vector<char> name(pattern.begin(), pattern.end());
  name.push_back('\0');
  if (mkdtemp(name.data()) == nullptr) throw std::runtime_error("mkdtemp");
  root_ = name.data();
  fs::create_directory(work());
  // Let an unprivileged run create and change files in the work directory.
  fs::permissions(root_, fs::perms::all);
  fs::permissions(work(), fs::perms::all);
}

Scratch::~Scratch() {
  std::error_code ignored;
  // A test may have taken permissions away; give them back before removing.
  for (auto it = fs::recursive_directory_iterator(root_, ignored);
       it != fs::recursive_directory_iterator(); it.increment(ignored)) {
    if (!it->is_symlink())
      fs::permissions(it->path(), fs::perms::owner_all, fs::perm_options::add,
                      ignored);
  }
  fs::remove_all(root_, ignored);
}

void Scratch::write(const std::string& name, const std::string& bytes) const {
  std::ofstream file(root_ + "/" + name, std::ios::binary | std::ios::trunc);
  file << bytes;
  if (!file.flush()) throw std::runtime_error("cannot write " + name);
}

std::string Scratch::read(const std::string& name) const {
  std::ifstream file(root_ + "/" + name, std::ios::binary);
  std::ostringstream bytes;
  bytes << file.rdbuf();
  return bytes.str();
}

bool Scratch::exists(const std::string& name) const {
  struct stat st {};
  return lstat((root_ + "/" + name).c_str(), &st) == 0;
}

Run_result run_program(const Scratch& scratch, const std::string& input) {
  Run_options options;
  options.input = input;
  return run_program(scratch, options);
}

Run_result run_program(const Scratch& scratch, const Run_options& options) {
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
    if (options.stdout_closed) close(1);
    close(0);
    if (options.stdin_kind != Run_options::Stdin::kClosed) {
      const char* path = options.stdin_kind == Run_options::Stdin::kFile
                             ? in.c_str()
                             : "/dev/null";
      int fd = open(path, O_RDONLY);
      if (fd > 0) dup2(fd, 0), close(fd);
    }
    if (options.file_size_limit != RLIM_INFINITY) {
      signal(SIGXFSZ, SIG_IGN);
      struct rlimit limit = {options.file_size_limit, options.file_size_limit};
      setrlimit(RLIMIT_FSIZE, &limit);
    }
    if (options.unprivileged && (setgroups(0, nullptr) != 0 ||
                                 setgid(65534) != 0 || setuid(65534) != 0)) {
      _exit(126);
    }
    exec_program(scratch);
  }
  close(out[1]);
  close(err[1]);
  Run_result result;
  pollfd streams[2] = {{out[0], POLLIN, 0}, {err[0], POLLIN, 0}};
  std::string* sinks[2] = {&result.out, &result.err};
  for (int open_streams = 2; open_streams > 0;) {
    if (poll(streams, 2, -1) < 0) continue;
    for (int i = 0; i < 2; ++i) {
      if (streams[i].fd < 0 || streams[i].revents == 0) continue;
      char chunk[65536];
      ssize_t n = read(streams[i].fd, chunk, sizeof chunk);
      if (n > 0) {
        sinks[i]->append(chunk, static_cast<std::size_t>(n));
      } else {
        close(streams[i].fd);
        streams[i].fd = -1;
        --open_streams;
      }
    }
  }
  int wstatus = 0;
  waitpid(pid, &wstatus, 0);
  result.status =
      WIFEXITED(wstatus) ? WEXITSTATUS(wstatus) : 128 + WTERMSIG(wstatus);
  return result;
}

namespace {
constexpr auto kPatience = std::chrono::seconds(5);
}  // namespace

Conversation::Conversation(const Scratch& scratch) {
  int in[2];
  int out[2];
  if (pipe(in) != 0 || pipe(out) != 0) throw std::runtime_error("pipe");
  pid_ = fork();
  if (pid_ < 0) throw std::runtime_error("fork");
  if (pid_ == 0) {
    dup2(in[0], 0);
    dup2(out[1], 1);
    int err = open((scratch.root() + "/stderr").c_str(),
                   O_WRONLY | O_CREAT | O_TRUNC, 0666);
    dup2(err, 2);
    close(in[0]), close(in[1]), close(out[0]), close(out[1]);
    exec_program(scratch);
  }
  close(in[0]);
  close(out[1]);
  to_program_ = in[1];
  from_program_ = out[0];
}

Conversation::~Conversation() {
  if (to_program_ >= 0) close(to_program_);
  close(from_program_);
  if (pid_ > 0) {
    kill(pid_, SIGKILL);
    waitpid(pid_, nullptr, 0);
  }
}

void Conversation::expect(const std::string& text) {
  expected_ += text;
  if (broken_) return;
  auto deadline = std::chrono::steady_clock::now() + kPatience;
  while (seen_.size() < expected_.size() &&
         std::chrono::steady_clock::now() < deadline) {
    pollfd ready = {from_program_, POLLIN, 0};
    if (poll(&ready, 1, 100) <= 0) continue;
    char chunk[4096];
    ssize_t n = read(from_program_, chunk, sizeof chunk);
    if (n <= 0) break;
    seen_.append(chunk, static_cast<std::size_t>(n));
  }
  broken_ = seen_.substr(0, expected_.size()) != expected_;
  ASSERT_FALSE(broken_) << "the program's output so far:\n"
                        << seen_ << "\nexpected:\n"
                        << expected_;
}

void Conversation::answer(const std::string& text) {
  ASSERT_EQ(write(to_program_, text.data(), text.size()),
            static_cast<ssize_t>(text.size()));
}

int Conversation::finish() {
  close(to_program_);
  to_program_ = -1;
  char chunk[4096];
  for (ssize_t n; (n = read(from_program_, chunk, sizeof chunk)) > 0;) {
    seen_.append(chunk, static_cast<std::size_t>(n));
  }
  EXPECT_EQ(seen_, expected_) << "the program's whole output";
  return wait_for_exit();
}

int Conversation::end_by(int signal) {
  kill(pid_, signal);
  return wait_for_exit();
}

int Conversation::wait_for_exit() {
  int status = 0;
  waitpid(pid_, &status, 0);
  pid_ = -1;
  return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}
