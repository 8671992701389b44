// The console on the test platform, which knows what standard output last
// wrote.

#include <gtest/gtest.h>

#include <sstream>
#include <string>

#include "console.h"
#include "platform_memory.h"
#include "text_input.h"
#include "text_output.h"

namespace {

namespace memory = memory_platform;

// A line end goes to the stream given exactly when standard output, once
// the dialogue is flushed, ends inside a line.
TEST(Console, NewLineIfPromptOpen) {
  struct Case {
    std::string what;
    std::string shown;   // written to standard output and flushed before
    std::string queued;  // written to the dialogue, not flushed yet
    std::string stream;  // what the stream given then holds
  };
  const Case cases[] = {
      {"nothing shown", "", "", ""},
      {"a prompt shown", "Enter no of situps in  1 minute :", "", "\n"},
      {"a whole line shown", "Student: Bob Lim (M)\n", "", ""},
      {"a prompt after an empty line", "\n\nQ:", "", "\n"},
      {"a prompt still in the dialogue's buffer", "Student: Bob Lim (M)\n",
       "Q:", "\n"},
      {"a line end still in the dialogue's buffer", "Q:", "9:00\n", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    memory::reset({}, {});
    Text_input in(std::string{});
    Text_output out(1);
    std::ostringstream err;
    Console console{in, out, err, &out};
    out << c.shown << std::flush << c.queued;
    console.new_line_if_prompt_open(err);
    EXPECT_EQ(err.str(), c.stream);
    EXPECT_EQ(memory::standard_output(), c.shown + c.queued);
  }
}

// The line end can go to the dialogue itself, after what it holds.
TEST(Console, NewLineIfPromptOpenOnTheDialogue) {
  memory::reset({}, {});
  Text_input in(std::string{});
  Text_output out(1);
  std::ostringstream err;
  Console console{in, out, err, &out};
  out << "Q:";
  console.new_line_if_prompt_open(out);
  out << "3 students saved" << std::flush;
  EXPECT_EQ(memory::standard_output(), "Q:\n3 students saved");
  EXPECT_EQ(err.str(), "");
}

}  // namespace
