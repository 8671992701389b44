/*
 * Reads a number from the front of a text field. Both conversions skip white space, take an
 * optional sign and the digits that follow, and ignore the rest. A bad field is not an error:
 * without digits it gives zero, and a value out of range gives the nearest limit.
 */
#include "field_conversion.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <string>

#include "whole_number.h"

namespace {

bool is_digit(char c) { return c >= '0' && c <= '9'; }

// Index of the first character of `field` at or after `i` that is no digit.
std::size_t skip_digits(std::string_view field, std::size_t i) {
  while (i < field.size() && is_digit(field[i])) ++i;
  return i;
}

// Index of the first character of `field` that is no white space.
std::size_t skip_white_space(std::string_view field) {
  std::size_t i = 0;
  while (i < field.size() &&
         is_white_space(static_cast<unsigned char>(field[i])))
    ++i;
  return i;
}

}  // namespace

float text_to_real(std::string_view field) {
  std::size_t start = skip_white_space(field);
  std::size_t i = start;
  bool negative = false;
  if (i < field.size() && (field[i] == '+' || field[i] == '-')) {
    negative = field[i] == '-';
    ++i;
  }
  std::size_t digits_start = i;
  i = skip_digits(field, i);
  std::size_t digit_count = i - digits_start;
  if (i < field.size() && field[i] == '.') {
    std::size_t after_point = i + 1;
    i = skip_digits(field, after_point);
    digit_count += i - after_point;
  }
  // A sign or a point alone is no number; a lone minus gives negative zero.
  if (digit_count == 0) return negative ? -0.0f : 0.0f;
  if (i < field.size() && (field[i] == 'e' || field[i] == 'E')) {
    std::size_t j = i + 1;
    if (j < field.size() && (field[j] == '+' || field[j] == '-')) ++j;
    std::size_t exponent_end = skip_digits(field, j);
    // An e without digits after it is left out: 2e+ reads as 2.
    if (exponent_end > j) i = exponent_end;
  }
  // What strtod sees is only the decimal number checked above.
  std::string number(field.substr(start, i - start));
  double wide = std::strtod(number.c_str(), nullptr);
  constexpr double kMax = std::numeric_limits<float>::max();
  // 1e99 does not fit a float and becomes the largest finite one, its sign kept.
  if (std::fabs(wide) > kMax)
    return static_cast<float>(std::copysign(kMax, wide));
  return static_cast<float>(wide);
}

std::int32_t text_to_integer(std::string_view field) {
  std::size_t i = skip_white_space(field);
  bool negative = false;
  if (i < field.size() && (field[i] == '+' || field[i] == '-')) {
    negative = field[i] == '-';
    ++i;
  }
  constexpr std::int64_t kLimit = std::int64_t{1} << 31;
  std::int64_t magnitude = 0;
  for (; i < field.size() && is_digit(field[i]); ++i) {
    // Capped after each digit, so the product stays far inside 64 bits however long the field is.
    magnitude = std::min(magnitude * 10 + (field[i] - '0'), kLimit);
  }
  std::int64_t value = negative ? -magnitude : magnitude;
  // -2147483648 is kept, while +2147483648 comes down to 2147483647.
  return static_cast<std::int32_t>(std::min(value, kLimit - 1));
}
