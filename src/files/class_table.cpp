// The class as rows of --list and --export: the roster and its results.

#include "class_table.h"

#include <algorithm>
#include <cstdint>
#include <utility>

#include "characters.h"
#include "exit_status.h"
#include "file_names.h"
#include "message.h"
#include "number_fields.h"
#include "results_check.h"
#include "results_line_reader.h"
#include "results_line_writer.h"
#include "roster_mistakes.h"
#include "text_encoding.h"

namespace {

Stop changed(const std::string& file) {
  return Stop{kExitNoInput, file,
              "changed while it was read; nothing was changed"};
}

// Why a line that open() read could not be read again: the read error, or
// else a file changed since.
Stop not_read(const Results_file& file) {
  if (file.read_error().failed()) {
    return stop_for(kExitNoInput, file.name(), file.read_error());
  }
  return changed(file.name());
}

}  // namespace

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
  reason += row.results.unsplit_from == 1
                ? "the chin-ups and sit-ups are given as they stand"
                : "they are given as they stand";
  return reason;
}

bool read_line_columns(std::string_view line, bool fixed, Line_columns* out) {
  constexpr std::size_t kDecimalOffset = Studrec::kDecimalOffset;
  constexpr std::size_t kDecimalWidth = Studrec::kDecimalWidth;
  constexpr std::size_t kWholeWidth = Studrec::kIntegerWidth;
  if (line.size() < kDecimalOffset + kDecimalWidth + kWholeWidth) return false;
  const std::string_view decimals = line.substr(kDecimalOffset);
  // The decimal field's text ends at its first blank, or where the
  // whole-number field begins when it fills its columns or more.
  const std::size_t blank = std::min(decimals.find(' '), decimals.size());
  for (std::size_t length = 1; length <= blank; ++length) {
    const std::size_t whole_from = std::max(length, kDecimalWidth);
    if (whole_from + kWholeWidth > decimals.size()) break;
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

std::int64_t Class_table::written() const {
  return have_results_ ? results_.modified_at_open() : 0;
}

Step Class_table::open(const std::string& results) {
  if (Step stop = checked_.open()) return stop;
  // A roster that would stop a run part way is refused as a run refuses it.
  if (Step stop = check_before_run(checked_)) return stop;
  count_ = checked_.count();
  if (Outcome failure = results_.open_to_read(results, checked_.descriptor())) {
    if (!results_.missing() || results != kResultsFile) {
      return stop_of_failure(*failure);
    }
  } else {
    have_results_ = true;
  }
  Studrec record;
  if (have_results_ && results_.size_at_open() > 0) {
    Saved_results saved;
    if (Step stop =
            check_saved_results(results_, checked_, record, "", &saved)) {
      // Another roster's file is shown from its own lines, when it reads as
      // a results file at all.
      if (!refuses_contents(*stop) || check_own_lines()) return stop;
      another_roster_ = true;
    } else {
      saved_ = saved.students;
    }
  }
  for (std::int32_t student = saved_ + 1; !another_roster_ && student <= count_;
       ++student) {
    if (Step stop = checked_.read_student(student, record)) return stop;
  }
  if (Step stop = roster_.open()) return stop;
  if (roster_.count() != checked_.count()) return changed(kRosterFile);
  if (saved_ > 0) {
    Results_file::Saved_line count_line;
    if (Outcome failure = results_.read_from_start()) {
      return stop_of_failure(*failure);
    }
    if (!results_.read_line(&count_line)) return not_read(results_);
  }
  return std::nullopt;
}

Step Class_table::check_own_lines() {
  if (Outcome failure = results_.read_from_start()) {
    return stop_of_failure(*failure);
  }
  Results_file::Saved_line line;
  if (!results_.read_line(&line) || !line.complete) return Stop{};
  std::int32_t count = 0;
  if (!read_count_line(line, &count)) return Stop{};
  std::int32_t lines = 0;
  bool fixed = false;
  while (results_.read_line(&line) && line.complete) {
    Line_columns columns;
    fixed = fixed || (line.head.size() > Studrec::kSexOffset &&
                      line.head[Studrec::kSexOffset] == 'M');
    if (lines == count || !read_line_columns(line.head, fixed, &columns)) {
      return Stop{};
    }
    ++lines;
  }
  if (results_.read_error().failed()) return Stop{};
  count_ = count;
  saved_ = lines;
  return std::nullopt;
}

Step Class_table::next(Table_row* row, bool* done) {
  *done = next_ > count_;
  if (*done) return std::nullopt;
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

Step Class_table::next_saved_line(Results_file::Saved_line* line) {
  if (!results_.read_line(line) || !line->complete) return not_read(results_);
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
  if (!row->saved) return std::nullopt;
  if (Step stop = next_saved_line(&saved_line_)) return stop;
  row->line = row_line_;
  fixed_ = fixed_ || row->male;
  Saved_fields fields;
  if (!read_saved_line(saved_line_, record_, fixed_, &fields)) {
    return changed(results_.name());
  }
  split_into(row, std::move(fields));
  return std::nullopt;
}

Step Class_table::next_of_another_roster(Table_row* row) {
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
  const bool male = saved_line.head.size() > Studrec::kSexOffset &&
                    saved_line.head[Studrec::kSexOffset] == 'M';
  fixed_ = fixed_ || male;
  Line_columns columns;
  if (!read_line_columns(saved_line.head, fixed_, &columns)) {
    return changed(results_.name());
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
  if (found > 0) {
    row->difference = "now " + std::string(kRosterFile) + "'s student " +
                      std::to_string(found);
  } else if (!here.empty()) {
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

Step Class_table::find_in_roster(const std::string& name, std::int32_t* student,
                                 bool* looked) {
  // Each look reads the roster once more: a bounded number keeps a file of
  // another large roster from taking its square.
  constexpr int kMostSearches = 100;
  *student = 0;
  *looked = false;
  if (searches_ == kMostSearches) return std::nullopt;
  ++searches_;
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
