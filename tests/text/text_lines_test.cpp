// Lines taken from a text input's buffer: the same whether a line lies in
// one block or across several, its first bytes kept, CR LF read as LF.

#include "text_lines.h"

#include <gtest/gtest.h>

#include <string>

#include "text_input.h"

namespace {

TEST(TextLines, LinesInAndAcrossBlocks) {
  struct Case {
    std::string text;
    // Each line as "HEAD|LENGTH|ended or open", one after another.
    std::string lines;
  };
  const Case cases[] = {
      {"", ""},
      {"\n", "|0|ended "},
      {"ab\ncd\n", "ab|2|ended cd|2|ended "},
      {"ab\ncd", "ab|2|ended cd|2|open "},
      {"ab\r\ncd\r\n", "ab|2|ended cd|2|ended "},
      {"ab\rcd\n", "ab\rcd|5|ended "},
      {"abcdefgh\nx\n", "abcde|8|ended x|1|ended "},
      {"abcdefghijklmnop", "abcde|16|open "},
      {"\n\nab\n", "|0|ended |0|ended ab|2|ended "},
  };
  for (const Case& c : cases) {
    for (std::size_t block : {1, 2, 3, 7, 64}) {
      SCOPED_TRACE("\"" + c.text + "\" in blocks of " + std::to_string(block));
      Text_inbuf in(c.text, block);
      Text_lines lines(in, 5);
      std::string read;
      Text_lines::Line line;
      while (lines.next(&line)) {
        read += std::string(line.head) + "|" + std::to_string(line.length) +
                (line.ended ? "|ended " : "|open ");
      }
      EXPECT_EQ(read, c.lines);
      EXPECT_TRUE(line.head.empty());
    }
  }
}

}  // namespace
