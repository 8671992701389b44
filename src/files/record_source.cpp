// Where an import's records come from: the stop of a failed read.

#include "record_source.h"

#include "exit_status.h"

Stop Record_source::read_failure(const std::string& path,
                                 const platform::Error& error) const {
  return stop_for(kExitNoInput, path, error);
}
