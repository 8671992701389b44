#ifndef FITNESS_UPDATE_UTF8_H_
#define FITNESS_UPDATE_UTF8_H_

// The one check of UTF-8 in the program, shared by the console code of the
// platform and the text above it: well formed, no overlong form, no
// surrogate, nothing past U+10FFFF.

#include <cstddef>
#include <string_view>

// Whether `text` is UTF-8 but for a sequence that its end cuts short, whose
// bytes then go to *open_tail (0 when none is cut short). A text that is not
// UTF-8 before its end gives false, *open_tail 0.
[[nodiscard]] bool utf8_but_tail(std::string_view text, std::size_t* open_tail);

// Whether `text` is UTF-8 whole.
[[nodiscard]] bool is_utf8(std::string_view text);

#endif  // FITNESS_UPDATE_UTF8_H_
