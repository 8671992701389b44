/*
 * Turns a platform error into a Stop whose reason is the system's words with the caller's text
 * joined after or around them, so separating blanks and brackets must come in that text.
 */
#include "stop.h"

#include <utility>

#include "platform.h"

Stop stop_for(int status, std::string file, const platform::Error& error,
              std::string_view then, Stop::Said said) {
  std::string reason = platform::error_text(error);
  reason += then;
  return Stop{status, std::move(file), std::move(reason), said};
}

Stop stop_for_around(int status, std::string file, std::string_view before,
                     const platform::Error& error, std::string_view after) {
  std::string reason(before);
  reason += platform::error_text(error);
  reason += after;
  return Stop{status, std::move(file), std::move(reason)};
}
