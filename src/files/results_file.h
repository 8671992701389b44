#ifndef FITNESS_UPDATE_RESULTS_FILE_H_
#define FITNESS_UPDATE_RESULTS_FILE_H_

#include <cstdint>
#include <memory>
#include <ostream>
#include <string>
#include <string_view>

#include "checksum.h"
#include "failure.h"
#include "file_names.h"
#include "interrupt_ledger.h"
#include "new_file.h"
#include "platform.h"
#include "results_line_reader.h"
#include "text_output.h"

// The results file "stud_rec.dat" from open to close, and the only code
// that touches it and its kept copy "stud_rec.dat~". One run at a time per
// folder: open() takes a lock that a second run finds taken.
//
// "Saved" means on the disk: the copy is synced and its name synced before
// the file is emptied; sync() hands the written lines to the disk, and the
// run calls it before it waits for the operator and before it ends. The
// `ledger` given at construction follows every line written and every file
// made.
class Results_file {
 public:
  explicit Results_file(Interrupt_ledger& ledger);
  // The ledger given at construction, which tells what a failure changed.
  const Interrupt_ledger& ledger() const { return ledger_; }
  // Removes the copy (see begin_copy()), then syncs and closes when still
  // open, without reading the file back.
  ~Results_file();
  Results_file(const Results_file&) = delete;
  Results_file& operator=(const Results_file&) = delete;

  // Opens stud_rec.dat for reading and writing, creating it when missing,
  // without changing a byte, and takes its lock. Refuses a file that is the
  // roster (open as `roster_fd`), or, through a link, a kept copy or a
  // temporary of the program's own (see own_files()), and a pipe, a device
  // or a socket, before anything waits on it or writes to it (kIsTheRoster,
  // kIsOwnFile, kNotAFile); and one that another run holds (kLockTaken).
  // Once the lock is taken, removes the leftover temporaries of a killed
  // run of any mode. Memory stays flat whatever its size. With kRefuse, a
  // missing file is not created (kOpenToReadFailed), and missing() then
  // tells it apart from one that cannot be read.
  enum class When_missing { kCreate, kRefuse };
  [[nodiscard]] Outcome open(int roster_fd,
                             When_missing when_missing = When_missing::kCreate);
  bool missing() const { return missing_; }
  // When open() made the file and start() has not begun writing it: removes
  // it again (and closes it), so that a run stopped before it began (a
  // question left unanswered) leaves no file that was not there. Until
  // start(), an interrupt removes it too, where the system removes a file
  // that is open (not on Windows). Otherwise does nothing.
  void remove_if_made_unused();

  // Opens `path`, stud_rec.dat or a kept copy of it, only to read it: takes
  // no lock, creates, writes and syncs nothing, so that a read-only file or
  // folder will do and a run beside it is not kept out. Fails when it is
  // missing or cannot be read (kOpenToReadFailed; missing() then tells
  // which), is no ordinary file, or is the roster open as `roster_fd`.
  // Failures name it as `path`.
  [[nodiscard]] Outcome open_to_read(const std::string& path, int roster_fd);
  // The name messages give the file: stud_rec.dat, or open_to_read()'s path.
  const std::string& name() const { return name_; }
  // When the file was last written, as it was opened (seconds since 1970).
  std::int64_t modified_at_open() const { return modified_at_open_; }

  // One line of what the file holds, read from the start by read_next().
  using Saved_line = ::Saved_line;
  static constexpr std::size_t kHeadSize = Saved_line::kHeadSize;
  // Goes back to the file's start for read_next().
  [[nodiscard]] bool rewind(platform::Error* error);
  // rewind(), its failure returned.
  [[nodiscard]] Outcome read_from_start();
  // Reads the next line into *line; at the end of the file, one that is not
  // complete and holds nothing (Saved_line::at_end()). A failed read
  // returns why.
  [[nodiscard]] Outcome read_next(Saved_line* line);
  // The open file, for a reader of its lines from the start that does not
  // go through read_next() (read_from_start() sets read_next() back).
  int descriptor() const { return fd_; }
  // The file's size when it was opened.
  std::int64_t size_at_open() const { return size_at_open_; }

  // When the file holds results (a line after its first), copies it to
  // stud_rec.dat~ (through a temporary, synced, renamed, the folder synced)
  // and notes in the ledger that it was kept; a file of a count line alone
  // never replaces an earlier copy. What stud_rec.dat~ held, unless it is
  // the same bytes, is first moved on to the next numbered name
  // stud_rec.dat.~N~ (earlier_kept_as() names it), so no earlier results
  // file is ever overwritten; bytes that a numbered copy holds already are
  // not copied again, that copy becomes stud_rec.dat~ instead (see
  // keep_in_history()). The file itself is not changed. A failure
  // says why; every earlier file is then whole under one of the names.
  [[nodiscard]] Outcome keep_previous();
  // The numbered name keep_previous() moved stud_rec.dat~ to, or "".
  const std::string& earlier_kept_as() const { return earlier_kept_as_; }

  // Cuts the file to `length` bytes (the lines kept by a resumption, or 0),
  // syncs that, and starts writing there with `line_end` for each '\n'.
  // After cutting to 0 the count line is written and synced too.
  [[nodiscard]] Outcome start(std::int64_t length, std::int32_t saved_students,
                              std::string_view line_end, std::int32_t count);

  // The stream that write_record() writes one results line to.
  std::ostream& stream() { return out_; }
  // After a results line was written to stream(): counts it in the
  // ledger, or says why the write failed (the file then ends after the
  // last complete line).
  [[nodiscard]] Outcome line_written();

  // Hands every written line to the disk, and checks that the name still
  // leads to this file: when another program replaced stud_rec.dat (an
  // editor that saves by renaming a new file over it), the lines of the
  // open file are saved whole under the next numbered name stud_rec.dat.~N~
  // and the failure (kReplacedWhileWritten) names it. It checks too that the
  // file still has the length this run gave it: when another program changed it
  // where it stands (an editor that empties the file and writes its own bytes
  // into it), the lines this run kept and wrote are saved whole under the next
  // numbered name from a copy of them (see begin_copy()), and the failure
  // (kChangedWhileWritten) names it.
  [[nodiscard]] Outcome sync();
  // sync() before the run waits for an answer, noting the wait for
  // note_wait_over(); fails as sync() fails.
  [[nodiscard]] Outcome sync_before_wait();

  // Syncs and closes. After start(), the file is first read back whole: one
  // that does not hold exactly the bytes this run kept and wrote was
  // changed by another program, and is handled as sync() handles it. A
  // failure says why.
  [[nodiscard]] Outcome close();
  // After the run waited for an answer, before it writes the next line:
  // looks whether another program changed the file's length meanwhile
  // (the write would hide a file cut short), for the next save to stop
  // on. Looks only once per wait.
  void note_wait_over();
  // On a stop of the run: close(), and the failure that says another
  // program replaced or changed the file (this run's lines saved beside
  // it), if it did; std::nullopt otherwise, so that the run's own stop
  // stands.
  [[nodiscard]] Outcome close_after_stop();

  // Starts replacing the line of one student, `line` (read by
  // read_next()), before the student is asked again: creates the new file
  // beside the file the name leads to and writes the bytes before the line,
  // so that a folder that cannot be written or a full disk fails here
  // (kCreateReplacementFailed; kReplacementTaken when another run is
  // replacing it). A failure leaves the file as it was and no new file.
  [[nodiscard]] Outcome begin_replacement(const Saved_line& line);
  // Ends it with `replacement` (one results line with '\n' as its line end,
  // written with `line_end`) and the bytes after the line; synced, renamed
  // over, the folder synced. A failure leaves the file as it was.
  [[nodiscard]] Outcome replace_line(std::string_view replacement,
                                     std::string_view line_end);

  // Replaces the file whole by the bytes of `kept` (a file opened by
  // open_to_read()), read from its start: through a temporary beside the
  // file the name leads to, synced, renamed over, the folder synced, with
  // this file's permission bits. `kept` is not changed. A failure leaves
  // the file as it was (kCreateReplacementFailed when the new file cannot
  // be made, kReplacementTaken when another run makes it, kReplaceFailed
  // when a write or the commit fails).
  [[nodiscard]] Outcome replace_with(Results_file& kept);
  // Whether both are open on one file.
  bool same_file_as(const Results_file& other) const;
  // Whether the file holds exactly the bytes of `other`.
  [[nodiscard]] Outcome same_bytes_as(Results_file& other, bool* same);

 private:
  // open()'s opening of stud_rec.dat to read and write, made when it is
  // missing unless `when_missing` refuses; a pipe, device or socket, or a
  // file another program holds, refused. *created tells whether it was made.
  [[nodiscard]] Outcome open_for_update(When_missing when_missing,
                                        bool* created);
  // open()'s refusal of a results file that is also a kept copy or a
  // temporary of the program's, or one of those that is the roster.
  [[nodiscard]] Outcome refuse_own_files_as(int roster_fd) const;
  [[nodiscard]] bool holds_results(platform::Error* error);
  // read_next() with the read error kept in read_error_: false at the end
  // of the file or on a read error.
  [[nodiscard]] bool read_line(Saved_line* line);
  [[nodiscard]] Outcome check_still_named();
  [[nodiscard]] bool copy_range(New_file& to, std::int64_t from,
                                std::int64_t to_offset, platform::Error* error);

  // What start() keeps and the run writes, beside the file: a checksum of
  // the bytes, and a copy of them, as the file should hold them, in a
  // temporary that the run removes at its end. The copy is written in
  // blocks through a fixed buffer, so memory stays flat and a block costs
  // one write; a copy that cannot be written is dropped and the run goes
  // on (a change by another program is then still found, but its lines
  // are not saved beside it). Reads the first `length` bytes of the file,
  // which start() keeps, into both.
  [[nodiscard]] Outcome begin_copy(std::int64_t length);
  static void note_written(void* results_file, const char* data,
                           std::size_t size);
  void note_bytes(const char* data, std::size_t size);
  // The checksum of every byte kept and written so far, those in the copy's
  // buffer included.
  Checksum written_sum() const;
  [[nodiscard]] bool write_copy_buffer();
  void drop_copy(const platform::Error& why);
  // Whether the file still has the length written, and then (at the end)
  // exactly the bytes: the stop after another program changed it, if so.
  [[nodiscard]] Outcome check_length();
  [[nodiscard]] Outcome check_bytes();
  // Saves the copy under the next numbered name for `failure` (another
  // program's change, or a failed read back), which then tells where.
  [[nodiscard]] Outcome keep_copy_after(Failure failure);
  // close(), reading the file back when `read_back`.
  [[nodiscard]] Outcome finish(bool read_back);

  Interrupt_ledger& ledger_;
  std::string name_ = kResultsFile;
  std::int64_t modified_at_open_ = 0;
  std::string earlier_kept_as_;
  std::string target_;    // the file the name leads to, once open
  New_file replacement_;  // begun by begin_replacement()
  Saved_line replaced_;
  int fd_ = -1;
  unsigned mode_ = 0;
  bool regular_ = true;
  bool missing_ = false;
  bool reading_only_ = false;  // opened by open_to_read()
  std::int64_t size_at_open_ = 0;
  Text_output out_;
  std::int32_t saved_ = 0;    // complete results lines in the file
  std::int64_t synced_ = -1;  // the length last synced
  platform::Error sync_error_;
  bool started_ = false;       // start() made this run's file
  bool renamed_over_ = false;  // a new file took its name
  bool made_ = false;          // open() made the file
  int made_slot_ = -1;   // the ledger's, while open() made it and no start()
  bool waited_ = false;  // synced before a wait, not looked at since
  bool length_changed_ = false;  // found by note_wait_over()
  std::int32_t count_ = 0;
  // The stop after another program replaced or changed the file.
  Outcome taken_over_;
  // The copy of the file's bytes (see begin_copy()).
  New_file copy_;
  bool copying_ = false;
  platform::Error copy_error_;  // why there is no copy
  std::unique_ptr<char[]> copy_buffer_;
  std::size_t copy_used_ = 0;
  // Of every byte kept and written, but for those in the copy's buffer.
  Checksum checksum_;
  // Whether the file holds exactly the bytes of `other`, both read from
  // their starts.
  [[nodiscard]] bool same_as_open_file(int other, bool* same,
                                       platform::Error* error);

  // Reading, through a fixed buffer.
  std::unique_ptr<char[]> buffer_;
  std::size_t buffer_begin_ = 0;
  std::size_t buffer_end_ = 0;
  // read_line()'s usual line: whole in the buffer, and kept whole; false,
  // with nothing taken, for any other.
  bool read_usual_line(Saved_line* line);
  std::int64_t read_offset_ = 0;  // of buffer_begin_
  std::int64_t lines_read_ = 0;   // complete lines since the start
  bool read_at_end_ = false;
  platform::Error read_error_;
  // The checksum (as checksum_) of the bytes read_next() took from the
  // start, and its value at the end of the last complete line.
  Checksum read_checksum_;
  struct Read_checksum {
    std::int64_t offset = 0;
    Checksum sum;
  };
  Read_checksum read_to_line_end_;
};

#endif  // FITNESS_UPDATE_RESULTS_FILE_H_
