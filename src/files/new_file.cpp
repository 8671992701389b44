// The file replacer: a temporary, synced, renamed, the folder synced.

#include "new_file.h"

#include <cstdint>

#include "platform.h"

bool New_file::create(const std::string& path, const std::string& temporary,
                      unsigned mode, platform::Error* error) {
  abandon();
  path_ = path;
  temporary_ = temporary;
  {
    // Named before it exists, so that no interrupt leaves it behind; and
    // forgotten before an interrupt can come when the create fails, so that
    // none removes another writer's file of that name.
    platform::Interrupts_held held;
    slot_ = ledger_.name_temporary(temporary_.c_str());
    fd_ = platform::create_exclusive(temporary_.c_str(), mode, error);
    if (fd_ < 0) {
      forget_temporary();
      // Another writer's, which it is writing.
      if (error->kind == platform::Error_kind::kExists) {
        error->kind = platform::Error_kind::kInUse;
      }
      return false;
    }
  }
  // Best effort: a lock that cannot be taken leaves the file as good.
  platform::Error ignored;
  (void)platform::lock(fd_, platform::Lock_kind::kExclusive, &ignored);
  return true;
}

bool New_file::write(std::string_view bytes, platform::Error* error) {
  while (!bytes.empty()) {
    std::int64_t n =
        platform::write_some(fd_, bytes.data(), bytes.size(), error);
    if (n < 0) return false;
    bytes.remove_prefix(static_cast<std::size_t>(n));
  }
  return true;
}

bool New_file::copy_from(int fd, platform::Error* error) {
  char block[64 * 1024];
  read_failed_ = false;
  for (;;) {
    std::int64_t n = platform::read_some(fd, block, sizeof block, error);
    if (n < 0) {
      read_failed_ = true;
      return false;
    }
    if (n == 0) return true;
    if (!write(std::string_view(block, static_cast<std::size_t>(n)), error)) {
      return false;
    }
  }
}

bool New_file::commit(platform::Error* error) {
  return commit_as(path_, error);
}

bool New_file::commit_replacing(int& open_fd, platform::Error* error) {
  if (!platform::traits().renames_onto_open_files && open_fd >= 0) {
    platform::Error ignored;
    (void)platform::close(open_fd, &ignored);
    open_fd = -1;
  }
  platform::Interrupts_held held;
  bool ok = commit(error);
  if (renamed_) ledger_.set_replaced();
  return ok;
}

bool New_file::commit_replacing(platform::Error* error) {
  int none = -1;
  return commit_replacing(none, error);
}

bool New_file::set_modified(std::int64_t seconds, platform::Error* error) {
  return platform::set_modified(fd_, seconds, error);
}

bool New_file::keep_copy(int from_fd, const std::string& path,
                         const std::string& temporary, unsigned mode,
                         platform::Error* error) {
  platform::File_info info;
  read_failed_ = false;
  bool ok = platform::file_info(from_fd, &info, error);
  if (!ok) read_failed_ = true;
  ok = ok && create(path, temporary, mode, error);
  if (ok && !platform::seek(from_fd, 0, error)) {
    read_failed_ = true;
    ok = false;
  }
  ok = ok && copy_from(from_fd, error);
  // A file that ends before the length it had when the copy began was cut
  // meanwhile by another program: such a copy would keep nothing whole.
  if (ok && info.regular && platform::position(from_fd) < info.size) {
    *error = platform::own_error(platform::Error_kind::kEndedEarly);
    ok = false;
  }
  // The copy tells when its original was written.
  ok = ok && platform::set_modified(fd_, info.modified, error) && commit(error);
  if (!ok) abandon();
  return ok;
}

void New_file::forget_temporary() {
  ledger_.forget_temporary(slot_);
  slot_ = -1;
  temporary_.clear();
}

bool New_file::commit_as(const std::string& other, platform::Error* error) {
  renamed_ = false;
  if (fd_ < 0) return false;
  bool synced = platform::sync(fd_, error);
  platform::Error close_error;
  bool closed = platform::close(fd_, &close_error);
  fd_ = -1;
  if (synced && !closed) *error = close_error;
  if (!synced || !closed ||
      !platform::rename_replacing(temporary_.c_str(), other.c_str(), error)) {
    return false;
  }
  forget_temporary();
  renamed_ = true;
  return platform::sync_folder(other.c_str(), error);
}

void New_file::abandon() {
  if (fd_ >= 0) {
    platform::Error ignored;
    (void)platform::close(fd_, &ignored);
    fd_ = -1;
  }
  if (!temporary_.empty()) platform::remove_file(temporary_.c_str());
  forget_temporary();
}
