#ifndef FITNESS_UPDATE_ROSTER_ENCODING_H_
#define FITNESS_UPDATE_ROSTER_ENCODING_H_

#include <cstddef>
#include <string_view>

namespace platform {
struct Error;
}  // namespace platform

// A roster saved as UTF-16 (what Windows editors call "Unicode") holds a NUL
// byte beside every ASCII character, so its columns and its count cannot be
// read; it is told apart by its first bytes and refused.

// What is said about such a roster, after "fitness_update: store.dat: ".
inline constexpr std::string_view kSavedAsUtf16 =
    "saved as UTF-16 (\"Unicode\"); save it as UTF-8 or ANSI text and run "
    "again";

// The most first bytes of a roster that saved_as_utf16 looks at.
inline constexpr std::size_t kRosterHeadSize = 4096;

// Whether `head`, the first bytes of a roster as they stand in the file (no
// line end changed, no byte order mark dropped), show a file saved as UTF-16:
// a UTF-16 byte order mark (FF FE or FE FF) at its start, or a NUL byte in its
// first line. The first line ends at the first line feed, or at the end of
// `head`; nothing after it, or after kRosterHeadSize bytes, is looked at.
[[nodiscard]] bool saved_as_utf16(std::string_view head);

// Reads the first bytes of the regular file open on `fd`, which stands at its
// start, sets *utf16 to what saved_as_utf16 says of them and moves `fd` back
// to the start, so that a reading of the roster sees all of it. A descriptor
// that is no regular file (a pipe, a device, a folder) is neither read nor
// moved, and *utf16 is false: its reading reports its own errors. Returns
// false when the file cannot be examined, read or moved back, with the
// platform's error number in *error; *utf16 is then false and the position
// unknown.
[[nodiscard]] bool roster_saved_as_utf16(int fd, bool* utf16,
                                         platform::Error* error);

#endif  // FITNESS_UPDATE_ROSTER_ENCODING_H_
