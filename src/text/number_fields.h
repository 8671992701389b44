#ifndef FITNESS_UPDATE_NUMBER_FIELDS_H_
#define FITNESS_UPDATE_NUMBER_FIELDS_H_

#include <cstdint>
#include <string_view>

// The conversions of a student line's number columns. text_to_real reads
// short decimals exactly without strtod (the common case, and the speed of
// the roster read); it must agree with strtod followed by a conversion to
// float, which number_fields_test and the fuzzers check. Neither ever fails:
// a field that holds no number gives 0, and whatever follows a number in the
// field is ignored.

// Leading white space, an optional sign, decimal digits with at most one
// full stop among or around them, an optional exponent (e or E, optional
// sign, digits). The decimal value is rounded to the nearest double, and that
// to the nearest float. No digit gives 0, or -0 after a minus sign; INF and
// NAN are letters and hold no digit. A magnitude beyond the largest float
// gives the largest float with the number's sign, so the result is always
// finite.
float text_to_real(std::string_view field);

// Leading white space, an optional sign, decimal digits. No digit gives 0.
// `field` is meant to be short (a student line gives at most two
// characters); a number beyond the 32-bit range gives the nearest bound.
std::int32_t text_to_integer(std::string_view field);

// Whether `field` holds a number for text_to_real: after the white space and
// the sign, a digit, or a full stop and a digit. (INF and NAN hold none.)
bool holds_real_number(std::string_view field);

// Whether `field`, after its white space and sign, spells INF or NAN (in
// any case), which text_to_real takes as letters.
bool spells_inf_or_nan(std::string_view field);

// Whether `field` holds a number for text_to_integer.
bool holds_integer_number(std::string_view field);

// Whether the whole of `text` is a decimal as a spreadsheet cell holds one:
// an optional sign, then digits with at most one full stop among or around
// them, at least one digit. (--import takes these; --export writes them as
// numbers.)
bool is_plain_decimal(std::string_view text);

// Whether the whole of `text` is an optional sign, then digits only.
bool is_plain_whole_number(std::string_view text);

#endif  // FITNESS_UPDATE_NUMBER_FIELDS_H_
