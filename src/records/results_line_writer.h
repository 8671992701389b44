#ifndef FITNESS_UPDATE_RESULTS_LINE_WRITER_H_
#define FITNESS_UPDATE_RESULTS_LINE_WRITER_H_

// A results line written field by field in its columns.

#include <cstddef>
#include <cstdint>
#include <ios>
#include <ostream>
#include <string>
#include <string_view>

// Why this exists: a results line written with the stream's own field
// formatting costs a sentry and a locale lookup per field; this writes the
// same bytes into the buffer directly and keeps the program at the I/O
// floor. It must agree byte for byte with what a left-justified std::ostream
// writes (results_line_test checks decimal_text against the stream).
//
// One results line, written field by field the way a left-justified stream
// writes fields: each value, then blanks up to its field width; a value
// wider than its field is kept whole. The fields go straight into the
// stream's buffer under one check of the stream's state, so a stream that
// is not good gets nothing, and a write that fails sets badbit.
class Results_line_writer {
 public:
  explicit Results_line_writer(std::ostream& out) : out_(out), ready_(out) {}

  void text(std::string_view value, std::size_t width);
  void character(char value) { text(std::string_view(&value, 1), 0); }
  void number(std::int32_t value, std::size_t width);
  // `value` in the notation and precision that the stream holds.
  void decimal(float value, std::size_t width);

  // Ends the line and flushes the stream.
  void end();

 private:
  std::ostream& out_;
  std::ostream::sentry ready_;
};

// `value`, widened to double, as a stream with this notation (fixed,
// scientific, both for hexadecimal, or neither for general) and precision
// writes it; the stream's other flags are not consulted.
std::string decimal_text(float value, std::ios_base::fmtflags notation,
                         std::streamsize precision);

#endif  // FITNESS_UPDATE_RESULTS_LINE_WRITER_H_
