/*
 * Turns the class table into a spreadsheet file: a byte order mark, a heading record and one
 * record per student, with the separator and decimal mark that spreadsheet_format() gives.
 * export_results() opens the table, then checks the target, then collects records in memory and
 * writes them in blocks to a New_file, which takes the target's place at commit_replacing().
 * csv_record() picks the Record method for each cell, and those methods fall back to text when a
 * value does not have the expected form. A failure that ends the export becomes a line on
 * console.err and the status returned.
 */
#include "export_csv.h"

#include <algorithm>
#include <cstdint>
#include <string>

#include "characters.h"
#include "exit_status.h"
#include "field_conversion.h"
#include "file_names.h"
#include "interrupt_ledger.h"
#include "message.h"
#include "new_file.h"
#include "ordinary_file.h"
#include "stop.h"

namespace {

// Applies when no mode was found on the target; otherwise the mode found is used.
constexpr unsigned kNewFileMode = 0644;
// Compared after each record, so a block can be longer than this by part of a record.
constexpr std::size_t kFlushAt = std::size_t{64} * 1024;
constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";
constexpr std::string_view kRecordEnd = "\r\n";

// In the order in which csv_record() adds its fields; a change to one needs the same change to the
// other.
constexpr const char* kHeadings[] = {
    "Name",     "Sex",      "Decimal field", "Whole-number field",
    "Run time", "Chin-ups", "Sit-ups",       "Student"};

bool has_digit(std::string_view text) {
  return std::any_of(text.begin(), text.end(),
                     [](char c) { return is_digit(c); });
}

// `lower` has to be in lower case already: only the letters A to Z of `text` are folded, so TRUE
// matches "true".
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
  // The first character alone decides here: -x and (5) both count, since a sign or a bracket can
  // begin a formula or a negative number.
  if (std::string_view("=+-@.,(").find(text[0]) != std::string_view::npos) {
    return true;
  }
  // One digit anywhere is enough, which covers 3/4 and 10:30 without parsing dates or times, and
  // takes in plain names such as B7.
  return has_digit(text) || same_letters(text, "true") ||
         same_letters(text, "false");
}

// `text` in double quotes, each quote doubled.
std::string quoted(std::string_view text) {
  // For a"b the result is "a""b", the usual CSV form of a quote inside a quoted field.
  std::string out = "\"";
  for (char c : text) {
    if (c == '"') out += '"';
    out += c;
  }
  out += '"';
  return out;
}

class Record {
 public:
  explicit Record(Spreadsheet_format format) : format_(format) {}

  // A field as it is read; a control character as messages show it, so
  // that no raw one reaches the spreadsheet.
  void raw(std::string_view text) {
    const std::string field = escaped(text);
    if (!bytes_.empty()) bytes_ += format_.separator;
    // A separator, quote or line end inside the field would otherwise break up the record. With a
    // decimal comma and a comma as separator, even 12,5 has to be quoted.
    bool quote = field.find_first_of(std::string{format_.separator, '"', '\r',
                                                 '\n'}) != std::string::npos;
    bytes_ += quote ? quoted(field) : std::string(field);
  }
  // Text that stays text in a spreadsheet.
  void text(std::string_view text) {
    // ="B7" is a formula whose value is the text B7, which leaves the spreadsheet no number or
    // date to guess. raw() then adds the quoting that the formula's own quotes need.
    raw(looks_like_no_text(text) ? "=" + quoted(text) : std::string(text));
  }
  // A decimal with the decimal mark; other text as text.
  void decimal(std::string_view text) {
    if (!is_plain_decimal(text)) return this->text(text);
    std::string number(text);
    // With a decimal comma 12.5 becomes 12,5, which a spreadsheet set to that mark reads as a
    // number.
    std::replace(number.begin(), number.end(), '.', format_.decimal_mark);
    raw(number);
  }
  void whole(std::string_view text) {
    if (!is_plain_whole_number(text)) return this->text(text);
    raw(text);
  }
  // MM:SS as the duration H:MM:SS; other text as text.
  void run_time(std::string_view text) {
    // Without a colon find() gives npos, which fails colon <= 3 before any character is indexed.
    std::size_t colon = text.find(':');
    bool minutes_seconds =
        colon >= 1 && colon <= 3 && text.size() == colon + 3 &&
        std::all_of(text.begin(), text.end(),
                    [](char c) { return is_digit(c) || c == ':'; }) &&
        text.find(':', colon + 1) == std::string_view::npos &&
        text[colon + 1] < '6';
    if (!minutes_seconds) return this->text(text);
    // At most three digits reach stoi(), so it cannot overflow. 125:30 gives 125 / 60 = 2 hours,
    // then 125 % 60 / 10 = 0 and 125 % 10 = 5, so 2:05:30. The last digit needs no % 60 because 60
    // is a multiple of ten.
    int minutes = std::stoi(std::string(text.substr(0, colon)));
    std::string duration = std::to_string(minutes / 60) + ":";
    duration += static_cast<char>('0' + minutes % 60 / 10);
    duration += static_cast<char>('0' + minutes % 10);
    duration += text.substr(colon);
    raw(duration);
  }

  std::string end() { return bytes_ + std::string(kRecordEnd); }

 private:
  Spreadsheet_format format_;
  std::string bytes_;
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
  record.text(row.name);
  record.text(row.sex);
  record.decimal(row.decimal);
  record.whole(row.whole);
  const Results_split& results = row.results;
  if (!row.saved) {
    for (int i = 0; i < 3; ++i) record.raw("");
  } else {
    // unsplit_from is the index of the first result given as it stands: 0 for the run time, 1 for
    // the chin-ups, 2 for the sit-ups; with 3 all of them were split.
    if (results.unsplit_from == 0) {
      record.text(results.run_time);
    } else {
      record.run_time(results.run_time);
    }
    const std::string* counts[] = {&results.chinups, &results.situps};
    for (int i = 0; i < 2; ++i) {
      // With unsplit_from 2 the chin-ups (i = 0, 2 <= 1 fails) go out as a number and the sit-ups
      // (i = 1, 2 <= 2 holds) as text.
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

int export_results(Console& console, const std::string& path,
                   const std::string& results) {
  // The interrupt line names the file as every message does.
  const std::string shown_path = escaped(path);
  // Declared after shown_path, so the characters handed to follow_file() outlive the ledger.
  Interrupt_ledger ledger;
  ledger.follow_file(shown_path.c_str());
  Interrupt_ledger::Guard interrupts(ledger);
  auto say = [&](const Stop& stop) {
    console.out.flush();
    report(console.err, stop.file, stop.reason);
    return stop.status;
  };
  auto fail = [&](int status, const std::string& reason) {
    return say(Stop{status, path, reason});
  };

  Results_table table;
  // The table is opened before the target is looked at, so a bad roster or results file is
  // reported without touching `path`.
  if (Step stop = table.open(results)) {
    report(console.err, stop->file, stop->reason);
    return stop->status;
  }
  const std::string& name = table.results_name();
  if (table.another_roster()) {
    report(console.err, name,
           "written for another roster than today's " +
               std::string(kRosterFile) + "; exported from its own lines");
  }
  // A temporary that an earlier export left here when it was killed goes.
  remove_export_leftovers();
  File_found found;
  // Also fills `found`, which decides the new file's mode and the wording of later messages.
  if (Step refused =
          New_file::refuse_as_target(path, kExitCannotCreate, &found)) {
    return say(*refused);
  }
  unsigned mode = kNewFileMode;
  if (found.mode != 0) mode = found.mode;
  // A stop or an interrupt before the new file is in place says that a file
  // that was not there "was not written".
  if (found.missing) ledger.set_file_missing();
  const std::string untouched =
      "; " + path + (found.missing ? " was not written" : " was not changed");
  if (New_file::held_open_elsewhere(path)) {
    return fail(kExitInUse, in_use_elsewhere());
  }

  const Spreadsheet_format format = spreadsheet_format();
  New_file file(ledger);
  platform::Error error;
  if (!file.create(path, mode, &error)) {
    if (error.kind == platform::Error_kind::kInUse) {
      return fail(kExitInUse,
                  "another run of fitness_update is writing it; nothing was "
                  "changed");
    }
    return say(
        stop_for(kExitCannotCreate, path, error, "; nothing was changed"));
  }
  // Reads `error` by reference, so it has to be called right after the write that set it.
  auto write_failed = [&]() {
    return say(stop_for(kExitIoError, path, error, untouched));
  };
  std::string pending(kByteOrderMark);
  pending += csv_header(format);
  Table_row row;
  for (bool done = false;;) {
    // A row that cannot be read ends the export before commit_replacing(), even if earlier blocks
    // are already written to the new file.
    if (Step stop = table.next(&row, &done)) {
      report(console.err, stop->file, stop->reason);
      return stop->status;
    }
    if (done) break;
    // Reported but still exported: csv_record() gives the unsplit part as text.
    if (row.saved && row.results.unsplit_from < 3) {
      report(console.err, name, unsplit_reason(row));
    }
    if (!row.difference.empty()) {
      report(console.err, name,
             "line " + std::to_string(row.line) + ", student " +
                 std::to_string(row.student) + " " + quote(row.name) + ": " +
                 row.difference);
    }
    pending += csv_record(row, format);
    if (pending.size() >= kFlushAt) {
      if (!file.write(pending, &error)) return write_failed();
      pending.clear();
    }
  }
  // Writes what is left below kFlushAt; for a class of no students that is the mark and the
  // headings.
  if (!file.write(pending, &error)) return write_failed();
  if (!file.commit_replacing(&error)) {
    // Another program may have opened the target since the first look. As long as the rename has
    // not happened, that case gets its own status and advice instead of a write error.
    if (!file.renamed() && New_file::held_open_elsewhere(path)) {
      return fail(kExitInUse, in_use_elsewhere());
    }
    return say(stop_for(kExitIoError, path, error,
                        file.after_failed_commit(path, untouched)));
  }
  if (table.another_roster()) {
    console.out << shown_path << ": " << counted(table.count(), "student")
                << " from " << escaped(name) << ", " << table.saved()
                << " of them saved; fields separated by '" << format.separator
                << "'" << std::endl;
  } else {
    console.out << shown_path << ": " << counted(table.count(), "student")
                << " from " << kRosterFile << ", " << table.saved()
                << " of them saved in " << escaped(name)
                << "; fields separated by '" << format.separator << "'"
                << std::endl;
  }
  return kExitOk;
}
