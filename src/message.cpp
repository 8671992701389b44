#include "message.h"

#include <algorithm>

void report(std::ostream& err, std::string_view file, std::string_view reason) {
  err << "fitness_update: " << file << ": " << reason << std::endl;
}

std::string quoted(std::string_view text) {
  constexpr std::size_t kLongest = 60;
  std::string result = "\"";
  if (text.size() <= kLongest) {
    result.append(text);
  } else {
    result.append(text.substr(0, kLongest)).append("...");
  }
  result.push_back('"');
  return result;
}

std::string why_not_whole_number(std::string_view text) {
  bool has_digit = std::any_of(text.begin(), text.end(),
                               [](char c) { return c >= '0' && c <= '9'; });
  return quoted(text) + (has_digit
                             ? " is out of range (-2147483648 to 2147483647)"
                             : " is not a whole number");
}
