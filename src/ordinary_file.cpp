#include "ordinary_file.h"

#include "platform.h"

bool is_readable_ordinary_file(const std::string& path) {
  platform::Error error;
  int fd = platform::open_for_reading(path.c_str(), &error);
  if (fd < 0) return false;
  platform::File_info info;
  bool regular = platform::file_info(fd, &info, &error) && info.regular;
  (void)platform::close(fd, &error);
  return regular;
}

File_found look_at_file(const std::string& path) {
  File_found found;
  platform::Error error;
  int fd = platform::open_for_reading(path.c_str(), &error);
  if (fd < 0) {
    found.missing = error.kind == platform::Error_kind::kNotFound;
    return found;
  }
  found.opens = true;
  platform::File_info info;
  if (platform::file_info(fd, &info, &error) && !info.regular) {
    found.not_ordinary = true;
  } else {
    found.mode = info.mode;
  }
  (void)platform::close(fd, &error);
  return found;
}
