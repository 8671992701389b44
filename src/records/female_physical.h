#ifndef FITNESS_UPDATE_FEMALE_PHYSICAL_H_
#define FITNESS_UPDATE_FEMALE_PHYSICAL_H_

#include <cstdint>
#include <ostream>
#include <string>

#include "console.h"
#include "studrec.h"

// A female student's roster data with her fitness test results (no chin-ups).
class Female_physical : public Studrec {
 public:
  // Takes over the four roster fields of `record` (a copy of the caller's
  // roster record), then asks for the run time and the sit-ups. Returns true
  // when both were answered; false when the input ended first, in which case
  // the results not yet answered keep their earlier values.
  bool get_results(Studrec record, Console& console);

  // Writes one results line and flushes `out`; leaves `out` left-justified.
  // Columns when every value fits:
  //   1-25 name, 26 sex, 27-31 decimal field, 32-33 whole-number field,
  //   34-38 run time, 39-40 blank, 41-42 sit-ups.
  // The decimal field is written in the notation and precision `out` holds:
  // general with six significant digits on a fresh stream, fixed with two
  // decimals once a male line has been written to it.
  void write_record(std::ostream& out) const;

  std::string run_time;  // as typed, never parsed
  std::int32_t situps = 0;
};

#endif  // FITNESS_UPDATE_FEMALE_PHYSICAL_H_
