#ifndef FITNESS_UPDATE_STOP_H_
#define FITNESS_UPDATE_STOP_H_

#include <optional>
#include <string>
#include <utility>

#include "console.h"
#include "failure.h"

// Why a mode stops early, as its steps return it: std::nullopt means "go
// on". A Stop carries the service's failure and how its line is said; the
// modes word it (worded() in failure_words.h gives the same Stop with its
// status, file and reason) and say it in one line on standard error (see
// Stop_messages and say_stop()).
struct Stop {
  // What the line says after the reason.
  enum class Said {
    kAlone,  // nothing of the run
    // The run's progress ("... before student N of COUNT was complete;
    // S students saved ...") and how to go on.
    kWithProgress,
    // How many students are saved and how to go on, for a stop between two
    // students.
    kBetweenStudents,
  };

  Stop() = default;
  // A worded stop: what worded() returns.
  Stop(int status_given, std::string file_given, std::string reason_given,
       Said said_given = Said::kAlone)
      : status(status_given),
        file(std::move(file_given)),
        reason(std::move(reason_given)),
        said(said_given) {}
  // A service's failure, passed on by a step that returns a Step: the
  // modes give it its status and its words (failure_words.h).
  Stop(Failure given)  // NOLINT(google-explicit-constructor)
      : file(given.file), failure(std::move(given)) {}

  int status = 0;      // once worded
  std::string file;    // what the line names first: "store.dat", ...; "" for
                       // a reason that is a whole message
  std::string reason;  // once worded
  Said said = Said::kAlone;
  // The service's failure, until the modes word it (failure_words.h).
  std::optional<Failure> failure = std::nullopt;
};

// The stop of a service's `failure`, for a step that passes it on.
inline Stop stop_of_failure(Failure failure) {
  return Stop(std::move(failure));
}

using Step = std::optional<Stop>;

// Whether `stop` carries a failure that refuses what a file holds
// (refuses_contents()) rather than one of a file that cannot be used.
bool refuses_contents(const Stop& stop);

#endif  // FITNESS_UPDATE_STOP_H_
