// The students of a spreadsheet's CSV file, record by record.

#include "csv_students.h"

#include <cstring>
#include <string_view>

#include "characters.h"
#include "exit_status.h"
#include "kept_text.h"
#include "message.h"
#include "number_fields.h"
#include "studrec.h"
#include "text_encoding.h"

namespace {

const char* const kColumnNames[] = {"name", "sex", "decimal field",
                                    "whole-number field"};
constexpr std::size_t kColumns = 4;

bool holds_control_character(std::string_view text) {
  for (char c : text) {
    auto byte = static_cast<unsigned char>(c);
    if (byte < 0x20 || byte == 0x7f) return true;
  }
  return false;
}

// Checks the records of a CSV and turns each into a student, saying every
// refusal.
class Records {
 public:
  Records(std::ostream* err, const std::string& csv_path, char separator)
      : err_(err), csv_path_(csv_path), separator_(separator) {}

  // Whether `record` is a heading (a header, a title row, a second header
  // row): a record before the first student, when neither its third nor its
  // fourth field starts like a number and its second is no sex (a student
  // whose numbers are missing is refused, not passed over).
  bool heading(const Csv_record& record) const {
    if (seen_student_) return false;
    for (std::size_t column = 1; column < kColumns; ++column) {
      if (column < record.fields.size() && kept(record.fields[column])) {
        return false;
      }
    }
    return !looks_numeric(record, 2) && !looks_numeric(record, 3) &&
           !(record.field_count > 1 && sex_of(record.fields[1]) != '\0');
  }

  // Whether the first column numbers the rows, told before the first
  // student: a heading over it such as "No.", "Nr." or "#", or a whole
  // number before a first student whose second cell is no sex but whose
  // third is one, or whose fourth or fifth is a number. Such a column is
  // dropped from `record` and from every record after it.
  void drop_numbering(Csv_record& record) {
    if (!seen_student_ && !numbered_ && !record.fields.empty()) {
      numbered_ = heading(record) ? numbering_heading(record.fields[0])
                                  : numbered_student(record);
    }
    if (numbered_ && !record.fields.empty()) {
      record.fields.erase(record.fields.begin());
      --record.field_count;
    }
  }
  bool numbered() const { return numbered_; }

  // Takes the student of `record` (number `number`) into `student`; false
  // after saying each refusal.
  bool take(const Csv_record& record, std::size_t number, Student& student) {
    number_ = number;
    name_ = record.field_count > 0 ? record.fields[0].text : std::string_view();
    seen_student_ = true;
    bool ok = true;
    std::size_t present =
        record.field_count < kColumns ? record.field_count : kColumns;
    if (present > 0) ok = take_name(record.fields[0], student) && ok;
    if (present > 1) ok = take_sex(record.fields[1], student) && ok;
    if (present > 2) ok = take_decimal(record.fields[2], student) && ok;
    if (present > 3) ok = take_integer(record.fields[3], student) && ok;
    for (std::size_t column = present; column < kColumns; ++column) {
      refuse("no " + std::string(kColumnNames[column]) + " (column " +
             std::to_string(column + 1 + (numbered_ ? 1 : 0)) + ")");
      ok = false;
    }
    if (ok) {
      // A carriage return at the end of a line is read as part of its line
      // end: the last field would not come back as it stands.
      const std::string& last =
          student.integer.empty() ? student.decimal : student.integer;
      if (!last.empty() && last.back() == '\r') {
        refuse((student.integer.empty() ? "decimal field "
                                        : "whole-number field ") +
               quote(last) +
               " ends the line in a carriage return, which a run takes for "
               "part of the line end");
        ok = false;
      }
    }
    return ok;
  }

  void open_quote(std::size_t number, std::size_t field) {
    number_ = number;
    name_ = {};
    std::string column = "column " + std::to_string(field + 1);
    if (numbered_ && field == 0) {
      column += " (the rows' numbers)";
    } else if (numbered_ && field - 1 < kColumns) {
      column += std::string(" (") + kColumnNames[field - 1] + ")";
    } else if (!numbered_ && field < kColumns) {
      column += std::string(" (") + kColumnNames[field] + ")";
    }
    refuse("the quote that opens " + column + " is never closed");
  }

  std::size_t refusals() const { return refusals_; }

 private:
  void refuse(const std::string& what) {
    ++refusals_;
    if (err_ == nullptr) return;
    std::string& message = message_;
    message.assign("record ");
    message += std::to_string(number_);
    // The student too, by the name, where the refusal is not of the name.
    if (!name_.empty() && what.rfind("name ", 0) != 0 &&
        what.rfind("the name", 0) != 0) {
      message += ", ";
      message += quote(as_utf8(name_));
    }
    message += ": ";
    message += what;
    report(*err_, csv_path_, message);
  }

  // The field's text with a decimal comma made a point, where a comma is no
  // separator; in *room where it changes.
  std::string_view decimal_text(const Csv_field& field,
                                std::string* room) const {
    if (separator_ == ',' || field.text.find(',') == std::string_view::npos) {
      return field.text;
    }
    room->assign(field.text.data(), field.text.size());
    for (char& c : *room) {
      if (c == ',') c = '.';
    }
    return *room;
  }

  static bool numbering_heading(const Csv_field& field) {
    static const char* const kHeadings[] = {
        "no",      "no.", "nr",   "nr.",    "#",      "n\xC2\xBA",
        "n.",      "num", "num.", "number", "nummer", "lfd. nr.",
        "lfd.nr.", "pos", "pos.", "nro",    "nro.",   "n\xC2\xB0"};
    std::string text = ascii_lower_case(field.text);
    for (const char* heading : kHeadings) {
      if (text == heading) return true;
    }
    return false;
  }

  bool numbered_student(const Csv_record& record) const {
    const std::vector<Csv_field>& fields = record.fields;
    if (fields.size() < 3 || fields[0].text.empty() ||
        fields[0].text.find_first_not_of("0123456789") != std::string::npos ||
        sex_of(fields[1]) != '\0' || kept(fields[1])) {
      return false;
    }
    return sex_of(fields[2]) != '\0' || kept(fields[2]) ||
           looks_numeric(record, 3) || looks_numeric(record, 4);
  }

  bool looks_numeric(const Csv_record& record, std::size_t column) const {
    std::string room;
    return column < record.fields.size() &&
           holds_real_number(decimal_text(record.fields[column], &room));
  }

  // Whether a cell is one that --export wrote as kept text (kept_text.h).
  static bool kept(const Csv_field& field) {
    std::string ignored;
    std::string_view text;
    return kept(field, &ignored, &text);
  }
  // The same, its text then in *text: in the cell itself, or in *room.
  static bool kept(const Csv_field& field, std::string* room,
                   std::string_view* text) {
    // Every such formula starts with its equals sign: most cells are told
    // by their first byte.
    if (field.text.size() < 3 || field.text[0] != '=' || !field.complete()) {
      return false;
    }
    if (one_run_formula(field.text, room, text)) return true;
    if (!kept_text_of(field.text, room)) return false;
    *text = *room;
    return true;
  }

  // The text of the formula ="TEXT" alone, as --export writes a name, a
  // quote in TEXT doubled, found in one walk: in *text, which lies in
  // `cell` or, where a quote was doubled, in *room. False for every other
  // cell.
  static bool one_run_formula(std::string_view cell, std::string* room,
                              std::string_view* text) {
    if (cell[1] != '"' || cell.back() != '"') return false;
    const std::string_view inside = cell.substr(2, cell.size() - 3);
    std::size_t quotes = 0;
    for (std::size_t i = 0; i < inside.size(); ++i) {
      if (inside[i] != '"') continue;
      if (i + 1 == inside.size() || inside[i + 1] != '"') return false;
      ++i;
      ++quotes;
    }
    if (quotes == 0) {
      *text = inside;
      return true;
    }
    room->clear();
    for (std::size_t i = 0; i < inside.size(); ++i) {
      room->push_back(inside[i]);
      if (inside[i] == '"') ++i;
    }
    *text = *room;
    return true;
  }

  // Makes *field `text` padded with blanks to `width` bytes; `text` holds
  // at most `width`. The field's room is kept from one student to the
  // next.
  static void set_padded(std::string* field, std::string_view text,
                         std::size_t width) {
    if (field->size() != width) field->resize(width);
    char* const into = &(*field)[0];
    if (!text.empty()) std::memcpy(into, text.data(), text.size());
    std::memset(into + text.size(), ' ', width - text.size());
  }

  // Kept text of at most `width` bytes and no line end, for `what`.
  bool fits(std::string_view bytes, std::size_t width, const char* what) {
    if (bytes.find('\n') != std::string_view::npos) {
      refuse(std::string(what) + " " + quote(as_utf8(bytes)) +
             " holds a line end");
      return false;
    }
    if (bytes.size() > width) {
      refuse(std::string(what) + " " + quote(as_utf8(bytes)) + " is " +
             counted(static_cast<long long>(bytes.size()), "byte") +
             "; the roster holds " +
             counted(static_cast<long long>(width), "byte"));
      return false;
    }
    return true;
  }

  bool take_name(const Csv_field& field, Student& student) {
    std::string_view bytes;  // taken as they are, then padded
    if (kept(field, &bytes_, &bytes)) {
      if (!fits(bytes, Studrec::kNameWidth, "name")) return false;
      set_padded(&student.name, bytes, Studrec::kNameWidth);
      return true;
    }
    if (field.size == 0) {
      refuse("the name is empty");
      return false;
    }
    if (field.size > Studrec::kNameWidth) {
      refuse("name " + quote(as_utf8(field.text)) + " is " +
             name_length(field) + "; the roster holds " +
             counted(Studrec::kNameWidth, "byte") + ": take off " +
             counted(static_cast<long long>(field.size - Studrec::kNameWidth),
                     "byte") +
             (letter_count(field.text) < field.text.size()
                  ? " (an accented letter takes 2)"
                  : ""));
      return false;
    }
    if (holds_control_character(field.text)) {
      refuse("name " + quote(as_utf8(field.text)) +
             " holds a line end, a tab or another control character");
      return false;
    }
    set_padded(&student.name, field.text, Studrec::kNameWidth);
    return true;
  }

  // "23 letters in 27 bytes"; the bytes alone for a name too long to keep.
  static std::string name_length(const Csv_field& field) {
    std::string bytes = counted(static_cast<long long>(field.size), "byte");
    if (!field.complete()) return bytes;
    return counted(static_cast<long long>(letter_count(field.text)), "letter") +
           " in " + bytes;
  }

  // 'M' or 'F' for a field that names a sex, '\0' otherwise.
  static char sex_of(const Csv_field& field) {
    const std::string_view sex = field.text;
    if (!field.complete() || sex.size() > 6) return '\0';
    if (same_letters(sex, "m") || same_letters(sex, "male")) return 'M';
    if (same_letters(sex, "f") || same_letters(sex, "female")) return 'F';
    return '\0';
  }

  // Whether `text` is `lower` in any case.
  static bool same_letters(std::string_view text, std::string_view lower) {
    if (text.size() != lower.size()) return false;
    for (std::size_t i = 0; i < text.size(); ++i) {
      char c = text[i];
      if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
      if (c != lower[i]) return false;
    }
    return true;
  }

  bool take_sex(const Csv_field& field, Student& student) {
    std::string_view bytes;
    if (kept(field, &bytes_, &bytes)) {
      if (bytes.size() != 1 || bytes[0] == '\n') {
        refuse("sex " + quote(as_utf8(bytes)) + " is not one character");
        return false;
      }
      student.sex = bytes[0];
      return true;
    }
    student.sex = sex_of(field);
    if (student.sex == '\0') {
      refuse("sex " + quote(as_utf8(field.text)) +
             " is none of M, F, male, female");
      return false;
    }
    return true;
  }

  bool take_decimal(const Csv_field& field, Student& student) {
    std::string_view bytes;  // taken as they are, then padded
    if (kept(field, &bytes_, &bytes)) {
      if (!fits(bytes, Studrec::kDecimalWidth, "decimal field")) return false;
      set_padded(&student.decimal, bytes, Studrec::kDecimalWidth);
      return true;
    }
    if (field.size == 0) {  // a blank field, which gives 0
      set_padded(&student.decimal, {}, Studrec::kDecimalWidth);
      return true;
    }
    const std::string_view text = decimal_text(field, &decimal_);
    if (!is_plain_decimal(text)) {
      refuse("decimal field " + quote(as_utf8(text)) + " is not a number");
      return false;
    }
    if (field.size > Studrec::kDecimalWidth) {
      refuse("decimal field " + quote(text) + " is " +
             counted(static_cast<long long>(field.size), "character") +
             "; the roster holds " + std::to_string(Studrec::kDecimalWidth));
      return false;
    }
    set_padded(&student.decimal, text, Studrec::kDecimalWidth);
    return true;
  }

  bool take_integer(const Csv_field& field, Student& student) {
    // As it stands, not padded: a line that ended before its last column
    // ends there again.
    std::string_view bytes;
    if (kept(field, &bytes_, &bytes)) {
      if (!fits(bytes, Studrec::kIntegerWidth, "whole-number field")) {
        return false;
      }
      student.integer.assign(bytes.data(), bytes.size());
      return true;
    }
    if (field.size == 0) {  // a blank field, which gives 0
      set_padded(&student.integer, {}, Studrec::kIntegerWidth);
      return true;
    }
    if (!is_plain_whole_number(field.text)) {
      refuse("whole-number field " + not_a_whole_number(field.text));
      return false;
    }
    std::string_view digits = field.text;
    bool negative = digits[0] == '-';
    if (digits[0] == '+' || digits[0] == '-') digits.remove_prefix(1);
    while (digits.size() > 1 && digits[0] == '0') digits.remove_prefix(1);
    const bool minus = negative && digits != "0";
    if (!field.complete() ||
        digits.size() + (minus ? 1 : 0) > Studrec::kIntegerWidth) {
      refuse("whole-number field " + quote(field.text) + " does not fit " +
             std::to_string(Studrec::kIntegerWidth) + " columns (-9 to 99)");
      return false;
    }
    char value[Studrec::kIntegerWidth];
    std::size_t size = 0;
    if (minus) value[size++] = '-';
    for (char digit : digits) value[size++] = digit;
    set_padded(&student.integer, std::string_view(value, size),
               Studrec::kIntegerWidth);
    return true;
  }

  std::ostream* err_;  // nullptr: refusals are only counted
  const std::string& csv_path_;
  char separator_;
  bool seen_student_ = false;
  bool numbered_ = false;
  std::size_t number_ = 0;
  std::string_view name_;  // the name cell of record number_, while taken
  std::string bytes_;      // the kept text of a cell, its room reused
  std::string decimal_;    // a decimal field with its comma a point
  std::string message_;    // a refusal's line, its room reused
  std::size_t refusals_ = 0;
};

}  // namespace

Step read_students(Record_source& csv, const std::string& csv_path,
                   std::ostream* err,
                   const std::function<Step(const Student&)>& take,
                   Csv_pass* pass) {
  Records records(err, csv_path, csv.separator());
  Csv_record record;
  Student student;
  *pass = Csv_pass{};
  for (;;) {
    platform::Error error;
    Record_source::Result result = csv.next(record, &error);
    if (result == Record_source::Result::kEnd) break;
    if (result == Record_source::Result::kReadFailed) {
      pass->refusals = records.refusals();
      return csv.read_failure(csv_path, error);
    }
    if (result == Record_source::Result::kOpenQuote) {
      records.open_quote(csv.record_number(), csv.open_quote_field());
      break;
    }
    if (record.empty) continue;
    records.drop_numbering(record);
    if (records.heading(record)) continue;
    if (!records.take(record, csv.record_number(), student)) continue;
    ++pass->students;
    if (records.refusals() == 0) {
      if (Step stop = take(student)) {
        pass->refusals = records.refusals();
        return stop;
      }
    }
  }
  pass->refusals = records.refusals();
  pass->numbered = records.numbered();
  return std::nullopt;
}
