// The system's words of a failure.

#include "failure.h"

#include "message.h"

std::string system_words(const platform::Error& error) {
  if (error.kind == platform::Error_kind::kOpenElsewhere) {
    return std::string(kOpenElsewhere);
  }
  return platform::error_text(error);
}
