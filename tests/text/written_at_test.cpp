// When a file was written, as messages and --history show it, on the test
// platform, whose local time is UTC.

#include "written_at.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "platform_memory.h"

namespace {

TEST(WrittenAt, DayMonthYearAndTime) {
  struct Case {
    std::int64_t seconds;
    std::string expected;
  };
  const Case cases[] = {
      {memory_platform::kClockStart, "Mon 14 Dec 2026 10:42"},
      {0, "Thu 1 Jan 1970 00:00"},
      {1798761599, "Thu 31 Dec 2026 23:59"},  // the last minute of a year
      {1709164800, "Thu 29 Feb 2024 00:00"},  // a leap day
      {1788246300, "Tue 1 Sep 2026 07:05"},   // one digit of day and hour
      // The first and the last day of a week.
      {1797158520, "Sun 13 Dec 2026 10:42"},
      {1797724740, "Sat 19 Dec 2026 23:59"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.seconds);
    EXPECT_EQ(written_at(c.seconds), c.expected);
  }
}

}  // namespace
