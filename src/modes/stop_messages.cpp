// How a run's stop is said, with its progress and how to go on.

#include "stop_messages.h"

#include <string>

#include "failure_words.h"
#include "message.h"

// Turns a stop into one reported line and an exit status: worded() settles file and reason, the
// ledger's progress or saved count follows as stop.said asks, and the notes come last.
int Stop_messages::say(const Stop& stop_met) {
  const Stop stop = worded(stop_met, progress_);
  console_.new_line_if_prompt_open(console_.err);
  std::string reason = stop.reason;
  char text[512];
  if (stop.said == Stop::Said::kWithProgress) {
    reason += ' ';
    // append takes the returned length, so the buffer can be filled again for the notes.
    reason.append(text, progress_.write_progress(text, sizeof text));
  } else if (stop.said == Stop::Said::kBetweenStudents) {
    reason.append(text, progress_.write_saved(text, sizeof text));
  }
  reason.append(text, progress_.write_notes(
                          text, sizeof text,
                          stop.said == Stop::Said::kAlone
                              ? Interrupt_ledger::Stop_kind::kFinal
                              : Interrupt_ledger::Stop_kind::kResumable));
  report(console_.err, stop.file, reason);
  return stop.status;
}
