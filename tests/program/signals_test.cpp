// End-to-end: signals that reach the program while it waits at a prompt. A
// signal that was ignored when the program started (as under nohup) stays
// ignored; one with its default handling ends the run with one line.

#ifndef _WIN32

#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <stdexcept>
#include <string>

#include "dialogue_texts.h"
#include "program_runner.h"

namespace {

using Clock = std::chrono::steady_clock;

// The built program in scratch.work(), started with `ignored` (0 for none)
// set to SIG_IGN and every other interrupt at its default, its standard
// input and output on pipes and its standard error in scratch.root() +
// "/stderr".
class Started_program {
 public:
  Started_program(const Scratch& scratch, int ignored) {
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
      close(in[0]), close(in[1]), close(out[0]), close(out[1]), close(err);
      sigset_t none;
      sigemptyset(&none);
      sigprocmask(SIG_SETMASK, &none, nullptr);
      for (int signal_number : {SIGINT, SIGHUP, SIGTERM, SIGPIPE}) {
        signal(signal_number, SIG_DFL);
      }
      if (ignored != 0) signal(ignored, SIG_IGN);
      if (chdir(scratch.work().c_str()) != 0) _exit(124);
      execl(program_path(), program_path(), static_cast<char*>(nullptr));
      _exit(127);
    }
    close(in[0]);
    close(out[1]);
    to_program_ = in[1];
    from_program_ = out[0];
  }

  ~Started_program() {
    if (to_program_ >= 0) close(to_program_);
    close(from_program_);
    if (pid_ > 0) {
      kill(pid_, SIGKILL);
      waitpid(pid_, nullptr, 0);
    }
  }

  Started_program(const Started_program&) = delete;
  Started_program& operator=(const Started_program&) = delete;

  // Waits until the program has written `text` in all; false after the
  // deadline or when its output closes first.
  bool wait_for(const std::string& text) {
    auto deadline = Clock::now() + kDeadline;
    while (seen_.size() < text.size() && read_more(deadline)) {
    }
    return seen_ == text;
  }

  void send(int signal_number) { kill(pid_, signal_number); }

  // Sends `text` on standard input, which then ends. A program that has
  // ended already makes it fail rather than stop the test with SIGPIPE.
  bool answer_and_end(const std::string& text) {
    struct sigaction ignore = {};
    struct sigaction before = {};
    ignore.sa_handler = SIG_IGN;
    sigaction(SIGPIPE, &ignore, &before);
    bool written =
        text.empty() || write(to_program_, text.data(), text.size()) ==
                            static_cast<ssize_t>(text.size());
    sigaction(SIGPIPE, &before, nullptr);
    close(to_program_);
    to_program_ = -1;
    return written;
  }

  // Everything it wrote, once its output has closed, and its status: the
  // exit status, or 128 + the signal that ended it.
  int finish(std::string* out) {
    auto deadline = Clock::now() + kDeadline;
    while (read_more(deadline)) {
    }
    *out = seen_;
    int status = 0;
    while (waitpid(pid_, &status, WNOHANG) == 0) {
      if (Clock::now() > deadline) {
        ADD_FAILURE() << "the program did not end within the deadline";
        kill(pid_, SIGKILL);
        waitpid(pid_, &status, 0);
        break;
      }
      usleep(1000);
    }
    pid_ = -1;
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  }

 private:
  // Appends what the program writes within 100 ms to seen_; false once its
  // output has closed or the deadline has passed.
  bool read_more(Clock::time_point deadline) {
    if (Clock::now() > deadline) return false;
    pollfd ready = {from_program_, POLLIN, 0};
    if (poll(&ready, 1, 100) <= 0) return true;
    char chunk[4096];
    ssize_t n = read(from_program_, chunk, sizeof chunk);
    if (n <= 0) return false;
    seen_.append(chunk, static_cast<std::size_t>(n));
    return true;
  }

  pid_t pid_ = -1;
  int to_program_ = -1;
  int from_program_ = -1;
  std::string seen_;
};

TEST(Signals, AtTheFirstPrompt) {
  struct Case {
    std::string what;
    int ignored;  // set to SIG_IGN before the program starts; 0 for none
    int sent;
    std::string answers;  // sent after the signal
    int status;
    std::string out;
    std::string err;
    std::string results;
  };
  const std::string kAsked =
      kStart + echo("Alice Tan                ", 'F') + kFemaleRun;
  const std::string kSaved = "1\nAlice Tan                F1.6  1512:30  25\n";
  const Case cases[] = {
      // Ignored at the start: the run carries on and saves the student.
      {"hang-up ignored", SIGHUP, SIGHUP, "12:30\n25\n", 0, kAsked + kSitups,
       "", kSaved},
      {"interrupt ignored", SIGINT, SIGINT, "12:30\n25\n", 0, kAsked + kSitups,
       "", kSaved},
      {"termination ignored", SIGTERM, SIGTERM, "12:30\n25\n", 0,
       kAsked + kSitups, "", kSaved},
      // Ignored, but another signal comes: that one ends the run.
      {"interrupt while hang-ups are ignored", SIGHUP, SIGINT, "", 130, kAsked,
       "\nfitness_update: interrupted before student 1 of 1 was complete; 0 "
       "students saved in stud_rec.dat\n",
       "1\n"},
      // At its default: the run ends with the interrupt's line.
      {"interrupt", 0, SIGINT, "", 130, kAsked,
       "\nfitness_update: interrupted before student 1 of 1 was complete; 0 "
       "students saved in stud_rec.dat\n",
       "1\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Scratch scratch;
    scratch.write("work/store.dat", "1\nAlice Tan                F1.6  15\n");
    Started_program program(scratch, c.ignored);
    ASSERT_TRUE(program.wait_for(kAsked));
    program.send(c.sent);
    EXPECT_TRUE(program.answer_and_end(c.answers));
    std::string out;
    EXPECT_EQ(program.finish(&out), c.status);
    EXPECT_EQ(out, c.out);
    EXPECT_EQ(scratch.read_bytes("stderr"), c.err);
    EXPECT_EQ(scratch.read_bytes("work/stud_rec.dat"), c.results);
  }
}

}  // namespace

#endif  // _WIN32
