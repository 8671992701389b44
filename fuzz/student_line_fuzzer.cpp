// Student-line parsing and the results line built from it. Properties:
// a line of 31 characters or more gives a record whose name and sex are the
// line's columns 1-26, whose numbers are finite and in range, and whose
// results lines (both layouts) start with those 26 columns unchanged and end
// at their one line end; a shorter line fails and changes nothing.

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <iomanip>
#include <sstream>
#include <string>

#include "check.h"
#include "female_physical.h"
#include "male_physical.h"
#include "studrec.h"
#include "text_input.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data,
                                      std::size_t size) {
  std::string bytes(reinterpret_cast<const char*>(data), size);
  // The first line as the roster stream must deliver it.
  std::string line = bytes.substr(0, bytes.find('\n'));
  if (bytes.find('\n') != std::string::npos && !line.empty() &&
      line.back() == '\r') {
    line.pop_back();
  }

  Text_input in(bytes, 1 + size % 7);
  Studrec record;
  record.name = "unchanged";
  record.read_record(in);
  if (line.size() < Studrec::kMinLineLength) {
    FUZZ_CHECK(in.fail());
    FUZZ_CHECK(record.name == "unchanged");
    return 0;
  }
  FUZZ_CHECK(!in.fail());
  FUZZ_CHECK(record.name == line.substr(0, 25));
  FUZZ_CHECK(record.sex == line[25]);
  FUZZ_CHECK(std::isfinite(record.decimal_field));
  FUZZ_CHECK(record.integer_field >= -9 && record.integer_field <= 99);

  Male_physical male;
  male.set_record(record);
  male.run_time = line.substr(26);  // any text without a line end
  male.chinups = record.integer_field;
  std::ostringstream male_line;
  male.write_record(male_line);
  Female_physical female;
  female.set_record(record);
  female.run_time = male.run_time;
  std::ostringstream female_line;
  female.write_record(female_line);
  for (const std::string& text : {male_line.str(), female_line.str()}) {
    FUZZ_CHECK(text.compare(0, 26, line, 0, 26) == 0);
    FUZZ_CHECK(text.find('\n') == text.size() - 1);
    FUZZ_CHECK(text.size() >= 43);
  }
  // The male line's decimal field, up to its second decimal (the next field
  // may touch it), reads back within its rounding.
  std::string after_sex = male_line.str().substr(26);
  std::size_t point = after_sex.find('.');
  FUZZ_CHECK(point != std::string::npos);
  double written = std::strtod(after_sex.substr(0, point + 3).c_str(), nullptr);
  FUZZ_CHECK(std::fabs(written - record.decimal_field) <=
             0.005 + std::fabs(record.decimal_field) * 1e-15);
  return 0;
}
