#include "results_line_reader.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

namespace {

// A count line is read only as a run writes one, after a byte order mark
// that an editor may have put in front of it.
TEST(ResultsLineReader, CountLines) {
  struct Case {
    std::string head;
    bool read;
    std::int32_t count;
  };
  const Case cases[] = {
      {"2", true, 2},
      {"0", true, 0},
      {"-2", true, -2},
      {"\xEF\xBB\xBF"
       "2",
       true, 2},
      {"\xEF\xBB\xBF"
       "-31",
       true, -31},
      {"2147483647", true, 2147483647},
      {"-2147483648", true, INT32_MIN},
      {"2147483648", false, 0},
      {"-2147483649", false, 0},
      {"99999999999", false, 0},
      {"02", false, 0},
      {"-0", false, 0},
      {"+2", false, 0},
      {" 2", false, 0},
      {"2 ", false, 0},
      {"", false, 0},
      {"-", false, 0},
      {"\xEF\xBB\xBF", false, 0},
      {"\xEF\xBB"
       "2",
       false, 0},
      {"2x", false, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.head);
    Saved_line line;
    line.head = c.head;
    std::int32_t count = 7;
    EXPECT_EQ(read_count_line(line, &count), c.read);
    if (c.read) {
      EXPECT_EQ(count, c.count);
    }
  }
}

}  // namespace
