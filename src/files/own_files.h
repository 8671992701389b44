#ifndef FITNESS_UPDATE_OWN_FILES_H_
#define FITNESS_UPDATE_OWN_FILES_H_

// The program's own files above the file replacer.

#include <string>
#include <string_view>
#include <vector>

#include "failure.h"
#include "new_file.h"
#include "platform.h"

struct File_found;  // ordinary_file.h

// The rules of the program's own files above the file replacer (new_file.h):
// which files are the program's, the temporaries it names beside them, the
// kept copies and their numbering, the refusals of a target, and the
// leftovers of a killed run.

// Creates `file`'s temporary to replace `path` (temporary_for()): a
// leftover of a killed run there is removed first (but a run's copy of its
// lines that stud_rec.dat does not begin with is kept under the next
// numbered name); one that another run holds fails it with kInUse.
[[nodiscard]] bool create_replacement(New_file& file, const std::string& path,
                                      unsigned mode, platform::Error* error);
// New_file::keep_copy() through temporary_for(path), its leftover handled
// as by create_replacement().
[[nodiscard]] bool keep_copy_of(New_file& file, int from_fd,
                                const std::string& path, unsigned mode,
                                platform::Error* error);

// Keeps the file open on `from_fd` (read from its start, with permission
// bits `mode`) as the newest of the kept copies of `base` (a file of the
// program's own in the current folder): "base~" the newest, then the
// numbered names "base.~N~", the highest number the newest of them. A file
// whose bytes some kept copy holds already is not copied again: when that
// is base~ nothing changes; when it is a numbered one, base~ is moved on
// to the next numbered name and that copy renamed to base~. Otherwise
// base~, when there is one, is moved on to the next numbered name, and
// the file copied to base~ (keep_copy_of()). So the copies only ever grow by
// bytes none of them holds, and at every step (each rename synced before
// the next) every one is whole under a name. Copies are compared by size
// first, then byte by byte through fixed buffers. *moved_to names where
// base~ went ("" when it stayed).
[[nodiscard]] bool keep_in_history(New_file& file, int from_fd,
                                   const std::string& base, unsigned mode,
                                   std::string* moved_to,
                                   platform::Error* error);

// Moves `path` (a file in the current folder) to the next numbered name
// of `base` (see next_numbered_name()) and syncs the folder; *moved_to
// names it once it is renamed. On failure before that `path` is as it
// was.
[[nodiscard]] bool move_to_numbered(const std::string& path,
                                    const std::string& base,
                                    std::string* moved_to,
                                    platform::Error* error);
// The next numbered name of `base`, "base.~N~" with N one above the
// highest of the names numbered_names() finds (so the highest is the
// newest): above every number in the folder, so that no file has the
// name, whatever the length of the numbers. A name that some file has
// all the same fails it (kExists), so that none is ever overwritten.
[[nodiscard]] bool next_numbered_name(const std::string& base,
                                      std::string* name,
                                      platform::Error* error);
// Whether `name` has the form of a numbered name of `base`: "base.~N~"
// with N digits, of any length, not all zeros (leading zeros count for
// nothing: "~099~" is 99).
bool is_numbered_name(std::string_view name, std::string_view base);
// Whether `name` has the form of the temporary of a numbered name of
// `base` ("stud_rec.dat.~N~.new").
bool is_numbered_temporary(std::string_view name, std::string_view base);
// Whether `name` has the form of a temporary that --export makes for a
// CSV file or a workbook in the current folder: a name with no folder that
// ends in ".csv.fitness_update.new", ".xlsx.fitness_update.new" or (the
// workbook as its library writes it, see workbook_part_for())
// ".xlsx.fitness_update.part" (".csv" and ".xlsx" in any case). The
// program makes no other file of that form, and a file that is none is
// never taken for one: "class.csv.new", "class.txt.fitness_update.new" and
// a temporary in another folder are the teacher's.
bool is_export_temporary(std::string_view name);
// Where the export of a workbook to `path` has its library write the
// workbook before a New_file copies it into place: `path` +
// ".fitness_update.part".
std::string workbook_part_for(const std::string& path);
// The numbered names "base.~N~" in the current folder, in no order.
[[nodiscard]] bool numbered_names(const std::string& base,
                                  std::vector<std::string>* names,
                                  platform::Error* error);

// The temporary beside `path`, as create() names it: `path` + ".new" for
// the program's own files (a numbered copy only in the current folder),
// and `path` + ".fitness_update.new" beside a file of another name (that
// a link leads to), so that no file of the teacher's is ever taken for a
// leftover.
std::string temporary_for(const std::string& path);

// The path of the file that a replacement of `path` changes: the file
// that `path` leads to through links, `path` itself when it is no link or
// when that cannot be told.
std::string where_link_leads(const std::string& path);
// Whether another program holds `path` open so that it cannot be replaced
// (on Windows a spreadsheet that has it open); never on POSIX.
bool held_open_elsewhere(const std::string& path);
// Why `path`, a file a person named, may not be replaced, as a failure
// naming `path`, or std::nullopt when it may: it is one of own_files(), by
// its name in the current folder or by the file it leads to (kIsOwnFile);
// it has the name of a kept copy of the results file or the roster or of
// such a copy's temporary, or of an export's temporary
// (is_export_temporary()), even where there is none yet (kNamedAs...); or
// it is no ordinary file (kNotAFile). Changes nothing. When it may,
// *found_there (if given) tells what is there (see look_at_file()).
[[nodiscard]] Outcome refuse_as_target(const std::string& path,
                                       File_found* found_there = nullptr);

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
// The refusal of `own` where one of the program's own files may not be, as
// a failure naming `path`: kIsTheRoster, kIsTheResults, kIsAKeptCopy or
// kIsATemporary.
Failure own_file_refusal(const Own_file& own, const std::string& path);
// Removes each temporary of own_files() that nobody holds: a leftover of a
// killed run. For a writer that holds the locks that keep every other run
// of the program from writing them. Then remove_export_leftovers().
void remove_own_leftovers();
// Removes each killed export's temporary in the current folder
// (is_export_temporary()): an ordinary file whose lock it could
// take, where an export holds it locked while it writes it. (Another export
// met between making its file and locking it fails its rename and says so;
// the CSV it would have replaced stays as it was.)
void remove_export_leftovers();

#endif  // FITNESS_UPDATE_OWN_FILES_H_
