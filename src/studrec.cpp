#include "studrec.h"

#include <string_view>
#include <utility>

#include "field_conversion.h"

void Studrec::read_record(std::istream& in) {
  // The working line: kept between calls only to spare an allocation per
  // student; every line read replaces it whole.
  static thread_local std::string line;
  if (!std::getline(in, line)) return;
  if (line.size() < kMinLineLength) {
    in.setstate(std::ios_base::failbit);
    return;
  }
  std::string_view columns(line);
  name.assign(columns.substr(0, 25));
  sex = columns[25];
  decimal_field = text_to_real(columns.substr(26, 5));
  integer_field = text_to_integer(columns.substr(31, 2));
}

void Studrec::set_record(Studrec record) {
  name = std::move(record.name);
  sex = record.sex;
  decimal_field = record.decimal_field;
  integer_field = record.integer_field;
}
