#ifndef FITNESS_UPDATE_STOP_MESSAGES_H_
#define FITNESS_UPDATE_STOP_MESSAGES_H_

#include "console.h"
#include "interrupt_ledger.h"
#include "stop.h"

// How the stops of a run are worded: one line on console.err, on a line of
// its own, "fitness_update: FILE: REASON", with the run's progress when the
// stop came part way through a student and the notes that `progress` gives
// (where the previous results are, how to go on).
class Stop_messages {
 public:
  Stop_messages(Console& console, const Interrupt_ledger& progress)
      : console_(console), progress_(progress) {}

  // Flushes the dialogue, says `stop_met` and returns its status.
  int say(const Stop& stop_met);

 private:
  Console& console_;
  const Interrupt_ledger& progress_;
};

#endif  // FITNESS_UPDATE_STOP_MESSAGES_H_
