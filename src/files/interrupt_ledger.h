#ifndef FITNESS_UPDATE_INTERRUPT_LEDGER_H_
#define FITNESS_UPDATE_INTERRUPT_LEDGER_H_

#include <atomic>
#include <cstddef>
#include <cstdint>

#include "platform.h"

// What a mode has changed so far, kept for the line that an interrupt
// writes and for the stops of a run: what is saved, whether a file was
// changed, and which temporaries to remove. Every note is a few lock-free
// stores, so a run can make one for every student; the texts are written
// into a caller's buffer without allocating or locking, so that an
// interrupt handler (a signal handler, or on Windows another thread) may
// write them at any moment.
//
// A ledger tells one of three stories: the results of a run (--resume and
// --redo too), once set_count() is called; one file that the mode replaces
// (--import, --export), once follow_file() is called; or, with neither,
// that nothing was changed (--check).
class Interrupt_ledger {
 public:
  // The run's story: the roster counts `count` students.
  void set_count(std::int32_t count);
  // `students` results lines are complete in the results file, which is
  // `length` bytes long after them.
  void set_saved(std::int32_t students, std::int64_t length);
  // The results file's descriptor, which an interrupt syncs and whose
  // position tells it whether a line was handed to the file since the last
  // set_saved(); -1 for none.
  void watch_results(int fd) { results_fd_ = fd; }
  void set_previous_kept() { previous_kept_ = true; }
  bool previous_kept() const { return previous_kept_; }
  // The results file is about to be cut and written: until then a run has
  // changed nothing in it.
  void set_started() { started_ = true; }
  // The run asks student `student` again, and leaves the file as it was
  // unless it is complete.
  void set_redo(std::int32_t student) { redo_ = student; }

  // The story of one file, `name` (its text must stay while the ledger
  // lives), which was not changed until set_replaced().
  void follow_file(const char* name);
  // The followed file did not exist: until set_replaced() it "was not
  // written".
  void set_file_missing() { file_existed_ = false; }

  // The file that the mode replaces is in place: a redone student's new
  // line is in stud_rec.dat, or the followed file was written. New_file
  // notes it, with no interrupt between the rename and the note.
  void set_replaced() { replaced_ = true; }

  // A temporary file that an interrupt removes, from now on until
  // forget_temporary(); `path` must stay until then. Returns its slot, or
  // -1 when every slot is taken (it is then not removed).
  int name_temporary(const char* path);
  void forget_temporary(int slot);

  // The students saved, with a line handed to the file since the last
  // set_saved() counted.
  std::int32_t saved() const;

  // Each writes into [out, out + capacity), cut short there, and returns
  // the length written.
  //
  // "before student N of COUNT was complete; S students saved in
  // stud_rec.dat"; for a roster whose count is 0 or less, "before
  // stud_rec.dat was complete; the roster counts no student"; before the
  // file is changed, "before any student was asked; stud_rec.dat was not
  // changed"; for a redo "before student N of COUNT was asked again;
  // stud_rec.dat was not changed" (once the new line is in, "after ...;
  // stud_rec.dat holds the new results").
  std::size_t write_progress(char* out, std::size_t capacity) const;
  // "; S students saved in stud_rec.dat", when S is not 0.
  std::size_t write_saved(char* out, std::size_t capacity) const;
  // Which stops write_notes() gives the advice to go on.
  enum class Stop_kind { kFinal, kResumable };
  // "; the previous results are in stud_rec.dat~" once this run kept them;
  // for a resumable stop with a student saved, "; run 'fitness_update
  // --resume' to go on from student N" (the advice as go_on_advice() gives
  // it).
  std::size_t write_notes(char* out, std::size_t capacity,
                          Stop_kind kind) const;
  // What a stop says of the files after its reason: for kNothing, "; nothing
  // was changed"; for kTarget, "; FILE was not changed" ("was not written"
  // for a followed file that did not exist), or once set_replaced() "; FILE
  // was written, but a crash may yet undo it" (and for a new roster whose
  // old one was kept, set_previous_kept(), "; the roster it replaced is kept
  // in store.dat~"), FILE being stud_rec.dat in a run's story, the followed
  // file in one file's, and `fallback` otherwise.
  enum class Changed { kNothing, kTarget };
  std::size_t write_changed(char* out, std::size_t capacity, Changed changed,
                            const char* fallback) const;
  // The one line an interrupt called `what` ("interrupted") writes,
  // "fitness_update: WHAT" and then, by the story: " " with the progress
  // and the notes of a resumable stop; "; FILE was written" (or "was not
  // changed", or "was not written" when it did not exist); "; nothing was
  // changed". Ended by the platform's line end, and begun by one when
  // `line_open` (a prompt left waiting).
  std::size_t write_interrupt_line(char* out, std::size_t capacity,
                                   const char* what, bool line_open) const;

  // The interrupt callback (see platform::Interrupt_guard) for the ledger
  // `ledger`: syncs the results file, removes the temporaries and writes
  // the interrupt line.
  static std::size_t on_interrupt(void* ledger, char* out, std::size_t capacity,
                                  const char* what, bool line_open);

  // While it lives, an interrupt writes the line of `ledger` (declared
  // before the guard) and ends the program.
  class Guard {
   public:
    explicit Guard(Interrupt_ledger& ledger)
        : guard_(&Interrupt_ledger::on_interrupt, &ledger) {}

   private:
    platform::Interrupt_guard guard_;
  };

 private:
  enum class Story { kNothing, kResults, kFile };

  std::size_t write_progress(char* out, std::size_t capacity,
                             std::int64_t saved) const;
  std::size_t write_notes(char* out, std::size_t capacity, Stop_kind kind,
                          std::int64_t saved) const;

  struct Saved {
    std::atomic<std::int32_t> students{0};
    std::atomic<std::int64_t> length{INT64_MAX};  // no line counts before it
  };
  static constexpr int kTemporaries = 4;

  std::atomic<Story> story_{Story::kNothing};
  std::atomic<std::int32_t> count_{0};
  // Two slots and a sequence number, so that a reader never takes a count
  // with another set_saved()'s length: set_saved() fills the slot of the
  // next number and then publishes that number. A reader that a signal
  // handler runs on the writer's thread reads the published slot, which no
  // write touches. One on another thread (Windows) may see the slot filled
  // again meanwhile, by the set_saved() after next: it reads again until
  // the number is the same before and after its read.
  Saved saved_[2];
  std::atomic<std::uint32_t> sequence_{0};
  std::atomic<int> results_fd_{-1};
  std::atomic<bool> previous_kept_{false};
  std::atomic<bool> started_{false};
  std::atomic<std::int32_t> redo_{0};
  std::atomic<bool> replaced_{false};
  std::atomic<const char*> file_{nullptr};
  std::atomic<bool> file_existed_{true};
  std::atomic<const char*> temporaries_[kTemporaries] = {};
};

#endif  // FITNESS_UPDATE_INTERRUPT_LEDGER_H_
