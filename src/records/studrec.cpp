// A student's four roster fields, read and written.

#include "studrec.h"

#include <string_view>
#include <utility>

#include "number_fields.h"
#include "results_line_writer.h"

void Studrec::read_record(std::istream& in) {
  std::string line;
  if (!std::getline(in, line)) return;
  if (!holds_fields(line.size())) {
    // getline succeeded on the short line, so the stream would still look good unless failbit is
    // set by hand.
    in.setstate(std::ios_base::failbit);
    return;
  }
  take_fields(line);
}

void Studrec::take_fields(std::string_view columns) {
  const std::string_view columns_name = columns.substr(0, kNameWidth);
  // The usual name fills its columns, as the one before did: in place.
  if (name.size() == columns_name.size()) {
    columns_name.copy(name.data(), name.size());
  } else {
    name.assign(columns_name);
  }
  sex = columns[kSexOffset];
  decimal_field = text_to_real(columns.substr(kDecimalOffset, kDecimalWidth));
  // A 31-byte line makes this substr start exactly at its end, which gives an empty view; a
  // shorter line would throw std::out_of_range.
  integer_field =
      text_to_integer(columns.substr(kIntegerOffset, kIntegerWidth));
}

void Studrec::set_record(Studrec record) {
  name = std::move(record.name);
  sex = record.sex;
  decimal_field = record.decimal_field;
  integer_field = record.integer_field;
}

void Studrec::write_roster_fields(Results_line_writer& line) const {
  line.text(name, kNameWidth);
  line.text(std::string_view(&sex, 1), kSexWidth);
  // A value wider than its field isn't cut: in fixed notation with two decimals 12345 becomes
  // "12345.00", 8 bytes, and the whole number starts 3 columns late.
  line.decimal(decimal_field, kDecimalWidth);
  line.number(integer_field, kIntegerWidth);
}
