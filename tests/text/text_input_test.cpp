#include "text_input.h"

#include <gtest/gtest.h>
#ifndef _WIN32
#include <fcntl.h>
#include <unistd.h>
#endif

#include <atomic>
#include <cerrno>
#include <string>
#include <thread>
#include <vector>

#include "test_streams.h"

namespace {

using namespace std::string_literals;

TEST(TextInput, DropsTheCarriageReturnOfEveryCrLf) {
  struct Case {
    std::string bytes;
    std::string expected;
  };
  const Case cases[] = {
      {"a\r\nb\r\n", "a\nb\n"},
      {"a\nb\n", "a\nb\n"},
      {"\r\n\r\n", "\n\n"},
      // A carriage return not before a line feed stays.
      {"a\rb\r", "a\rb\r"},
      {"\r\r\n", "\r\n"},
      {"\r", "\r"},
      {"x\r\r", "x\r\r"},
      {"", ""},
      // Other bytes pass unchanged.
      {"n\0l\xff\n"s, "n\0l\xff\n"s},
  };
  // Every block size, so that a CR LF pair is split at each place.
  for (const Case& c : cases) {
    for (std::size_t block = 1; block <= c.bytes.size() + 1; ++block) {
      Text_input in(c.bytes, block);
      EXPECT_EQ(rest_of(in), c.expected)
          << "bytes \"" << c.bytes << "\" in blocks of " << block;
    }
  }
}

TEST(TextInput, LineReadsFollowTheLineRules) {
  Text_input in("first\r\n\r\nno end", 3);
  std::string line = "old";
  EXPECT_TRUE(std::getline(in, line));
  EXPECT_EQ(line, "first");
  EXPECT_TRUE(std::getline(in, line));
  EXPECT_EQ(line, "");
  EXPECT_TRUE(std::getline(in, line));
  EXPECT_EQ(line, "no end");
  EXPECT_TRUE(in.eof());
  EXPECT_FALSE(in.fail());
  EXPECT_FALSE(std::getline(in, line));
  EXPECT_EQ(line, "no end");  // a non-good stream leaves it alone
}

TEST(TextInput, LineReadAtTheEndEmptiesTheString) {
  Text_input in("");
  std::string line = "old";
  EXPECT_FALSE(std::getline(in, line));
  EXPECT_EQ(line, "");
  EXPECT_TRUE(in.eof());
}

// Each read_line() of `in` until one fails, as "line|line|...", with
// "<eof>" after a line that the end of the input ended and "FAIL" for the
// read that failed, and what the string then held.
std::string read_lines(Text_input& in) {
  std::string trace;
  std::string line = "old";
  for (int i = 0; i < 10; ++i) {
    const bool read = in.read_line(line);
    if (!read) {
      trace += "FAIL(";
      trace += line;
      trace += ")";
      return trace + (in.eof() ? "<eof>" : "");
    }
    trace += line + (in.eof() ? "<eof>" : "") + "|";
  }
  return trace;
}

TEST(TextInput, ReadLineTakesWhatGetlineTakes) {
  struct Case {
    std::string bytes;
    std::string expected;
  };
  const Case cases[] = {
      {"first\r\n\r\nno end", "first||no end<eof>|FAIL(no end)<eof>"},
      {"", "FAIL()<eof>"},
      {"\n", "|FAIL()<eof>"},
      {"a\nb\n", "a|b|FAIL()<eof>"},
      {"9:45\n10\n", "9:45|10|FAIL()<eof>"},
      {"  12:30 \r\n", "  12:30 |FAIL()<eof>"},
      {"x\ry\n", "x\ry|FAIL()<eof>"},
      {"n\0l\n"s, "n\0l|FAIL()<eof>"s},
  };
  // Every block size, so that a line stands whole in one block or is
  // split at each place.
  for (const Case& c : cases) {
    for (std::size_t block = 1; block <= c.bytes.size() + 1; ++block) {
      SCOPED_TRACE("bytes \"" + c.bytes + "\" in blocks of " +
                   std::to_string(block));
      Text_input in(c.bytes, block);
      EXPECT_EQ(read_lines(in), c.expected);
    }
  }
}

TEST(TextInput, ReadLineOfAStreamThatIsNotGoodTakesNothing) {
  Text_input in("kept\n");
  in.setstate(std::ios_base::failbit);
  std::string line = "old";
  EXPECT_FALSE(in.read_line(line));
  EXPECT_EQ(line, "old");
  in.clear();
  EXPECT_TRUE(in.read_line(line));
  EXPECT_EQ(line, "kept");
}

TEST(TextInput, GetAndPeekCharSetTheStatesOfGetAndPeek) {
  struct Case {
    std::string bytes;
    std::string calls;  // g: get_char(), p: peek_char()
    std::string expected;
  };
  // Each call's character ("-1" at the end) and the states after it.
  const Case cases[] = {
      {"ab", "gpg", "a b b "},
      {"a", "gp", "a -1e "},
      {"a", "gg", "a -1ef "},
      {"", "p", "-1e "},
      {"", "g", "-1ef "},
      // After the end, no call reads: each fails.
      {"", "gpg", "-1ef -1ef -1ef "},
      {"\n ", "ggg", "\n   -1ef "},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE("bytes \"" + c.bytes + "\", calls " + c.calls);
    Text_input in(c.bytes);
    std::string trace;
    for (char call : c.calls) {
      const int got = call == 'g' ? in.get_char() : in.peek_char();
      trace += got < 0 ? std::to_string(got) : std::string(1, char(got));
      trace += std::string(in.eof() ? "e" : "") + (in.fail() ? "f" : "") + " ";
    }
    EXPECT_EQ(trace, c.expected);
  }
}

TEST(TextInput, OpenFailureKeepsTheReason) {
  Text_input in;
  in.open("/nonexistent/store.dat");
  EXPECT_TRUE(in.fail());
  EXPECT_EQ(in.error().number, ENOENT);
}

#ifndef _WIN32
TEST(TextInput, ReadFailureKeepsTheReasonAndEndsTheInput) {
  Text_input in;
  in.open("/");  // a directory opens but cannot be read
  ASSERT_TRUE(in.good());
  EXPECT_EQ(in.get(), EOF);
  EXPECT_EQ(in.error().number, EISDIR);
}

// A pipe that has one line and stays open: the read must hand out that line
// without waiting for more.
TEST(TextInput, DoesNotWaitForMoreThanIsThere) {
  int fds[2];
  ASSERT_EQ(pipe(fds), 0);
  ASSERT_EQ(write(fds[1], "12:30\r\n", 7), 7);
  std::string line;
  std::atomic<bool> done{false};
  std::thread reader([&] {
    Text_input in(fds[0]);
    std::getline(in, line);
    done = true;
  });
  // The reader must finish while the write end is still open.
  for (int i = 0; i < 500 && !done; ++i) usleep(10 * 1000);
  EXPECT_TRUE(done);
  close(fds[1]);
  reader.join();
  EXPECT_EQ(line, "12:30");
  close(fds[0]);
}

// A descriptor left non-blocking by another program: the read waits for the
// answer instead of failing.
TEST(TextInput, WaitsOnANonBlockingDescriptor) {
  int fds[2];
  ASSERT_EQ(pipe(fds), 0);
  ASSERT_EQ(fcntl(fds[0], F_SETFL, O_NONBLOCK), 0);
  std::thread writer([&] {
    usleep(50 * 1000);
    (void)!write(fds[1], "9:45\n", 5);
  });
  Text_input in(fds[0]);
  std::string line;
  EXPECT_TRUE(std::getline(in, line));
  EXPECT_EQ(line, "9:45");
  EXPECT_EQ(in.error().number, 0);
  writer.join();
  close(fds[0]);
  close(fds[1]);
}

// The output shown before a wait is flushed only by a read that would wait,
// and only after the wait hook: answers ready in the pipe are read with the
// output kept back, and what the hook saves is saved before anything shows.
TEST(TextInput, ShowsItsOutputOnlyBeforeAReadThatWouldWait) {
  int fds[2];
  ASSERT_EQ(pipe(fds), 0);
  ASSERT_EQ(write(fds[1], "8\n", 2), 2);
  Counting_buf shown;
  std::ostream out(&shown);
  struct Hook {
    Counting_buf* shown;
    std::vector<int> shown_at;  // the flushes before each call
    static bool call(void* self) {
      auto* hook = static_cast<Hook*>(self);
      hook->shown_at.push_back(hook->shown->syncs);
      return true;
    }
  } hook{&shown, {}};
  Text_input in(fds[0]);
  in.set_wait_hook(&Hook::call, &hook);
  in.show_before_wait(&out);
  std::string line;
  ASSERT_TRUE(std::getline(in, line));
  EXPECT_EQ(line, "8");
  EXPECT_EQ(shown.syncs, 0);
  EXPECT_TRUE(hook.shown_at.empty());
  std::thread writer([&] {
    usleep(50 * 1000);
    (void)!write(fds[1], "9\n", 2);
  });
  ASSERT_TRUE(std::getline(in, line));
  writer.join();
  EXPECT_EQ(line, "9");
  EXPECT_EQ(shown.syncs, 1);
  EXPECT_EQ(hook.shown_at, std::vector<int>{0});
  close(fds[1]);  // the end of the input is no wait
  EXPECT_FALSE(std::getline(in, line));
  EXPECT_EQ(shown.syncs, 1);
  close(fds[0]);
}
#endif

TEST(TextInput, SkipsAByteOrderMarkAtTheStartOnly) {
  struct Case {
    std::string bytes;
    std::string expected;
  };
  const Case cases[] = {
      {"\xEF\xBB\xBF"
       "3\n",
       "3\n"},
      {"\xEF\xBB\xBF", ""},
      {"3\n\xEF\xBB\xBF", "3\n\xEF\xBB\xBF"},
      {"\xEF\xBB"
       "3\n",
       "\xEF\xBB"
       "3\n"},
      {"\xEF\xBB\xBF\xEF\xBB\xBF", "\xEF\xBB\xBF"},
      // One at the start of the second block is data.
      {std::string(Text_inbuf::kBlockSize, '3') + "\xEF\xBB\xBF\n",
       std::string(Text_inbuf::kBlockSize, '3') + "\xEF\xBB\xBF\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE("bytes \"" + c.bytes.substr(0, 8) + "\"..., " +
                 std::to_string(c.bytes.size()) + " of them");
    Text_input in(c.bytes);
    in.skip_byte_order_mark();
    EXPECT_EQ(rest_of(in), c.expected);
  }
  Text_input kept(
      "\xEF\xBB\xBF"
      "3\n");  // only when asked for
  EXPECT_EQ(rest_of(kept),
            "\xEF\xBB\xBF"
            "3\n");
}

}  // namespace
