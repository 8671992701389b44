// The system's words of a failure.

#include "failure.h"

#include <utility>

#include "message.h"

Failure failed(Failure::What what, std::string file,
               const platform::Error& error) {
  // Fields not set here keep their defaults, such as 0 for `student` and `count`, until the caller
  // fills them in.
  Failure failure;
  failure.what = what;
  failure.file = std::move(file);
  failure.error = error;
  return failure;
}

std::string system_words(const platform::Error& error) {
  if (error.kind == platform::Error_kind::kOpenElsewhere) {
    return std::string(kOpenElsewhere);
  }
  return platform::error_text(error);
}

bool refuses_contents(const Failure& failure) {
  using What = Failure::What;
  // A new What that refuses contents needs a case here: without one it falls to the default and is
  // taken for a file that cannot be opened, read or written.
  switch (failure.what) {
    case What::kRosterSavedAsUtf16:
    case What::kNoCount:
    case What::kLineMissing:
    case What::kLineTooShort:
    case What::kCountLineNotAlone:
    case What::kRosterWouldStopARun:
    case What::kNoWorkbook:
    case What::kDamagedWorkbook:
    case What::kMemberTooLarge:
    case What::kMemberTooDense:
    case What::kCsvSavedAsUtf16:
    case What::kCsvRefusals:
    case What::kCsvWithoutStudents:
    case What::kCsvTooManyStudents:
    case What::kSavedLineRefused:
    case What::kNotTheRostersLine:
    case What::kNotSavedYet:
    // These last two turn on which file was named to restore, yet count as refusals;
    // kIsTheResults, for a file to write, does not.
    case What::kTemporaryNotKept:
    case What::kIsTheResultsFile:
      return true;
    default:
      return false;
  }
}
