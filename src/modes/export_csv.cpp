// --export FILE.csv: the class and its results as a CSV file.

#include "export_csv.h"

#include <algorithm>
#include <charconv>
#include <cstdint>
#include <cstring>
#include <memory>
#include <sstream>
#include <string>
#include <string_view>
#include <utility>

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

bool holds_control_byte(std::string_view text) {
  return std::any_of(text.begin(), text.end(), [](char c) {
    auto byte = static_cast<unsigned char>(c);
    return byte < 0x20 || byte == 0x7f;
  });
}

bool printable(std::string_view text) { return is_printable_ascii(text); }

// Whether printable `text` holds `a` or `b`, eight bytes at a time.
bool holds_either(std::string_view text, char a, char b) {
  constexpr std::uint64_t kOnes = 0x0101010101010101u;
  constexpr std::uint64_t kHigh = 0x8080808080808080u;
  const std::uint64_t as = kOnes * static_cast<unsigned char>(a);
  const std::uint64_t bs = kOnes * static_cast<unsigned char>(b);
  const char* at = text.data();
  std::size_t left = text.size();
  for (; left >= 8; at += 8, left -= 8) {
    std::uint64_t x;
    std::memcpy(&x, at, 8);
    const std::uint64_t x_a = x ^ as;
    const std::uint64_t x_b = x ^ bs;
    if ((((x_a - kOnes) & ~x_a) | ((x_b - kOnes) & ~x_b)) & kHigh) return true;
  }
  for (; left > 0; ++at, --left) {
    if (*at == a || *at == b) return true;
  }
  return false;
}

// Bytes written at their end, room made for each piece before it.
class Bytes {
 public:
  // Where `n` more bytes go; wrote() says where they ended.
  char* room(std::size_t n) {
    if (size_ + n > capacity_) grow(size_ + n);
    return data_.get() + size_;
  }
  void wrote(const char* end) {
    size_ = static_cast<std::size_t>(end - data_.get());
  }
  void append(std::string_view bytes) {
    char* at = room(bytes.size());
    if (!bytes.empty()) std::memcpy(at, bytes.data(), bytes.size());
    size_ += bytes.size();
  }
  std::string_view view() const { return {data_.get(), size_}; }
  std::size_t size() const { return size_; }
  void clear() { size_ = 0; }

 private:
  void grow(std::size_t least) {
    const std::size_t capacity = std::max({least, 2 * capacity_, kLeast});
    std::unique_ptr<char[]> data(new char[capacity]);
    if (size_ > 0) std::memcpy(data.get(), data_.get(), size_);
    data_ = std::move(data);
    capacity_ = capacity;
  }

  static constexpr std::size_t kLeast = 4096;
  std::unique_ptr<char[]> data_;
  std::size_t size_ = 0;
  std::size_t capacity_ = 0;
};

// `text` from `at` with each quote in it as `quotes` quotes; where it ends.
char* put_quoting(char* at, std::string_view text, int quotes) {
  for (char c : text) {
    if (c == '"') {
      for (int i = 1; i < quotes; ++i) *at++ = '"';
    }
    *at++ = c;
  }
  return at;
}

// The records of a file, each appended to the bytes it is given.
class Record {
 public:
  Record(Spreadsheet_format format, Bytes* out) : format_(format), out_(out) {}

  // A field as it is read.
  void raw(std::string_view field) {
    char* at = out_->room(2 * field.size() + 3);
    if (fields_++ > 0) *at++ = format_.separator;
    const char separator = format_.separator;
    bool quote = false;
    if (field.size() < 8) {
      for (char c : field) {
        quote |= c == separator || c == '"' || c == '\r' || c == '\n';
      }
    } else if (printable(field)) {
      quote = holds_either(field, separator, '"');
    } else {
      quote = std::any_of(field.begin(), field.end(), [=](char c) {
        return c == separator || c == '"' || c == '\r' || c == '\n';
      });
    }
    if (!quote) {
      // An empty view may point nowhere, which memcpy may not be given.
      if (!field.empty()) std::memcpy(at, field.data(), field.size());
      out_->wrote(at + field.size());
      return;
    }
    // In double quotes, each quote doubled.
    *at++ = '"';
    at = put_quoting(at, field, 2);
    *at++ = '"';
    out_->wrote(at);
  }
  // Text that stays text in a spreadsheet.
  void text(std::string_view text) {
    if (looks_like_no_text(text) || !printable(text)) {
      if (looks_like_no_text(text) || holds_control_byte(text) ||
          !is_utf8(text)) {
        return kept(text);
      }
    }
    raw(text);
  }
  // Bytes that --import takes back as they stand.
  void kept(std::string_view bytes) {
    if (printable(bytes)) {
      // The formula ="TEXT", each of its quotes doubled as a field's.
      char* at = out_->room(4 * bytes.size() + 8);
      if (fields_++ > 0) *at++ = format_.separator;
      for (char c : std::string_view("\"=\"\"")) *at++ = c;
      at = put_quoting(at, bytes, 4);
      for (char c : std::string_view("\"\"\"")) *at++ = c;
      out_->wrote(at);
      return;
    }
    formula_.clear();
    append_kept_text_formula(bytes, &formula_);
    raw(formula_);
  }
  // A decimal with the decimal mark; other text as text.
  void decimal(std::string_view text) {
    if (!is_plain_decimal(text)) return this->text(text);
    plain_decimal(text);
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
    int minutes = 0;
    for (char c : text.substr(0, colon)) minutes = minutes * 10 + (c - '0');
    char duration[16];
    char* at = std::to_chars(duration, duration + 8, minutes / 60).ptr;
    *at++ = ':';
    *at++ = static_cast<char>('0' + minutes % 60 / 10);
    *at++ = static_cast<char>('0' + minutes % 10);
    for (char c : text.substr(colon)) *at++ = c;
    raw(std::string_view(duration, static_cast<std::size_t>(at - duration)));
  }

  // The four columns of a roster's student line (31 to 33 bytes), so that
  // --import gives them back byte for byte: a cell that --import would take
  // as it stands is written plain (a number as a number), any other as
  // kept text.
  void roster_columns(std::string_view columns) {
    std::string_view name =
        without_trailing_blanks(columns.substr(0, Studrec::kNameWidth));
    if (!name.empty() && !is_blank(name[0]) &&
        (printable(name) || (!holds_control_byte(name) && is_utf8(name))) &&
        !looks_like_no_text(name)) {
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
      plain_decimal(number);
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

  // One student's record, with its CR LF.
  void student(const Row_cells& cells) {
    fields_ = 0;
    if (Studrec::holds_fields(cells.roster_columns.size())) {
      roster_columns(cells.roster_columns);
    } else {
      // A row of another roster, from its results line: a blank name or a
      // sex other than M or F as kept text too, so that it is never a
      // heading.
      if (cells.name.empty() || is_blank(cells.name[0])) {
        kept(cells.name);
      } else {
        text(cells.name);
      }
      if (cells.sex == "M" || cells.sex == "F") {
        raw(cells.sex);
      } else {
        kept(cells.sex);
      }
      decimal(cells.decimal);
      whole(cells.whole);
    }
    if (!cells.saved) {
      for (int i = 0; i < 3; ++i) raw("");
    } else {
      if (cells.unsplit_from == 0) {
        text(cells.run_time);
      } else {
        run_time(cells.run_time);
      }
      const std::string_view counts[] = {cells.chinups, cells.situps};
      for (int i = 0; i < 2; ++i) {
        if (cells.unsplit_from <= i + 1) {
          text(counts[i]);
        } else {
          whole(counts[i]);
        }
      }
    }
    char digits[16];
    const char* end =
        std::to_chars(digits, digits + sizeof digits, cells.student).ptr;
    raw(std::string_view(digits, static_cast<std::size_t>(end - digits)));
    end_record();
  }

  void end_record() {
    out_->append(kRecordEnd);
    fields_ = 0;
  }

 private:
  // A plain decimal with the decimal mark.
  void plain_decimal(std::string_view text) {
    char shown[32];
    if (text.size() > sizeof shown) {
      number_.assign(text);
      std::replace(number_.begin(), number_.end(), '.', format_.decimal_mark);
      return raw(number_);
    }
    for (std::size_t i = 0; i < text.size(); ++i) {
      shown[i] = text[i] == '.' ? format_.decimal_mark : text[i];
    }
    raw(std::string_view(shown, text.size()));
  }

  Spreadsheet_format format_;
  Bytes* out_;
  std::string formula_;  // kept()'s
  std::string number_;   // decimal()'s
  int fields_ = 0;
};

}  // namespace

std::string csv_header(Spreadsheet_format format) {
  Bytes bytes;
  Record record(format, &bytes);
  for (const char* heading : kHeadings) record.raw(heading);
  record.end_record();
  return std::string(bytes.view());
}

std::string csv_record(const Table_row& row, Spreadsheet_format format) {
  Bytes bytes;
  Record record(format, &bytes);
  record.student(cells_of(row));
  return std::string(bytes.view());
}

bool Export_writer::row_view(const Row_view& row, New_file& file,
                             platform::Error* error) {
  fill_row(row, &row_);
  return this->row(row_, file, error);
}

namespace {

// The rows as CSV, flushed to the file through a buffer.
class Csv_writer final : public Export_writer {
 public:
  bool begin(const std::string& /*path*/, New_file& /*file*/,
             Interrupt_ledger& /*ledger*/,
             platform::Error* /*error*/) override {
    pending_.clear();
    pending_.append(kByteOrderMark);
    pending_.append(csv_header(format_));
    return true;
  }
  bool row(const Table_row& row, New_file& file,
           platform::Error* error) override {
    record_.student(cells_of(row));
    return flush_when_full(file, error);
  }
  bool row_view(const Row_view& row, New_file& file,
                platform::Error* error) override {
    record_.student(cells_of(row));
    return flush_when_full(file, error);
  }
  bool end(New_file& file, platform::Error* error) override {
    return file.write(pending_.view(), error);
  }
  std::string written_note() const override {
    return std::string("; fields separated by '") + format_.separator + "'";
  }
  bool rows_as_read() const override { return true; }

 private:
  bool flush_when_full(New_file& file, platform::Error* error) {
    if (pending_.size() < kFlushAt) return true;
    bool written = file.write(pending_.view(), error);
    pending_.clear();
    return written;
  }

  const Spreadsheet_format format_ = spreadsheet_format();
  Bytes pending_;
  Record record_{format_, &pending_};
};

}  // namespace

int export_results(Console& console, const std::string& path,
                   const std::string& results) {
  Csv_writer writer;
  return export_table(console, path, results, writer);
}

namespace {

// The stop of a writer that another run of the program holds.
// Makes `file` the new file that replaces `path` and begins `writer` there:
// refused as a target of the program's own, a file another program holds,
// a temporary another run writes. The ledger notes whether `path` was
// there, for what a later stop says of it.
Step create_target(const std::string& path, Interrupt_ledger& ledger,
                   New_file& file, Export_writer& writer) {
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
  if (held_open_elsewhere(path)) {
    return failed(Failure::What::kTargetOpenElsewhere, path);
  }
  platform::Error error;
  if (!create_replacement(file, path, mode, &error) ||
      !writer.begin(path, file, ledger, &error)) {
    if (error.kind == platform::Error_kind::kInUse) {
      return failed(Failure::What::kAnotherRunWrites, path);
    }
    return failed(Failure::What::kTargetNotMade, path, error);
  }
  return std::nullopt;
}

// Writes each row of `table` through `writer`, naming on `err` each saved
// value that does not split and each student that differs from today's
// roster.
Step write_rows(std::ostream& err, Class_table& table, Export_writer& writer,
                New_file& file, const std::string& path) {
  const std::string& name = table.results_name();
  platform::Error error;
  Table_row row;
  if (table.gives_views()) {
    Row_view view;
    for (bool done = false;;) {
      if (Step stop = table.next_view(&view, &done)) return stop;
      if (done) break;
      if (view.saved && view.results.unsplit_from < 3) {
        fill_row(view, &row);
        report(err, name, unsplit_reason(row));
      }
      if (!writer.row_view(view, file, &error)) {
        return failed(Failure::What::kReplaceFailed, path, error);
      }
    }
  }
  for (bool done = table.gives_views(); !done;) {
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
      return failed(Failure::What::kReplaceFailed, path, error);
    }
  }
  if (!writer.end(file, &error)) {
    return failed(Failure::What::kReplaceFailed, path, error);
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

// Puts `file` in place of `path` and says so; a failure after the rename
// is noted in `ledger`, which tells it.
int put_in_place(Console& console, const std::string& path,
                 const std::string& shown_path, New_file& file,
                 const Interrupt_ledger& ledger, const Class_table& table,
                 const Export_writer& writer) {
  platform::Error error;
  if (!file.commit_replacing(&error)) {
    if (!file.renamed() && held_open_elsewhere(path)) {
      return say_stop(
          console, failed(Failure::What::kTargetOpenElsewhere, path), ledger);
    }
    return say_stop(console, failed(Failure::What::kReplaceFailed, path, error),
                    ledger);
  }
  say_exported(console, shown_path, table, writer);
  return kExitOk;
}

}  // namespace

namespace {

// The rest of an export from `table`, opened and checked by open(): the
// file made, its rows written, the file put in place.
int export_checked(Console& console, const std::string& path,
                   const std::string& shown_path, Interrupt_ledger& ledger,
                   Class_table& table, Export_writer& writer) {
  if (table.another_roster()) {
    report(console.err, table.results_name(),
           "written for another roster than today's " +
               std::string(kRosterFile) + "; exported from its own lines");
  }
  New_file file(ledger);
  if (Step stop = create_target(path, ledger, file, writer)) {
    return say_stop(console, *stop, ledger);
  }
  if (Step stop = write_rows(console.err, table, writer, file, path)) {
    return say_stop(console, *stop, ledger);
  }
  return put_in_place(console, path, shown_path, file, ledger, table, writer);
}

// The rows of `table`, opened by open_as_read(), written through `writer`
// as they are read, what they have to say kept in `said` until they are
// known to be the table's. False when they were not (or when too much was
// to be said to keep): `file` must then be made anew. *stop is a write's
// failure.
bool write_rows_as_read(std::ostream& said, Class_table& table,
                        Export_writer& writer, New_file& file,
                        const std::string& path, Step* stop) {
  constexpr std::streamoff kMostSaid = std::streamoff{64} * 1024;
  const std::string& name = table.results_name();
  platform::Error error;
  Table_row row;
  Row_view view;
  bool all_said = true;
  for (bool done = false;;) {
    // Read as they come, the rows never stop: rows_settled() tells.
    (void)table.next_view(&view, &done);
    if (done) break;
    // After a failed write the rest is only checked.
    if (*stop) continue;
    if (view.saved && view.results.unsplit_from < 3) {
      fill_row(view, &row);
      all_said = all_said && said.tellp() < kMostSaid;
      if (all_said) report(said, name, unsplit_reason(row));
    }
    if (!writer.row_view(view, file, &error)) {
      *stop = failed(Failure::What::kReplaceFailed, path, error);
    }
  }
  if (!table.rows_settled() || !all_said) return false;
  if (!*stop && !writer.end(file, &error)) {
    *stop = failed(Failure::What::kReplaceFailed, path, error);
  }
  return true;
}

}  // namespace

int export_table(Console& console, const std::string& path,
                 const std::string& results, Export_writer& writer) {
  // The interrupt line names the file as every message does.
  const std::string shown_path = escaped(path);
  Interrupt_ledger ledger;
  ledger.follow_file(shown_path.c_str());
  Interrupt_ledger::Guard interrupts(ledger);

  if (writer.rows_as_read()) {
    // Each file read once, checked as its rows are written: a file of rows
    // that turn out not to be today's roster's is taken back, and the class
    // read again, checked first, as below.
    Class_table table;
    if (Step stop = table.open_as_read(results)) {
      return say_stop(console, *stop);
    }
    if (!table.gives_views() || table.another_roster()) {
      return export_checked(console, path, shown_path, ledger, table, writer);
    }
    New_file file(ledger);
    if (Step stop = create_target(path, ledger, file, writer)) {
      // What the check of the files finds comes first.
      file.abandon();
      Class_table checked;
      if (Step found = checked.open(results)) {
        return say_stop(console, *found);
      }
      if (checked.another_roster()) {
        report(console.err, checked.results_name(),
               "written for another roster than today's " +
                   std::string(kRosterFile) + "; exported from its own lines");
      }
      return say_stop(console, *stop, ledger);
    }
    std::ostringstream said;
    Step stop;
    const bool settled =
        write_rows_as_read(said, table, writer, file, path, &stop);
    if (!settled && table.read_failure()) {
      file.abandon();
      return say_stop(console, *table.read_failure());
    }
    if (settled) {
      console.err << said.str();
      console.err.flush();
      if (stop) return say_stop(console, *stop, ledger);
      return put_in_place(console, path, shown_path, file, ledger, table,
                          writer);
    }
    file.abandon();
  }
  Class_table table;
  if (Step stop = table.open(results)) return say_stop(console, *stop);
  return export_checked(console, path, shown_path, ledger, table, writer);
}
