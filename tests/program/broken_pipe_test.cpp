// End-to-end: the dialogue sent into a pipe whose reader has gone
// (`fitness_update | tee log`, and tee ends). The run is not killed by
// SIGPIPE: it goes on saving every student and says once, at the end, that
// standard output failed.

#ifndef _WIN32

#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstddef>
#include <stdexcept>
#include <string>

#include "dialogue_texts.h"
#include "program_runner.h"

namespace {

using Clock = std::chrono::steady_clock;

struct Pipe_run {
  int status = -1;   // the exit status, or 128 + the signal that ended it
  std::string read;  // what the reader took before it went
  std::string err;
};

// The built program in scratch.work(), its answers from a file, its
// standard error in a file and its standard output a pipe whose reader takes
// `read_first` bytes and then closes its end (0: closed before the program
// starts). SIGPIPE at its default, as a shell leaves it.
Pipe_run run_into_closed_pipe(const Scratch& scratch, const std::string& input,
                              std::size_t read_first) {
  scratch.write("stdin", input);
  const std::string in = scratch.root() + "/stdin";
  const std::string err = scratch.root() + "/stderr";
  int out[2];
  if (pipe(out) != 0) throw std::runtime_error("pipe");
  if (read_first == 0) close(out[0]);
  pid_t pid = fork();
  if (pid < 0) throw std::runtime_error("fork");
  if (pid == 0) {
    int in_fd = open(in.c_str(), O_RDONLY);
    int err_fd = open(err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0666);
    dup2(in_fd, 0);
    dup2(out[1], 1);
    dup2(err_fd, 2);
    close(in_fd), close(err_fd), close(out[1]);
    if (read_first != 0) close(out[0]);
    signal(SIGPIPE, SIG_DFL);
    if (chdir(scratch.work().c_str()) != 0) _exit(124);
    execl(program_path(), program_path(), static_cast<char*>(nullptr));
    _exit(127);
  }
  close(out[1]);
  Pipe_run run;
  auto deadline = Clock::now() + kDeadline;
  if (read_first != 0) {
    while (run.read.size() < read_first && Clock::now() < deadline) {
      pollfd ready = {out[0], POLLIN, 0};
      if (poll(&ready, 1, 100) <= 0) continue;
      char chunk[256];
      std::size_t want = std::min(sizeof chunk, read_first - run.read.size());
      ssize_t n = read(out[0], chunk, want);
      if (n <= 0) break;
      run.read.append(chunk, static_cast<std::size_t>(n));
    }
    close(out[0]);
  }
  int status = 0;
  while (waitpid(pid, &status, WNOHANG) == 0) {
    if (Clock::now() > deadline) {
      ADD_FAILURE() << "the program did not end within the deadline";
      kill(pid, SIGKILL);
      waitpid(pid, &status, 0);
      break;
    }
    usleep(1000);
  }
  run.status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  run.err = file_bytes(err);
  return run;
}

const std::string kBob = "Bob Lim                  M12.5007\n";
const std::string kBobAnswers = "10:05\n8\n30\n";
const std::string kBobResult = "Bob Lim                  M12.507 10:058 30\n";

// The reader gone before the first byte, and after some of a dialogue far
// longer than a pipe holds, so that the program meets it part way, inside
// a prompt.
TEST(BrokenPipe, TheRunGoesOnAndSaysSoOnce) {
  struct Case {
    std::string what;
    int students;
    std::string read;  // what the reader takes before it goes
  };
  const Case cases[] = {
      {"the reader gone at the start", 2, ""},
      {"the reader gone after some output", 3000,
       kStart + echo("Bob Lim                  ", 'M') + kMaleRun},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Scratch scratch;
    std::string roster = std::to_string(c.students) + "\n";
    std::string answers;
    std::string results = roster;
    for (int i = 0; i < c.students; ++i) {
      roster += kBob;
      answers += kBobAnswers;
      results += kBobResult;
    }
    scratch.write("work/store.dat", roster);
    Pipe_run run = run_into_closed_pipe(scratch, answers, c.read.size());
    EXPECT_EQ(run.status, 74);
    EXPECT_EQ(run.read, c.read);
    EXPECT_EQ(run.err, "fitness_update: standard output: Broken pipe\n");
    // Compared whole, but not printed whole.
    const std::string saved = scratch.read_bytes("work/stud_rec.dat");
    EXPECT_TRUE(saved == results)
        << "stud_rec.dat holds " << saved.size() << " bytes, not the "
        << results.size() << " of every student";
    EXPECT_TRUE(scratch.read_bytes("work/store.dat") == roster);
    EXPECT_FALSE(scratch.exists("work/stud_rec.dat~"));
  }
}

}  // namespace

#endif  // _WIN32
