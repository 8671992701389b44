// --export FILE.xlsx: the class and its results as a workbook.

#include "workbook_export.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string_view>

#include "characters.h"
#include "class_table.h"
#include "export_csv.h"
#include "failure_words.h"
#include "kept_text.h"
#include "message.h"
#include "number_fields.h"
#include "studrec.h"
#include "text_encoding.h"
#include "xlsx_reader.h"
#include "xlsx_writer.h"

namespace {

// In the order in which row() moves column_ across the sheet. The constructor reads kColumns
// entries, so a column added here needs that count and row() changed with it.
constexpr const char* kHeadings[] = {
    "Name",     "Sex",      "Decimal field", "Whole-number field",
    "Run time", "Chin-ups", "Sit-ups",       "Student"};

bool holds_control_byte(std::string_view text) {
  return std::any_of(text.begin(), text.end(), [](char c) {
    // The cast matters where char is signed: a UTF-8 byte such as 0xc3 would be negative, compare
    // below 0x20 and count as a control byte.
    auto byte = static_cast<unsigned char>(c);
    return byte < 0x20 || byte == 0x7f;
  });
}

// Whether `text` is the shortest text of its number, as --import reads a
// number cell back (15 significant digits): "1.5", not "1.50", "+1.5" or
// "-0".
bool number_gives_text_back(std::string_view text, double* value) {
  std::string digits(text);
  char* end = nullptr;
  *value = std::strtod(digits.c_str(), &end);
  // A NUL inside the text ends strtod's reading early, so it fails this test as trailing letters
  // do.
  if (digits.empty() || end != digits.c_str() + digits.size()) return false;
  // A workbook keeps a number's value, not its text: -0 comes back as 0.
  if (*value == 0 && digits[0] == '-') return false;
  // "1.50" prints as "1.5" and "007" as "7", so both fail. "1e+20" and "inf" do come back
  // unchanged, which is why callers pair this with a plain-number test.
  char shortest[32];
  std::snprintf(shortest, sizeof shortest, "%.15g", *value);
  return digits == shortest;
}

}  // namespace

long long run_time_seconds(std::string_view text) {
  std::size_t colon = text.find(':');
  // The order keeps each index in range: without a colon, npos fails colon <= 3 before it is used
  // further. "12:30" has its colon at 2 and length 5, giving 12 * 60 + 30 = 750; "12:75" fails
  // because '7' is not below '6'.
  bool minutes_seconds =
      colon >= 1 && colon <= 3 && text.size() == colon + 3 &&
      std::all_of(text.begin(), text.end(),
                  [](char c) { return is_digit(c) || c == ':'; }) &&
      text.find(':', colon + 1) == std::string_view::npos &&
      text[colon + 1] < '6';
  if (!minutes_seconds) return -1;
  long long minutes = std::stoll(std::string(text.substr(0, colon)));
  long long seconds = std::stoll(std::string(text.substr(colon + 1)));
  return minutes * 60 + seconds;
}

// Writes the headings at once and keeps a reference, so the book's sheet must have begun and the
// book must outlive this object.
Class_sheet::Class_sheet(Xlsx_writer& book) : book_(book) {
  for (int column = 0; column < kColumns; ++column) {
    book_.heading(column, kHeadings[column]);
    widths_[column] = letter_count(kHeadings[column]);
  }
}

// The first student lands in row 1, below the headings. Each helper writes at column_ and moves it
// on, so a value left out must still advance it.
void Class_sheet::row(const Table_row& row) {
  ++row_;
  column_ = 0;
  if (Studrec::holds_fields(row.roster_columns.size())) {
    roster_columns(row.roster_columns);
  } else {
    // A row of another roster, from its results line.
    if (row.name.empty() || is_blank(row.name[0])) {
      kept(row.name);
    } else {
      text(row.name);
    }
    sex(row.sex);
    decimal(row.decimal);
    whole(row.whole);
  }
  const Results_split& results = row.results;
  if (!row.saved) {
    // Three empty cells, so that the student number still lands in the last column.
    column_ += 3;
  } else {
    long long seconds = run_time_seconds(results.run_time);
    // unsplit_from is the index of the first disputed field, 0 being the run time. With 1 the run
    // time is a duration and both counts go through text(); with 2 only the sit-ups do.
    if (results.unsplit_from == 0 || seconds < 0) {
      text(results.run_time);
    } else {
      book_.duration(row_, column_++, seconds);
    }
    const std::string* counts[] = {&results.chinups, &results.situps};
    for (int i = 0; i < 2; ++i) {
      if (results.unsplit_from <= i + 1) {
        text(*counts[i]);
      } else {
        whole(*counts[i]);
      }
    }
  }
  book_.number(row_, column_++, static_cast<double>(row.student));
}

// Has to follow the last row, when widths_ is final: a longest text of 20 letters gives 22, one of
// 75 is capped to 62.
void Class_sheet::finish() {
  for (int column = 0; column < kColumns; ++column) {
    book_.width(
        column,
        static_cast<double>(std::min<std::size_t>(widths_[column], 60)) + 2);
  }
}

void Class_sheet::fit(std::string_view shown) {
  widths_[column_] = std::max(widths_[column_], letter_count(shown));
}
void Class_sheet::text_cell(std::string_view shown) {
  // fit() reads column_, so it comes before the step to the next column. An empty text gets no
  // cell but still takes up its column.
  fit(shown);
  if (!shown.empty()) book_.text(row_, column_, shown);
  ++column_;
}
// Text that a workbook holds as it stands; other bytes, and text that
// --import would take for kept text (="x"), as kept text.
void Class_sheet::text(std::string_view text) {
  std::string ignored;
  if (holds_control_byte(text) || !is_utf8(text) ||
      kept_text_of(text, &ignored)) {
    return kept(text);
  }
  text_cell(text);
}
void Class_sheet::kept(std::string_view bytes) {
  // Goes straight to text_cell(): text() recognises a kept-text formula and would call kept()
  // again without end.
  text_cell(kept_text_formula(bytes));
}
void Class_sheet::number(double value, std::string_view shown) {
  fit(shown);
  book_.number(row_, column_++, value);
}
void Class_sheet::sex(std::string_view sex) {
  if (sex == "M" || sex == "F") return text_cell(sex);
  kept(sex);
}
void Class_sheet::decimal(std::string_view text) {
  double value = 0;
  if (number_gives_text_back(text, &value) && is_plain_decimal(text)) {
    return number(value, text);
  }
  this->text(text);
}
void Class_sheet::whole(std::string_view text) {
  double value = 0;
  if (is_plain_whole_number(text) && number_gives_text_back(text, &value)) {
    return number(value, text);
  }
  this->text(text);
}

// The four columns of a roster's student line, so that --import gives
// them back byte for byte, as export_csv's do.
void Class_sheet::roster_columns(std::string_view columns) {
  // substr throws when its offset lies past the end, so row() tests the length with holds_fields()
  // before it calls this.
  std::string_view name =
      without_trailing_blanks(columns.substr(0, Studrec::kNameWidth));
  if (!name.empty() && !is_blank(name[0])) {
    text(name);
  } else {
    // An empty name comes here too, since text_cell() would leave it without a cell.
    kept(name);
  }
  sex(columns.substr(Studrec::kSexOffset, 1));
  std::string_view number = without_trailing_blanks(
      columns.substr(Studrec::kDecimalOffset, Studrec::kDecimalWidth));
  double value = 0;
  if (number.empty()) {
    ++column_;
  } else if (is_plain_decimal(number) &&
             number_gives_text_back(number, &value)) {
    this->number(value, number);
  } else if (is_plain_decimal(number)) {
    text_cell(number);  // 1.50 stays 1.50
  } else {
    kept(number);
  }
  // The whole-number field, whose width is the line's: a line that ends
  // before its last column comes back as short.
  std::string_view whole = columns.substr(Studrec::kIntegerOffset);
  // The width is judged on `whole`, the number on `digits`. A short field is kept with its blanks,
  // because an empty or a number cell could not tell how wide it was.
  std::string_view digits = without_trailing_blanks(whole);
  if (whole.size() == Studrec::kIntegerWidth && digits.empty()) {
    ++column_;
  } else if (whole.size() == Studrec::kIntegerWidth &&
             is_plain_whole_number(digits) &&
             number_gives_text_back(digits, &value)) {
    this->number(value, digits);
  } else {
    kept(whole);
  }
}

namespace {

// --export FILE.xlsx: the class on one sheet.
class Workbook_writer final : public Export_writer {
 public:
  bool begin(const std::string& path, New_file& /*file*/,
             Interrupt_ledger& ledger, platform::Error* error) override {
    book_ = std::make_unique<Xlsx_writer>(ledger);
    if (!book_->begin(path, class_sheet_name(), error)) return false;
    // Class_sheet writes its headings when made, so this must wait until the book has begun.
    sheet_ = std::make_unique<Class_sheet>(*book_);
    return true;
  }
  bool row(const Table_row& row, New_file& /*file*/,
           platform::Error* /*error*/) override {
    sheet_->row(row);
    return true;
  }
  // The first use of the New_file: until here the rows have gone to book_ alone. The widths must
  // be set before the book is finished into the file.
  bool end(New_file& file, platform::Error* error) override {
    sheet_->finish();
    return book_->finish(file, error);
  }
  std::string written_note() const override { return ""; }

 private:
  // Declared before sheet_ and so destroyed after it, because sheet_ refers to the book.
  std::unique_ptr<Xlsx_writer> book_;
  std::unique_ptr<Class_sheet> sheet_;
};

}  // namespace

int export_workbook(Console& console, const std::string& path,
                    const std::string& results) {
  if (!workbooks_supported()) {
    Failure refused;
    refused.what = Failure::What::kNoWorkbooksToWrite;
    refused.file = path;
    return say_stop(console, refused);
  }
  Workbook_writer writer;
  return export_table(console, path, results, writer);
}
