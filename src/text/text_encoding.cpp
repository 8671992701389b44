// UTF-8 and Windows-1252 text: letters counted, text converted.

#include "text_encoding.h"

namespace {

// Windows-1252 bytes 80-9F as code points; the rest equal their byte.
constexpr char16_t kHighControls[32] = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
    0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x008D, 0x017D, 0x008F,
    0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
    0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};

// Writes one to three bytes, enough for code points below 0x10000, and both the table's entries
// and plain bytes stay below that. For example 0x20AC becomes E2 82 AC.
void append_utf8(char32_t code, std::string& out) {
  if (code < 0x80) {
    out += static_cast<char>(code);
  } else if (code < 0x800) {
    out += static_cast<char>(0xC0 | (code >> 6));
    out += static_cast<char>(0x80 | (code & 0x3F));
  } else {
    out += static_cast<char>(0xE0 | (code >> 12));
    out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (code & 0x3F));
  }
}

}  // namespace

std::size_t letter_count(std::string_view text) {
  if (!is_utf8(text)) return text.size();
  std::size_t letters = 0;
  for (char c : text) {
    // Bytes of the form 10xxxxxx continue a letter begun earlier, so only the others count: C3 A9
    // is one letter.
    if ((static_cast<unsigned char>(c) & 0xC0) != 0x80) ++letters;
  }
  return letters;
}

std::string windows_1252_to_utf8(std::string_view text) {
  std::string out;
  // Most high bytes become two bytes of UTF-8; a few from the table need three, and the string
  // then grows if it must.
  out.reserve(text.size() * 2);
  for (char c : text) {
    auto byte = static_cast<unsigned char>(c);
    // From A0 up, and below 80, the byte is its own code point.
    char32_t code = byte >= 0x80 && byte < 0xA0 ? kHighControls[byte - 0x80]
                                                : char32_t{byte};
    append_utf8(code, out);
  }
  return out;
}

std::string as_utf8(std::string_view text) {
  return is_utf8(text) ? std::string(text) : windows_1252_to_utf8(text);
}
