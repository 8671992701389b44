// The conversions of a student line's number columns.

#include "number_fields.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <string>

#include "characters.h"

namespace {

// Whole numbers below this are exact in a double, and so are these powers.
constexpr std::uint64_t kExactDigitsLimit = std::uint64_t{1} << 49;
constexpr double kPowersOfTen[] = {
    1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,  1e8,  1e9,  1e10, 1e11,
    1e12, 1e13, 1e14, 1e15, 1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};

// Index of the first character of `field` that is no white space.
std::size_t skip_white_space(std::string_view field) {
  std::size_t i = 0;
  while (i < field.size() &&
         is_white_space(static_cast<unsigned char>(field[i])))
    ++i;
  return i;
}

// Index of the first character after the white space and an optional sign.
std::size_t skip_to_digits(std::string_view field) {
  std::size_t i = skip_white_space(field);
  if (i < field.size() && (field[i] == '+' || field[i] == '-')) ++i;
  return i;
}

bool is_digit_at(std::string_view field, std::size_t i) {
  return i < field.size() && is_digit(field[i]);
}

}  // namespace

bool holds_real_number(std::string_view field) {
  std::size_t i = skip_to_digits(field);
  return is_digit_at(field, i) ||
         (i < field.size() && field[i] == '.' && is_digit_at(field, i + 1));
}

bool spells_inf_or_nan(std::string_view field) {
  std::string_view letters = field.substr(skip_to_digits(field), 3);
  if (letters.size() < 3) return false;
  char lower[3];
  for (std::size_t i = 0; i < 3; ++i) {
    lower[i] = static_cast<char>(letters[i] | 0x20);
  }
  std::string_view word(lower, 3);
  return word == "inf" || word == "nan";
}

bool holds_integer_number(std::string_view field) {
  return is_digit_at(field, skip_to_digits(field));
}

namespace {

// The usual field: digits, a full stop among or around them, nothing
// before; what follows is ignored unless it starts an exponent. The same
// digits and scale as text_to_real() takes, so the same one rounding.
// False for any other field.
bool usual_decimal(std::string_view field, float* value) {
  if (field.empty() || field.size() > 8 ||
      !(is_digit(field[0]) || field[0] == '.')) {
    return false;
  }
  std::uint32_t digits = 0;
  int digit_count = 0;
  int scale = 0;
  std::size_t i = 0;
  for (; i < field.size() && is_digit(field[i]); ++i, ++digit_count) {
    digits = digits * 10 + static_cast<std::uint32_t>(field[i] - '0');
  }
  if (i < field.size() && field[i] == '.') {
    for (++i; i < field.size() && is_digit(field[i]); ++i, ++digit_count) {
      digits = digits * 10 + static_cast<std::uint32_t>(field[i] - '0');
      --scale;
    }
  }
  if (digit_count == 0 ||
      (i < field.size() && (field[i] == 'e' || field[i] == 'E'))) {
    return false;
  }
  const auto mantissa = static_cast<double>(digits);
  *value = static_cast<float>(scale == 0 ? mantissa * kPowersOfTen[0]
                                         : mantissa / kPowersOfTen[-scale]);
  return true;
}

}  // namespace

float text_to_real(std::string_view field) {
  if (float value = 0; usual_decimal(field, &value)) return value;
  std::size_t start = skip_white_space(field);
  std::size_t i = start;
  bool negative = false;
  if (i < field.size() && (field[i] == '+' || field[i] == '-')) {
    negative = field[i] == '-';
    ++i;
  }
  // The digits, read as one whole number, and where the point stood.
  std::uint64_t digits = 0;
  int digit_count = 0;
  int scale = 0;  // the number is digits * 10^scale
  bool exact = true;
  auto take_digits = [&](bool after_point) {
    for (; i < field.size() && is_digit(field[i]); ++i) {
      ++digit_count;
      if (digits < kExactDigitsLimit) {
        digits = digits * 10 + static_cast<std::uint64_t>(field[i] - '0');
        if (after_point) --scale;
      } else {
        exact = false;
      }
    }
  };
  take_digits(false);
  if (i < field.size() && field[i] == '.') {
    ++i;
    take_digits(true);
  }
  if (digit_count == 0) return negative ? -0.0f : 0.0f;
  std::size_t end = i;
  if (i < field.size() && (field[i] == 'e' || field[i] == 'E')) {
    std::size_t j = i + 1;
    bool negative_exponent = false;
    if (j < field.size() && (field[j] == '+' || field[j] == '-')) {
      negative_exponent = field[j] == '-';
      ++j;
    }
    int exponent = 0;
    std::size_t exponent_start = j;
    for (; j < field.size() && is_digit(field[j]); ++j) {
      if (exponent < 100000) exponent = exponent * 10 + (field[j] - '0');
    }
    if (j > exponent_start) {
      end = j;
      scale += negative_exponent ? -exponent : exponent;
    }
  }

  double wide;
  if (exact && scale >= -22 && scale <= 22) {
    // Both operands are exact doubles, so the one rounding of the product or
    // quotient gives the double nearest to the decimal number.
    auto mantissa = static_cast<double>(digits);
    wide = scale >= 0 ? mantissa * kPowersOfTen[scale]
                      : mantissa / kPowersOfTen[-scale];
    if (negative) wide = -wide;
  } else {
    // What strtod sees is only the decimal number checked above.
    std::string number(field.substr(start, end - start));
    wide = std::strtod(number.c_str(), nullptr);
  }
  constexpr double kMax = std::numeric_limits<float>::max();
  if (std::fabs(wide) > kMax) {
    return static_cast<float>(std::copysign(kMax, wide));
  }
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
    magnitude = std::min(magnitude * 10 + (field[i] - '0'), kLimit);
  }
  std::int64_t value = negative ? -magnitude : magnitude;
  return static_cast<std::int32_t>(std::min(value, kLimit - 1));
}

bool is_plain_decimal(std::string_view text) {
  std::size_t i = !text.empty() && (text[0] == '+' || text[0] == '-') ? 1 : 0;
  bool digits = false;
  bool point = false;
  for (; i < text.size(); ++i) {
    if (text[i] >= '0' && text[i] <= '9') {
      digits = true;
    } else if (text[i] == '.' && !point) {
      point = true;
    } else {
      return false;
    }
  }
  return digits;
}

bool is_plain_whole_number(std::string_view text) {
  std::size_t i = !text.empty() && (text[0] == '+' || text[0] == '-') ? 1 : 0;
  if (i == text.size()) return false;
  for (; i < text.size(); ++i) {
    if (text[i] < '0' || text[i] > '9') return false;
  }
  return true;
}
