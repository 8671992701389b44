#include "export_csv.h"

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "characters.h"
#include "exit_status.h"
#include "field_conversion.h"
#include "file_names.h"
#include "interrupt_ledger.h"
#include "message.h"
#include "new_file.h"
#include "stop.h"

namespace {

constexpr unsigned kNewFileMode = 0644;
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

class Record {
 public:
  explicit Record(platform::Spreadsheet_format format) : format_(format) {}

  // A field as it is read.
  void raw(std::string_view field) {
    if (!bytes_.empty()) bytes_ += format_.separator;
    bool quote = field.find_first_of(std::string{format_.separator, '"', '\r',
                                                 '\n'}) != std::string::npos;
    bytes_ += quote ? quoted(field) : std::string(field);
  }
  // Text that stays text in a spreadsheet.
  void text(std::string_view text) {
    raw(looks_like_no_text(text) ? "=" + quoted(text) : std::string(text));
  }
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

  std::string end() { return bytes_ + std::string(kRecordEnd); }

 private:
  platform::Spreadsheet_format format_;
  std::string bytes_;
};

// The file name of `path` when it names a file in the current folder, ""
// otherwise.
std::string_view name_here(std::string_view path) {
  constexpr std::string_view kSeparators = platform::kFolderSeparators;
  // "./name", and on Windows ".\\name" too.
  while (path.size() >= 2 && path[0] == '.' && path[1] != ':' &&
         kSeparators.find(path[1]) != std::string_view::npos) {
    path.remove_prefix(2);
  }
  bool folder = path.find_first_of(kSeparators) != std::string_view::npos;
  return folder ? std::string_view() : path;
}

// Why `path` may not be the export's target, "" when it may; *mode becomes
// the permission bits of the file there.
std::string refusal(const std::string& path, unsigned* mode) {
  const std::vector<Own_file> own = own_files();
  for (const Own_file& file : own) {
    if (platform::same_file_name(name_here(path), file.name)) {
      return "is " + std::string(own_file_words(file.kind)) + file.name +
             " itself; nothing was changed";
    }
  }
  // A kept copy's name, even where none is yet: the next run would take
  // the export for one.
  if (New_file::is_numbered_name(name_here(path), kResultsFile)) {
    return "is named as a kept copy of " + std::string(kResultsFile) +
           "; nothing was changed";
  }
  platform::Error error;
  int fd = platform::open_for_reading(path.c_str(), &error);
  if (fd < 0) return "";
  std::string why;
  platform::File_info info;
  if (platform::file_info(fd, &info, &error) && !info.regular) {
    why = "is no ordinary file; nothing was changed";
  } else if (info.mode != 0) {
    *mode = info.mode;
  }
  for (const Own_file& file : own) {
    int other = platform::open_for_reading(file.name.c_str(), &error);
    if (other < 0) continue;
    if (why.empty() && platform::same_file(fd, other)) {
      why = "is " + std::string(own_file_words(file.kind)) + file.name +
            " itself; nothing was changed";
    }
    (void)platform::close(other, &error);
  }
  (void)platform::close(fd, &error);
  return why;
}

std::string in_use_elsewhere() {
  return "open in another program (a spreadsheet?); close it there and run "
         "again; nothing was changed";
}

}  // namespace

std::string csv_header(platform::Spreadsheet_format format) {
  Record record(format);
  for (const char* heading : kHeadings) record.raw(heading);
  return record.end();
}

std::string csv_record(const Table_row& row,
                       platform::Spreadsheet_format format) {
  Record record(format);
  record.text(row.name);
  record.text(row.sex);
  record.decimal(row.decimal);
  record.whole(row.whole);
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

int export_results(Console& console, const std::string& path) {
  Interrupt_ledger ledger;
  ledger.follow_file(path.c_str());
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
  if (Step stop = table.open()) {
    report(console.err, stop->file, stop->reason);
    return stop->status;
  }
  unsigned mode = kNewFileMode;
  std::string why = refusal(path, &mode);
  if (!why.empty()) return fail(kExitCannotCreate, why);
  if (platform::held_open_elsewhere(path.c_str())) {
    return fail(kExitInUse, in_use_elsewhere());
  }

  const platform::Spreadsheet_format format = platform::spreadsheet_format();
  New_file file(ledger);
  platform::Error error;
  if (!file.create(path, mode, &error)) {
    if (file.busy()) {
      return fail(kExitInUse,
                  "another run of fitness_update is writing it; nothing was "
                  "changed");
    }
    return say(
        stop_for(kExitCannotCreate, path, error, "; nothing was changed"));
  }
  auto write_failed = [&]() {
    return say(
        stop_for(kExitIoError, path, error, "; " + path + " was not changed"));
  };
  std::string pending(kByteOrderMark);
  pending += csv_header(format);
  Table_row row;
  for (bool done = false;;) {
    if (Step stop = table.next(&row, &done)) {
      report(console.err, stop->file, stop->reason);
      return stop->status;
    }
    if (done) break;
    if (row.saved && row.results.unsplit_from < 3) {
      report(console.err, kResultsFile, unsplit_reason(row));
    }
    pending += csv_record(row, format);
    if (pending.size() >= kFlushAt) {
      if (!file.write(pending, &error)) return write_failed();
      pending.clear();
    }
  }
  if (!file.write(pending, &error)) return write_failed();
  if (!file.commit_replacing(&error)) {
    if (platform::held_open_elsewhere(path.c_str())) {
      return fail(kExitInUse, in_use_elsewhere());
    }
    return write_failed();
  }
  console.out << path << ": " << counted(table.count(), "student") << " from "
              << kRosterFile << ", " << table.saved() << " of them saved in "
              << kResultsFile << "; fields separated by '" << format.separator
              << "'" << std::endl;
  return kExitOk;
}
