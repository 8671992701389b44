/*
 * Replaces a file by writing a temporary beside it and renaming that over the target, so that the
 * old contents stay until the new ones are complete. create() names, makes and locks the
 * temporary, write() or copy_from() fills it, and a commit syncs, closes and renames it; abandon()
 * drops it after a failure. path_, temporary_, fd_ and slot_ carry the state between these calls,
 * slot_ being the temporary's entry in the interrupt ledger. The rest works out which names are
 * the program's own, to refuse them as targets, to number kept copies and to clear leftover
 * temporaries.
 */
#include "new_file.h"

#include <algorithm>
#include <cstdint>
#include <utility>

#include "file_names.h"
#include "ordinary_file.h"
#include "platform.h"

namespace {

// N of a numbered name "base.~N~", or 0 when `name` is none.
std::int64_t number_of(std::string_view name, std::string_view base) {
  constexpr std::string_view kOpen = ".~";
  // The 2 stands for one digit and the closing '~', so at least one digit is there to read:
  // "base.~12~" gives 12, "base.~~" gives 0.
  if (name.size() < base.size() + kOpen.size() + 2 ||
      !platform::same_file_name(name.substr(0, base.size()), base) ||
      name.substr(base.size(), kOpen.size()) != kOpen || name.back() != '~') {
    return 0;
  }
  std::string_view digits = name.substr(base.size() + kOpen.size());
  digits.remove_suffix(1);
  // Twelve digits fit an int64 with room to spare, so the loop cannot overflow. A longer number
  // counts as no numbered name, and so does "~0~", whose value is the answer for none.
  if (digits.size() > 12) return 0;
  std::int64_t n = 0;
  for (char c : digits) {
    if (c < '0' || c > '9') return 0;
    n = n * 10 + (c - '0');
  }
  return n;
}

}  // namespace

bool New_file::is_numbered_name(std::string_view name, std::string_view base) {
  return number_of(name, base) > 0;
}

bool New_file::is_numbered_temporary(std::string_view name) {
  constexpr std::string_view kNew = ".new";
  return name.size() > kNew.size() &&
         name.substr(name.size() - kNew.size()) == kNew &&
         is_numbered_name(name.substr(0, name.size() - kNew.size()),
                          kResultsFile);
}

// The temporary shares its target's folder, so the rename in commit_as() does not cross file
// systems. The four fixed names get ".new" in whatever folder they stand; other targets get a
// longer ending that is unlikely to meet a user's file.
std::string New_file::temporary_for(const std::string& path) {
  std::size_t slash = path.find_last_of("/\\");
  std::string_view name =
      std::string_view(path).substr(slash == std::string::npos ? 0 : slash + 1);
  for (std::string_view own :
       {kRosterFile, kPreviousRosterFile, kResultsFile, kPreviousResultsFile}) {
    if (name == own) return path + ".new";
  }
  // A numbered copy is the program's own only in this folder.
  if (slash == std::string::npos && is_numbered_name(name, kResultsFile)) {
    return path + ".new";
  }
  return path + ".fitness_update.new";
}

std::string New_file::where_link_leads(const std::string& path) {
  return platform::link_target(path.c_str());
}

bool New_file::held_open_elsewhere(const std::string& path) {
  return platform::held_open_elsewhere(path.c_str());
}

namespace {

// The file name of `path` when it names a file in the current folder, ""
// otherwise.
std::string_view name_here(std::string_view path) {
  constexpr std::string_view kSeparators = platform::kFolderSeparators;
  // "./name", and on Windows ".\\name" too.
  while (path.size() >= 2 && path[0] == '.' && path[1] != ':' &&
         kSeparators.find(path[1]) != std::string_view::npos) {
    path.remove_prefix(2);
  }
  // A path with a folder left in it gives "", which matches no own name here; refuse_as_target()
  // catches such paths later by comparing the open files.
  bool folder = path.find_first_of(kSeparators) != std::string_view::npos;
  return folder ? std::string_view() : path;
}

}  // namespace

// Returns nullopt when the target may be written. Names are tested first, as they count even where
// no file exists yet; a refusal by name leaves *found_there unset.
Step New_file::refuse_as_target(const std::string& path, int status,
                                File_found* found_there) {
  auto refused = [&](const std::string& why) {
    return Stop{status, path, why + "; nothing was changed"};
  };
  const std::vector<Own_file> own = own_files();
  for (const Own_file& file : own) {
    if (platform::same_file_name(name_here(path), file.name)) {
      return refused("is " + std::string(own_file_words(file.kind)) +
                     file.name + " itself");
    }
  }
  // A kept copy's name, even where none is yet: the next run would take
  // the file for one.
  if (is_numbered_name(name_here(path), kResultsFile)) {
    return refused("is named as a kept copy of " + std::string(kResultsFile));
  }
  if (is_numbered_temporary(name_here(path))) {
    return refused("is named as the temporary of a kept copy of " +
                   std::string(kResultsFile));
  }
  const File_found found = look_at_file(path);
  if (found_there != nullptr) *found_there = found;
  // Nothing that opens means nothing to compare. This is no refusal: a later create or rename
  // reports what is wrong with the path.
  if (!found.opens) return std::nullopt;
  if (found.not_ordinary) return refused("is no ordinary file");
  platform::Error error;
  int fd = platform::open_for_reading(path.c_str(), &error);
  if (fd < 0) return std::nullopt;
  Step refusal;
  // Comparing descriptors finds an own file reached through a link or another folder. The first
  // match gives the message, but the loop runs on, closing each file it opens; own files that do
  // not open are skipped.
  for (const Own_file& file : own) {
    int other = platform::open_for_reading(file.name.c_str(), &error);
    if (other < 0) continue;
    if (!refusal && platform::same_file(fd, other)) {
      refusal = refused("is " + std::string(own_file_words(file.kind)) +
                        file.name + " itself");
    }
    (void)platform::close(other, &error);
  }
  (void)platform::close(fd, &error);
  return refusal;
}

// True when a running writer holds the temporary. create() locks each temporary it makes, so a
// busy lock means that its writer is still alive, while a killed run's lock has gone with its
// process.
bool New_file::held_elsewhere_or_removed(const std::string& temporary) {
  platform::Error error;
  int leftover = platform::open_for_reading(temporary.c_str(), &error);
  if (leftover < 0) return false;
  bool held = platform::lock(leftover, platform::Lock_kind::kExclusive,
                             &error) == platform::Lock::kBusy;
  platform::Error ignored;
  (void)platform::close(leftover, &ignored);
  // Comes after the close, because Windows may refuse to remove a file that is still open.
  if (!held) platform::remove_file(temporary.c_str());  // a killed run's
  return held;
}

std::vector<Own_file> own_files() {
  using Kind = Own_file::Kind;
  std::vector<Own_file> own = {{kRosterFile, Kind::kRoster},
                               {kResultsFile, Kind::kResults},
                               {kPreviousResultsFile, Kind::kKeptCopy},
                               {kPreviousRosterFile, Kind::kKeptCopy}};
  std::vector<std::string> named;
  platform::Error error;
  // A folder that cannot be listed is no failure here: the list then only lacks the numbered
  // copies and their temporaries.
  if (platform::names_in_folder(kResultsFile, &named, &error)) {
    for (std::string& name : named) {
      if (New_file::is_numbered_name(name, kResultsFile)) {
        own.push_back({std::move(name), Kind::kKeptCopy});
      } else if (New_file::is_numbered_temporary(name)) {
        // A numbered copy's temporary, left when a run was killed while it
        // saved a file that another program replaced.
        own.push_back({std::move(name), Kind::kTemporary});
      }
    }
  }
  // Where a file is a link, its temporary may stand beside the link's target, so both places are
  // listed. Without a link both give the same name, and the none_of test below keeps it from being
  // added twice.
  const std::string beside[] = {
      kPreviousResultsFile, platform::link_target(kResultsFile),
      kPreviousRosterFile,  platform::link_target(kRosterFile),
      kResultsFile,         kRosterFile};
  for (const std::string& file : beside) {
    std::string temporary = New_file::temporary_for(file);
    if (std::none_of(own.begin(), own.end(), [&](const Own_file& other) {
          return other.name == temporary;
        })) {
      own.push_back({std::move(temporary), Kind::kTemporary});
    }
  }
  return own;
}

// Each text ends in a blank because callers put the file name straight after it.
const char* own_file_words(Own_file::Kind kind) {
  switch (kind) {
    case Own_file::Kind::kRoster:
      return "the roster ";
    case Own_file::Kind::kResults:
      return "the results file ";
    case Own_file::Kind::kKeptCopy:
      return "the kept copy ";
    case Own_file::Kind::kTemporary:
      return "the temporary ";
  }
  return "";
}

void remove_own_leftovers() {
  for (const Own_file& file : own_files()) {
    // Only temporaries are candidates, and one that another running process has locked stays.
    if (file.kind == Own_file::Kind::kTemporary) {
      (void)New_file::held_elsewhere_or_removed(file.name);
    }
  }
}

bool New_file::numbered_names(const std::string& base,
                              std::vector<std::string>* names,
                              platform::Error* error) {
  std::vector<std::string> all;
  if (!platform::names_in_folder(base, &all, error)) return false;
  // Cleared only after the listing succeeded, so a failure leaves the caller's names as they were.
  names->clear();
  for (std::string& name : all) {
    if (number_of(name, base) > 0) names->push_back(std::move(name));
  }
  return true;
}

bool New_file::next_numbered_name(const std::string& base, std::string* name,
                                  platform::Error* error) {
  std::vector<std::string> names;
  if (!platform::names_in_folder(base, &names, error)) return false;
  // One past the highest number, not the first gap: copies 1 and 3 give 4, and no copies give 1. A
  // higher number thus means a later copy.
  std::int64_t highest = 0;
  for (const std::string& other : names) {
    highest = std::max(highest, number_of(other, base));
  }
  *name = base + ".~" + std::to_string(highest + 1) + "~";
  return true;
}

// Stops at the first step that fails. When only the folder's sync fails, the file has already
// moved to *moved_to although the result is false.
bool New_file::move_to_numbered(const std::string& path,
                                const std::string& base, std::string* moved_to,
                                platform::Error* error) {
  return next_numbered_name(base, moved_to, error) &&
         platform::rename_replacing(path.c_str(), moved_to->c_str(), error) &&
         platform::sync_folder(moved_to->c_str(), error);
}

bool New_file::create(const std::string& path, unsigned mode,
                      platform::Error* error) {
  // An object can be used again: a temporary left from an earlier create() is closed and removed
  // before its name is overwritten.
  abandon();
  path_ = path;
  temporary_ = temporary_for(path);
  if (held_elsewhere_or_removed(temporary_)) {
    // The file belongs to another writer, and abandon() would remove whatever temporary_ names.
    temporary_.clear();
    *error = platform::Error{0, platform::Error_kind::kInUse};
    return false;
  }
  {
    // Named before it exists, so that no interrupt leaves it behind; and
    // forgotten before an interrupt can come when the create fails, so that
    // none removes another writer's file of that name.
    platform::Interrupts_held held;
    slot_ = ledger_.name_temporary(temporary_.c_str());
    fd_ = platform::create_exclusive(temporary_.c_str(), mode, error);
    if (fd_ < 0) {
      forget_temporary();
      // Made by another writer since the look above: it is writing it.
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
  // One call may write only part of the bytes, so the rest is offered again until none is left.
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
  // Tells the caller which side failed: true for reading the source, false for writing the
  // temporary. Copying starts at the current position of `fd`, so keep_copy() seeks to 0 first.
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
  // Where a file that is open cannot be renamed onto, the caller's descriptor is closed here and
  // set to -1, so the caller must not count on it afterwards, even when the commit fails.
  if (!platform::kRenamesOntoOpenFiles && open_fd >= 0) {
    platform::Error ignored;
    (void)platform::close(open_fd, &ignored);
    open_fd = -1;
  }
  // Held over both the rename and the ledger's note of it, so that no interrupt reports the old
  // file as still in place.
  platform::Interrupts_held held;
  bool ok = commit(error);
  // Tests renamed_ and not ok: when only the folder's sync failed, the target has been replaced
  // all the same.
  if (renamed_) ledger_.set_replaced();
  return ok;
}

std::string New_file::after_failed_commit(const std::string& path,
                                          std::string untouched) const {
  if (!renamed_) return untouched;
  return "; " + path + " was written, but a crash may yet undo it";
}

bool New_file::commit_replacing(platform::Error* error) {
  int none = -1;
  return commit_replacing(none, error);
}

bool New_file::keep_copy(int from_fd, const std::string& path, unsigned mode,
                         platform::Error* error) {
  // Taken before copying, as the length to measure the copy against. With a size of 500, a copy
  // that ends at 300 fails below; a file that grew meanwhile passes.
  platform::File_info info;
  read_failed_ = false;
  bool ok = platform::file_info(from_fd, &info, error);
  if (!ok) read_failed_ = true;
  ok = ok && create(path, mode, error);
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
  // Harmless even if commit() failed after its rename: temporary_ is empty by then, so the
  // finished copy is not removed.
  if (!ok) abandon();
  return ok;
}

// The ledger must accept a slot of -1: create() after a commit runs abandon(), which comes here
// with no temporary named.
void New_file::forget_temporary() {
  ledger_.forget_temporary(slot_);
  slot_ = -1;
  temporary_.clear();
}

bool New_file::commit_as(const std::string& other, platform::Error* error) {
  renamed_ = false;
  // Without an open temporary this returns false and leaves *error as it was.
  if (fd_ < 0) return false;
  // The bytes reach the disk before the rename; otherwise a crash could leave the target's name on
  // a file whose contents were lost.
  bool synced = platform::sync(fd_, error);
  platform::Error close_error;
  bool closed = platform::close(fd_, &close_error);
  fd_ = -1;
  // The sync's error is the earlier cause, so a close error is passed on only when the sync
  // succeeded.
  if (synced && !closed) *error = close_error;
  if (!synced || !closed ||
      !platform::rename_replacing(temporary_.c_str(), other.c_str(), error)) {
    return false;
  }
  // The temporary's name no longer exists, so neither abandon() nor an interrupt may act on it. On
  // the failures above it stays named, for abandon() to remove.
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
  // Empty after a commit or a refused create(), when there is nothing of this object's to remove.
  if (!temporary_.empty()) platform::remove_file(temporary_.c_str());
  forget_temporary();
}
