#include "save_file.h"

#include <cerrno>
#include <cstdint>

#include "platform.h"

namespace {

// Writes all of `bytes` to `fd`.
bool write_all(int fd, std::string_view bytes, int& error) {
  while (!bytes.empty()) {
    std::int64_t n =
        platform::write_some(fd, bytes.data(), bytes.size(), &error);
    if (n < 0) return false;
    bytes.remove_prefix(static_cast<std::size_t>(n));
  }
  return true;
}

}  // namespace

bool save_whole_file(const std::string& path, std::string_view bytes,
                     unsigned mode, int& error) {
  // A name that an earlier crash left behind is passed over, not reused.
  constexpr int kNamesTried = 100;
  std::string temporary;
  int fd = -1;
  for (int i = 0; i < kNamesTried && fd < 0; ++i) {
    temporary = path + ".new" + std::to_string(i);
    fd = platform::create_exclusive(temporary.c_str(), mode, &error);
    if (fd < 0 && error != EEXIST) return false;
  }
  if (fd < 0) return false;
  bool ok = write_all(fd, bytes, error) && platform::sync(fd, &error);
  int close_error = 0;
  if (!platform::close(fd, &close_error) && ok) {
    error = close_error;
    ok = false;
  }
  ok =
      ok && platform::rename_replacing(temporary.c_str(), path.c_str(), &error);
  if (!ok) platform::remove_file(temporary.c_str());
  return ok;
}
