// The program's own files: temporaries, kept copies, refusals, leftovers.

#include "own_files.h"

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <memory>
#include <utility>

#include "file_names.h"
#include "ordinary_file.h"
#include "platform.h"

namespace {

// The program's files that keep copies: the results and the roster.
constexpr std::string_view kKeptBases[] = {kResultsFile, kRosterFile};

// The number N of a numbered name "base.~N~" as its digits without leading
// zeros, of any length; empty when `name` is none (N of zeros included).
std::string_view number_of(std::string_view name, std::string_view base) {
  constexpr std::string_view kOpen = ".~";
  if (name.size() < base.size() + kOpen.size() + 2 ||
      !platform::same_file_name(name.substr(0, base.size()), base) ||
      name.substr(base.size(), kOpen.size()) != kOpen || name.back() != '~') {
    return {};
  }
  std::string_view digits = name.substr(base.size() + kOpen.size());
  digits.remove_suffix(1);
  for (char c : digits) {
    if (c < '0' || c > '9') return {};
  }
  std::size_t first = digits.find_first_not_of('0');
  return first == std::string_view::npos ? std::string_view()
                                         : digits.substr(first);
}

// Whether the number `a` is below `b`, both digits without leading zeros:
// the shorter is the smaller, and of two as long the first in order.
bool below(std::string_view a, std::string_view b) {
  return a.size() != b.size() ? a.size() < b.size() : a < b;
}

// The number one above `n` (digits without leading zeros; "" for none).
std::string one_above(std::string_view n) {
  std::string next(n);
  std::size_t i = next.size();
  while (i > 0 && next[i - 1] == '9') next[--i] = '0';
  if (i == 0) {
    next.insert(next.begin(), '1');
  } else {
    ++next[i - 1];
  }
  return next;
}

// The name ends in `suffix`, compared as file names are.
bool ends_with(std::string_view name, std::string_view suffix) {
  return name.size() > suffix.size() &&
         platform::same_file_name(name.substr(name.size() - suffix.size()),
                                  suffix);
}

constexpr std::string_view kNew = ".new";
constexpr std::string_view kOwnNew = ".fitness_update.new";
constexpr std::string_view kOwnPart = ".fitness_update.part";

// What is at a temporary's name before a writer makes it.
enum class Leftover {
  kNone,   // nothing, or a killed run's leftover, now out of the way
  kHeld,   // another run's, which it is writing
  kStays,  // a killed run's that cannot be removed or moved
};
// Whether another run holds the temporary `temporary` (it is writing it);
// when nobody does, a leftover of a killed run there is removed, but for
// a run's copy of its lines (stud_rec.dat.new) that stud_rec.dat does not
// begin with: that is kept under the next numbered name. kStays says why
// in *error (a read-only folder, say).
Leftover clear_leftover(const std::string& temporary, platform::Error* error);

}  // namespace

bool is_numbered_name(std::string_view name, std::string_view base) {
  return !number_of(name, base).empty();
}

bool is_numbered_temporary(std::string_view name, std::string_view base) {
  return ends_with(name, kNew) &&
         is_numbered_name(name.substr(0, name.size() - kNew.size()), base);
}

bool is_export_temporary(std::string_view name) {
  if (!platform::split_path(name).folder.empty()) {
    return false;
  }
  if (ends_with(name, kOwnNew)) {
    name.remove_suffix(kOwnNew.size());
    return ends_in_csv(name) || is_workbook_name(name);
  }
  if (ends_with(name, kOwnPart)) {
    return is_workbook_name(name.substr(0, name.size() - kOwnPart.size()));
  }
  return false;
}

std::string workbook_part_for(const std::string& path) {
  return path + std::string(kOwnPart);
}

std::string temporary_for(const std::string& path) {
  const platform::Path_parts parts = platform::split_path(path);
  const std::string_view name = parts.name;
  for (std::string_view own :
       {kRosterFile, kPreviousRosterFile, kResultsFile, kPreviousResultsFile}) {
    if (name == own) return path + ".new";
  }
  // A numbered copy is the program's own only in this folder.
  for (std::string_view base : kKeptBases) {
    if (parts.folder.empty() && is_numbered_name(name, base)) {
      return path + ".new";
    }
  }
  return path + ".fitness_update.new";
}

std::string where_link_leads(const std::string& path) {
  return platform::link_target(path.c_str());
}

bool held_open_elsewhere(const std::string& path) {
  return platform::held_open_elsewhere(path.c_str());
}

namespace {

// The file name of `path` when it names a file in the current folder, ""
// otherwise.
std::string_view name_here(std::string_view path) {
  const std::string_view separators = platform::traits().folder_separators;
  // "./name", and on Windows ".\\name" too.
  while (path.size() >= 2 && path[0] == '.' && path[1] != ':' &&
         separators.find(path[1]) != std::string_view::npos) {
    path.remove_prefix(2);
  }
  return platform::split_path(path).folder.empty() ? path : std::string_view();
}

}  // namespace

bool is_own_temporary(const std::string& path) {
  const std::string name(name_here(path));
  for (const Own_file& file : own_files()) {
    if (file.kind == Own_file::Kind::kTemporary &&
        platform::same_file_name(name, file.name)) {
      return true;
    }
  }
  for (std::string_view base : kKeptBases) {
    if (is_numbered_temporary(name, base)) return true;
  }
  return is_export_temporary(name);
}

Outcome refuse_as_target(const std::string& path, File_found* found_there) {
  using What = Failure::What;
  auto refused = [&](What what, std::string text = {}) {
    Failure refusal;
    refusal.what = what;
    refusal.file = path;
    refusal.text = std::move(text);
    return refusal;
  };
  const std::vector<Own_file> own = own_files();
  for (const Own_file& file : own) {
    if (platform::same_file_name(name_here(path), file.name)) {
      return own_file_refusal(file, path);
    }
  }
  // A kept copy's name, even where none is yet: the next run would take
  // the file for one.
  for (std::string_view base : kKeptBases) {
    if (is_numbered_name(name_here(path), base)) {
      return refused(What::kNamedAsKeptCopy, std::string(base));
    }
    if (is_numbered_temporary(name_here(path), base)) {
      return refused(What::kNamedAsKeptCopysTemporary, std::string(base));
    }
  }
  // The next writer here would remove a file of this name as a leftover.
  if (is_export_temporary(name_here(path))) {
    return refused(What::kNamedAsExportTemporary);
  }
  const File_found found = look_at_file(path);
  if (found_there != nullptr) *found_there = found;
  if (found.not_ordinary) {
    Failure not_a_file = refused(What::kNotAFile);
    not_a_file.kind = found.kind;
    return not_a_file;
  }
  if (!found.opens) return std::nullopt;
  platform::Error error;
  int fd = platform::open_for_reading(path.c_str(), &error);
  if (fd < 0) return std::nullopt;
  Outcome refusal;
  for (const Own_file& file : own) {
    int other = platform::open_for_reading(file.name.c_str(), &error);
    if (other < 0) continue;
    if (!refusal && platform::same_file(fd, other)) {
      refusal = own_file_refusal(file, path);
    }
    (void)platform::close(other, &error);
  }
  (void)platform::close(fd, &error);
  return refusal;
}

std::vector<Own_file> own_files() {
  using Kind = Own_file::Kind;
  std::vector<Own_file> own = {{kRosterFile, Kind::kRoster},
                               {kResultsFile, Kind::kResults},
                               {kPreviousResultsFile, Kind::kKeptCopy},
                               {kPreviousRosterFile, Kind::kKeptCopy}};
  for (std::string_view base : kKeptBases) {
    std::vector<std::string> named;
    platform::Error error;
    if (!platform::names_in_folder(base, &named, &error)) continue;
    for (std::string& name : named) {
      if (is_numbered_name(name, base)) {
        own.push_back({std::move(name), Kind::kKeptCopy});
      } else if (is_numbered_temporary(name, base)) {
        // A numbered copy's temporary, left when a run was killed while it
        // saved a file that another program replaced.
        own.push_back({std::move(name), Kind::kTemporary});
      }
    }
  }
  const std::string beside[] = {
      kPreviousResultsFile, platform::link_target(kResultsFile),
      kPreviousRosterFile,  platform::link_target(kRosterFile),
      kResultsFile,         kRosterFile};
  for (const std::string& file : beside) {
    std::string temporary = temporary_for(file);
    if (std::none_of(own.begin(), own.end(), [&](const Own_file& other) {
          return other.name == temporary;
        })) {
      own.push_back({std::move(temporary), Kind::kTemporary});
    }
  }
  return own;
}

Failure own_file_refusal(const Own_file& own, const std::string& path) {
  using What = Failure::What;
  Failure refusal;
  refusal.file = path;
  refusal.text = own.name;
  switch (own.kind) {
    case Own_file::Kind::kRoster:
      refusal.what = What::kIsTheRoster;
      break;
    case Own_file::Kind::kResults:
      refusal.what = What::kIsTheResults;
      break;
    case Own_file::Kind::kKeptCopy:
      refusal.what = What::kIsAKeptCopy;
      break;
    case Own_file::Kind::kTemporary:
      refusal.what = What::kIsATemporary;
      break;
  }
  return refusal;
}

void remove_own_leftovers() {
  for (const Own_file& file : own_files()) {
    if (file.kind == Own_file::Kind::kTemporary) {
      platform::Error ignored;
      (void)clear_leftover(file.name, &ignored);
    }
  }
  remove_export_leftovers();
}

void remove_export_leftovers() {
  // Removed only when its lock could be taken, so that nobody writes it.
  std::vector<std::string> names;
  platform::Error error;
  if (!platform::names_in_folder("", &names, &error)) return;
  for (const std::string& name : names) {
    if (!is_export_temporary(name)) continue;
    int leftover = platform::open_for_reading(name.c_str(), &error);
    if (leftover < 0) continue;
    platform::File_info info;
    bool unheld =
        platform::file_info(leftover, &info, &error) && info.regular &&
        platform::lock(leftover, platform::Lock_kind::kExclusive, &error) ==
            platform::Lock::kTaken;
    (void)platform::close(leftover, &error);
    if (unheld) platform::remove_file(name.c_str());
  }
}

bool numbered_names(const std::string& base, std::vector<std::string>* names,
                    platform::Error* error) {
  std::vector<std::string> all;
  if (!platform::names_in_folder(base, &all, error)) return false;
  names->clear();
  for (std::string& name : all) {
    if (is_numbered_name(name, base)) names->push_back(std::move(name));
  }
  return true;
}

bool next_numbered_name(const std::string& base, std::string* name,
                        platform::Error* error) {
  std::vector<std::string> names;
  if (!platform::names_in_folder(base, &names, error)) return false;
  std::string_view highest;
  for (const std::string& other : names) {
    std::string_view number = number_of(other, base);
    if (below(highest, number)) highest = number;
  }
  *name = base + ".~" + one_above(highest) + "~";
  // Above every number listed, so no file has the name, and under the
  // program's locks no other run makes one meanwhile; but a name that opens
  // (or that cannot be told free) is never taken.
  int there = platform::open_for_reading(name->c_str(), error);
  if (there >= 0 || error->kind != platform::Error_kind::kNotFound) {
    if (there >= 0) (void)platform::close(there, error);
    *error = platform::error_from(EEXIST);
    return false;
  }
  *error = {};
  return true;
}

bool move_to_numbered(const std::string& path, const std::string& base,
                      std::string* moved_to, platform::Error* error) {
  std::string name;
  if (!next_numbered_name(base, &name, error) ||
      !platform::rename_replacing(path.c_str(), name.c_str(), error)) {
    return false;
  }
  *moved_to = name;
  return platform::sync_folder(name.c_str(), error);
}

namespace {

constexpr std::size_t kCompareBlock = std::size_t{64} * 1024;

// Reads up to `size` bytes of `fd` into `data`, to the end of the file if
// need be: the count, or -1.
std::int64_t read_block(int fd, char* data, std::size_t size) {
  std::size_t got = 0;
  platform::Error error;
  while (got < size) {
    std::int64_t n = platform::read_some(fd, data + got, size - got, &error);
    if (n < 0) return -1;
    if (n == 0) break;
    got += static_cast<std::size_t>(n);
  }
  return static_cast<std::int64_t>(got);
}

// Whether the file named `name` holds exactly the `size` bytes of the file
// open on `fd`: the sizes first, then the bytes block by block through the
// two buffers `ours` and `theirs` of kCompareBlock bytes. One that cannot be
// read holds other bytes.
bool same_bytes(int fd, std::int64_t size, const std::string& name, char* ours,
                char* theirs) {
  platform::Error error;
  int other = platform::open_for_reading(name.c_str(), &error);
  if (other < 0) return false;
  platform::File_info info;
  bool same = platform::file_info(other, &info, &error) && info.regular &&
              info.size == size && platform::seek(fd, 0, &error);
  for (std::int64_t left = size; same && left > 0;) {
    auto want = static_cast<std::size_t>(
        std::min<std::int64_t>(left, static_cast<std::int64_t>(kCompareBlock)));
    auto expected = static_cast<std::int64_t>(want);
    same = read_block(fd, ours, want) == expected &&
           read_block(other, theirs, want) == expected &&
           std::memcmp(ours, theirs, want) == 0;
    left -= expected;
  }
  // And both end there.
  same =
      same && read_block(fd, ours, 1) == 0 && read_block(other, theirs, 1) == 0;
  (void)platform::close(other, &error);
  return same;
}

// Whether the file named `name` begins with every byte of the file open on
// `fd`, read from its start, through the two buffers `ours` and `theirs` of
// kCompareBlock bytes. One that cannot be read does not.
bool begins_with(const std::string& name, int fd, char* ours, char* theirs) {
  platform::Error error;
  int other = platform::open_for_reading(name.c_str(), &error);
  if (other < 0) return false;
  bool begins = platform::seek(fd, 0, &error);
  for (std::int64_t n = 1; begins && n > 0;) {
    n = read_block(fd, ours, kCompareBlock);
    begins = n >= 0 &&
             read_block(other, theirs, static_cast<std::size_t>(n)) == n &&
             std::memcmp(ours, theirs, static_cast<std::size_t>(n)) == 0;
  }
  (void)platform::close(other, &error);
  return begins;
}

Leftover clear_leftover(const std::string& temporary, platform::Error* error) {
  int leftover = platform::open_for_reading(temporary.c_str(), error);
  *error = {};
  if (leftover < 0) return Leftover::kNone;
  bool held = platform::lock(leftover, platform::Lock_kind::kExclusive,
                             error) == platform::Lock::kBusy;
  *error = {};
  // A killed run's copy of its lines is all there is of them when another
  // program changed stud_rec.dat meanwhile: kept then, as any results file.
  bool keep = false;
  if (!held && temporary == temporary_for(kResultsFile)) {
    std::unique_ptr<char[]> buffers(new char[2 * kCompareBlock]);
    keep = !begins_with(kResultsFile, leftover, buffers.get(),
                        buffers.get() + kCompareBlock);
  }
  platform::Error ignored;
  (void)platform::close(leftover, &ignored);
  if (held) return Leftover::kHeld;
  std::string kept_as;
  // A killed run's; or, should the copy of its lines not move, left as it
  // is: better than lost.
  bool cleared =
      !keep ? platform::remove_file(temporary.c_str(), error) ||
                  error->kind == platform::Error_kind::kNotFound
            : move_to_numbered(temporary, kResultsFile, &kept_as, error);
  if (cleared) {
    *error = {};
    return Leftover::kNone;
  }
  return Leftover::kStays;
}

// Fails a writer's create with why its temporary cannot be made: kInUse
// (no number: the words are the caller's) for another run's.
bool may_create(const std::string& temporary, platform::Error* error) {
  switch (clear_leftover(temporary, error)) {
    case Leftover::kNone:
      return true;
    case Leftover::kHeld:
      *error = platform::Error{0, platform::Error_kind::kInUse};
      return false;
    case Leftover::kStays:
      return false;
  }
  return false;
}

}  // namespace

bool create_replacement(New_file& file, const std::string& path, unsigned mode,
                        platform::Error* error) {
  // The file's own temporary first, which its lock would show as held.
  file.abandon();
  const std::string temporary = temporary_for(path);
  return may_create(temporary, error) &&
         file.create(path, temporary, mode, error);
}

bool keep_copy_of(New_file& file, int from_fd, const std::string& path,
                  unsigned mode, platform::Error* error) {
  file.abandon();
  const std::string temporary = temporary_for(path);
  return may_create(temporary, error) &&
         file.keep_copy(from_fd, path, temporary, mode, error);
}

bool keep_in_history(New_file& file, int from_fd, const std::string& base,
                     unsigned mode, std::string* moved_to,
                     platform::Error* error) {
  moved_to->clear();
  file.set_read_failed(false);
  const std::string kept = base + "~";
  platform::File_info info;
  std::vector<std::string> names;
  if (!platform::file_info(from_fd, &info, error)) {
    file.set_read_failed(true);
    return false;
  }
  if (!platform::names_in_folder(base, &names, error)) return false;
  std::unique_ptr<char[]> buffers(new char[2 * kCompareBlock]);
  auto same = [&](const std::string& name) {
    return info.regular && same_bytes(from_fd, info.size, name, buffers.get(),
                                      buffers.get() + kCompareBlock);
  };
  auto is_kept = [&](const std::string& name) {
    return platform::same_file_name(name, kept);
  };
  const bool kept_there = std::any_of(names.begin(), names.end(), is_kept);
  if (kept_there && same(kept)) return true;
  // A numbered copy that holds these bytes already is the one kept now.
  const std::string* earlier = nullptr;
  for (const std::string& name : names) {
    if (is_numbered_name(name, base) && same(name)) {
      earlier = &name;
      break;
    }
  }
  // A copy's temporary that another run writes stops it before anything
  // is moved (create() looks again).
  if (earlier == nullptr && !may_create(temporary_for(kept), error)) {
    return false;
  }
  if (kept_there && !move_to_numbered(kept, base, moved_to, error)) {
    return false;
  }
  if (earlier != nullptr) {
    return platform::rename_replacing(earlier->c_str(), kept.c_str(), error) &&
           platform::sync_folder(kept.c_str(), error);
  }
  return keep_copy_of(file, from_fd, kept, mode, error);
}
