// The class as rows of --list and --export: the roster and its results.

#include "class_table.h"

#include <algorithm>
#include <charconv>
#include <cstdint>
#include <utility>

#include "characters.h"
#include "file_names.h"
#include "message.h"
#include "number_fields.h"
#include "platform.h"
#include "results_check.h"
#include "results_line_reader.h"
#include "results_line_writer.h"
#include "roster_mistakes.h"
#include "text_encoding.h"

namespace {

using What = Failure::What;

// Used where a line that passed the check is missing or different when it is read again for a row.
Failure changed(const std::string& file) {
  return failed(What::kChangedWhileListed, file);
}

// The failure of a read of `input` (of `file`) that found no more line: the
// read error, or else a file changed since.
Failure not_read_in(const Text_inbuf& input, const std::string& file) {
  if (input.error().failed()) {
    return failed(What::kOpenToReadFailed, file, input.error());
  }
  return changed(file);
}

// A student line of `roster` that the check found and is not there now.
Failure roster_line_gone(What what, std::int32_t student, std::int32_t count) {
  Failure failure = failed(what, kRosterFile);
  failure.student = student;
  failure.count = count;
  return failure;
}

}  // namespace

// Copies a view into a row that owns its text, so the row does not depend on the readers' buffers.
// Name and sex become UTF-8, while roster_columns and results_text keep their bytes. The columns
// have to reach at least kDecimalOffset, because substr() throws when it starts past the end.
void fill_row(const Row_view& view, Table_row* row) {
  row->student = view.student;
  row->line = view.line;
  row->saved = view.saved;
  row->male = view.male;
  const std::string_view columns = view.roster_columns;
  row->name =
      as_utf8(without_trailing_blanks(columns.substr(0, Studrec::kNameWidth)));
  row->sex = as_utf8(columns.substr(Studrec::kSexOffset, 1));
  row->decimal = std::string(
      trimmed(columns.substr(Studrec::kDecimalOffset, Studrec::kDecimalWidth)));
  // The offset is held to the size of the columns, so a line that ends before the whole-number
  // field gives an empty cell rather than an exception.
  row->whole = std::string(
      trimmed(columns.substr(std::min(columns.size(), Studrec::kIntegerOffset),
                             Studrec::kIntegerWidth)));
  row->roster_columns = std::string(columns);
  row->results_text = std::string(view.results_text);
  row->results = Results_split{
      std::string(view.results.run_time), std::string(view.results.chinups),
      std::string(view.results.situps), view.results.unsplit_from,
      view.results.ambiguous};
  row->difference.clear();
}

Row_cells cells_of(const Table_row& row) {
  Row_cells cells;
  cells.roster_columns = row.roster_columns;
  cells.name = row.name;
  cells.sex = row.sex;
  cells.decimal = row.decimal;
  cells.whole = row.whole;
  cells.saved = row.saved;
  cells.run_time = row.results.run_time;
  cells.chinups = row.results.chinups;
  cells.situps = row.results.situps;
  cells.unsplit_from = row.results.unsplit_from;
  cells.student = row.student;
  return cells;
}

// Leaves the name, sex, decimal and whole-number cells as Row_cells starts them; their text is in
// roster_columns alone.
Row_cells cells_of(const Row_view& row) {
  Row_cells cells;
  cells.roster_columns = row.roster_columns;
  cells.saved = row.saved;
  cells.run_time = row.results.run_time;
  cells.chinups = row.results.chinups;
  cells.situps = row.results.situps;
  cells.unsplit_from = row.results.unsplit_from;
  cells.student = row.student;
  return cells;
}

std::string unsplit_reason(const Table_row& row) {
  std::string reason = "line " + std::to_string(row.line) + ", student " +
                       std::to_string(row.student) + " " + quote(row.name) +
                       ": the results " +
                       quote(without_trailing_blanks(row.results_text));
  if (row.results.ambiguous) {
    reason += " can be split more than one way; ";
  } else {
    reason += row.male ? " do not split into run time, chin-ups and sit-ups; "
                       : " do not split into run time and sit-ups; ";
  }
  // With 1 the run time was split off and only the counts behind it run together; the other
  // wording speaks of the results as a whole.
  reason += row.results.unsplit_from == 1
                ? "the chin-ups and sit-ups are given as they stand"
                : "they are given as they stand";
  return reason;
}

// Finds the roster fields at the front of a results line without the roster: it tries lengths for
// the decimal text and accepts the first whose fields a run would write in exactly these
// characters. `fixed` says which notation the line was written in. `out` is filled only on
// success, with results_from as the place where the results begin.
bool read_line_columns(std::string_view line, bool fixed, Line_columns* out) {
  constexpr std::size_t kDecimalOffset = Studrec::kDecimalOffset;
  constexpr std::size_t kDecimalWidth = Studrec::kDecimalWidth;
  constexpr std::size_t kWholeWidth = Studrec::kIntegerWidth;
  if (line.size() < kDecimalOffset + kDecimalWidth + kWholeWidth) return false;
  const std::string_view decimals = line.substr(kDecimalOffset);
  // The decimal field's text ends at its first blank, or where the
  // whole-number field begins when it fills its columns or more.
  const std::size_t blank = std::min(decimals.find(' '), decimals.size());
  // An example with widths 5 and 2 and `fixed` set: for 123.4545, length 5 gives 123.4, which
  // would be written 123.40 and is turned down; length 6 gives 123.45, moves whole_from to 6 and
  // leaves 45 as the whole number.
  for (std::size_t length = 1; length <= blank; ++length) {
    const std::size_t whole_from = std::max(length, kDecimalWidth);
    if (whole_from + kWholeWidth > decimals.size()) break;
    // A text shorter than its columns has to end at the blank that pads it, so other short lengths
    // are passed over.
    if (length < kDecimalWidth && length != blank) continue;
    std::string_view decimal = decimals.substr(0, length);
    std::string_view whole = decimals.substr(whole_from, kWholeWidth);
    // What a run writes for what these columns hold, and nothing else.
    std::string written =
        decimal_text(text_to_real(decimal),
                     fixed ? std::ios_base::fixed : std::ios_base::fmtflags{},
                     fixed ? 2 : 6);
    if (written != decimal) continue;
    if (whole[0] != '-' && !is_digit(whole[0])) continue;
    // Converted and written back: 7 with a blank after it passes, but 07 does not, since it would
    // be written as 7 and a blank.
    std::string number = std::to_string(text_to_integer(whole));
    if (number.size() < kWholeWidth)
      number.append(kWholeWidth - number.size(), ' ');
    if (number != whole) continue;
    out->name = std::string(line.substr(0, Studrec::kNameWidth));
    out->sex = line[Studrec::kSexOffset];
    out->decimal = std::string(decimal);
    out->whole = std::string(trimmed(whole));
    out->results_from = kDecimalOffset + whole_from + kWholeWidth;
    return true;
  }
  return false;
}

// 0 stands for having no results file open, as when the usual one does not exist yet.
std::int64_t Class_table::written() const {
  return have_results_ ? results_->modified_at_open() : 0;
}

// Tries the quick side-by-side check first and falls back to check_from_start(), which can say
// what is wrong. The check reads through checked_, so the rows come from roster_, a second
// opening; a count that differs between the two means that the roster changed in between.
Step Class_table::open(const std::string& results) {
  if (Step stop = checked_.open()) return stop;
  count_ = checked_.count();
  Step unopened;
  if (!check_quickly(results, &unopened)) {
    return check_from_start(results, std::move(unopened));
  }
  if (Step stop = roster_.open()) return stop;
  if (roster_.count() != checked_.count()) return changed(kRosterFile);
  return std::nullopt;
}

Step Class_table::check_from_start(const std::string& results, Step unopened) {
  // A results file that cannot be opened or read is said once the roster
  // is known to be one that a run goes through.
  if (unopened) {
    if (Step stop = check_before_run(checked_)) return stop;
    return unopened;
  }
  // Checked again from the start, as --resume checks, to say what is
  // wrong, or to show another roster's file from its own lines.
  saved_lines_.reset();
  results_.reset();
  results_.emplace(progress_);
  have_results_ = false;
  saved_ = 0;
  count_ = checked_.count();
  return open_checked(results);
}

// Opens the results file and compares its count line, stopping before the first student line. True
// without saved_lines_ means that there are no results yet. False with *unopened set is a failure
// to report; false without it only means that the full check is needed.
bool Class_table::begin_quick(const std::string& results, Step* unopened) {
  const Count_line& count_line = checked_.count_line();
  // A count line with more on it is read as a run reads it, by
  // open_checked().
  if (count_line.after != '\n' && count_line.after != Count_line::kNone) {
    return false;
  }
  if (Outcome failure =
          results_->open_to_read(results, checked_.descriptor())) {
    // Only the usual results file may be missing, which means that nobody is saved yet; a file of
    // another name has to exist.
    if (!results_->missing() || results != kResultsFile) {
      *unopened = stop_of_failure(*failure);
      return false;
    }
  } else {
    have_results_ = true;
  }
  saved_lines_.reset();
  if (!have_results_ || results_->size_at_open() == 0) return true;
  platform::Error error;
  // No failure is passed on from here: the full check opens the file again and reports what it
  // finds.
  if (!platform::seek(results_->descriptor(), 0, &error)) return false;
  saved_input_.attach(results_->descriptor());
  saved_lines_.emplace(saved_input_, Saved_line::kHeadSize);
  // The count line as a run writes it, a byte order mark kept.
  Text_lines::Line line;
  // A count line without its line end is not complete. Unless the read itself failed, the full
  // check decides what to say.
  if (!saved_lines_->next(&line) || !line.ended) {
    return !saved_input_.error().failed() ? false : read_failed(unopened);
  }
  std::string_view head = line.head;
  constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";
  if (head.substr(0, kByteOrderMark.size()) == kByteOrderMark) {
    head.remove_prefix(kByteOrderMark.size());
  }
  // Enough for any 32-bit number, which takes at most 11 characters with its sign; to_chars() adds
  // no terminating zero.
  char digits[16];
  auto end = std::to_chars(digits, digits + sizeof digits, count_).ptr;
  // The text has to match exactly: for 30 students, 030 or a 30 with a blank after it goes to the
  // full check.
  return head ==
         std::string_view(digits, static_cast<std::size_t>(end - digits));
}

// The result is false whichever failure is stored, so a caller that returns bool can store it and
// leave in one statement.
bool Class_table::read_failed(Step* stop) const {
  // The roster's own read error first, as the check reads it first.
  if (checked_.read_failed()) {
    *stop = stop_of_failure(checked_.unreadable());
  } else {
    *stop = stop_of_failure(not_read_in(saved_input_, results_->name()));
  }
  return false;
}

// Reads the roster and the results side by side, one line of each per student, and keeps only how
// many are saved. A mismatch gives false, and the full check then finds the words for it; saved_
// and views_ are set once everything has passed.
bool Class_table::check_quickly(const std::string& results, Step* unopened) {
  if (!begin_quick(results, unopened)) return false;
  Text_lines roster(checked_.input(), Roster_line::kKept);
  std::optional<Text_lines>& saved = saved_lines_;
  Text_lines::Line line;
  // Each student line long enough to hold its fields, and each complete
  // results line the columns a run writes for that student.
  bool fixed = false;
  bool views = true;
  std::int32_t saved_students = 0;
  for (std::int32_t student = 1; student <= count_; ++student) {
    Text_lines::Line roster_line;
    if (!roster.next(&roster_line) ||
        !Studrec::holds_fields(roster_line.length)) {
      return false;
    }
    // Past the last saved student the roster lines are still checked for their length.
    if (!saved) continue;
    if (!saved->next(&line) || !line.ended) {
      if (saved_input_.error().failed()) return read_failed(unopened);
      // The first line that is missing or lacks its end closes the saved part: with 3 complete
      // lines for 5 students, students 4 and 5 count as not saved.
      saved.reset();
      continue;
    }
    // From the first male student on, decimals are compared in fixed notation, on later female
    // lines too. The flag is not cleared again, so the lines have to be taken in order.
    fixed = fixed || roster_line.head[Studrec::kSexOffset] == 'M';
    // 0 means that the line does not begin with this student's roster columns as a run writes
    // them.
    if (results_after_roster_line(line.head, roster_line.head, fixed) == 0) {
      return false;
    }
    // A line longer than what a row keeps of it is shown by next().
    views = views && line.length <= Saved_line::kHeadSize;
    saved_students = student;
  }
  // More results lines than students are not this roster's.
  if (saved && saved->next(&line) && line.ended) return false;
  // A failed read can look like the end of a file above, so it is ruled out before the result
  // counts.
  if (checked_.read_failed() || saved_input_.error().failed()) {
    return read_failed(unopened);
  }
  saved.reset();
  // begin_saved_views() attaches this input again when rows are asked for.
  saved_input_.close();
  saved_ = saved_students;
  views_ = views;
  return true;
}

// Does without the check beforehand: the rows go out while they are being checked, so they are
// provisional until the last one. How the reading ended is left in settled_ and read_failure_.
Step Class_table::open_as_read(const std::string& results) {
  if (Step stop = checked_.open()) return stop;
  count_ = checked_.count();
  Step unopened;
  if (!begin_quick(results, &unopened)) {
    return check_from_start(results, std::move(unopened));
  }
  as_read_ = true;
  views_ = true;
  roster_lines_.emplace(checked_.input(), Roster_line::kKept);
  return std::nullopt;
}

// Gives one row and checks it in the same step. *done starts as true and is set back only at the
// end, so each early return ends the rows: past the last student, or with settled_ false when a
// line is missing, too short, too long or different. read_failure_ is filled as well when a read
// failed.
void Class_table::next_as_read(Row_view* row, bool* done) {
  *done = true;
  Text_lines::Line line;
  if (next_ > count_) {
    // More results lines than students are not this roster's.
    if (saved_lines_ && saved_lines_->next(&line) && line.ended) {
      // All rows are already out by now, so the extra line can only be told through settled_.
      settled_ = false;
    }
    if (checked_.read_failed() || saved_input_.error().failed()) {
      settled_ = false;
      (void)read_failed(&read_failure_);
    }
    return;
  }
  Text_lines::Line roster_line;
  if (!roster_lines_->next(&roster_line) ||
      !Studrec::holds_fields(roster_line.length)) {
    settled_ = false;
    if (checked_.read_failed()) (void)read_failed(&read_failure_);
    return;
  }
  row->student = next_;
  row->line = 0;
  row->saved = false;
  row->roster_columns = roster_line.head.substr(
      0, Studrec::kIntegerOffset + Studrec::kIntegerWidth);
  row->male = roster_line.head[Studrec::kSexOffset] == 'M';
  row->results_text = {};
  row->results = Results_split_view();
  if (saved_lines_) {
    if (!saved_lines_->next(&line) || !line.ended) {
      if (saved_input_.error().failed()) {
        settled_ = false;
        (void)read_failed(&read_failure_);
        return;
      }
      // No complete results line is left: this student and the later ones are unsaved, and the
      // test for extra lines after the last student is skipped.
      saved_lines_.reset();
    } else {
      fixed_ = fixed_ || row->male;
      const std::size_t from =
          results_after_roster_line(line.head, roster_line.head, fixed_);
      if (from == 0 || line.length > Saved_line::kHeadSize) {
        settled_ = false;
        return;
      }
      row->saved = true;
      row->line = ++line_;
      row->results_text = line.head.substr(from);
      row->results = split_results_view(row->results_text, row->male);
      // Grows row by row, so it is the final number only after the last row.
      saved_ = next_;
    }
  }
  ++next_;
  *done = false;
}

// The thorough way: checks the roster as before a run, compares the results file with it, and
// leaves that file behind its count line for next(). A file that belongs to another roster is
// accepted when read_own_lines() can read it by itself.
Step Class_table::open_checked(const std::string& results) {
  // A roster that would stop a run part way is refused as a run refuses it.
  if (Step stop = check_before_run(checked_)) return stop;
  if (Outcome failure =
          results_->open_to_read(results, checked_.descriptor())) {
    if (!results_->missing() || results != kResultsFile) {
      return stop_of_failure(*failure);
    }
  } else {
    have_results_ = true;
  }
  Studrec record;
  if (have_results_ && results_->size_at_open() > 0) {
    Saved_results saved;
    // Only a refusal of the contents leads to read_own_lines(); if that fails too, the stop found
    // here is the one returned.
    if (Step stop =
            check_saved_results(*results_, checked_, record, "", &saved)) {
      // Another roster's file is shown from its own lines, when it reads as
      // a results file at all.
      if (!refuses_contents(*stop) || !read_own_lines()) return stop;
      another_roster_ = true;
    } else {
      saved_ = saved.students;
    }
  }
  // The students without results are read as well, so a bad roster line stops the program here and
  // not halfway through the rows.
  for (std::int32_t student = saved_ + 1; !another_roster_ && student <= count_;
       ++student) {
    if (Step stop = checked_.read_student(student, record)) return stop;
  }
  if (Step stop = roster_.open()) return stop;
  if (roster_.count() != checked_.count()) return changed(kRosterFile);
  if (saved_ > 0) {
    Results_file::Saved_line count_line;
    if (Outcome failure = results_->read_from_start()) return *failure;
    if (Outcome failure = results_->read_next(&count_line)) return *failure;
    if (count_line.at_end()) return changed(results_->name());
  }
  results_at_start_ = true;
  return std::nullopt;
}

// Takes count_ and saved_ from the results file itself, and changes them only when each complete
// line reads as one that a run writes. A last line without its end is not counted.
bool Class_table::read_own_lines() {
  // An Outcome that holds something is a failure, so this branch is taken when the read did not
  // work.
  if (results_->read_from_start()) return false;
  Results_file::Saved_line line;
  if (results_->read_next(&line) || !line.complete) return false;
  std::int32_t count = 0;
  if (!read_count_line(line, &count)) return false;
  std::int32_t lines = 0;
  bool fixed = false;
  for (;;) {
    if (results_->read_next(&line)) return false;
    if (!line.complete) break;
    Line_columns columns;
    fixed = fixed || (line.head.size() > Studrec::kSexOffset &&
                      line.head[Studrec::kSexOffset] == 'M');
    // lines == count here means one complete line more than the count line allows.
    if (lines == count || !read_line_columns(line.head, fixed, &columns)) {
      return false;
    }
    ++lines;
  }
  count_ = count;
  saved_ = lines;
  return true;
}

Step Class_table::next(Table_row* row, bool* done) {
  *done = next_ > count_;
  if (*done) return std::nullopt;
  // open_checked() leaves the file behind its count line, but the quick check does not, so the
  // first row after a quick check has to skip that line here.
  if (!results_at_start_ && saved_ > 0) {
    Results_file::Saved_line count_line;
    if (Outcome failure = results_->read_from_start()) return *failure;
    if (Outcome failure = results_->read_next(&count_line)) return *failure;
    if (count_line.at_end()) return changed(results_->name());
  }
  results_at_start_ = true;
  row->results = Results_split{};
  row->results_text.clear();
  row->difference.clear();
  row->roster_columns.clear();
  row->line = 0;
  row->student = next_;
  row->saved = next_ <= saved_;
  Step stop =
      another_roster_ ? next_of_another_roster(row) : next_of_this_roster(row);
  if (stop) return stop;
  ++next_;
  return std::nullopt;
}

// Starts the results file over for next_view(), which expects the first student's line next; the
// count line is read and dropped.
Step Class_table::begin_saved_views() {
  platform::Error error;
  if (!platform::seek(results_->descriptor(), 0, &error)) {
    return failed(What::kOpenToReadFailed, results_->name(), error);
  }
  saved_input_.attach(results_->descriptor());
  saved_lines_.emplace(saved_input_, Saved_line::kHeadSize);
  Text_lines::Line count_line;
  if (!saved_lines_->next(&count_line) || !count_line.ended) {
    return not_read_in(saved_input_, results_->name());
  }
  return std::nullopt;
}

// Like next(), but gives views into the readers' text instead of copies. A table should be read
// through one of the two only, because both advance next_ and line_.
Step Class_table::next_view(Row_view* row, bool* done) {
  // A failure in this mode is not returned: next_as_read() leaves it in read_failure_ and ends the
  // rows.
  if (as_read_) {
    next_as_read(row, done);
    return std::nullopt;
  }
  *done = next_ > count_;
  if (*done) return std::nullopt;
  if (!roster_lines_)
    roster_lines_.emplace(roster_.input(), Roster_line::kKept);
  if (!saved_lines_ && next_ <= saved_) {
    if (Step stop = begin_saved_views()) return stop;
  }
  Text_lines::Line roster_line;
  if (!roster_lines_->next(&roster_line)) {
    if (roster_.read_failed()) return roster_.unreadable();
    return roster_line_gone(What::kLineMissing, next_, roster_.count());
  }
  if (!Studrec::holds_fields(roster_line.length)) {
    return roster_line_gone(What::kLineTooShort, next_, roster_.count());
  }
  row->student = next_;
  row->line = 0;
  row->saved = next_ <= saved_;
  row->roster_columns = roster_line.head.substr(
      0, Studrec::kIntegerOffset + Studrec::kIntegerWidth);
  row->male = roster_line.head[Studrec::kSexOffset] == 'M';
  row->results_text = {};
  row->results = Results_split_view();
  if (row->saved) {
    Text_lines::Line line;
    if (!saved_lines_->next(&line) || !line.ended) {
      return not_read_in(saved_input_, results_->name());
    }
    row->line = ++line_;
    fixed_ = fixed_ || row->male;
    const std::size_t from =
        results_after_roster_line(line.head, roster_line.head, fixed_);
    // The quick check clears views_ for a file with a line this long, so a long line met here is
    // taken for a change.
    if (from == 0 || line.length > Saved_line::kHeadSize) {
      return changed(results_->name());
    }
    row->results_text = line.head.substr(from);
    row->results = split_results_view(row->results_text, row->male);
  }
  ++next_;
  return std::nullopt;
}

Step Class_table::next_saved_line(Results_file::Saved_line* line) {
  if (Outcome failure = results_->read_next(line)) return *failure;
  // Only students up to saved_ are asked for, and their lines were complete at the check, so an
  // incomplete one means that the file changed.
  if (!line->complete) return changed(results_->name());
  row_line_ = ++line_;
  return std::nullopt;
}

namespace {

// The results of a saved line, as read_saved_line() gives them, into `row`.
void split_into(Table_row* row, Saved_fields fields) {
  row->results_text = std::move(fields.text);
  row->results = std::move(fields.results);
}

}  // namespace

namespace {

// as_utf8(text) into *to, in the room *to has.
void assign_utf8(std::string* to, std::string_view text) {
  if (is_utf8(text)) {
    to->assign(text);
  } else {
    *to = as_utf8(text);
  }
}

}  // namespace

Step Class_table::next_of_this_roster(Table_row* row) {
  // The record, the line and the saved line are members, their buffers
  // kept from row to row; so are the row's.
  if (Step stop = roster_.read_student(next_, record_, &roster_line_)) {
    return stop;
  }
  std::string_view columns(roster_line_);
  assign_utf8(&row->name,
              without_trailing_blanks(columns.substr(0, Studrec::kNameWidth)));
  assign_utf8(&row->sex, columns.substr(Studrec::kSexOffset, 1));
  row->decimal.assign(
      trimmed(columns.substr(Studrec::kDecimalOffset, Studrec::kDecimalWidth)));
  row->whole.assign(
      trimmed(columns.substr(Studrec::kIntegerOffset, Studrec::kIntegerWidth)));
  row->roster_columns.assign(
      columns.substr(0, Studrec::kIntegerOffset + Studrec::kIntegerWidth));
  row->male = record_.sex == 'M';
  // next() has already emptied the results, so an unsaved row is finished here.
  if (!row->saved) return std::nullopt;
  if (Step stop = next_saved_line(&saved_line_)) return stop;
  row->line = row_line_;
  fixed_ = fixed_ || row->male;
  Saved_fields fields;
  // The line is compared with the student's record once more, since either file may have been
  // written between the check and this read.
  if (!read_saved_line(saved_line_, record_, fixed_, &fields)) {
    return changed(results_->name());
  }
  split_into(row, std::move(fields));
  return std::nullopt;
}

// Builds the row from the results line alone, then says in `difference` how today's roster departs
// from it. An empty `difference` on a saved row means that the roster agrees.
Step Class_table::next_of_another_roster(Table_row* row) {
  // Beyond its last complete line the file tells nothing about a student but the number, so the
  // other fields are emptied.
  if (!row->saved) {
    row->name.clear();
    row->sex.clear();
    row->decimal.clear();
    row->whole.clear();
    row->male = false;
    return std::nullopt;
  }
  Results_file::Saved_line saved_line;
  if (Step stop = next_saved_line(&saved_line)) return stop;
  row->line = row_line_;
  // The size is tested before the character is read, because the line has not been taken apart
  // yet.
  const bool male = saved_line.head.size() > Studrec::kSexOffset &&
                    saved_line.head[Studrec::kSexOffset] == 'M';
  fixed_ = fixed_ || male;
  Line_columns columns;
  if (!read_line_columns(saved_line.head, fixed_, &columns)) {
    return changed(results_->name());
  }
  row->name = as_utf8(without_trailing_blanks(columns.name));
  row->sex = as_utf8(std::string_view(&columns.sex, 1));
  row->decimal = columns.decimal;
  row->whole = columns.whole;
  row->male = male;
  split_into(row, results_of(saved_line, columns.results_from, male));

  // How today's roster differs at this student.
  std::string here;
  Studrec record;
  // The other roster may have more students than today's; `here` then stays empty.
  if (next_ <= roster_.count()) {
    if (Step stop = roster_.read_student(next_, record, &here)) return stop;
    here.resize(std::min(here.size(), Studrec::kMinLineLength + 2));
  }
  if (!here.empty() &&
      std::string_view(saved_line.head)
              .substr(0, columns.results_from)
              .substr(0, Studrec::kNameWidth + 1) ==
          std::string_view(here).substr(0, Studrec::kNameWidth + 1)) {
    // The same name and sex: the numbers may differ.
    std::string today = roster_columns(record, fixed_);
    // Compared in the form that a run writes, so another spelling of the same number in the roster
    // is not reported as a difference.
    if (std::string_view(saved_line.head).substr(0, today.size()) != today) {
      row->difference =
          std::string(kRosterFile) + "'s student " + std::to_string(next_) +
          " has other fields: " +
          quote(without_trailing_blanks(
              std::string_view(here).substr(Studrec::kSexOffset)));
    }
    return std::nullopt;
  }
  std::int32_t found = 0;
  bool looked = false;
  if (Step stop = find_in_roster(columns.name, &found, &looked)) return stop;
  // The student moved: a line for student 4 whose name now stands seventh is reported as now being
  // student 7.
  if (found > 0) {
    row->difference = "now " + std::string(kRosterFile) + "'s student " +
                      std::to_string(found);
  } else if (!here.empty()) {
    // `looked` is false once the searches are used up; only a finished search lets the message say
    // that the name is absent.
    row->difference =
        std::string(kRosterFile) + "'s student " + std::to_string(next_) +
        " is " +
        quote(as_utf8(without_trailing_blanks(
            std::string_view(here).substr(0, Studrec::kNameWidth)))) +
        (looked ? "; this name is not in " + std::string(kRosterFile) : "");
  } else {
    row->difference = looked ? "not in " + std::string(kRosterFile)
                             : std::string(kRosterFile) + " has no student " +
                                   std::to_string(next_);
  }
  return std::nullopt;
}

// Looks for a name from the first student on and stops at the first match, so of two equal names
// the lower number is given. *student stays 0 when there is none.
Step Class_table::find_in_roster(const std::string& name, std::int32_t* student,
                                 bool* looked) {
  // Each look reads the roster once more: a bounded number keeps a file of
  // another large roster from taking its square.
  constexpr int kMostSearches = 100;
  *student = 0;
  *looked = false;
  // From the 101st name on nothing is searched, and *looked stays false to say so.
  if (searches_ == kMostSearches) return std::nullopt;
  ++searches_;
  // The first search opens the roster; later ones go back to its start.
  if (Step stop = searches_ == 1 ? search_.open() : search_.rewind()) {
    return stop;
  }
  if (search_.count() != checked_.count()) return changed(kRosterFile);
  Studrec record;
  for (std::int32_t j = 1; j <= search_.count(); ++j) {
    if (Step stop = search_.read_student(j, record)) return stop;
    if (record.name == name) {
      *student = j;
      break;
    }
  }
  *looked = true;
  return std::nullopt;
}
