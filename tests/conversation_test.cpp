// The program driven through pipes the way an operator drives it: each answer
// is sent only once its prompt has arrived, so a prompt left in a buffer
// while the program waits makes the test fail (after a bounded wait) instead
// of hanging.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <string>
#include <vector>

#include "program_runner.h"

namespace {

constexpr auto kPatience = std::chrono::seconds(5);

class Conversation {
 public:
  explicit Conversation(const Scratch& scratch) {
    int in[2];
    int out[2];
    if (pipe(in) != 0 || pipe(out) != 0) ADD_FAILURE() << "pipe";
    pid_ = fork();
    if (pid_ == 0) {
      dup2(in[0], 0);
      dup2(out[1], 1);
      int err = open((scratch.root() + "/stderr").c_str(),
                     O_WRONLY | O_CREAT | O_TRUNC, 0666);
      dup2(err, 2);
      close(in[0]), close(in[1]), close(out[0]), close(out[1]);
      if (chdir(scratch.work().c_str()) != 0) _exit(126);
      execl(program_path(), program_path(), static_cast<char*>(nullptr));
      _exit(127);
    }
    close(in[0]);
    close(out[1]);
    to_program_ = in[1];
    from_program_ = out[0];
  }

  ~Conversation() {
    if (to_program_ >= 0) close(to_program_);
    close(from_program_);
    if (pid_ > 0) {
      kill(pid_, SIGKILL);
      waitpid(pid_, nullptr, 0);
    }
  }

  // Waits until the program has written `text` after what it wrote before.
  // After one failure the rest of the conversation is not waited for.
  void expect(const std::string& text) {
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

  void answer(const std::string& text) {
    ASSERT_EQ(write(to_program_, text.data(), text.size()),
              static_cast<ssize_t>(text.size()));
  }

  // Ends the input and returns the exit status.
  int finish() {
    close(to_program_);
    to_program_ = -1;
    char chunk[4096];
    for (ssize_t n; (n = read(from_program_, chunk, sizeof chunk)) > 0;) {
      seen_.append(chunk, static_cast<std::size_t>(n));
    }
    EXPECT_EQ(seen_, expected_) << "the program's whole output";
    int status = 0;
    waitpid(pid_, &status, 0);
    pid_ = -1;
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  }

 private:
  pid_t pid_ = -1;
  int to_program_ = -1;
  int from_program_ = -1;
  std::string expected_;
  std::string seen_;
  bool broken_ = false;
};

TEST(Conversation, EachPromptIsShownBeforeItsAnswerIsRead) {
  Scratch scratch;
  scratch.write("work/store.dat",
                "2\r\n"
                "Bob Lim                  M12.5007\r\n"
                "Alice Tan                F1.6  15\r\n");
  Conversation talk(scratch);
  talk.expect("after decclaration\\ \n");
  talk.expect("\nStudent: Bob Lim                   (M)\n");
  talk.expect("Enter 2.4Km Run time in MM:SS (min sec format) ");
  talk.answer("10:05\r\n");
  talk.expect("Enter no of chinups in  1 minute : ");
  talk.answer("\n");  // an empty line: still waiting for the number
  talk.answer("ten\n");
  talk.expect("Enter no of chinups in  1 minute : ");  // asked again
  talk.answer("8 ");
  talk.answer("\n");
  talk.expect("Enter no of situps in  1 minute :");
  talk.answer("30\n");
  talk.expect("\nStudent: Alice Tan                 (F)\n");
  talk.expect("2.4Km road run time in MM:SS (min ses forMAT) ");
  talk.answer("12:30\n");
  talk.expect("Enter no of situps in  1 minute :");
  talk.answer("25\n");
  EXPECT_EQ(talk.finish(), 0);
  EXPECT_EQ(scratch.read("stderr"),
            "fitness_update: standard input: \"ten\" is not a whole number\n");
  EXPECT_EQ(scratch.read("work/stud_rec.dat"),
            "2\n"
            "Bob Lim                  M12.507 10:058 30\n"
            "Alice Tan                F1.60 1512:30  25\n");
}

// A results line is in the file as soon as its student is answered, while
// the program waits for the next student's answers.
TEST(Conversation, EachResultsLineIsSavedAtOnce) {
  Scratch scratch;
  scratch.write("work/store.dat",
                "2\n"
                "Alice Tan                F1.6  15\n"
                "Chandra Devi             F -2.5 3\n");
  Conversation talk(scratch);
  talk.expect(
      "after decclaration\\ \n\nStudent: Alice Tan                 (F)\n"
      "2.4Km road run time in MM:SS (min ses forMAT) ");
  talk.answer("12:30\n25\n");
  talk.expect(
      "Enter no of situps in  1 minute :"
      "\nStudent: Chandra Devi              (F)\n"
      "2.4Km road run time in MM:SS (min ses forMAT) ");
  EXPECT_EQ(scratch.read("work/stud_rec.dat"),
            "2\nAlice Tan                F1.6  1512:30  25\n");
  EXPECT_EQ(talk.finish(), 1);  // the input ends with Chandra unanswered
  EXPECT_EQ(scratch.read("work/stud_rec.dat"),
            "2\nAlice Tan                F1.6  1512:30  25\n");
}

}  // namespace
