#ifndef FITNESS_UPDATE_WRITTEN_AT_H_
#define FITNESS_UPDATE_WRITTEN_AT_H_

#include <cstdint>
#include <string>

// When a file was last written, as a teacher reads it in a message or a
// table: "Mon 14 Dec 2026 10:42", in this computer's local time, from
// `seconds` since 1970 (UTC); "at an unknown time" when the clock cannot
// tell it.
std::string written_at(std::int64_t seconds);

#endif  // FITNESS_UPDATE_WRITTEN_AT_H_
