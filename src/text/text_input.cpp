// A text input stream over a descriptor or bytes in memory.

#include "text_input.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string_view>
#include <utility>

#include "platform.h"

namespace {

// Removes the CR of every CR LF pair in data[0, size); returns the new size.
std::size_t drop_cr_before_lf(char* data, std::size_t size) {
  char* end = data + size;
  char* cr = static_cast<char*>(std::memchr(data, '\r', size));
  if (cr == nullptr) return size;
  // Nothing before the first CR moves, so the compaction starts there; `to` never passes `from`,
  // which makes working in place sound.
  char* to = cr;
  for (char* from = cr; from < end; ++from) {
    // A CR in the last position is kept, since its LF may still be to come; underflow() decides
    // about that one.
    if (*from == '\r' && from + 1 < end && from[1] == '\n') continue;
    *to++ = *from;
  }
  return static_cast<std::size_t>(to - data);
}

}  // namespace

Text_inbuf::Text_inbuf() = default;

Text_inbuf::Text_inbuf(int fd) : fd_(fd) {}

Text_inbuf::Text_inbuf(std::string text, std::size_t block_size)
    : from_text_(true),
      text_(std::move(text)),
      block_size_(std::max<std::size_t>(block_size, 1)) {}

Text_inbuf::~Text_inbuf() { close(); }

bool Text_inbuf::open(const char* path) {
  // Closing first drops the old input's unread bytes and held CR, and leaves fd_ at -1 should the
  // open fail.
  close();
  int fd = platform::open_for_reading(path, &error_);
  if (fd < 0) return false;
  fd_ = fd;
  owns_fd_ = true;
  at_end_ = false;
  error_ = {};
  return true;
}

void Text_inbuf::attach(int fd) {
  close();
  fd_ = fd;
  at_end_ = false;
  error_ = {};
}

// Also leaves the in-memory mode, so a later open() or attach() reads its descriptor and not the
// old text.
void Text_inbuf::close() {
  platform::Error ignored;  // nothing written, nothing to lose
  if (owns_fd_) (void)platform::close(fd_, &ignored);
  fd_ = -1;
  owns_fd_ = false;
  from_text_ = false;
  held_cr_ = false;
  setg(nullptr, nullptr, nullptr);
}

// Returns 0 alike for the end of the input, a failed read, a hook that says stop and no
// descriptor; only a failed read is told apart, through error_.
std::size_t Text_inbuf::read_block(char* to) {
  if (from_text_) {
    std::size_t n = std::min(block_size_, text_.size() - text_pos_);
    std::memcpy(to, text_.data() + text_pos_, n);
    text_pos_ += n;
    return n;
  }
  if (fd_ < 0) return 0;
  // Whether the read would wait is asked only when a hook or a stream to flush is set.
  if ((wait_hook_ != nullptr || shown_ != nullptr) &&
      platform::read_would_wait(fd_)) {
    if (wait_hook_ != nullptr && !wait_hook_(wait_context_)) return 0;
    if (shown_ != nullptr) shown_->flush();
  }
  std::int64_t n = platform::read_some(fd_, to, block_size_, &error_);
  return n > 0 ? static_cast<std::size_t>(n) : 0;
}

Text_inbuf::int_type Text_inbuf::underflow() {
  if (gptr() < egptr()) return traits_type::to_int_type(*gptr());
  // The extra byte makes room for a held CR in front of a full block.
  if (!buffer_) buffer_.reset(new char[block_size_ + 1]);
  char* data = buffer_.get();
  while (!at_end_) {
    std::size_t size = 0;
    if (held_cr_) data[size++] = '\r';
    std::size_t n = read_block(data + size);
    // Remembered, so that later calls report the end without reading again, until open() or
    // attach() clears it.
    if (n == 0) at_end_ = true;
    // With blocks "ab\r" and "\ncd", the first call hands out "ab" and holds the CR; the next
    // joins them as "\r\ncd" and hands out "\ncd".
    size = drop_cr_before_lf(data, size + n);
    if (skip_bom_ && size > 0) {  // the first bytes of the input
      skip_bom_ = false;
      constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";
      if (std::string_view(data, size).substr(0, 3) == kByteOrderMark) {
        std::memmove(data, data + 3, size - 3);
        size -= 3;
      }
    }
    // At the end of the input no LF can follow, so a last CR is handed out as an ordinary
    // character.
    held_cr_ = !at_end_ && size > 0 && data[size - 1] == '\r';
    if (held_cr_) --size;
    // A block that held only a CR leaves nothing to hand out; the loop then reads on, as an empty
    // range would not be a valid answer.
    if (size > 0) {
      setg(data, data, data + size);
      return traits_type::to_int_type(*data);
    }
  }
  setg(nullptr, nullptr, nullptr);
  return traits_type::eof();
}

std::string_view Text_inbuf::ahead_after_reading() {
  if (underflow() == traits_type::eof()) return {};
  return {gptr(), static_cast<std::size_t>(egptr() - gptr())};
}

// The base is built before buffer_ exists, so it starts with no buffer; init() then sets it and
// clears the badbit that a null buffer brings.
Text_input::Text_input() : std::istream(nullptr) { init(&buffer_); }

Text_input::Text_input(int fd) : std::istream(nullptr), buffer_(fd) {
  init(&buffer_);
}

Text_input::Text_input(std::string text, std::size_t block_size)
    : std::istream(nullptr), buffer_(std::move(text), block_size) {
  init(&buffer_);
}

void Text_input::open(const char* path) {
  if (!buffer_.open(path)) setstate(failbit);
}

bool Text_input::read_line(std::string& line) {
  // std::getline's sentry sets failbit on a stream that is not good and flushes a tied one, so
  // both cases are left to it.
  if (!good() || tie() != nullptr) return !std::getline(*this, line).fail();
  line.clear();
  bool any = false;
  for (std::string_view ahead = buffer_.ahead(); !ahead.empty();
       ahead = buffer_.ahead()) {
    any = true;
    const std::size_t end = ahead.find('\n');
    if (end != std::string_view::npos) {
      line.append(ahead.data(), end);
      buffer_.take(end + 1);
      return true;
    }
    line.append(ahead.data(), ahead.size());
    buffer_.take(ahead.size());
  }
  // A last line without a line feed, such as "ab", still counts as read and sets eofbit alone;
  // with no characters at all failbit joins it.
  setstate(any ? eofbit : eofbit | failbit);
  return any;
}

int Text_input::get_char() {
  if (!good() || tie() != nullptr) return get();
  const int c = buffer_.sbumpc();
  if (c == traits_type::eof()) setstate(eofbit | failbit);
  return c;
}

int Text_input::peek_char() {
  if (!good() || tie() != nullptr) return peek();
  const int c = buffer_.sgetc();
  if (c == traits_type::eof()) setstate(eofbit);
  return c;
}
