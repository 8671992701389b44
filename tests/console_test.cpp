#include "console.h"

#include <gtest/gtest.h>

#include <string>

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
    report(err, "standard input", "\"x\" is not a whole number");
    out << "Q:";
    out.flush();
  }
  EXPECT_TRUE(platform::close(fd, &error));
  EXPECT_EQ(scratch.read("work/screen"),
            "\nStudent: Bob Lim (M)\nQ:fitness_update: standard input: \"x\" "
            "is not a whole number\nQ:");
}

}  // namespace
