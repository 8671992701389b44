// What a mode has changed so far, and the line an interrupt ends with.

#include "interrupt_ledger.h"

#include <charconv>

#include "file_names.h"
#include "message.h"
#include "platform.h"

namespace {

// Bytes and numbers put into a fixed buffer, cut short at its end.
class Bounded_text {
 public:
  // `out` must have room for `capacity` bytes and outlive this object. No terminating null is
  // added, so callers go by size().
  Bounded_text(char* out, std::size_t capacity)
      : out_(out), capacity_(capacity) {}

  Bounded_text& operator<<(std::string_view text) {
    for (char c : text) {
      // Text that doesn't fit is dropped without an error, so size_ never passes capacity_ and
      // what remains of the buffer can be worked out as capacity - size.
      if (size_ == capacity_) break;
      out_[size_++] = c;
    }
    return *this;
  }
  Bounded_text& operator<<(std::int64_t number) {
    // The longest 64-bit number takes 20 characters with its sign, so the conversion always fits.
    char digits[24];
    auto end = std::to_chars(digits, digits + sizeof digits, number).ptr;
    return *this << std::string_view(digits,
                                     static_cast<std::size_t>(end - digits));
  }
  std::size_t size() const { return size_; }

 private:
  char* out_;
  std::size_t capacity_;
  std::size_t size_ = 0;
};

}  // namespace

void Interrupt_ledger::set_count(std::int32_t count) {
  count_ = count;
  // Set after the count, so an interrupt that comes between the two steps still tells the earlier
  // story instead of a results line with an old count.
  story_ = Story::kResults;
}

// Keeps the pointer, not a copy of the name: the text must stay valid as long as an interrupt or
// write_changed() may read it.
void Interrupt_ledger::follow_file(const char* name) {
  file_ = name;
  story_ = Story::kFile;
}

// Claims the first free slot for `path` and returns its number, to be handed to
// forget_temporary(), or -1 when all are taken; on_interrupt() then doesn't remove that file. Only
// the pointer is kept, so the text must outlive the claim.
int Interrupt_ledger::name_temporary(const char* path) {
  for (int slot = 0; slot < kTemporaries; ++slot) {
    // Set anew for each slot, since a failed exchange overwrites it with the path found there.
    const char* empty = nullptr;
    if (temporaries_[slot].compare_exchange_strong(empty, path)) return slot;
  }
  return -1;
}

void Interrupt_ledger::forget_temporary(int slot) {
  // The -1 of a failed name_temporary() may be passed in here and does nothing.
  if (slot >= 0 && slot < kTemporaries) temporaries_[slot] = nullptr;
}

// Writes the pair into the slot that readers aren't using, then publishes it by moving the number
// on. With sequence_ at 4, readers look at slot 0 while slot 1 is filled; storing 5 turns them to
// slot 1. Storing the number first would let saved() pick up a half-written pair.
void Interrupt_ledger::set_saved(std::int32_t students, std::int64_t length) {
  const std::uint32_t next = sequence_ + 1;
  Saved& slot = saved_[next % 2];
  slot.students = students;
  slot.length = length;
  sequence_ = next;
}

std::int32_t Interrupt_ledger::saved() const {
  std::int32_t students = 0;
  std::int64_t length = 0;
  // The slot read is written again only once the number has moved on, so a
  // number unchanged across the read vouches for the pair.
  for (std::uint32_t before = sequence_;;) {
    const Saved& now = saved_[before % 2];
    students = now.students;
    length = now.length;
    const std::uint32_t after = sequence_;
    if (after == before) break;
    before = after;
  }
  int fd = results_fd_;
  // A position past the recorded length means that one more student was written than set_saved()
  // has been told of. With 3 students recorded at length 120 and the file at 150, the answer is 4.
  if (fd >= 0 && platform::position(fd) > length) ++students;
  return students;
}

std::size_t Interrupt_ledger::write_progress(char* out,
                                             std::size_t capacity) const {
  return write_progress(out, capacity, saved());
}

// Takes the count from the caller, so that a line built from several parts can use the same number
// in each. The cases go from special to general: a repeated student, nothing started, an empty
// roster, then the ordinary run.
std::size_t Interrupt_ledger::write_progress(char* out, std::size_t capacity,
                                             std::int64_t saved) const {
  Bounded_text line(out, capacity);
  // Read once into a local, so that the number tested is the number printed.
  if (std::int64_t redo = redo_; redo > 0) {
    line << (replaced_ ? "after student " : "before student ") << redo << " of "
         << static_cast<std::int64_t>(count_) << " was asked again; "
         << kResultsFile
         << (replaced_ ? " holds the new results" : " was not changed");
    return line.size();
  }
  if (!started_) {
    line << "before any student was asked; " << kResultsFile
         << " was not changed";
    return line.size();
  }
  if (count_ <= 0) {
    line << "before " << kResultsFile
         << " was complete; the roster counts no student";
    return line.size();
  }
  // With 3 saved of 10 this reads "before student 4 of 10 was complete; 3 students saved in", then
  // the file's name.
  line << "before student " << saved + 1 << " of "
       << static_cast<std::int64_t>(count_) << " was complete; " << saved
       << (saved == 1 ? " student" : " students") << " saved in "
       << kResultsFile;
  return line.size();
}

std::size_t Interrupt_ledger::write_saved(char* out,
                                          std::size_t capacity) const {
  std::int64_t saved = this->saved();
  Bounded_text line(out, capacity);
  // Leaves the buffer untouched, so the caller's line gains no clause when there is nothing to
  // count.
  if (saved == 0) return 0;
  line << "; " << saved << (saved == 1 ? " student" : " students")
       << " saved in " << kResultsFile;
  return line.size();
}

std::size_t Interrupt_ledger::write_notes(char* out, std::size_t capacity,
                                          Stop_kind kind) const {
  return write_notes(out, capacity, kind, saved());
}

std::size_t Interrupt_ledger::write_notes(char* out, std::size_t capacity,
                                          Stop_kind kind,
                                          std::int64_t saved) const {
  Bounded_text line(out, capacity);
  if (previous_kept_) {
    line << "; the previous results are in " << kPreviousResultsFile;
  }
  // Advice to go on is given only where a later run has something to continue: some student is
  // saved, and the run wasn't asking a single one again. With 3 saved it names student 4.
  if (kind == Stop_kind::kResumable && redo_ == 0 && started_ && saved > 0) {
    line << "; " << go_on_advice() << " to go on from student " << saved + 1;
  }
  return line.size();
}

// `fallback` is the file named when the story is neither the results nor a followed file.
std::size_t Interrupt_ledger::write_changed(char* out, std::size_t capacity,
                                            Changed changed,
                                            const char* fallback) const {
  Bounded_text line(out, capacity);
  if (changed == Changed::kNothing) {
    line << "; nothing was changed";
    return line.size();
  }
  const char* file = fallback;
  if (story_.load() == Story::kResults) file = kResultsFile;
  // file_existed_ counts only for a followed file; for the others an unreplaced file is always
  // said to be unchanged.
  const bool followed =
      story_.load() == Story::kFile && file_.load() != nullptr;
  if (followed) file = file_;
  line << "; " << file
       << (replaced_ ? " was written, but a crash may yet undo it"
           : !followed || file_existed_ ? " was not changed"
                                        : " was not written");
  // An import's new roster in place: the old one is kept.
  if (replaced_ && followed && previous_kept_ &&
      std::string_view(file) == kRosterFile) {
    line << "; the roster it replaced is kept in " << kPreviousRosterFile;
  }
  return line.size();
}

// Builds the whole line in `out` and returns its length. Each part is written at out + size with
// capacity - size bytes left, so the parts together can't run past the buffer.
std::size_t Interrupt_ledger::write_interrupt_line(char* out,
                                                   std::size_t capacity,
                                                   const char* what,
                                                   bool line_open) const {
  const std::string_view line_end = platform::native_line_end();
  Bounded_text line(out, capacity);
  // Ends a line the program has left unfinished, so that the message starts on its own.
  if (line_open) line << line_end;
  line << kMessagePrefix << what;
  std::size_t size = line.size();
  switch (story_.load()) {
    case Story::kResults: {
      line << " ";
      // Taken again after the space, because the next part is written from this offset and would
      // otherwise overwrite it.
      size = line.size();
      // Counted once: on Windows the program goes on while this is written.
      const std::int64_t saved = this->saved();
      size += write_progress(out + size, capacity - size, saved);
      size += write_notes(out + size, capacity - size, Stop_kind::kResumable,
                          saved);
      break;
    }
    case Story::kFile: {
      const char* file = file_;
      line << "; " << (file != nullptr ? file : "")
           << (replaced_       ? " was written"
               : file_existed_ ? " was not changed"
                               : " was not written");
      size = line.size();
      break;
    }
    case Story::kNothing:
      line << "; nothing was changed";
      size = line.size();
      break;
  }
  // A new writer is needed because `line` knows only its own bytes, not those that
  // write_progress() and write_notes() put after them.
  Bounded_text end(out + size, capacity - size);
  end << line_end;
  return size + end.size();
}

// Static, with the ledger passed as a plain pointer, so that it can serve as a callback; `ledger`
// must point to an Interrupt_ledger. The results are synced and the temporaries removed before the
// line is built.
std::size_t Interrupt_ledger::on_interrupt(void* ledger, char* out,
                                           std::size_t capacity,
                                           const char* what, bool line_open) {
  const auto& self = *static_cast<const Interrupt_ledger*>(ledger);
  platform::Error ignored;
  // A failed sync is passed over, so the temporaries are still removed and the line still written.
  if (int fd = self.results_fd_; fd >= 0) (void)platform::sync(fd, &ignored);
  for (const auto& slot : self.temporaries_) {
    // The slot is read once into a local, so a forget_temporary() in between can't turn the tested
    // path into null.
    if (const char* temporary = slot) platform::remove_file(temporary);
  }
  return self.write_interrupt_line(out, capacity, what, line_open);
}
