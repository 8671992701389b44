#ifndef FITNESS_UPDATE_NEW_FILE_H_
#define FITNESS_UPDATE_NEW_FILE_H_

#include <cstdint>
#include <string>
#include <string_view>

#include "interrupt_ledger.h"
#include "platform.h"

// A file that replaces `path` whole or not at all, and survives a crash once
// committed: the file replacer. Its bytes go to a temporary beside `path`,
// whose name the caller chooses (see own_files.h), named to the interrupt
// ledger while it exists, so that an interrupt removes it; commit() syncs
// it, renames it onto `path` and syncs the folder. The temporary is made
// exclusively and locked while it is written: one that is there already
// makes create() fail with an Error of kind kInUse (and no number: the
// words are the caller's). It knows no file of the program by name and
// words no message.
//
// Until a commit succeeds `path` stays as it was; the destructor removes an
// uncommitted temporary. Every operation returns false on failure with why
// in *error, and then leaves the temporary for the destructor (or abandon())
// to remove.
class New_file {
 public:
  // The mode for create() of a file that replaces none: the bits the umask
  // leaves, as for any new file.
  static constexpr unsigned kNewMode = platform::kNewFileMode;

  explicit New_file(Interrupt_ledger& ledger) : ledger_(ledger) {}
  ~New_file() { abandon(); }
  New_file(const New_file&) = delete;
  New_file& operator=(const New_file&) = delete;

  // Creates `temporary`, to replace `path`, with permission bits `mode`
  // (never wider), or with kNewMode those the umask leaves.
  [[nodiscard]] bool create(const std::string& path,
                            const std::string& temporary, unsigned mode,
                            platform::Error* error);
  [[nodiscard]] bool write(std::string_view bytes, platform::Error* error);
  // Writes the bytes of `fd` from its position to its end, through a fixed
  // buffer.
  [[nodiscard]] bool copy_from(int fd, platform::Error* error);
  // Whether the last copy that failed did so reading the file copied (not
  // writing the copy), so that a stop names that file.
  bool read_failed() const { return read_failed_; }
  void set_read_failed(bool failed) { read_failed_ = failed; }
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
  // A copy of the file open on `from_fd`, read from its start, made as
  // `path` through `temporary` with permission bits `mode` and the time the
  // file was last written: create(), copy_from() and commit(). A file that
  // ends before the length it had when the copy began fails it with
  // kEndedEarly. On failure `path` is as it was and no temporary is left.
  [[nodiscard]] bool keep_copy(int from_fd, const std::string& path,
                               const std::string& temporary, unsigned mode,
                               platform::Error* error);
  // Closes and removes the temporary, if there is one.
  void abandon();

 private:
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

#endif  // FITNESS_UPDATE_NEW_FILE_H_
