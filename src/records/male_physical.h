#ifndef FITNESS_UPDATE_MALE_PHYSICAL_H_
#define FITNESS_UPDATE_MALE_PHYSICAL_H_

#include <cstdint>
#include <ostream>
#include <string>

#include "console.h"
#include "studrec.h"

// A male student's roster data with his fitness test results.
class Male_physical : public Studrec {
 public:
  // Takes over the four roster fields of `record` (a copy of the caller's
  // roster record), then asks for the run time, the chin-ups and the sit-ups,
  // in that order. Returns true when all three were answered; false when the
  // input ended first, in which case the results not yet answered keep their
  // earlier values.
  bool get_results(Studrec record, Console& console);

  // Writes one results line and flushes `out`. Leaves `out` left-justified
  // and in fixed notation with two decimals. Columns when every value fits:
  //   1-25 name, 26 sex, 27-31 decimal field, 32-33 whole-number field,
  //   34-38 run time, 39-40 chin-ups, 41-42 sit-ups.
  // A value wider than its field is written whole and moves the rest right.
  void write_record(std::ostream& out) const;

  // Puts `out` into the notation that a male line sets and leaves behind:
  // fixed, with two decimals.
  static void set_notation(std::ostream& out);

  std::string run_time;  // as typed, never parsed
  std::int32_t chinups = 0;
  std::int32_t situps = 0;
};

#endif  // FITNESS_UPDATE_MALE_PHYSICAL_H_
