#ifndef FITNESS_UPDATE_TEXT_ENCODING_H_
#define FITNESS_UPDATE_TEXT_ENCODING_H_

#include <cstddef>
#include <string>
#include <string_view>

#include "utf8.h"  // is_utf8()

// The two ways a roster's names are written: UTF-8, or a single-byte ANSI
// code page (Windows-1252 in western Europe). Bytes only, independent of any
// locale.

// The letters (code points) of `text`, which is UTF-8; its bytes when it
// is not.
[[nodiscard]] std::size_t letter_count(std::string_view text);

// `text`, read as Windows-1252, in UTF-8. The five bytes that Windows-1252
// leaves undefined (81, 8D, 8F, 90, 9D) become the C1 controls of their
// value, as Windows itself maps them.
[[nodiscard]] std::string windows_1252_to_utf8(std::string_view text);

// `text` as it is shown and exported: as it stands when it is UTF-8,
// otherwise read as Windows-1252 (a file saved as "ANSI" text).
[[nodiscard]] std::string as_utf8(std::string_view text);

#endif  // FITNESS_UPDATE_TEXT_ENCODING_H_
