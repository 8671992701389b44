// A whole number read as the stream would, from text.

#include "whole_number.h"

#include <algorithm>
#include <limits>

#include "characters.h"

namespace {

using Traits = std::istream::traits_type;

// Skips white space; returns the first other character, left unread, or eof.
int skip_white_space(std::streambuf& in) {
  int c = in.sgetc();
  while (c != Traits::eof() && is_white_space(c)) c = in.snextc();
  return c;
}

}  // namespace

bool read_whole_number(std::istream& in, std::int32_t& value,
                       std::string* taken, After_sign after_sign) {
  if (taken != nullptr) taken->clear();
  std::istream::sentry ready(in, /*noskipws=*/true);
  if (!ready) return false;
  std::streambuf& buffer = *in.rdbuf();

  auto take = [&](int c) {
    if (taken != nullptr) taken->push_back(Traits::to_char_type(c));
    return buffer.snextc();
  };
  int c = skip_white_space(buffer);
  bool negative = false;
  if (c == '+' || c == '-') {
    negative = c == '-';
    c = take(c);
    auto skipped = [after_sign](int next) {
      return next != Traits::eof() &&
             (after_sign == After_sign::kSameLine ? is_blank(next)
                                                  : is_white_space(next));
    };
    while (skipped(c)) c = take(c);
  }
  // The magnitude may reach 2^31 for a negative number; count on in 64 bits
  // and stop counting once past that.
  constexpr std::uint64_t kLimit = std::uint64_t{1} << 31;
  std::uint64_t magnitude = 0;
  bool any_digit = false;
  while (is_digit(c)) {
    any_digit = true;
    if (magnitude <= kLimit) magnitude = magnitude * 10 + (c - '0');
    c = take(c);
  }

  std::ios_base::iostate state = std::ios_base::goodbit;
  if (c == Traits::eof()) state |= std::ios_base::eofbit;
  bool fits = magnitude < kLimit || (negative && magnitude == kLimit);
  if (any_digit && fits) {
    value =
        negative
            ? static_cast<std::int32_t>(-static_cast<std::int64_t>(magnitude))
            : static_cast<std::int32_t>(magnitude);
  } else {
    state |= std::ios_base::failbit;
  }
  in.setstate(state);
  return !(state & std::ios_base::failbit);
}

bool took_digits(std::string_view taken) {
  return std::any_of(taken.begin(), taken.end(),
                     [](char c) { return is_digit(c); });
}
