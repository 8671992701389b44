// --export FILE.csv: the class and its results as a CSV file.

#include "export_csv.h"

#include <algorithm>
#include <cstdint>
#include <string>

#include "characters.h"
#include "exit_status.h"
#include "failure_words.h"
#include "file_names.h"
#include "interrupt_ledger.h"
#include "kept_text.h"
#include "message.h"
#include "new_file.h"
#include "number_fields.h"
#include "ordinary_file.h"
#include "own_files.h"
#include "stop.h"
#include "studrec.h"
#include "text_encoding.h"

namespace {

constexpr std::size_t kFlushAt = std::size_t{64} * 1024;
constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";
constexpr std::string_view kRecordEnd = "\r\n";

constexpr const char* kHeadings[] = {
    "Name",     "Sex",      "Decimal field", "Whole-number field",
    "Run time", "Chin-ups", "Sit-ups",       "Student"};

bool has_digit(std::string_view text) {
  return std::any_of(text.begin(), text.end(),
                     [](char c) { return is_digit(c); });
}

bool same_letters(std::string_view text, std::string_view lower) {
  return text.size() == lower.size() &&
         std::equal(text.begin(), text.end(), lower.begin(),
                    [](char a, char b) {
                      return (a >= 'A' && a <= 'Z' ? a - 'A' + 'a' : a) == b;
                    });
}

// Whether a spreadsheet would take `text` for a formula, a number, a date, a
// time or a truth value rather than text.
bool looks_like_no_text(std::string_view text) {
  if (text.empty()) return false;
  if (std::string_view("=+-@.,(").find(text[0]) != std::string_view::npos) {
    return true;
  }
  return has_digit(text) || same_letters(text, "true") ||
         same_letters(text, "false");
}

// `text` in double quotes, each quote doubled.
std::string quoted(std::string_view text) {
  std::string out = "\"";
  for (char c : text) {
    if (c == '"') out += '"';
    out += c;
  }
  out += '"';
  return out;
}

bool holds_control_byte(std::string_view text) {
  return std::any_of(text.begin(), text.end(), [](char c) {
    auto byte = static_cast<unsigned char>(c);
    return byte < 0x20 || byte == 0x7f;
  });
}

std::string_view without_trailing_blanks(std::string_view text) {
  std::size_t end = text.find_last_not_of(' ');
  return text.substr(0, end == std::string_view::npos ? 0 : end + 1);
}

class Record {
 public:
  explicit Record(Spreadsheet_format format) : format_(format) {}

  // A field as it is read.
  void raw(std::string_view field) {
    if (fields_++ > 0) bytes_ += format_.separator;
    bool quote = field.find_first_of(std::string{format_.separator, '"', '\r',
                                                 '\n'}) != std::string::npos;
    bytes_ += quote ? quoted(field) : std::string(field);
  }
  // Text that stays text in a spreadsheet.
  void text(std::string_view text) {
    if (looks_like_no_text(text) || holds_control_byte(text) ||
        !is_utf8(text)) {
      return kept(text);
    }
    raw(text);
  }
  // Bytes that --import takes back as they stand.
  void kept(std::string_view bytes) { raw(kept_text_formula(bytes)); }
  // A decimal with the decimal mark; other text as text.
  void decimal(std::string_view text) {
    if (!is_plain_decimal(text)) return this->text(text);
    std::string number(text);
    std::replace(number.begin(), number.end(), '.', format_.decimal_mark);
    raw(number);
  }
  void whole(std::string_view text) {
    if (!is_plain_whole_number(text)) return this->text(text);
    raw(text);
  }
  // MM:SS as the duration H:MM:SS; other text as text.
  void run_time(std::string_view text) {
    std::size_t colon = text.find(':');
    bool minutes_seconds =
        colon >= 1 && colon <= 3 && text.size() == colon + 3 &&
        std::all_of(text.begin(), text.end(),
                    [](char c) { return is_digit(c) || c == ':'; }) &&
        text.find(':', colon + 1) == std::string_view::npos &&
        text[colon + 1] < '6';
    if (!minutes_seconds) return this->text(text);
    int minutes = std::stoi(std::string(text.substr(0, colon)));
    std::string duration = std::to_string(minutes / 60) + ":";
    duration += static_cast<char>('0' + minutes % 60 / 10);
    duration += static_cast<char>('0' + minutes % 10);
    duration += text.substr(colon);
    raw(duration);
  }

  // The four columns of a roster's student line (31 to 33 bytes), so that
  // --import gives them back byte for byte: a cell that --import would take
  // as it stands is written plain (a number as a number), any other as
  // kept text.
  void roster_columns(std::string_view columns) {
    std::string_view name =
        without_trailing_blanks(columns.substr(0, Studrec::kNameWidth));
    if (!name.empty() && !is_blank(name[0]) && !holds_control_byte(name) &&
        is_utf8(name) && !looks_like_no_text(name)) {
      raw(name);
    } else {
      kept(name);
    }
    std::string_view sex = columns.substr(Studrec::kSexOffset, 1);
    if (sex == "M" || sex == "F") {
      raw(sex);
    } else {
      kept(sex);
    }
    std::string_view decimal =
        columns.substr(Studrec::kDecimalOffset, Studrec::kDecimalWidth);
    std::string_view number = without_trailing_blanks(decimal);
    bool marks_apart = format_.decimal_mark == '.' || format_.separator != ',';
    // A spreadsheet keeps a number's value, not its text: a negative zero,
    // which a run writes with its sign, stays text.
    bool negative_zero = !number.empty() && number[0] == '-' &&
                         number.find_first_not_of("-0.") == std::string::npos;
    if (number.empty()) {
      raw("");
    } else if (is_plain_decimal(number) && marks_apart && !negative_zero) {
      this->decimal(number);
    } else {
      kept(number);
    }
    // The whole-number field, whose width is the line's: a line that ends
    // before its last column comes back as short.
    std::string_view whole = columns.substr(Studrec::kIntegerOffset);
    std::string_view digits = without_trailing_blanks(whole);
    if (whole.size() == Studrec::kIntegerWidth && digits.empty()) {
      raw("");
    } else if (whole.size() == Studrec::kIntegerWidth &&
               is_plain_whole_number(digits) && digits[0] != '+' &&
               digits != "-0" && !(digits.size() > 1 && digits[0] == '0')) {
      raw(digits);
    } else {
      kept(whole);
    }
  }

  std::string end() { return bytes_ + std::string(kRecordEnd); }

 private:
  Spreadsheet_format format_;
  std::string bytes_;
  int fields_ = 0;
};

std::string in_use_elsewhere() {
  return "open in another program (a spreadsheet?); close it there and run "
         "again; nothing was changed";
}

}  // namespace

std::string csv_header(Spreadsheet_format format) {
  Record record(format);
  for (const char* heading : kHeadings) record.raw(heading);
  return record.end();
}

std::string csv_record(const Table_row& row, Spreadsheet_format format) {
  Record record(format);
  if (Studrec::holds_fields(row.roster_columns.size())) {
    record.roster_columns(row.roster_columns);
  } else {
    // A row of another roster, from its results line: a blank name or a sex
    // other than M or F as kept text too, so that it is never a heading.
    if (row.name.empty() || is_blank(row.name[0])) {
      record.kept(row.name);
    } else {
      record.text(row.name);
    }
    if (row.sex == "M" || row.sex == "F") {
      record.raw(row.sex);
    } else {
      record.kept(row.sex);
    }
    record.decimal(row.decimal);
    record.whole(row.whole);
  }
  const Results_split& results = row.results;
  if (!row.saved) {
    for (int i = 0; i < 3; ++i) record.raw("");
  } else {
    if (results.unsplit_from == 0) {
      record.text(results.run_time);
    } else {
      record.run_time(results.run_time);
    }
    const std::string* counts[] = {&results.chinups, &results.situps};
    for (int i = 0; i < 2; ++i) {
      if (results.unsplit_from <= i + 1) {
        record.text(*counts[i]);
      } else {
        record.whole(*counts[i]);
      }
    }
  }
  record.raw(std::to_string(row.student));
  return record.end();
}

namespace {

// The rows as CSV, flushed to the file through a buffer.
class Csv_writer final : public Export_writer {
 public:
  bool begin(const std::string& /*path*/, New_file& /*file*/,
             Interrupt_ledger& /*ledger*/,
             platform::Error* /*error*/) override {
    pending_ = std::string(kByteOrderMark) + csv_header(format_);
    return true;
  }
  bool row(const Table_row& row, New_file& file,
           platform::Error* error) override {
    pending_ += csv_record(row, format_);
    if (pending_.size() < kFlushAt) return true;
    bool written = file.write(pending_, error);
    pending_.clear();
    return written;
  }
  bool end(New_file& file, platform::Error* error) override {
    return file.write(pending_, error);
  }
  std::string written_note() const override {
    return std::string("; fields separated by '") + format_.separator + "'";
  }

 private:
  const Spreadsheet_format format_ = spreadsheet_format();
  std::string pending_;
};

}  // namespace

int export_results(Console& console, const std::string& path,
                   const std::string& results) {
  Csv_writer writer;
  return export_table(console, path, results, writer);
}

namespace {

// The stop of a writer that another run of the program holds.
Stop another_run_writes(const std::string& path) {
  return Stop{kExitInUse, path,
              "another run of fitness_update is writing it; nothing was "
              "changed"};
}

// Makes `file` the new file that replaces `path` and begins `writer` there:
// refused as a target of the program's own, a file another program holds,
// a temporary another run writes. *untouched is what a later stop says of
// `path`: "was not written" when it was not there, else "was not changed".
Step create_target(const std::string& path, Interrupt_ledger& ledger,
                   New_file& file, Export_writer& writer,
                   std::string* untouched) {
  // A temporary that an earlier export left here when it was killed goes.
  remove_export_leftovers();
  File_found found;
  if (Step refused = refuse_as_target(path, &found)) {
    return refused;
  }
  unsigned mode = New_file::kNewMode;
  if (found.mode != 0) mode = found.mode;
  // A stop or an interrupt before the new file is in place says that a file
  // that was not there "was not written".
  if (found.missing) ledger.set_file_missing();
  *untouched =
      "; " + path + (found.missing ? " was not written" : " was not changed");
  if (held_open_elsewhere(path)) {
    return Stop{kExitInUse, path, in_use_elsewhere()};
  }
  platform::Error error;
  if (!create_replacement(file, path, mode, &error) ||
      !writer.begin(path, file, ledger, &error)) {
    if (error.kind == platform::Error_kind::kInUse) {
      return another_run_writes(path);
    }
    return stop_for(kExitCannotCreate, path, error, "; nothing was changed");
  }
  return std::nullopt;
}

// Writes each row of `table` through `writer`, naming on `err` each saved
// value that does not split and each student that differs from today's
// roster.
Step write_rows(std::ostream& err, Class_table& table, Export_writer& writer,
                New_file& file, const std::string& path,
                const std::string& untouched) {
  const std::string& name = table.results_name();
  platform::Error error;
  Table_row row;
  for (bool done = false;;) {
    if (Step stop = table.next(&row, &done)) return stop;
    if (done) break;
    if (row.saved && row.results.unsplit_from < 3) {
      report(err, name, unsplit_reason(row));
    }
    if (!row.difference.empty()) {
      report(err, name,
             "line " + std::to_string(row.line) + ", student " +
                 std::to_string(row.student) + " " + quote(row.name) + ": " +
                 row.difference);
    }
    if (!writer.row(row, file, &error)) {
      return stop_for(kExitIoError, path, error, untouched);
    }
  }
  if (!writer.end(file, &error)) {
    return stop_for(kExitIoError, path, error, untouched);
  }
  return std::nullopt;
}

// The closing line: how many students went where, from which files.
void say_exported(Console& console, const std::string& shown_path,
                  const Class_table& table, const Export_writer& writer) {
  const std::string& name = table.results_name();
  if (table.another_roster()) {
    console.out << shown_path << ": " << counted(table.count(), "student")
                << " from " << escaped(name) << ", " << table.saved()
                << " of them saved" << writer.written_note() << std::endl;
  } else {
    console.out << shown_path << ": " << counted(table.count(), "student")
                << " from " << kRosterFile << ", " << table.saved()
                << " of them saved in " << escaped(name)
                << writer.written_note() << std::endl;
  }
}

}  // namespace

int export_table(Console& console, const std::string& path,
                 const std::string& results, Export_writer& writer) {
  // The interrupt line names the file as every message does.
  const std::string shown_path = escaped(path);
  Interrupt_ledger ledger;
  ledger.follow_file(shown_path.c_str());
  Interrupt_ledger::Guard interrupts(ledger);

  Class_table table;
  if (Step stop = table.open(results)) return say_stop(console, *stop);
  if (table.another_roster()) {
    report(console.err, table.results_name(),
           "written for another roster than today's " +
               std::string(kRosterFile) + "; exported from its own lines");
  }
  New_file file(ledger);
  std::string untouched;
  if (Step stop = create_target(path, ledger, file, writer, &untouched)) {
    return say_stop(console, *stop);
  }
  if (Step stop =
          write_rows(console.err, table, writer, file, path, untouched)) {
    return say_stop(console, *stop);
  }
  platform::Error error;
  if (!file.commit_replacing(&error)) {
    if (!file.renamed() && held_open_elsewhere(path)) {
      return say_stop(console, Stop{kExitInUse, path, in_use_elsewhere()});
    }
    return say_stop(console,
                    stop_for(kExitIoError, path, error,
                             after_failed_commit(file, path, untouched)));
  }
  say_exported(console, shown_path, table, writer);
  return kExitOk;
}
