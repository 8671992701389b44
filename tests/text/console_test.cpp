#include "console.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "message.h"
#include "platform.h"
#include "program_runner.h"
#include "questions.h"
#include "text_input.h"
#include "text_output.h"

namespace {

// A file in a scratch folder that the dialogue and the messages share, as a
// terminal's screen: what it shows is read back from it.
class Screen : public ::testing::Test {
 protected:
  void SetUp() override {
    bool made = false;
    platform::Error error;
    fd_ = platform::open_for_update(scratch_.in_work("screen").c_str(), &made,
                                    &error);
    ASSERT_GE(fd_, 0) << platform::error_text(error);
  }
  void TearDown() override {
    platform::Error error;
    EXPECT_TRUE(platform::close(fd_, &error));
  }
  std::string shown() const { return scratch_.read("work/screen"); }

  Scratch scratch_;
  int fd_ = -1;
};

// The dialogue and the messages on one file, as on a terminal they share:
// a message written while a prompt waits in the dialogue's buffer comes
// after it, and the dialogue itself waits for a flush.
TEST_F(Screen, MessagesFollowTheDialogueOnAScreenTheyShare) {
  {
    Text_input in(std::string("x\n"));
    Text_output out(fd_);
    Text_output err(fd_);
    connect_dialogue(in, out, err);
    out << "\nStudent: Bob Lim (M)\nQ:";
    EXPECT_EQ(shown(), "");
    report(err, "\"x\" is not a whole number; type it again");
    out << "Q:";
    out.flush();
  }
  EXPECT_EQ(shown(),
            "\nStudent: Bob Lim (M)\nQ:fitness_update: \"x\" is not a whole "
            "number; type it again\nQ:");
}

// Answers that are there already: the prompts wait in the buffer, so that a
// scripted run writes its dialogue in blocks, and go out with the flush.
TEST_F(Screen, PromptsOfAnswersAlreadyThereGoOutTogether) {
  {
    Text_input in(std::string("x\n12\n"));
    Text_output out(fd_);
    Text_output err(fd_);
    connect_dialogue(in, out, err);
    Console console{in, out, err, &out};
    std::string line;
    std::int32_t number = 0;
    EXPECT_TRUE(ask_line(console, "Name: ", line));
    EXPECT_TRUE(ask_whole_number(console, "Count: ", number));
    EXPECT_EQ(number, 12);
    EXPECT_EQ(shown(), "");
    out.flush();
  }
  EXPECT_EQ(shown(), "Name: Count: ");
}

}  // namespace
