#ifndef FITNESS_UPDATE_ORDINARY_FILE_H_
#define FITNESS_UPDATE_ORDINARY_FILE_H_

#include <string>
#include <string_view>

#include "failure.h"
#include "platform.h"

// Whether `path` names an ordinary file (no folder, device or pipe) that
// the program can open for reading. Opens it to see and closes it again;
// changes nothing, and a failure only makes the answer false.
bool is_readable_ordinary_file(const std::string& path);

// What opening `path` for reading finds there. Opens it to see and closes
// it again; changes nothing.
struct File_found {
  bool opens = false;    // something at `path` opens for reading
  bool missing = false;  // nothing is there (the open found no such file)
  // It opens and the system tells that it is no ordinary file (a folder, a
  // device or a pipe), or cannot tell that it is one; or it is a socket,
  // which never opens.
  bool not_ordinary = false;
  // What it is, when not_ordinary (kOther where the system cannot tell).
  platform::File_kind kind = platform::File_kind::kRegular;
  // The permission bits of what opens, unless it is not_ordinary; 0 where
  // the system keeps or tells none.
  unsigned mode = 0;
};
File_found look_at_file(const std::string& path);

// How a refusal says what a file of `kind` is where an ordinary file is
// wanted: "is a pipe, not a file", "is a device, not a file", "is a socket,
// not a file"; for a folder or anything else "is no ordinary file".
std::string not_a_file(platform::File_kind kind);

// The refusal of what a path opened as `fd` when the system tells that it
// is a pipe, a device or a socket (which fails the open: `fd` is then -1
// and `open_error` says so), for a file opened to be written or only read:
// kNotAFile or kNotAFileToRead with what it is, naming `file`; or
// kOpenToWriteFailed or kOpenToReadFailed with the system's error when it
// cannot tell what `fd` is. std::nullopt for an ordinary file or a folder
// (each caller refuses a folder as it must) and for an open that failed
// otherwise. Reads nothing, so nothing waits.
enum class Access { kRead, kWrite };
Outcome refusal_unless_file(int fd, const platform::Error& open_error,
                            const std::string& file, Access access);

#endif  // FITNESS_UPDATE_ORDINARY_FILE_H_
