#ifndef FITNESS_UPDATE_STOP_H_
#define FITNESS_UPDATE_STOP_H_

#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "console.h"
#include "failure.h"

// Why a run stops early, as its steps return it: std::nullopt means "go
// on", a Stop is said in one line on standard error (see Stop_messages and
// say_stop()).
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

  int status = 0;
  std::string file;    // what the line names first: "store.dat", ...; "" for
                       // a reason that is a whole message
  std::string reason;  // the system's reason, or the program's
  Said said = Said::kAlone;
  // A service's failure that the modes word (failure_words.h): then
  // `status`, `file` and `reason` are theirs to give.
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
