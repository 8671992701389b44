#ifndef FITNESS_UPDATE_TEXT_LINES_H_
#define FITNESS_UPDATE_TEXT_LINES_H_

#include <cstddef>
#include <cstring>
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

  // Reads `in` from where it stands; `in` outlives this, and nothing else
  // takes from it while this reads it.
  Text_lines(Text_inbuf& in, std::size_t kept) : in_(&in), kept_(kept) {}

  // The next line into *line. False at the end of the input, or when a read
  // failed (the input's error() says so); *line is then empty.
  [[nodiscard]] bool next(Line* line) {
    // Most lines lie whole in the buffer, which stays as it is until the
    // next read of the input.
    const void* lf = window_.empty()
                         ? nullptr
                         : std::memchr(window_.data(), '\n', window_.size());
    if (lf == nullptr) return next_from_input(line);
    const auto end =
        static_cast<std::size_t>(static_cast<const char*>(lf) - window_.data());
    line->head = window_.substr(0, end < kept_ ? end : kept_);
    line->length = end;
    line->ended = true;
    in_->take(end + 1);
    window_.remove_prefix(end + 1);
    return true;
  }

 private:
  // next() of a line that the bytes seen so far do not end.
  [[nodiscard]] bool next_from_input(Line* line);

  Text_inbuf* in_;
  std::size_t kept_;
  // What the input's buffer holds after the lines given, as ahead() gave
  // it: nothing else takes from the input meanwhile.
  std::string_view window_;
  std::string spill_;  // the first bytes of a line that a block ends inside
};

#endif  // FITNESS_UPDATE_TEXT_LINES_H_
