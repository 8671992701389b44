// A results line written field by field in its columns.

#include "results_line_writer.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstring>

bool Results_line_writer::spill() {
  if (failed_ || !ready_) return false;
  const auto size = static_cast<std::streamsize>(used_);
  used_ = 0;
  if (size > 0 && out_.rdbuf()->sputn(line_, size) != size) {
    failed_ = true;
    out_.setstate(std::ios_base::badbit);
  }
  return !failed_;
}

void Results_line_writer::text_past_buffer(std::string_view value,
                                           std::size_t pad) {
  if (failed_ || !ready_) return;
  if (value.size() + pad > kSize - used_ && !spill()) return;
  if (value.size() + pad <= kSize - used_) {  // the usual case: it fits
    std::memcpy(line_ + used_, value.data(), value.size());
    std::memset(line_ + used_ + value.size(), ' ', pad);
    used_ += value.size() + pad;
    return;
  }
  // Longer than the buffer: straight to the stream's, the blanks through
  // the buffer.
  auto size = static_cast<std::streamsize>(value.size());
  if (out_.rdbuf()->sputn(value.data(), size) != size) {
    failed_ = true;
    out_.setstate(std::ios_base::badbit);
    return;
  }
  for (std::size_t left = pad; left > 0;) {
    std::size_t chunk = std::min(left, kSize);
    std::memset(line_, ' ', chunk);
    used_ = chunk;
    if (!spill()) return;
    left -= chunk;
  }
}

void Results_line_writer::any_number(std::int32_t value, std::size_t width) {
  char digits[16];
  auto end = std::to_chars(digits, digits + sizeof digits, value).ptr;
  text(std::string_view(digits, static_cast<std::size_t>(end - digits)), width);
}

namespace {

// Two decimals by integer arithmetic: a float times 100 is exact in a
// double, and it is rounded half to even by hand (the whole part is exact,
// and so is the rest), as printf does with the exact value. Only for
// magnitudes whose hundredths fit 2^53; `to` holds at least 24 bytes.
// Returns the length, 0 when the magnitude is too large.
std::size_t fixed_two_decimals(float value, char* to) {
  const double magnitude = std::fabs(static_cast<double>(value) * 100.0);
  if (!(magnitude < 9007199254740992.0)) return 0;
  auto rounded = static_cast<std::int64_t>(magnitude);
  const double rest = magnitude - static_cast<double>(rounded);
  if (rest > 0.5 || (rest == 0.5 && rounded % 2 == 1)) ++rounded;
  char* end = to;
  if (std::signbit(value)) *end++ = '-';
  if (rounded < 100000) {  // the usual field: its digits directly
    const auto small = static_cast<std::uint32_t>(rounded);
    const std::uint32_t whole = small / 100;
    if (whole >= 100) *end++ = static_cast<char>('0' + whole / 100);
    if (whole >= 10) *end++ = static_cast<char>('0' + whole / 10 % 10);
    *end++ = static_cast<char>('0' + whole % 10);
    *end++ = '.';
    *end++ = static_cast<char>('0' + small / 10 % 10);
    *end++ = static_cast<char>('0' + small % 10);
    return static_cast<std::size_t>(end - to);
  }
  end = std::to_chars(end, to + 24, rounded / 100).ptr;
  *end++ = '.';
  *end++ = static_cast<char>('0' + rounded % 100 / 10);
  *end++ = static_cast<char>('0' + rounded % 10);
  return static_cast<std::size_t>(end - to);
}

}  // namespace

void Results_line_writer::decimal(float value, std::size_t width) {
  const std::ios_base::fmtflags notation =
      out_.flags() & std::ios_base::floatfield;
  // The usual notation, straight into the line.
  if (notation == std::ios_base::fixed && out_.precision() == 2 &&
      kSize - used_ >= 24 + width && ready_ && !failed_) {
    char* const start = line_ + used_;
    if (std::size_t n = fixed_two_decimals(value, start)) {
      for (; n < width; ++n) start[n] = ' ';
      used_ += n;
      return;
    }
  }
  any_decimal(value, width);
}

void Results_line_writer::any_decimal(float value, std::size_t width) {
  const std::ios_base::fmtflags notation =
      out_.flags() & std::ios_base::floatfield;
  char digits[64];
  std::size_t size =
      decimal_chars(value, notation, out_.precision(), digits, sizeof digits);
  if (size > 0) {
    text(std::string_view(digits, size), width);
  } else {
    text(decimal_text(value, notation, out_.precision()), width);
  }
}

void Results_line_writer::end() {
  if (failed_ || !ready_) return;
  character('\n');
  if (spill() && out_.rdbuf()->pubsync() == -1) {
    out_.setstate(std::ios_base::badbit);
  }
}

namespace {

// printf's conversion for the notation, as the stream does it.
template <typename Print>
auto with_format(std::ios_base::fmtflags notation, Print print) {
  switch (notation) {
    case std::ios_base::fixed:
      return print("%.*f");
    case std::ios_base::scientific:
      return print("%.*e");
    case std::ios_base::fixed | std::ios_base::scientific:
      return print("%a");
    default:
      return print("%.*g");
  }
}

// snprintf of `value` with `format`, its precision `digits` unless the
// format takes none.
int print_to(char* to, std::size_t size, const char* format, int digits,
             double value) {
  // A null `to` with a size of 0 only measures, as snprintf allows.
  if (std::strcmp(format, "%a") == 0) {
    // cppcheck-suppress nullPointer
    return std::snprintf(to, size, format, value);
  }
  // cppcheck-suppress nullPointer
  return std::snprintf(to, size, format, digits, value);
}

}  // namespace

std::size_t decimal_chars(float value, std::ios_base::fmtflags notation,
                          std::streamsize precision, char* to,
                          std::size_t size) {
  if (notation == std::ios_base::fixed && precision == 2 && size >= 24) {
    if (std::size_t n = fixed_two_decimals(value, to)) return n;
  }
  auto wide = static_cast<double>(value);
  auto digits = static_cast<int>(precision);
  int n = with_format(notation, [&](const char* format) {
    return print_to(to, size, format, digits, wide);
  });
  if (n <= 0 || static_cast<std::size_t>(n) >= size) return 0;
  return static_cast<std::size_t>(n);
}

std::string decimal_text(float value, std::ios_base::fmtflags notation,
                         std::streamsize precision) {
  if (notation == std::ios_base::fixed && precision == 2) {
    char fixed[24];
    if (std::size_t n = fixed_two_decimals(value, fixed)) {
      return std::string(fixed, n);
    }
  }
  char digits[64];
  if (std::size_t n =
          decimal_chars(value, notation, precision, digits, sizeof digits)) {
    return std::string(digits, n);
  }
  auto wide = static_cast<double>(value);
  auto digits_wanted = static_cast<int>(precision);
  return with_format(notation, [&](const char* format) {
    int size = print_to(nullptr, 0, format, digits_wanted, wide);
    std::string text(static_cast<std::size_t>(size), '\0');
    print_to(text.data(), text.size() + 1, format, digits_wanted, wide);
    return text;
  });
}
