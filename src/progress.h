#ifndef FITNESS_UPDATE_PROGRESS_H_
#define FITNESS_UPDATE_PROGRESS_H_

#include <atomic>
#include <cstddef>
#include <cstdint>

// How far a run has come, said by its stops and by the line an interrupt
// writes. Updating it is a few lock-free stores, so the run can do it for
// every student; its texts are written into a caller's buffer without
// allocating or locking, so that an interrupt handler (a signal handler, or
// on Windows another thread) may write them at any moment.
class Progress {
 public:
  void set_count(std::int32_t count) { count_ = count; }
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
  // A temporary file that an interrupt removes (nullptr for none); the text
  // must stay until this is called again.
  void set_temporary(const char* path) { temporary_ = path; }
  // The run asks student `student` again, and leaves the file as it was
  // unless it is complete.
  void set_redo(std::int32_t student) { redo_ = student; }
  // The redone student's new line is in the file.
  void set_redone() { redone_ = true; }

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
  // "; the previous results are in stud_rec.dat~" once this run kept them;
  // for a stop that can be resumed with a student saved, "; run
  // 'fitness_update --resume' to go on from student N" (the advice as
  // go_on_advice() gives it).
  std::size_t write_notes(char* out, std::size_t capacity,
                          bool resumable) const;
  // A whole line for an interrupt called `what` ("interrupted"):
  // "fitness_update: WHAT " with the progress and the notes of a stop that
  // can be resumed, ended by the platform's line end, and begun by one when
  // `line_open` (a prompt left waiting).
  std::size_t write_interrupt_line(char* out, std::size_t capacity,
                                   const char* what, bool line_open) const;

  // The interrupt callback (see platform::Interrupt_guard) for the Progress
  // `progress`: syncs the results file, removes the temporary and writes
  // the interrupt line.
  static std::size_t on_interrupt(void* progress, char* out,
                                  std::size_t capacity, const char* what,
                                  bool line_open);

 private:
  std::size_t write_progress(char* out, std::size_t capacity,
                             std::int64_t saved) const;
  std::size_t write_notes(char* out, std::size_t capacity, bool resumable,
                          std::int64_t saved) const;

  struct Saved {
    std::atomic<std::int32_t> students{0};
    std::atomic<std::int64_t> length{INT64_MAX};  // no line counts before it
  };

  std::atomic<std::int32_t> count_{0};
  // Two slots, so that a reader never sees a count with the other's length:
  // set_saved() fills the slot of the next sequence number and then
  // publishes that number. A reader that a signal handler runs on the
  // writer's thread reads the published slot, which no write touches; one
  // on another thread (Windows) reads again when the number moved meanwhile.
  Saved saved_[2];
  std::atomic<std::uint32_t> sequence_{0};
  std::atomic<int> results_fd_{-1};
  std::atomic<bool> previous_kept_{false};
  std::atomic<bool> started_{false};
  std::atomic<const char*> temporary_{nullptr};
  std::atomic<std::int32_t> redo_{0};
  std::atomic<bool> redone_{false};
};

#endif  // FITNESS_UPDATE_PROGRESS_H_
