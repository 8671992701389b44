#include "console.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "answers.h"
#include "message.h"
#include "platform.h"
#include "program_runner.h"
#include "text_input.h"
#include "text_output.h"

namespace {

// The dialogue and the messages on one file, as on a terminal they share:
// a message written while a prompt waits in the dialogue's buffer comes
// after it, and the dialogue itself waits for a flush.
TEST(Console, MessagesFollowTheDialogueOnAScreenTheyShare) {
  Scratch scratch;
  int error = 0;
  bool made = false;
  int fd = platform::open_for_update(scratch.in_work("screen").c_str(), &made,
                                     &error);
  ASSERT_GE(fd, 0) << platform::error_text(error);
  {
    Text_input in(std::string("x\n"));
    Text_output out(fd);
    Text_output err(fd);
    connect_dialogue(in, out, err);
    out << "\nStudent: Bob Lim (M)\nQ:";
    EXPECT_EQ(scratch.read("work/screen"), "");
    report(err, "\"x\" is not a whole number; type it again");
    out << "Q:";
    out.flush();
  }
  EXPECT_TRUE(platform::close(fd, &error));
  EXPECT_EQ(scratch.read("work/screen"),
            "\nStudent: Bob Lim (M)\nQ:fitness_update: \"x\" is not a whole "
            "number; type it again\nQ:");
}

// Answers that are there already: the prompts wait in the buffer, so that a
// scripted run writes its dialogue in blocks, and go out with the flush.
TEST(Console, PromptsOfAnswersAlreadyThereGoOutTogether) {
  Scratch scratch;
  int error = 0;
  bool made = false;
  int fd = platform::open_for_update(scratch.in_work("screen").c_str(), &made,
                                     &error);
  ASSERT_GE(fd, 0) << platform::error_text(error);
  {
    Text_input in(std::string("x\n12\n"));
    Text_output out(fd);
    Text_output err(fd);
    connect_dialogue(in, out, err);
    Console console{in, out, err, &out};
    std::string line;
    std::int32_t number = 0;
    EXPECT_TRUE(ask_line(console, "Name: ", line));
    EXPECT_TRUE(ask_whole_number(console, "Count: ", number));
    EXPECT_EQ(number, 12);
    EXPECT_EQ(scratch.read("work/screen"), "");
    out.flush();
  }
  EXPECT_TRUE(platform::close(fd, &error));
  EXPECT_EQ(scratch.read("work/screen"), "Name: Count: ");
}

}  // namespace
