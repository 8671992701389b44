// The lines of a text input, straight from its buffer.

#include "text_lines.h"

#include <algorithm>
#include <cstring>

bool Text_lines::next_from_input(Line* line) {
  if (window_.empty()) window_ = in_->ahead();
  std::string_view ahead = window_;
  if (ahead.empty()) {
    *line = Line();
    return false;
  }
  const auto* lf =
      static_cast<const char*>(std::memchr(ahead.data(), '\n', ahead.size()));
  if (lf != nullptr) {
    // The whole line is in the buffer, which stays as it is until the next
    // read of the input.
    const auto end = static_cast<std::size_t>(lf - ahead.data());
    line->head = ahead.substr(0, std::min(end, kept_));
    line->length = end;
    line->ended = true;
    in_->take(end + 1);
    window_.remove_prefix(end + 1);
    return true;
  }
  window_ = {};
  spill_.clear();
  line->length = 0;
  line->ended = false;
  for (; !ahead.empty(); ahead = in_->ahead()) {
    const std::size_t end = std::min(ahead.find('\n'), ahead.size());
    if (spill_.size() < kept_) {
      spill_.append(ahead.substr(0, std::min(end, kept_ - spill_.size())));
    }
    line->length += end;
    if (end < ahead.size()) {
      in_->take(end + 1);
      line->ended = true;
      break;
    }
    in_->take(end);
  }
  if (in_->error().failed()) {
    *line = Line();
    return false;
  }
  line->head = spill_;
  return true;
}
