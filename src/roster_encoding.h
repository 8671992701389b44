#ifndef FITNESS_UPDATE_ROSTER_ENCODING_H_
#define FITNESS_UPDATE_ROSTER_ENCODING_H_

#include <string_view>

// Whether a file whose first bytes are `head` was saved as UTF-16: it starts
// with a UTF-16 byte order mark (FF FE or FE FF), or its first line holds a
// NUL byte.
bool saved_as_utf16(std::string_view head);

// What a stop says of such a file.
inline constexpr std::string_view kUtf16Reason =
    "saved as UTF-16 (\"Unicode\"); save it as UTF-8 or ANSI text and run "
    "again";

#endif  // FITNESS_UPDATE_ROSTER_ENCODING_H_
