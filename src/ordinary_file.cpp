/*
 * Opens a path once and questions the descriptor, not the path again, so every answer concerns the
 * same file.
 */
#include "ordinary_file.h"

#include "platform.h"

File_found look_at_file(const std::string& path) {
  File_found found;
  platform::Error error;
  int fd = platform::open_for_reading(path.c_str(), &error);
  if (fd < 0) {
    // Any other failure, such as refused permission, leaves both missing and opens false.
    found.missing = error.kind == platform::Error_kind::kNotFound;
    return found;
  }
  found.opens = true;
  platform::File_info info;
  if (platform::file_info(fd, &info, &error) && info.regular) {
    found.mode = info.mode;
  } else {
    found.not_ordinary = true;  // or the system cannot tell that it is one
  }
  (void)platform::close(fd, &error);
  return found;
}

bool is_readable_ordinary_file(const std::string& path) {
  const File_found found = look_at_file(path);
  // A failed open leaves not_ordinary false, so opens must be tested too.
  return found.opens && !found.not_ordinary;
}
