// Lines broken between words for a console's width.

#include "line_breaks.h"

namespace {

// The second half of a UTF-16 surrogate pair, which takes no column.
bool second_half(wchar_t c) { return c >= 0xDC00 && c <= 0xDFFF; }

}  // namespace

std::wstring broken_between_words(std::wstring_view text, std::size_t column,
                                  std::size_t width) {
  if (width < 2) return std::wstring(text);
  const std::size_t last = width - 1;  // columns a line may fill
  std::wstring out;
  out.reserve(text.size() + 8);
  // Where in `out` the blank before the word being written stands, or npos.
  std::size_t blank = std::wstring::npos;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const wchar_t c = text[i];
    if (c == L'\r' || c == L'\n') {
      out += c;
      column = 0;
      blank = std::wstring::npos;
      continue;
    }
    if (c == L' ') {
      out += c;
      blank = out.size() - 1;
      // A blank in the last column stays the place to break at; blanks past
      // it are on the next line.
      if (++column > width) {
        column = 1;
        blank = out.size() - 1;
      }
      continue;
    }
    // The start of a word: does it fit before the last column?
    if (i == 0 || text[i - 1] == L' ') {
      std::size_t end = i;
      std::size_t wide = 0;
      while (end < text.size() && text[end] != L' ' && text[end] != L'\r' &&
             text[end] != L'\n') {
        if (!second_half(text[end])) ++wide;
        ++end;
      }
      if (blank != std::wstring::npos && column + wide > last && wide <= last) {
        // Only the blank stands after it: the word starts the new line.
        out.replace(blank, 1, L"\r\n");
        column = 0;
      }
    }
    out += c;
    if (!second_half(c) && ++column == width) {
      column = 0;
      blank = std::wstring::npos;
    }
  }
  return out;
}
