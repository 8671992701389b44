#ifndef FITNESS_UPDATE_PROGRESS_H_
#define FITNESS_UPDATE_PROGRESS_H_

#include <csignal>
#include <cstddef>
#include <cstdint>
#include <string_view>

// How far a run has come, said by its stops and by the line an interrupt
// writes. Updating it is a store or two, so the run can do it for every
// student; its texts are written into a caller's buffer without allocating
// or locking, so a signal handler may write them.
class Progress {
 public:
  void set_count(std::int32_t count) { count_ = count; }
  void set_saved(std::int32_t saved) { saved_ = saved; }
  void set_previous_kept() { previous_kept_ = 1; }

  // Each writes into [out, out + capacity), cut short there, and returns
  // the length written.
  //
  // "before student N of COUNT was complete; S students saved in
  // stud_rec.dat".
  std::size_t write_progress(char* out, std::size_t capacity) const;
  // "; the previous results are in stud_rec.dat~" once they were kept; for
  // a stop that can be resumed with a student saved, "; run 'fitness_update
  // --resume' to go on from student N".
  std::size_t write_notes(char* out, std::size_t capacity,
                          bool resumable) const;
  // A whole line for an interrupt called `what` ("interrupted"):
  // "fitness_update: WHAT " with the progress and the notes of a stop that
  // can be resumed, ended by the platform's line end, and begun by one when
  // `line_open` (a prompt left waiting).
  std::size_t write_interrupt_line(char* out, std::size_t capacity,
                                   std::string_view what, bool line_open) const;

 private:
  static_assert(sizeof(std::sig_atomic_t) >= sizeof(std::int32_t),
                "a count must fit a sig_atomic_t");
  volatile std::sig_atomic_t count_ = 0;
  volatile std::sig_atomic_t saved_ = 0;
  volatile std::sig_atomic_t previous_kept_ = 0;
};

#endif  // FITNESS_UPDATE_PROGRESS_H_
