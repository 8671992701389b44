#ifndef FITNESS_UPDATE_RESULTS_LINE_WRITER_H_
#define FITNESS_UPDATE_RESULTS_LINE_WRITER_H_

// A results line written field by field in its columns.

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <ios>
#include <ostream>
#include <string>
#include <string_view>

// Why this exists: a results line written with the stream's own field
// formatting costs a sentry and a locale lookup per field; this writes the
// same bytes and keeps the program at the I/O floor. It must agree byte for
// byte with what a left-justified std::ostream writes (results_line_test
// checks decimal_text against the stream).
//
// One results line, written field by field the way a left-justified stream
// writes fields: each value, then blanks up to its field width; a value
// wider than its field is kept whole. The fields are gathered in the
// writer's own buffer and go into the stream's buffer in one piece (at
// end(), or when the writer is destroyed, or as the line outgrows the
// buffer), under one check of the stream's state, so a stream that is not
// good gets nothing, and a write that fails sets badbit.
class Results_line_writer {
 public:
  // line_ is left as it is: each line writes it before reading it, and
  // clearing its 128 bytes for every line would cost more than the line.
  // cppcheck-suppress uninitMemberVar
  explicit Results_line_writer(std::ostream& out)  // NOLINT(*-member-init)
      : out_(out), ready_(out) {}
  // Hands what the line holds to the stream's buffer, if end() did not.
  ~Results_line_writer() { (void)spill(); }
  Results_line_writer(const Results_line_writer&) = delete;
  Results_line_writer& operator=(const Results_line_writer&) = delete;

  void text(std::string_view value, std::size_t width) {
    const std::size_t pad = width > value.size() ? width - value.size() : 0;
    if (ready_ && !failed_ && value.size() + pad <= kSize - used_) {
      // The usual field: into the line's buffer.
      std::memcpy(line_ + used_, value.data(), value.size());
      used_ += value.size();
      for (std::size_t i = 0; i < pad; ++i) line_[used_++] = ' ';
      return;
    }
    text_past_buffer(value, pad);
  }
  void character(char value) {
    if (ready_ && !failed_ && used_ < kSize) {
      line_[used_++] = value;
      return;
    }
    text_past_buffer(std::string_view(&value, 1), 0);
  }
  void number(std::int32_t value, std::size_t width) {
    if (value >= 0 && value < 100) {  // the usual count, written directly
      char digits[2] = {static_cast<char>('0' + value / 10),
                        static_cast<char>('0' + value % 10)};
      const bool one = value < 10;
      text(std::string_view(one ? digits + 1 : digits, one ? 1 : 2), width);
      return;
    }
    any_number(value, width);
  }
  // `value` in the notation and precision that the stream holds.
  void decimal(float value, std::size_t width);

  // Ends the line and flushes the stream.
  void end();

 private:
  // Hands the gathered bytes to the stream's buffer; false when that failed
  // (badbit is set then) or had failed before.
  bool spill();
  // text() for a field that does not fit what is left of the buffer, or
  // after a failure: `pad` blanks after it.
  void text_past_buffer(std::string_view value, std::size_t pad);
  void any_number(std::int32_t value, std::size_t width);
  void any_decimal(float value, std::size_t width);

  static constexpr std::size_t kSize = 128;
  std::ostream& out_;
  std::ostream::sentry ready_;
  bool failed_ = false;
  std::size_t used_ = 0;
  char line_[kSize];  // written before it is read, up to used_
};

// `value`, widened to double, as a stream with this notation (fixed,
// scientific, both for hexadecimal, or neither for general) and precision
// writes it; the stream's other flags are not consulted.
std::string decimal_text(float value, std::ios_base::fmtflags notation,
                         std::streamsize precision);

// decimal_text() into `to`, which holds `size` bytes: the length written,
// or 0 (and nothing written) when the text would not fit.
std::size_t decimal_chars(float value, std::ios_base::fmtflags notation,
                          std::streamsize precision, char* to,
                          std::size_t size);

#endif  // FITNESS_UPDATE_RESULTS_LINE_WRITER_H_
