// Where an import's records come from: the failure of a read.

#include "record_source.h"

Failure Record_source::read_failure(const std::string& path,
                                    const platform::Error& error) const {
  Failure failure;
  failure.what = Failure::What::kOpenToReadFailed;
  failure.file = path;
  failure.error = error;
  return failure;
}
