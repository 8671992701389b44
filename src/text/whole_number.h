#ifndef FITNESS_UPDATE_WHOLE_NUMBER_H_
#define FITNESS_UPDATE_WHOLE_NUMBER_H_

// A whole number read as the stream would, from text.

#include <cstdint>
#include <istream>
#include <string>
#include <string_view>

// Where the digits may stand after a sign.
enum class After_sign {
  kAnyWhiteSpace,  // after any white space, line ends included
  kSameLine,       // on the sign's line: after blanks and tabs only
};

// Reads a whole number from `in`, the way the roster's count and the
// operator's counts are read: white space (line ends included) is skipped,
// then one optional + or -, then white space again (with kSameLine only
// blanks and tabs, so that a sign ending its line has no digit), then decimal
// digits up to the first character that is not a digit, which stays unread.
// While `in` is good its tied stream is flushed first.
//
// On success stores the number in `value` and returns true; eofbit is set
// when the input ends right after the digits. With no digit, or a number
// outside the signed 32-bit range, or `in` not good to begin with, sets
// failbit (and eofbit at the end of the input), leaves `value` unchanged and
// returns false. What the read consumed stays consumed; `taken`, when given,
// receives it less the leading white space (the sign, the blanks after it and
// the digits), for quoting in a message.
[[nodiscard]] bool read_whole_number(
    std::istream& in, std::int32_t& value, std::string* taken = nullptr,
    After_sign after_sign = After_sign::kAnyWhiteSpace);

// Whether a whole-number read that consumed `taken` took any digit.
bool took_digits(std::string_view taken);

#endif  // FITNESS_UPDATE_WHOLE_NUMBER_H_
