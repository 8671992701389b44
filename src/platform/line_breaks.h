#ifndef FITNESS_UPDATE_LINE_BREAKS_H_
#define FITNESS_UPDATE_LINE_BREAKS_H_

#include <cstddef>
#include <string>
#include <string_view>

// Text for a console that breaks lines at its width wherever they reach
// it, mid-word too: `text` as it is written there from the column `column`
// (0 at a line's start) on a console `width` columns wide, each blank
// before a word that would reach the last column made a line end ("\r\n")
// instead, so that lines break between words. A word wider than a line
// stays as it is, for the console to break; the last column stays free, so
// that a line end never follows a line that the console has broken itself.
// Each character is one column; a line end ("\r" or "\n") starts at column
// 0 again. A width of 0 (not a console) leaves the text as it is.
std::wstring broken_between_words(std::wstring_view text, std::size_t column,
                                  std::size_t width);

#endif  // FITNESS_UPDATE_LINE_BREAKS_H_
