#ifndef FITNESS_UPDATE_RESULTS_LINE_H_
#define FITNESS_UPDATE_RESULTS_LINE_H_

#include <cstddef>
#include <cstdint>
#include <ios>
#include <ostream>
#include <string>
#include <string_view>

// One results line, built field by field the way a left-justified stream
// writes fields: each value, then blanks up to its field width; a value
// wider than its field is kept whole. Building it in one piece costs one
// write to the stream instead of one per field.
class Results_line {
 public:
  Results_line() { line_.reserve(64); }  // a line whose values fit needs 43

  void text(std::string_view value, std::size_t width);
  void character(char value) { line_.push_back(value); }
  void number(std::int32_t value, std::size_t width);
  // `value` in the notation and precision that `format` holds.
  void decimal(float value, const std::ios_base& format, std::size_t width);

  // Writes the line and a line end to `out`, then flushes it.
  void write_to(std::ostream& out);

  const std::string& str() const { return line_; }

 private:
  void pad_to(std::size_t start, std::size_t width);
  std::string line_;
};

// `value`, widened to double, as a stream with this notation (fixed,
// scientific, both for hexadecimal, or neither for general) and precision
// writes it; the stream's other flags are not consulted.
std::string decimal_text(float value, std::ios_base::fmtflags notation,
                         std::streamsize precision);

#endif  // FITNESS_UPDATE_RESULTS_LINE_H_
