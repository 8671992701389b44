// A failed call as a stop: its status, file and words.

#include "stop.h"

#include <utility>

#include "exit_status.h"
#include "message.h"
#include "platform.h"

Stop stop_for(int status, std::string file, const platform::Error& error,
              std::string_view then, Stop::Said said) {
  Stop stop = stop_for_around(status, std::move(file), {}, error, then);
  stop.said = said;
  return stop;
}

// The one place where a failure's words become a stop's reason. A file
// that another program holds open is no fault of the disk: it stops as
// another run's lock does, with what to do instead of the system's words.
Stop stop_for_around(int status, std::string file, std::string_view before,
                     const platform::Error& error, std::string_view after) {
  if (error.kind == platform::Error_kind::kOpenElsewhere) {
    std::string reason(before);
    reason += kOpenElsewhere;
    reason += after;
    return Stop{kExitInUse, std::move(file), std::move(reason)};
  }
  std::string reason(before);
  reason += platform::error_text(error);
  reason += after;
  return Stop{status, std::move(file), std::move(reason)};
}

bool refuses_contents(const Stop& stop) {
  return stop.failure ? refuses_contents(*stop.failure)
                      : stop.status == kExitDataError;
}
