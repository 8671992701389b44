// --history: every results file of the folder, newest first.

#include "history.h"

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "exit_status.h"
#include "failure_words.h"
#include "file_names.h"
#include "interrupt_ledger.h"
#include "message.h"
#include "new_file.h"
#include "own_files.h"
#include "results_check.h"
#include "results_file.h"
#include "results_line_reader.h"
#include "roster.h"
#include "roster_mistakes.h"
#include "studrec.h"
#include "text_encoding.h"
#include "written_at.h"

namespace {

// One results file, as its row tells it.
struct Kept_file {
  std::string name;
  int order = 0;  // stud_rec.dat 0, stud_rec.dat~ 1, then the newest number
  std::int64_t written = 0;
  bool dated = true;     // false: the time could not be told
  std::string students;  // "32 of 32 students, complete"
  std::string roster;    // "this store.dat", "another roster (store.dat~)"
};

// The count line and the complete lines after it, of any results file;
// for one that cannot be read, *why says why (a failure to go back to its
// start tells no reason).
enum class Count_lines { kCounted, kNoResultsFile, kUnreadable };
Count_lines count_lines(Results_file& file, std::int32_t* count,
                        std::int64_t* lines, platform::Error* why) {
  Results_file::Saved_line line;
  if (file.read_from_start()) return Count_lines::kUnreadable;
  if (Outcome failure = file.read_next(&line)) {
    *why = failure->error;
    return Count_lines::kUnreadable;
  }
  if (!line.complete || !read_count_line(line, count)) {
    return Count_lines::kNoResultsFile;
  }
  *lines = 0;
  for (;;) {
    if (Outcome failure = file.read_next(&line)) {
      *why = failure->error;
      return Count_lines::kUnreadable;
    }
    if (!line.complete) return Count_lines::kCounted;
    ++*lines;
  }
}

// What a row says of a file that cannot be read: the system's reason.
std::string cannot_be_read(const platform::Error& error) {
  return "cannot be read (" + system_words(error) + ")";
}

// The row of the results file `name` into *row; *found false when there is
// none. Stops when the roster cannot be read.
Step describe(const std::string& name, int order, Roster& roster,
              Kept_file* row, bool* found) {
  Interrupt_ledger nothing;
  Results_file file(nothing);
  row->name = name;
  row->order = order;
  *found = true;
  if (Outcome refused = file.open_to_read(name, roster.descriptor())) {
    *found = !file.missing();
    if (!*found) return std::nullopt;
    // One that cannot be shown is named, with why.
    const std::string reason = words_alone(*refused);
    row->students = reason.compare(0, 3, "is ") == 0
                        ? reason
                        : "cannot be read (" + reason + ")";
    row->dated = false;
    return std::nullopt;
  }
  row->written = file.modified_at_open();
  std::int32_t count = 0;
  std::int64_t lines = 0;
  platform::Error why;
  switch (count_lines(file, &count, &lines, &why)) {
    case Count_lines::kUnreadable:
      row->students = cannot_be_read(why);
      return std::nullopt;
    case Count_lines::kNoResultsFile:
      row->students = "not a results file";
      return std::nullopt;
    case Count_lines::kCounted:
      break;
  }
  row->students = std::to_string(lines) + " of " + counted(count, "student") +
                  (lines >= count ? ", complete" : ", unfinished");
  if (Step stop = roster.rewind()) return stop;
  Studrec record;
  Saved_results saved;
  Outcome refused = check_saved_results(file, roster, record, "", &saved);
  if (!refused) {
    row->roster = "this " + std::string(kRosterFile);
    return std::nullopt;
  }
  if (!refuses_contents(*refused)) {
    if (refused->file == kRosterFile) return *refused;
    // Going back to the file's start tells no reason, as in count_lines().
    row->roster = cannot_be_read(refused->what == Failure::What::kRewindFailed
                                     ? platform::Error()
                                     : refused->error);
    return std::nullopt;
  }
  const std::string kept = first_kept_roster_of(file);
  row->roster =
      kept.empty() ? "another roster" : "another roster (" + kept + ")";
  return std::nullopt;
}

// The number of a numbered name "stud_rec.dat.~N~", as digits.
std::string number_of(const std::string& name) {
  const std::size_t from = std::string(kResultsFile).size() + 2;
  return name.substr(from, name.size() - from - 1);
}

// Whether the number `a` is below `b`, both decimal digits of any length.
bool below(const std::string& a, const std::string& b) {
  std::size_t a_from = std::min(a.find_first_not_of('0'), a.size());
  std::size_t b_from = std::min(b.find_first_not_of('0'), b.size());
  std::string_view x = std::string_view(a).substr(a_from);
  std::string_view y = std::string_view(b).substr(b_from);
  return x.size() != y.size() ? x.size() < y.size() : x < y;
}

std::string padded(const std::string& text, std::size_t width) {
  std::size_t letters = letter_count(text);
  return text + std::string(letters < width ? width - letters : 0, ' ');
}

// The rows of the results files of this folder that are there, newest
// first: stud_rec.dat, stud_rec.dat~ and the numbered copies, the newest
// of those (the highest number) first when two were written at once.
Step kept_files(Roster& roster, std::vector<Kept_file>* rows) {
  std::vector<std::string> numbered;
  platform::Error error;
  if (!numbered_names(kResultsFile, &numbered, &error)) {
    Failure unlisted;
    unlisted.what = Failure::What::kOpenToReadFailed;
    unlisted.file = ".";
    unlisted.error = error;
    return unlisted;
  }
  std::sort(numbered.begin(), numbered.end(),
            [](const std::string& a, const std::string& b) {
              return below(number_of(b), number_of(a));
            });
  std::vector<std::string> names = {kResultsFile, kPreviousResultsFile};
  names.insert(names.end(), numbered.begin(), numbered.end());
  for (std::size_t i = 0; i < names.size(); ++i) {
    Kept_file row;
    bool found = false;
    if (Step stop =
            describe(names[i], static_cast<int>(i), roster, &row, &found)) {
      return stop;
    }
    if (found) rows->push_back(std::move(row));
  }
  std::stable_sort(rows->begin(), rows->end(),
                   [](const Kept_file& a, const Kept_file& b) {
                     return a.written != b.written ? a.written > b.written
                                                   : a.order < b.order;
                   });
  return std::nullopt;
}

// The table of `rows`, each column as wide as its widest cell, then the
// commands that show, export or bring back one of them.
void write_history(std::ostream& out, const std::vector<Kept_file>& rows) {
  std::size_t widths[3] = {4, 7, 8};
  std::vector<std::string> dates;
  for (const Kept_file& row : rows) {
    dates.push_back(row.dated ? written_at(row.written) : "unknown");
    widths[0] = std::max(widths[0], letter_count(row.name));
    widths[1] = std::max(widths[1], letter_count(dates.back()));
    widths[2] = std::max(widths[2], letter_count(row.students));
  }
  out << "Results files in this folder, newest first:\n"
      << "  " << padded("File", widths[0]) << "  "
      << padded("Written", widths[1]) << "  " << padded("Students", widths[2])
      << "  Roster\n";
  for (std::size_t i = 0; i < rows.size(); ++i) {
    const Kept_file& row = rows[i];
    std::string line = "  " + padded(row.name, widths[0]) + "  " +
                       padded(dates[i], widths[1]) + "  " +
                       padded(row.students, widths[2]) + "  " +
                       escaped(row.roster);
    out << without_trailing_blanks(line) << '\n';
  }
  out << "To show one: " << typed_command("--list FILE") << '\n'
      << "To export one: " << typed_command("--export FILE.csv FILE") << '\n'
      << "To bring one back as " << kResultsFile << ": "
      << typed_command("--restore FILE") << std::endl;
}

}  // namespace

int list_history(Console& console) {
  Roster roster;
  if (Step stop = roster.open()) return say_stop(console, *stop);
  std::vector<Kept_file> rows;
  if (Step stop = kept_files(roster, &rows)) return say_stop(console, *stop);
  if (rows.empty()) {
    console.out << "No results file in this folder yet: the first run writes "
                << kResultsFile << "." << std::endl;
    return kExitOk;
  }
  write_history(console.out, rows);
  return kExitOk;
}
