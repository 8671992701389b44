#ifndef FITNESS_UPDATE_ROSTER_ENCODING_H_
#define FITNESS_UPDATE_ROSTER_ENCODING_H_

// The encoding a roster's names are read in on this system.

#include <cstddef>
#include <string>
#include <string_view>

namespace platform {
struct Error;
}  // namespace platform

// A text file saved as UTF-16 (what Windows editors call "Unicode") holds a
// NUL byte beside every ASCII character, so the columns and the count of a
// roster, or the cells of a CSV file, cannot be read; it is told apart by its
// first bytes and refused.

// The most first bytes of a file that saved_as_utf16 looks at.
inline constexpr std::size_t kRosterHeadSize = 4096;

// Whether `head`, the first bytes of a file as they stand (no line end
// changed, no byte order mark dropped), show a file saved as UTF-16: a UTF-16
// byte order mark (FF FE or FE FF) at its start, or a NUL byte in its first
// line. The first line ends at the first line feed or carriage return, or at
// the end of `head`; nothing after it, or after kRosterHeadSize bytes, is
// looked at.
[[nodiscard]] bool saved_as_utf16(std::string_view head);

// The files that are refused as UTF-16, each with its own advice.
enum class Utf16_file { kRoster, kCsv };

// What is said about such a file, after "fitness_update: FILE: ": that it is
// UTF-16 and how to save it instead.
std::string saved_as_utf16_advice(Utf16_file file);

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
