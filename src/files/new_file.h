#ifndef FITNESS_UPDATE_NEW_FILE_H_
#define FITNESS_UPDATE_NEW_FILE_H_

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "interrupt_ledger.h"
#include "platform.h"
#include "stop.h"

struct File_found;  // ordinary_file.h

// A file that replaces `path` whole or not at all, and survives a crash once
// committed. Its bytes go to the temporary `path` + ".new" beside it (see
// temporary_for()), which is named to the interrupt ledger while it exists,
// so that an interrupt removes it; commit() syncs it, renames it onto `path`
// and syncs the folder. The temporary is locked while it is written: one
// that another run holds makes create() fail with an Error of kind kInUse
// (and no number: the words are the caller's); one that nobody holds is a
// leftover of a killed run, and create() removes it first.
//
// Until a commit succeeds `path` stays as it was; the destructor removes an
// uncommitted temporary. Every operation returns false on failure with why
// in *error, and then leaves the temporary for the destructor (or abandon())
// to remove.
class New_file;
void remove_own_leftovers();

class New_file {
 public:
  // The mode for create() of a file that replaces none: the bits the umask
  // leaves, as for any new file.
  static constexpr unsigned kNewMode = platform::kNewFileMode;

  explicit New_file(Interrupt_ledger& ledger) : ledger_(ledger) {}
  ~New_file() { abandon(); }
  New_file(const New_file&) = delete;
  New_file& operator=(const New_file&) = delete;

  // Creates the temporary with permission bits `mode` (never wider), or
  // with kNewMode those the umask leaves.
  [[nodiscard]] bool create(const std::string& path, unsigned mode,
                            platform::Error* error);
  [[nodiscard]] bool write(std::string_view bytes, platform::Error* error);
  // Writes the bytes of `fd` from its position to its end, through a fixed
  // buffer.
  [[nodiscard]] bool copy_from(int fd, platform::Error* error);
  // Whether the last copy_from() or keep_copy() that failed did so reading
  // the file copied (not writing the copy), so that a stop names that file.
  bool read_failed() const { return read_failed_; }
  // Makes the new file tell that it was last written at `seconds` (since
  // 1970), as the file whose bytes it takes was.
  [[nodiscard]] bool set_modified(std::int64_t seconds, platform::Error* error);
  // Sync, close, rename onto the path, sync the folder.
  [[nodiscard]] bool commit(platform::Error* error);
  // The same, onto `other` instead of the path (a name beside it that
  // nothing holds yet): the file is kept there, the path left as it is.
  [[nodiscard]] bool commit_as(const std::string& other,
                               platform::Error* error);
  // commit() for the file that the mode replaces: the ledger notes that it
  // is in place (set_replaced()) with no interrupt between the rename and
  // the note. Where the platform renames nothing onto an open file,
  // `open_fd` (a descriptor of the file replaced, or -1) is closed first
  // and becomes -1; elsewhere it stays open.
  [[nodiscard]] bool commit_replacing(int& open_fd, platform::Error* error);
  [[nodiscard]] bool commit_replacing(platform::Error* error);
  // Whether the last commit put the file in place: true after a failure of
  // the folder's sync that follows the rename (the file is replaced, but a
  // crash may yet undo it), false after any failure before it. The ledger
  // then notes it as replaced too.
  bool renamed() const { return renamed_; }
  // What a stop after a failed commit_replacing() says of `path`:
  // `untouched` ("; store.dat was not changed"), or, once renamed(), that it
  // was written, but a crash may yet undo it.
  std::string after_failed_commit(const std::string& path,
                                  std::string untouched) const;
  // A copy of the file open on `from_fd`, read from its start, made as
  // `path` with permission bits `mode` and the time the file was last
  // written: create(), copy_from() and commit().
  // A file that ends before the length it had when the copy began fails it
  // with kEndedEarly. On failure (kInUse when another run writes the
  // temporary) `path` is as it was and no temporary is left.
  [[nodiscard]] bool keep_copy(int from_fd, const std::string& path,
                               unsigned mode, platform::Error* error);
  // Closes and removes the temporary, if there is one.
  void abandon();

  // Keeps the file open on `from_fd` (read from its start, with permission
  // bits `mode`) as the newest of the kept copies of `base` (a file of the
  // program's own in the current folder): "base~" the newest, then the
  // numbered names "base.~N~", the highest number the newest of them. A file
  // whose bytes some kept copy holds already is not copied again: when that
  // is base~ nothing changes; when it is a numbered one, base~ is moved on
  // to the next numbered name and that copy renamed to base~. Otherwise
  // base~, when there is one, is moved on to the next numbered name, and
  // the file copied to base~ (keep_copy()). So the copies only ever grow by
  // bytes none of them holds, and at every step (each rename synced before
  // the next) every one is whole under a name. Copies are compared by size
  // first, then byte by byte through fixed buffers. *moved_to names where
  // base~ went ("" when it stayed).
  [[nodiscard]] bool keep_in_history(int from_fd, const std::string& base,
                                     unsigned mode, std::string* moved_to,
                                     platform::Error* error);

  // Moves `path` (a file in the current folder) to the next numbered name
  // of `base` (see next_numbered_name()) and syncs the folder; *moved_to
  // names it once it is renamed. On failure before that `path` is as it
  // was.
  [[nodiscard]] static bool move_to_numbered(const std::string& path,
                                             const std::string& base,
                                             std::string* moved_to,
                                             platform::Error* error);
  // The next numbered name of `base`, "base.~N~" with N one above the
  // highest of the names numbered_names() finds (so the highest is the
  // newest): above every number in the folder, so that no file has the
  // name, whatever the length of the numbers. A name that some file has
  // all the same fails it (kExists), so that none is ever overwritten.
  [[nodiscard]] static bool next_numbered_name(const std::string& base,
                                               std::string* name,
                                               platform::Error* error);
  // Whether `name` has the form of a numbered name of `base`: "base.~N~"
  // with N digits, of any length, not all zeros (leading zeros count for
  // nothing: "~099~" is 99).
  static bool is_numbered_name(std::string_view name, std::string_view base);
  // Whether `name` has the form of the temporary of a numbered name of
  // `base` ("stud_rec.dat.~N~.new").
  static bool is_numbered_temporary(std::string_view name,
                                    std::string_view base);
  // Whether `name` has the form of a temporary that --export makes for a
  // CSV file or a workbook in the current folder: a name with no folder
  // that ends in ".csv.fitness_update.new", ".xlsx.fitness_update.new" or
  // (the workbook as its library writes it, see workbook_part_for())
  // ".xlsx.fitness_update.part" (".csv" and ".xlsx" in any case). The
  // program makes no other file of that form, and a file that is none is
  // never taken for one: "class.csv.new", "class.txt.fitness_update.new"
  // and a temporary in another folder are the teacher's.
  static bool is_export_temporary(std::string_view name);
  // Where the export of a workbook to `path` has its library write the
  // workbook before a New_file copies it into place: `path` +
  // ".fitness_update.part".
  static std::string workbook_part_for(const std::string& path);
  // The numbered names "base.~N~" in the current folder, in no order.
  [[nodiscard]] static bool numbered_names(const std::string& base,
                                           std::vector<std::string>* names,
                                           platform::Error* error);

  // The temporary beside `path`, as create() names it: `path` + ".new" for
  // the program's own files (a numbered copy only in the current folder),
  // and `path` + ".fitness_update.new" beside a file of another name (that
  // a link leads to), so that no file of the teacher's is ever taken for a
  // leftover.
  static std::string temporary_for(const std::string& path);

  // The path of the file that a replacement of `path` changes: the file
  // that `path` leads to through links, `path` itself when it is no link or
  // when that cannot be told.
  static std::string where_link_leads(const std::string& path);
  // Whether another program holds `path` open so that it cannot be replaced
  // (on Windows a spreadsheet that has it open); never on POSIX.
  static bool held_open_elsewhere(const std::string& path);
  // Why `path`, a file a person named, may not be replaced, as a stop with
  // `status` naming `path` (the reason ending "; nothing was changed"), or
  // std::nullopt when it may: it is one of own_files(), by its name in the
  // current folder or by the file it leads to; it has the name of a kept
  // copy of the results file or the roster or of such a copy's temporary,
  // or of an export's temporary (is_export_temporary()), even where there
  // is none yet; or it is no ordinary file. Changes nothing. When it
  // may, *found_there (if given) tells what is there (see look_at_file()).
  static Step refuse_as_target(const std::string& path, int status,
                               File_found* found_there = nullptr);

 private:
  friend void remove_own_leftovers();

  // Whether another run holds the temporary `temporary` (it is writing it);
  // when nobody does, a leftover of a killed run there is removed, but for
  // a run's copy of its lines (stud_rec.dat.new) that stud_rec.dat does not
  // begin with: that is kept under the next numbered name.
  static bool held_elsewhere_or_removed(const std::string& temporary);

  // Forgets the temporary: the ledger's note and the name.
  void forget_temporary();

  Interrupt_ledger& ledger_;
  std::string path_;
  std::string temporary_;
  int slot_ = -1;  // the temporary's in the ledger
  bool renamed_ = false;
  bool read_failed_ = false;
  int fd_ = -1;
};

// One of the program's own files, by its name in the current folder (or the
// path a link leads to), and what it is.
struct Own_file {
  enum class Kind { kRoster, kResults, kKeptCopy, kTemporary };
  std::string name;
  Kind kind;
};
// The program's own files, whether or not they exist: the roster, the
// results file, their kept copies (the numbered ones of each that are in
// the folder included) and the temporaries that New_file would make for
// each of them, beside their names and beside the files that the links
// store.dat and stud_rec.dat lead to. A folder that cannot be read lists no
// numbered copy.
std::vector<Own_file> own_files();
// Whether `path` names one of the program's temporaries: one of
// own_files() of kind kTemporary, a kept copy's (is_numbered_temporary())
// or an export's (is_export_temporary()), whether or not it exists.
bool is_own_temporary(const std::string& path);
// How a message names a file of `kind`: "the roster ", "the results file ",
// "the kept copy ", "the temporary ".
const char* own_file_words(Own_file::Kind kind);
// Removes each temporary of own_files() that nobody holds: a leftover of a
// killed run. For a writer that holds the locks that keep every other run
// of the program from writing them. Then remove_export_leftovers().
void remove_own_leftovers();
// Removes each killed export's temporary in the current folder
// (New_file::is_export_temporary()): an ordinary file whose lock it could
// take, where an export holds it locked while it writes it. (Another export
// met between making its file and locking it fails its rename and says so;
// the CSV it would have replaced stays as it was.)
void remove_export_leftovers();

#endif  // FITNESS_UPDATE_NEW_FILE_H_
