// --export FILE.xlsx --history: the term at a glance in one workbook.

#include "term_workbook.h"

#include <algorithm>
#include <map>
#include <memory>
#include <string_view>
#include <vector>

#include "class_table.h"
#include "export_csv.h"
#include "failure_words.h"
#include "file_names.h"
#include "message.h"
#include "number_fields.h"
#include "ordinary_file.h"
#include "own_files.h"
#include "text_encoding.h"
#include "workbook_export.h"
#include "written_at.h"
#include "xlsx_reader.h"
#include "xlsx_writer.h"

namespace {

// Builds the term's workbook, with nearly all the reading done in begin(): it loads the students
// from stud_rec.dat, then takes each results file, oldest first, through add_file(), which fills
// that file's own sheet and then its columns on the two shared sheets. The students must be loaded
// first, since each saved line is matched against them. row() adds nothing, and end() writes the
// names, widths and chart, which depend on the final number of students and files.
constexpr const char* kResultHeadings[] = {"Run time", "Chin-ups", "Sit-ups"};

// The results files of the folder that are there, oldest first.
std::vector<std::string> results_files_oldest_first() {
  std::vector<std::string> numbered;
  platform::Error error;
  // When the folder cannot be listed, the numbered files are dropped and the term is made from the
  // two fixed names below.
  if (!numbered_names(kResultsFile, &numbered, &error)) numbered.clear();
  auto number = [](const std::string& name) {
    // Skips the file name and the ".~" after it, then the closing "~": "stud_rec.dat.~12~" gives
    // "12".
    std::string digits = name.substr(std::string(kResultsFile).size() + 2);
    digits.pop_back();
    // For digits that are all zeros the search gives npos, which min turns into the whole length,
    // leaving an empty string.
    digits.erase(0, std::min(digits.find_first_not_of('0'), digits.size()));
    return digits;
  };
  std::sort(numbered.begin(), numbered.end(),
            [&](const std::string& a, const std::string& b) {
              std::string x = number(a);
              std::string y = number(b);
              // Without leading zeros a shorter number is the smaller one, so "9" sorts before
              // "10", and no number is too long to compare.
              return x.size() != y.size() ? x.size() < y.size() : x < y;
            });
  // These two are newer than the numbered files, so they go after the sorted ones, the current
  // file last.
  for (const char* name : {kPreviousResultsFile, kResultsFile}) {
    if (is_readable_ordinary_file(name)) numbered.emplace_back(name);
  }
  return numbered;
}

// One student's saved results in one file.
// Why a file is left out of the term: the reason of `stop`'s failure,
// without what it would say of the files, and that.
std::string left_out(const Stop& stop) {
  const std::string reason =
      stop.failure ? words_alone(*stop.failure) : stop.reason;
  return reason + "; left out of the term";
}

// A saved line already matched to a student; add_file() collects these and places them once the
// file's own sheet is finished.
struct Saved {
  std::size_t student = 0;  // of today's roster, from 1
  Results_split results;
};

// Cells are placed by student number n, from 1: the name is names_[n - 1], the row n + 1 on Term,
// below two heading rows, and n on Run times, below one.
class Term_writer final : public Export_writer {
 public:
  explicit Term_writer(Console& console) : console_(console) {}

  bool begin(const std::string& path, New_file& /*file*/,
             Interrupt_ledger& ledger, platform::Error* error) override {
    book_ = std::make_unique<Xlsx_writer>(ledger);
    if (!book_->begin(path, error)) return false;
    term_ = book_->add_sheet("Term", 2);
    runs_ = book_->add_sheet("Run times", 1);
    // A failure here is reported but does not stop the export; the students read before it are
    // kept.
    if (Step stop = read_students()) {
      const Stop said = worded(*stop, Interrupt_ledger());
      report(console_.err, said.file, said.reason);
    }
    for (const std::string& name : results_files_oldest_first()) {
      add_file(name);
    }
    return true;
  }

  bool row(const Table_row& /*row*/, New_file& /*file*/,
           platform::Error* /*error*/) override {
    return true;  // stud_rec.dat is one of the files, read by begin()
  }

  bool end(New_file& file, platform::Error* error) override {
    const auto students = static_cast<std::int64_t>(names_.size());
    // Starts at the length of the heading "Name", so the column fits it even when there are no
    // students.
    std::size_t widest = 4;
    for (std::size_t i = 0; i < names_.size(); ++i) {
      widest = std::max(widest, letter_count(names_[i]));
      book_->use_sheet(term_);
      book_->text(static_cast<std::int64_t>(i) + 2, 0, names_[i]);
      book_->use_sheet(runs_);
      book_->text(static_cast<std::int64_t>(i) + 1, 0, names_[i]);
    }
    book_->use_sheet(term_);
    book_->heading(1, 0, "Name");
    // A widest name of 20 letters gives width 22; beyond 60 letters the width stays at 62.
    book_->width(0, static_cast<double>(std::min<std::size_t>(widest, 60)) + 2);
    for (int column = 1; column <= 3 * files_; ++column) {
      book_->width(column, 12);
    }
    book_->use_sheet(runs_);
    book_->heading(0, 0, "Name");
    book_->width(0, static_cast<double>(std::min<std::size_t>(widest, 60)) + 2);
    for (int column = 1; column <= files_; ++column) book_->width(column, 22);
    // A chart needs at least one file and one student; it starts at row students + 2, which leaves
    // an empty row under the table.
    if (files_ > 0 && students > 0) {
      book_->duration_chart("Run times", 1, students, 1, files_, students + 2,
                            0);
    }
    return book_->finish(file, error);
  }

  std::string written_note() const override {
    return "; the term of " + counted(files_, "results file") +
           ", oldest first";
  }

 private:
  // The students of the term, from stud_rec.dat's rows: today's roster's
  // (all of them, saved or not); when stud_rec.dat holds another roster's
  // lines, those, and every file is then matched by name.
  Step read_students() {
    Class_table table;
    if (Step stop = table.open(kResultsFile)) return stop;
    // Row numbers match today's roster only when stud_rec.dat was written for it.
    by_number_ = !table.another_roster();
    Table_row row;
    for (bool done = false;;) {
      if (Step stop = table.next(&row, &done)) return stop;
      if (done) break;
      names_.push_back(row.name);
      // The name is already in names_, so its size is this student's number, counted from 1.
      by_name_[row.name].push_back(names_.size());
    }
    return std::nullopt;
  }

  void add_file(const std::string& name) {
    Class_table table;
    if (Step stop = table.open(name)) {
      const Stop said = worded(*stop, Interrupt_ledger());
      report(console_.err, said.file, said.reason + "; left out of the term");
      // Returning before write_term_columns() leaves files_ as it was, so an unopened file takes
      // up no columns.
      return;
    }
    if (table.another_roster()) {
      report(console_.err, name,
             "written for another roster than today's " +
                 std::string(kRosterFile) +
                 "; its students are matched by name");
    }
    book_->add_sheet(sheet_name(name, "Results"), 1);
    Class_sheet sheet(*book_);
    std::vector<Saved> saved;
    // Of a name that several students share, the file's first line goes to
    // the first of them, its second to the second, and so on.
    std::map<std::string, std::size_t> seen;
    Table_row row;
    for (bool done = false;;) {
      if (Step stop = table.next(&row, &done)) {
        report(console_.err, stop->file, left_out(*stop));
        break;
      }
      if (done) break;
      // The file's own sheet gets the row before the tests below, so unsaved and unmatched
      // students still appear there.
      sheet.row(row);
      if (!row.saved) continue;
      // Zero stands for no match, as student numbers start at 1.
      std::size_t student = 0;
      if (table.another_roster() || !by_number_) {
        auto found = by_name_.find(row.name);
        // If students 3 and 7 share a name, its first saved line goes to 3, its second to 7, and a
        // third finds nobody.
        std::size_t nth = seen[row.name]++;
        if (found != by_name_.end() && nth < found->second.size()) {
          student = found->second[nth];
        }
      } else if (row.student >= 1 &&
                 static_cast<std::size_t>(row.student) <= names_.size()) {
        // The range test above keeps out a number with no name in names_, whose results would
        // stand in a row without one.
        student = static_cast<std::size_t>(row.student);
      }
      if (student != 0) saved.push_back({student, row.results});
    }
    sheet.finish();
    write_term_columns(written_at(table.written()), saved);
  }

  // The file's columns on the Term sheet and its column of run times.
  void write_term_columns(const std::string& when,
                          const std::vector<Saved>& saved) {
    // Column 0 holds the names, so the first file takes columns 1 to 3 and the second 4 to 6.
    const int first = 1 + 3 * files_;
    book_->use_sheet(term_);
    book_->heading(0, first, when);
    for (int i = 0; i < 3; ++i)
      book_->heading(1, first + i, kResultHeadings[i]);
    book_->use_sheet(runs_);
    book_->heading(0, 1 + files_, when);
    for (const Saved& one : saved) {
      const Results_split& results = one.results;
      const auto row = static_cast<std::int64_t>(one.student);
      // unsplit_from counts the leading fields that can be taken as values: at 2, the run time and
      // chin-ups are, while sit-ups go in as text. A negative time means there is no duration to
      // write.
      long long seconds =
          results.unsplit_from > 0 ? run_time_seconds(results.run_time) : -1;
      book_->use_sheet(term_);
      if (seconds >= 0) {
        book_->duration(row + 1, first, seconds);
        book_->use_sheet(runs_);
        book_->duration(row, 1 + files_, seconds);
        // The counts below belong on Term, so it has to be the current sheet again.
        book_->use_sheet(term_);
      } else if (!results.run_time.empty()) {
        book_->text(row + 1, first, as_utf8(results.run_time));
      }
      const std::string* counts[] = {&results.chinups, &results.situps};
      for (int i = 0; i < 2; ++i) {
        const std::string& count = *counts[i];
        if (count.empty()) continue;
        // The test for a plain whole number comes before std::stod, which throws on text that
        // holds no number.
        if (results.unsplit_from > i + 1 && is_plain_whole_number(count)) {
          book_->number(row + 1, first + 1 + i, std::stod(count));
        } else {
          book_->text(row + 1, first + 1 + i, as_utf8(count));
        }
      }
    }
    // Comes last because the column positions above are computed from the number of files already
    // placed.
    ++files_;
  }

  Console& console_;
  std::unique_ptr<Xlsx_writer> book_;
  int term_ = 0;
  int runs_ = 0;
  // Files placed so far, and so also the index of the next one's columns.
  int files_ = 0;
  bool by_number_ = true;
  std::vector<std::string> names_;  // today's, by number - 1
  // Each name's students, by number, in the roster's order.
  std::map<std::string, std::vector<std::size_t>> by_name_;
};

}  // namespace

// Both refusals come before export_table is called, so a refused path never reaches the export.
int export_term(Console& console, const std::string& path) {
  Failure refused;
  refused.file = path;
  if (!is_workbook_name(path)) {
    refused.what = Failure::What::kNotAWorkbookName;
    return say_stop(console, refused);
  }
  if (!workbooks_supported()) {
    refused.what = Failure::What::kNoTermWorkbooks;
    return say_stop(console, refused);
  }
  Term_writer writer(console);
  return export_table(console, path, kResultsFile, writer);
}
