/*
 * Writes a file under a temporary name and renames it onto its path only when it is complete.
 * create() opens and locks the temporary, write() or copy_from() fills it, and commit() syncs,
 * closes and renames it, in that order. Until the rename, abandon() can drop the work and leave
 * path_ untouched.
 */
#include "save_file.h"

#include "platform.h"

bool New_file::create(const std::string& path, unsigned mode, int* error) {
  abandon();
  path_ = path;
  temporary_ = temporary_for(path);
  busy_ = false;
  int leftover = platform::open_for_reading(temporary_.c_str(), error);
  if (leftover >= 0) {
    // A leftover whose lock is held belongs to a running program and is left alone; one that can
    // be locked has no owner and is removed, so that the exclusive create below can succeed.
    busy_ = platform::lock(leftover, /*exclusive=*/true, error) ==
            platform::Lock::kBusy;
    int ignored = 0;
    (void)platform::close(leftover, &ignored);
    if (busy_) {
      temporary_.clear();
      return false;
    }
    platform::remove_file(temporary_.c_str());  // a killed run's
  }
  fd_ = platform::create_exclusive(temporary_.c_str(), mode, error);
  if (fd_ < 0) {
    temporary_.clear();
    return false;
  }
  (void)platform::lock(fd_, /*exclusive=*/true, error);  // best effort
  return true;
}

bool New_file::write(std::string_view bytes, int* error) {
  while (!bytes.empty()) {
    std::int64_t n =
        platform::write_some(fd_, bytes.data(), bytes.size(), error);
    if (n < 0) return false;
    // A write may take only part of the bytes, so the loop goes on with the rest.
    bytes.remove_prefix(static_cast<std::size_t>(n));
  }
  return true;
}

bool New_file::copy_from(int fd, int* error) {
  char block[64 * 1024];
  for (;;) {
    std::int64_t n = platform::read_some(fd, block, sizeof block, error);
    if (n < 0) return false;
    if (n == 0) return true;
    if (!write(std::string_view(block, static_cast<std::size_t>(n)), error)) {
      return false;
    }
  }
}

bool New_file::commit(int* error) {
  if (fd_ < 0) return false;
  bool synced = platform::sync(fd_, error);
  int close_error = 0;
  bool closed = platform::close(fd_, &close_error);
  fd_ = -1;
  // A sync failure comes first, so a close error is reported only when the sync succeeded.
  if (synced && !closed) *error = close_error;
  if (!synced || !closed ||
      !platform::rename_replacing(temporary_.c_str(), path_.c_str(), error)) {
    return false;
  }
  // The temporary name no longer exists after the rename; clearing it keeps abandon() from
  // removing anything.
  temporary_.clear();
  return platform::sync_folder(path_.c_str(), error);
}

void New_file::abandon() {
  if (fd_ >= 0) {
    int ignored = 0;
    (void)platform::close(fd_, &ignored);
    fd_ = -1;
  }
  if (!temporary_.empty()) platform::remove_file(temporary_.c_str());
  temporary_.clear();
}
