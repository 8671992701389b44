// A saved results line read back: its roster columns and its results.

#include "results_line_reader.h"

#include <algorithm>
#include <charconv>
#include <cstdint>
#include <cstring>
#include <ios>

#include "characters.h"
#include "message.h"
#include "number_fields.h"
#include "results_line_writer.h"

namespace {

// The widest count a run writes: "-2147483648".
constexpr std::size_t kWidestCount = 11;

// Whether `field` is a count as a run writes it in its two columns: one
// digit and a blank, or a whole number of two characters or more.
bool count_field(std::string_view field) {
  if (field.size() == 2 && is_digit(field[0]) && field[1] == ' ') return true;
  if (field.size() < 2 || field.size() > kWidestCount) return false;
  std::size_t i = field[0] == '-' ? 1 : 0;
  if (i == field.size() || field[i] == '0') return false;
  return std::all_of(field.begin() + static_cast<std::ptrdiff_t>(i),
                     field.end(), [](char c) { return is_digit(c); });
}

}  // namespace

bool read_count_line(const Saved_line& line, std::int32_t* count) {
  constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";
  std::string_view text = line.head;
  if (text.substr(0, kByteOrderMark.size()) == kByteOrderMark) {
    text.remove_prefix(kByteOrderMark.size());
  }
  std::int64_t value = 0;
  std::size_t i = !text.empty() && text[0] == '-' ? 1 : 0;
  if (i == text.size() || text.size() > kWidestCount) return false;
  for (std::size_t j = i; j < text.size(); ++j) {
    if (!is_digit(text[j])) return false;
    value = value * 10 + (text[j] - '0');
  }
  if (i == 1) value = -value;
  if (value < INT32_MIN || value > INT32_MAX) return false;
  *count = static_cast<std::int32_t>(value);
  return std::to_string(*count) == text;
}

namespace {

// Most lines: every value in its field, each count of one digit and a
// blank or of two characters. False, and *split untouched, for any other.
bool split_in_columns(std::string_view results, bool male,
                      Results_split_view* split) {
  constexpr std::size_t kRunTimeWidth = Studrec::kRunTimeWidth;
  constexpr std::size_t kCountWidth = Studrec::kCountWidth;
  auto two_columns = [](const char* field) {
    if (field[1] == ' ') return is_digit(field[0]);
    if (field[0] == '-') return field[1] >= '1' && field[1] <= '9';
    return field[0] >= '1' && field[0] <= '9' && is_digit(field[1]);
  };
  if (results.size() != kRunTimeWidth + 2 * kCountWidth) return false;
  const char* middle = results.data() + kRunTimeWidth;
  if (!(male ? two_columns(middle) : middle[0] == ' ' && middle[1] == ' ') ||
      !two_columns(middle + kCountWidth)) {
    return false;
  }
  split->run_time = without_trailing_blanks(results.substr(0, kRunTimeWidth));
  if (male) {
    split->chinups = trimmed(results.substr(kRunTimeWidth, kCountWidth));
  }
  split->situps = trimmed(results.substr(kRunTimeWidth + kCountWidth));
  return true;
}

}  // namespace

Results_split_view split_results_view(std::string_view results, bool male) {
  constexpr std::size_t kRunTimeWidth = Studrec::kRunTimeWidth;
  constexpr std::size_t kCountWidth = Studrec::kCountWidth;
  if (Results_split_view split; split_in_columns(results, male, &split)) {
    return split;
  }
  // Each split that fits: where the run time ends, and for a male line
  // where the chin-ups end.
  struct Fit {
    std::size_t run_end = 0;
    std::size_t chinups_end = 0;
  };
  Fit first;
  int fits = 0;
  // Every value in its field: the columns tell.
  if (results.size() == kRunTimeWidth + 2 * kCountWidth) {
    std::string_view middle = results.substr(kRunTimeWidth, kCountWidth);
    if ((male ? count_field(middle) : middle == "  ") &&
        count_field(results.substr(kRunTimeWidth + kCountWidth))) {
      first = Fit{kRunTimeWidth, kRunTimeWidth + kCountWidth};
      fits = 1;
    }
  }
  const bool in_columns = fits == 1;
  bool same_run_end = true;
  const std::size_t size = results.size();
  const std::size_t after_run = male ? 2 * kWidestCount : 2 + kWidestCount;
  std::size_t from = size > after_run + 5 ? size - after_run : 5;
  for (std::size_t run_end = from; !in_columns && run_end <= size; ++run_end) {
    std::string_view rest = results.substr(run_end);
    for (std::size_t k = 2; k + 2 <= rest.size(); ++k) {
      bool fit =
          male ? count_field(rest.substr(0, k)) && count_field(rest.substr(k))
               : k == 2 && rest.substr(0, 2) == "  " &&
                     count_field(rest.substr(2));
      if (!fit) continue;
      if (fits == 0) {
        first = Fit{run_end, run_end + k};
      } else if (first.run_end != run_end) {
        same_run_end = false;
      }
      ++fits;
    }
  }
  Results_split_view split;
  if (fits != 1) {
    split.ambiguous = fits > 1;
    split.unsplit_from = fits > 1 && same_run_end ? 1 : 0;
    if (split.unsplit_from == 0) {
      split.run_time = without_trailing_blanks(results);
    } else {
      split.run_time =
          without_trailing_blanks(results.substr(0, first.run_end));
      split.chinups = trimmed(results.substr(first.run_end));
    }
    return split;
  }
  split.run_time = without_trailing_blanks(results.substr(0, first.run_end));
  if (male) {
    split.chinups = trimmed(
        results.substr(first.run_end, first.chinups_end - first.run_end));
  }
  split.situps = trimmed(results.substr(first.chinups_end));
  return split;
}

Results_split split_results(std::string_view results, bool male) {
  const Results_split_view view = split_results_view(results, male);
  Results_split split;
  split.run_time = std::string(view.run_time);
  split.chinups = std::string(view.chinups);
  split.situps = std::string(view.situps);
  split.unsplit_from = view.unsplit_from;
  split.ambiguous = view.ambiguous;
  return split;
}

namespace {

// `value` and the blanks up to `width` (none when it is wider), in `out`.
void append_padded(std::string_view value, std::size_t width,
                   std::string* out) {
  out->append(value);
  if (value.size() < width) out->append(width - value.size(), ' ');
}

// The decimal field as a run writes it in the notation `fixed` or not.
std::string decimal_columns(const Studrec& record, bool fixed) {
  return decimal_text(record.decimal_field,
                      fixed ? std::ios_base::fixed : std::ios_base::fmtflags{},
                      fixed ? 2 : 6);
}

// Whether `line` holds `value` padded to `width` from `*at`; moves *at past
// it if so.
bool holds_padded(std::string_view line, std::string_view value,
                  std::size_t width, std::size_t* at) {
  const std::size_t size = std::max(value.size(), width);
  if (line.size() < *at + size) return false;
  std::string_view field = line.substr(*at, size);
  if (field.substr(0, value.size()) != value) return false;
  for (char c : field.substr(value.size())) {
    if (c != ' ') return false;
  }
  *at += size;
  return true;
}

// Where the results begin when `line` begins with the roster columns of
// `record` (see roster_columns()); 0 when it does not.
std::size_t after_roster_columns(std::string_view line, const Studrec& record,
                                 bool fixed) {
  char digits[16];
  auto end =
      std::to_chars(digits, digits + sizeof digits, record.integer_field).ptr;
  std::size_t at = 0;
  bool holds = holds_padded(line, record.name, Studrec::kNameWidth, &at) &&
               holds_padded(line, std::string_view(&record.sex, 1),
                            Studrec::kSexWidth, &at) &&
               holds_padded(line, decimal_columns(record, fixed),
                            Studrec::kDecimalWidth, &at) &&
               holds_padded(line,
                            std::string_view(
                                digits, static_cast<std::size_t>(end - digits)),
                            Studrec::kIntegerWidth, &at);
  return holds ? at : 0;
}

}  // namespace

std::string roster_columns(const Studrec& record, bool fixed) {
  std::string columns;
  append_padded(record.name, Studrec::kNameWidth, &columns);
  append_padded(std::string_view(&record.sex, 1), Studrec::kSexWidth, &columns);
  append_padded(decimal_columns(record, fixed), Studrec::kDecimalWidth,
                &columns);
  append_padded(std::to_string(record.integer_field), Studrec::kIntegerWidth,
                &columns);
  return columns;
}

Saved_fields results_of(const Saved_line& line, std::size_t results_from,
                        bool male) {
  Saved_fields fields;
  std::string_view head(line.head);
  fields.results_from = results_from;
  fields.text = std::string(head.substr(std::min(results_from, head.size())));
  if (static_cast<std::int64_t>(head.size()) < line.size) {
    fields.results.run_time = fields.text + "...";
    fields.results.unsplit_from = 0;
  } else {
    fields.results = split_results(fields.text, male);
  }
  return fields;
}

namespace {

// decimal_columns_text() of a plain decimal, from its digits: 0 when
// `field` is none.
inline std::size_t plain_decimal_text(std::string_view field, bool fixed,
                                      char* out) {
  // A decimal of at most five characters without an exponent has at most
  // five significant digits and a magnitude below 2^17: a float keeps six
  // digits, and two decimals to within 0.004, so the text a run writes
  // follows from the digits alone.
  const char* i = field.data();
  const char* const end = i + field.size();
  if (field.size() > Studrec::kDecimalWidth) return 0;
  while (i < end && is_white_space(static_cast<unsigned char>(*i))) ++i;
  bool negative = false;
  if (i < end && (*i == '+' || *i == '-')) {
    negative = *i == '-';
    ++i;
  }
  const char* whole_from = i;
  while (i < end && is_digit(*i)) ++i;
  const char* const whole_end = i;
  const char* part_from = i;
  const char* part_end = i;
  if (i < end && *i == '.') {
    part_from = ++i;
    while (i < end && is_digit(*i)) ++i;
    part_end = i;
  }
  if ((whole_end == whole_from && part_end == part_from) ||
      (i < end && (*i == 'e' || *i == 'E')) ||
      (fixed && part_end - part_from > 2)) {
    return 0;
  }
  char* at = out;
  if (negative) *at++ = '-';
  while (whole_from < whole_end && *whole_from == '0') ++whole_from;
  if (whole_from == whole_end) *at++ = '0';
  while (whole_from < whole_end) *at++ = *whole_from++;
  if (fixed) {
    *at++ = '.';
    *at++ = part_from < part_end ? *part_from++ : '0';
    *at++ = part_from < part_end ? *part_from : '0';
  } else {
    while (part_end > part_from && part_end[-1] == '0') --part_end;
    if (part_end > part_from) *at++ = '.';
    while (part_from < part_end) *at++ = *part_from++;
  }
  return static_cast<std::size_t>(at - out);
}

// Whether `line` holds `value` padded to `width` from `*at`, as
// holds_padded(); moves *at past it if so.
inline bool holds_padded_at(std::string_view line, const char* value,
                            std::size_t size, std::size_t width,
                            std::size_t* at) {
  const std::size_t room = size > width ? size : width;
  if (line.size() < *at + room) return false;
  const char* field = line.data() + *at;
  if (std::memcmp(field, value, size) != 0) return false;
  for (std::size_t i = size; i < room; ++i) {
    if (field[i] != ' ') return false;
  }
  *at += room;
  return true;
}

// Whether the five decimal columns `field` hold, blanks after, the very
// text that a run writes for them in the notation `fixed` or not: a
// number with no leading zero and, in fixed notation, two decimals, in
// general notation no trailing zero after its point.
inline bool written_as_it_stands(const char* field, bool fixed) {
  constexpr std::size_t kWidth = Studrec::kDecimalWidth;
  std::size_t i = field[0] == '-' ? 1 : 0;
  const std::size_t digits_from = i;
  while (i < kWidth && is_digit(field[i])) ++i;
  if (i == digits_from || (i - digits_from > 1 && field[digits_from] == '0')) {
    return false;
  }
  if (fixed) {
    if (i + 3 > kWidth || field[i] != '.' || !is_digit(field[i + 1]) ||
        !is_digit(field[i + 2])) {
      return false;
    }
    i += 3;
  } else if (i < kWidth && field[i] == '.') {
    const std::size_t part_from = ++i;
    while (i < kWidth && is_digit(field[i])) ++i;
    if (i == part_from || field[i - 1] == '0') return false;
  }
  for (; i < kWidth; ++i) {
    if (field[i] != ' ') return false;
  }
  return true;
}

// The same of the two whole-number columns `field`: a digit and a blank, two
// digits without a leading zero, or a minus and a digit other than zero.
inline bool whole_written_as_it_stands(const char* field) {
  if (field[0] == '-') return field[1] >= '1' && field[1] <= '9';
  if (field[1] == ' ') return is_digit(field[0]);
  return field[0] >= '1' && field[0] <= '9' && is_digit(field[1]);
}

}  // namespace

std::size_t decimal_columns_text(std::string_view field, bool fixed,
                                 char* out) {
  if (std::size_t size = plain_decimal_text(field, fixed, out)) return size;
  // Anything else goes through the float.
  const std::string text = decimal_text(
      text_to_real(field),
      fixed ? std::ios_base::fixed : std::ios_base::fmtflags{}, fixed ? 2 : 6);
  const std::size_t size = std::min(text.size(), kDecimalTextRoom);
  text.copy(out, size);
  return size;
}

std::size_t results_after_roster_line(std::string_view line,
                                      std::string_view roster_line,
                                      bool fixed) {
  constexpr std::size_t kNameAndSex = Studrec::kDecimalOffset;
  constexpr std::size_t kColumns =
      Studrec::kIntegerOffset + Studrec::kIntegerWidth;
  // Most lines: the roster's columns as they stand, already the text a run
  // writes.
  if (line.size() >= kColumns && roster_line.size() >= kColumns &&
      std::memcmp(line.data(), roster_line.data(), kColumns) == 0 &&
      written_as_it_stands(roster_line.data() + Studrec::kDecimalOffset,
                           fixed) &&
      whole_written_as_it_stands(roster_line.data() +
                                 Studrec::kIntegerOffset)) {
    return kColumns;
  }
  if (line.size() < kNameAndSex || roster_line.size() < kNameAndSex ||
      std::memcmp(line.data(), roster_line.data(), kNameAndSex) != 0) {
    return 0;
  }
  char decimal[kDecimalTextRoom];
  const std::string_view decimal_field =
      roster_line.substr(Studrec::kDecimalOffset, Studrec::kDecimalWidth);
  std::size_t decimal_size = plain_decimal_text(decimal_field, fixed, decimal);
  if (decimal_size == 0) {
    decimal_size = decimal_columns_text(decimal_field, fixed, decimal);
  }
  // The whole-number field, at most two characters: -9 to 99.
  const std::string_view whole_field =
      roster_line.substr(std::min(roster_line.size(), Studrec::kIntegerOffset),
                         Studrec::kIntegerWidth);
  char digits[16];
  char* digits_end = digits;
  {
    const char* i = whole_field.data();
    const char* const end = i + whole_field.size();
    while (i < end && is_white_space(static_cast<unsigned char>(*i))) ++i;
    bool negative = false;
    if (i < end && (*i == '+' || *i == '-')) {
      negative = *i == '-';
      ++i;
    }
    int value = 0;
    for (; i < end && is_digit(*i); ++i) value = value * 10 + (*i - '0');
    if (negative && value != 0) *digits_end++ = '-';
    if (value >= 10) *digits_end++ = static_cast<char>('0' + value / 10);
    *digits_end++ = static_cast<char>('0' + value % 10);
  }
  std::size_t at = kNameAndSex;
  const bool holds =
      holds_padded_at(line, decimal, decimal_size, Studrec::kDecimalWidth,
                      &at) &&
      holds_padded_at(line, digits,
                      static_cast<std::size_t>(digits_end - digits),
                      Studrec::kIntegerWidth, &at);
  return holds ? at : 0;
}

bool read_saved_line(const Saved_line& line, const Studrec& record, bool fixed,
                     Saved_fields* fields) {
  const std::size_t results_from =
      after_roster_columns(line.head, record, fixed);
  if (results_from == 0) return false;
  if (fields != nullptr) {
    *fields = results_of(line, results_from, record.sex == 'M');
  }
  return true;
}
