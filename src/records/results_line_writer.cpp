// A results line written field by field in its columns.

#include "results_line_writer.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>

void Results_line_writer::text(std::string_view value, std::size_t width) {
  if (!ready_ || out_.bad()) return;
  static constexpr char kBlanks[] = "                                ";
  std::streambuf& buffer = *out_.rdbuf();
  auto size = static_cast<std::streamsize>(value.size());
  bool ok = buffer.sputn(value.data(), size) == size;
  for (std::size_t pad = width > value.size() ? width - value.size() : 0;
       ok && pad > 0;) {
    std::size_t chunk = std::min(pad, sizeof kBlanks - 1);
    auto chunk_size = static_cast<std::streamsize>(chunk);
    ok = buffer.sputn(kBlanks, chunk_size) == chunk_size;
    pad -= chunk;
  }
  if (!ok) out_.setstate(std::ios_base::badbit);
}

void Results_line_writer::number(std::int32_t value, std::size_t width) {
  char digits[16];
  auto end = std::to_chars(digits, digits + sizeof digits, value).ptr;
  text(std::string_view(digits, static_cast<std::size_t>(end - digits)), width);
}

void Results_line_writer::decimal(float value, std::size_t width) {
  text(decimal_text(value, out_.flags() & std::ios_base::floatfield,
                    out_.precision()),
       width);
}

void Results_line_writer::end() {
  character('\n');
  out_.flush();
}

namespace {

// Two decimals by integer arithmetic: a float times 100 is exact in a
// double, and nearbyint rounds it half to even, as printf does with the
// exact value. Only for magnitudes whose hundredths fit 2^53.
bool fixed_two_decimals(float value, std::string& text) {
  double hundredths = static_cast<double>(value) * 100.0;
  if (!(std::fabs(hundredths) < 9007199254740992.0)) return false;
  auto rounded =
      static_cast<std::int64_t>(std::nearbyint(std::fabs(hundredths)));
  // Sign, whole part, point and two digits: written once into the string.
  char digits[32];
  char* end = digits;
  if (std::signbit(value)) *end++ = '-';
  end = std::to_chars(end, digits + sizeof digits, rounded / 100).ptr;
  *end++ = '.';
  *end++ = static_cast<char>('0' + rounded % 100 / 10);
  *end++ = static_cast<char>('0' + rounded % 10);
  text.assign(digits, end);
  return true;
}

template <typename... Args>
std::string printed(const char* format, Args... args) {
  int size = std::snprintf(nullptr, 0, format, args...);
  std::string text(static_cast<std::size_t>(size), '\0');
  std::snprintf(text.data(), text.size() + 1, format, args...);
  return text;
}

}  // namespace

std::string decimal_text(float value, std::ios_base::fmtflags notation,
                         std::streamsize precision) {
  std::string text;
  if (notation == std::ios_base::fixed && precision == 2 &&
      fixed_two_decimals(value, text)) {
    return text;
  }
  // Otherwise what the stream does itself: printf's conversion for the
  // notation.
  auto wide = static_cast<double>(value);
  auto digits = static_cast<int>(precision);
  switch (notation) {
    case std::ios_base::fixed:
      return printed("%.*f", digits, wide);
    case std::ios_base::scientific:
      return printed("%.*e", digits, wide);
    case std::ios_base::fixed | std::ios_base::scientific:
      return printed("%a", wide);
    default:
      return printed("%.*g", digits, wide);
  }
}
