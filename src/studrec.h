#ifndef FITNESS_UPDATE_STUDREC_H_
#define FITNESS_UPDATE_STUDREC_H_

#include <cstdint>
#include <istream>
#include <string>

// One student's roster data, a plain value.
//
// A student line of the roster holds, in fixed columns counted from 1:
//   1-25 name (kept as it stands, blanks included), 26 sex (M is male, any
//   other character female), 27-31 a decimal number, 32-33 a whole number,
//   34 on ignored.
// A line needs at least 31 characters; a line of 31 has an empty whole-number
// field, which gives 0.
class Studrec {
 public:
  static constexpr std::size_t kMinLineLength = 31;

  // Reads one line from `in` and takes all four fields from it. On a line
  // shorter than kMinLineLength, or when no line is left, sets failbit on `in`
  // and leaves the record unchanged. The stream then stands after that line.
  void read_record(std::istream& in);

  // Replaces the four fields by those of `record`, as they are held.
  void set_record(Studrec record);

  std::string name;
  char sex = ' ';
  float decimal_field = 0;
  std::int32_t integer_field = 0;
};

#endif  // FITNESS_UPDATE_STUDREC_H_
