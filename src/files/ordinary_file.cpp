// Whether a path names an ordinary file the program can read.

#include "ordinary_file.h"

// Classifies what a path or descriptor leads to by asking the system about the open descriptor.
// look_at_file() owns the descriptor it opens, and is_readable_ordinary_file() reduces its finding
// to yes or no; refusal_unless_file() judges its caller's descriptor and leaves it open. Both look
// for a socket in the open's error.
File_found look_at_file(const std::string& path) {
  File_found found;
  platform::Error error;
  int fd = platform::open_for_reading(path.c_str(), &error);
  if (fd < 0) {
    found.missing = error.kind == platform::Error_kind::kNotFound;
    if (error.kind == platform::Error_kind::kIsSocket) {
      found.not_ordinary = true;
      found.kind = platform::File_kind::kSocket;
    }
    return found;
  }
  found.opens = true;
  platform::File_info info;
  if (platform::file_info(fd, &info, &error) && info.regular) {
    found.mode = info.mode;
  } else {
    found.not_ordinary = true;  // or the system cannot tell that it is one
    // The kind in `info` counts only when the query succeeded, so a recorded error gives kOther
    // instead.
    found.kind = error.failed() ? platform::File_kind::kOther : info.kind;
  }
  (void)platform::close(fd, &error);
  return found;
}

bool is_readable_ordinary_file(const std::string& path) {
  const File_found found = look_at_file(path);
  // Both tests are needed: a folder that opens sets `opens` and `not_ordinary` alike.
  return found.opens && !found.not_ordinary;
}

std::string not_a_file(platform::File_kind kind) {
  switch (kind) {
    case platform::File_kind::kPipe:
      return "is a pipe, not a file";
    case platform::File_kind::kDevice:
      return "is a device, not a file";
    case platform::File_kind::kSocket:
      return "is a socket, not a file";
    default:
      return "is no ordinary file";
  }
}

Outcome refusal_unless_file(int fd, const platform::Error& open_error,
                            const std::string& file, Access access) {
  using What = Failure::What;
  const bool write = access == Access::kWrite;
  Failure refusal;
  refusal.file = file;
  // Stands for the failed open below, which has no descriptor to ask; an open one overwrites it
  // with its own kind.
  refusal.kind = platform::File_kind::kSocket;
  if (fd < 0) {
    // Any other failed open, such as a missing file, is left to the caller, who holds
    // `open_error`.
    if (open_error.kind != platform::Error_kind::kIsSocket) return std::nullopt;
  } else {
    platform::File_info info;
    if (!platform::file_info(fd, &info, &refusal.error)) {
      refusal.what = write ? What::kOpenToWriteFailed : What::kOpenToReadFailed;
      return refusal;
    }
    if (info.kind == platform::File_kind::kRegular ||
        info.kind == platform::File_kind::kFolder) {
      return std::nullopt;
    }
    refusal.kind = info.kind;
  }
  refusal.what = write ? What::kNotAFile : What::kNotAFileToRead;
  return refusal;
}
