#ifndef FITNESS_UPDATE_STUDREC_H_
#define FITNESS_UPDATE_STUDREC_H_

// A student's four roster fields: the record every student line fills.

#include <cstddef>
#include <cstdint>
#include <istream>
#include <string>
#include <string_view>

class Results_line_writer;

// One student's roster data, a plain value.
//
// A student line of the roster holds, in fixed columns counted from 1 (in
// bytes):
//   1-25 name (kept as it stands, blanks included), 26 sex (M is male, any
//   other character female), 27-31 a decimal number, 32-33 a whole number,
//   34 on ignored.
// A line needs at least 31 characters; a line of 31 has an empty whole-number
// field, which gives 0. Results lines begin with the same four fields in the
// same widths.
class Studrec {
 public:
  static constexpr std::size_t kNameWidth = 25;
  static constexpr std::size_t kSexWidth = 1;
  static constexpr std::size_t kDecimalWidth = 5;
  static constexpr std::size_t kIntegerWidth = 2;
  // Where each field starts, counted from 0.
  static constexpr std::size_t kSexOffset = kNameWidth;
  static constexpr std::size_t kDecimalOffset = kSexOffset + kSexWidth;
  static constexpr std::size_t kIntegerOffset = kDecimalOffset + kDecimalWidth;
  // A line reaches the last column of the decimal field; the whole-number
  // field may be short or empty.
  static constexpr std::size_t kMinLineLength = kIntegerOffset;
  // The results that follow these fields in a results line.
  static constexpr std::size_t kRunTimeWidth = 5;
  static constexpr std::size_t kCountWidth = 2;  // chin-ups and sit-ups

  // Whether a line of `length` bytes holds the four fields.
  static constexpr bool holds_fields(std::size_t length) {
    return length >= kMinLineLength;
  }
  // Takes all four fields from `columns`, a line that holds_fields().
  void take_fields(std::string_view columns);

  // Reads one line from `in` and takes all four fields from it. On a line
  // shorter than kMinLineLength, or when no line is left, sets failbit on `in`
  // and leaves the record unchanged. The stream then stands after that line.
  void read_record(std::istream& in);

  // Replaces the four fields by those of `record` (a copy: the caller's
  // record stays as it is), as they are held.
  void set_record(Studrec record);

  // Writes the four fields as a results line begins: name and sex as they
  // stand, the decimal field in the notation the line's stream holds, the
  // whole-number field; each left-justified in its width.
  void write_roster_fields(Results_line_writer& line) const;

  std::string name;
  char sex = ' ';
  float decimal_field = 0;
  std::int32_t integer_field = 0;
};

#endif  // FITNESS_UPDATE_STUDREC_H_
