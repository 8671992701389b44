#ifndef FITNESS_UPDATE_TEXT_LINES_H_
#define FITNESS_UPDATE_TEXT_LINES_H_

#include <cstddef>
#include <string>
#include <string_view>

#include "text_input.h"

// The lines of a Text_inbuf taken straight from its buffer, one at a time:
// no string is built for a line that lies within one block of the input.
class Text_lines {
 public:
  // One line: its first bytes (at most the `kept` given at construction),
  // without the line feed, its length, and whether a line feed ended it.
  // `head` stays valid until the next call of next().
  struct Line {
    std::string_view head;
    std::size_t length = 0;
    bool ended = false;
  };

  // Reads `in` from where it stands; `in` outlives this.
  Text_lines(Text_inbuf& in, std::size_t kept) : in_(&in), kept_(kept) {}

  // The next line into *line. False at the end of the input, or when a read
  // failed (the input's error() says so); *line is then empty.
  [[nodiscard]] bool next(Line* line);

 private:
  Text_inbuf* in_;
  std::size_t kept_;
  std::string spill_;  // the first bytes of a line that a block ends inside
};

#endif  // FITNESS_UPDATE_TEXT_LINES_H_
