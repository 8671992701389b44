/*
 * Pairs each roster line with its saved results line and splits what follows the roster columns
 * into run time, chin-ups and sit-ups. open() must succeed before next() is called: it reads the
 * roster through once with checked_ to verify it, then opens it again as roster_ and places the
 * results file after its count line. From there next() takes one line from each file per saved
 * student, so both readers, next_ and line_ move together and rows come in roster order only. A
 * saved line that no longer matches its student ends the table with a stop.
 */
#include "results_table.h"

#include <algorithm>

#include "characters.h"
#include "exit_status.h"
#include "file_names.h"
#include "message.h"
#include "roster_mistakes.h"
#include "saved_results.h"
#include "text_encoding.h"

namespace {

// The widest count a run writes: "-2147483648".
constexpr std::size_t kWidestCount = 11;

std::string_view trimmed(std::string_view text) {
  std::size_t begin = text.find_first_not_of(' ');
  if (begin == std::string_view::npos) return {};
  return without_trailing_blanks(text.substr(begin));
}

// Whether `field` is a count as a run writes it in its two columns: one
// digit and a blank, or a whole number of two characters or more.
bool count_field(std::string_view field) {
  // A single digit counts only with its blank: "7 " is a count, "7" alone is not.
  if (field.size() == 2 && is_digit(field[0]) && field[1] == ' ') return true;
  if (field.size() < 2 || field.size() > kWidestCount) return false;
  std::size_t i = field[0] == '-' ? 1 : 0;
  // A leading zero is refused, since a run writes none: "07" and "-0" are no counts, while "-5"
  // and "10" are. This also rules out many false splits of digits that run together.
  if (i == field.size() || field[i] == '0') return false;
  return std::all_of(field.begin() + static_cast<std::ptrdiff_t>(i),
                     field.end(), [](char c) { return is_digit(c); });
}

Stop changed(const char* file) {
  return Stop{kExitNoInput, file,
              "changed while it was read; nothing was changed"};
}

}  // namespace

Results_split split_results(std::string_view results, bool male) {
  // Each split that fits: where the run time ends, and for a male line
  // where the chin-ups end.
  struct Fit {
    std::size_t run_end = 0;
    std::size_t chinups_end = 0;
  };
  Fit first;
  int fits = 0;
  // Every value in its field: the columns tell.
  constexpr std::size_t kRunTimeWidth = Studrec::kRunTimeWidth;
  constexpr std::size_t kCountWidth = Studrec::kCountWidth;
  if (results.size() == kRunTimeWidth + 2 * kCountWidth) {
    std::string_view middle = results.substr(kRunTimeWidth, kCountWidth);
    if ((male ? count_field(middle) : middle == "  ") &&
        count_field(results.substr(kRunTimeWidth + kCountWidth))) {
      first = Fit{kRunTimeWidth, kRunTimeWidth + kCountWidth};
      fits = 1;
    }
  }
  const bool in_columns = fits == 1;
  bool same_run_end = true;
  const std::size_t size = results.size();
  const std::size_t after_run = male ? 2 * kWidestCount : 2 + kWidestCount;
  // The run time takes at least 5 characters and the counts at most after_run, so earlier ends
  // cannot fit and are not tried. For a male text of 40 characters the search starts at 40 - 22 =
  // 18, which also keeps the work small on a long line.
  std::size_t from = size > after_run + 5 ? size - after_run : 5;
  for (std::size_t run_end = from; !in_columns && run_end <= size; ++run_end) {
    std::string_view rest = results.substr(run_end);
    // k is the width of the chin-ups field; both it and the sit-ups after it need two characters
    // or more, so a rest shorter than four is never tried.
    for (std::size_t k = 2; k + 2 <= rest.size(); ++k) {
      bool fit =
          male ? count_field(rest.substr(0, k)) && count_field(rest.substr(k))
               : k == 2 && rest.substr(0, 2) == "  " &&
                     count_field(rest.substr(2));
      if (!fit) continue;
      // Only the first fit is kept; later ones are counted and compared with its run end.
      // "12.5010035" has one fit, 12.50, 100 and 35, because "035" and "00" are no counts.
      if (fits == 0) {
        first = Fit{run_end, run_end + k};
      } else if (first.run_end != run_end) {
        same_run_end = false;
      }
      ++fits;
    }
  }
  Results_split split;
  if (fits != 1) {
    split.ambiguous = fits > 1;
    // Male "12.5010235" splits as 10 and 235 or as 102 and 35, both after "12.50": the run time is
    // sure, and "10235" goes whole into chinups. In "12.5012345" the run time could also end one
    // character later, so nothing is sure and the whole text goes into run_time.
    split.unsplit_from = fits > 1 && same_run_end ? 1 : 0;
    if (split.unsplit_from == 0) {
      split.run_time = std::string(without_trailing_blanks(results));
    } else {
      split.run_time = std::string(
          without_trailing_blanks(results.substr(0, first.run_end)));
      split.chinups = std::string(trimmed(results.substr(first.run_end)));
    }
    return split;
  }
  split.run_time =
      std::string(without_trailing_blanks(results.substr(0, first.run_end)));
  // For other lines the field holds two blanks, and chinups stays empty.
  if (male) {
    split.chinups = std::string(trimmed(
        results.substr(first.run_end, first.chinups_end - first.run_end)));
  }
  split.situps = std::string(trimmed(results.substr(first.chinups_end)));
  return split;
}

std::string utf8_text(std::string_view text) {
  return is_utf8(text) ? std::string(text) : windows_1252_to_utf8(text);
}

std::string unsplit_reason(const Table_row& row) {
  std::string reason = "line " + std::to_string(row.line) + ", student " +
                       std::to_string(row.student) + " " + quote(row.name) +
                       ": the results " +
                       quote(without_trailing_blanks(row.results_text));
  // A line too long to be kept whole was never tried for a split; it has ambiguous false and so
  // takes the second wording.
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

Step Results_table::open() {
  if (Step stop = checked_.open()) return stop;
  // A roster that would stop a run part way is refused as a run refuses it.
  if (Step stop = check_before_run(checked_)) return stop;
  count_ = checked_.count();
  if (Step stop = results_.open(checked_.descriptor(),
                                Results_file::When_missing::kRefuse)) {
    // kRefuse makes a missing file a stop; that one alone is passed over, and have_results_ stays
    // false so that no read is tried on it.
    if (!results_.missing()) return stop;
  } else {
    have_results_ = true;
  }
  Studrec record;
  // An empty file has no count line to check and counts as no student saved.
  if (have_results_ && results_.size_at_open() > 0) {
    Saved_results saved;
    if (Step stop =
            check_saved_results(results_, checked_, record, "", &saved)) {
      return stop;
    }
    saved_ = saved.students;
  }
  // read_student() takes the next line whatever number it is given; the number serves its
  // messages. The loop therefore relies on checked_ standing just after the last student that has
  // a saved line.
  for (std::int32_t student = saved_ + 1; student <= count_; ++student) {
    if (Step stop = checked_.read_student(student, record)) return stop;
  }
  if (Step stop = roster_.open()) return stop;
  // The roster was opened by name a second time, so another file may stand there by now; a
  // different count shows it.
  if (roster_.count() != count_) return changed(kRosterFile);
  if (saved_ > 0) {
    Results_file::Saved_line count_line;
    if (Step stop = results_.read_from_start()) return stop;
    if (!results_.read_line(&count_line)) return changed(kResultsFile);
  }
  return std::nullopt;
}

Step Results_table::next(Table_row* row, bool* done) {
  *done = next_ > count_;
  if (*done) return std::nullopt;
  Studrec record;
  std::string line;
  if (Step stop = roster_.read_student(next_, record, &line)) return stop;
  // The shown columns are cut from the line as read, not from the parsed record, so numbers keep
  // the form the roster gives them.
  std::string_view columns(line);
  row->student = next_;
  row->name = utf8_text(
      without_trailing_blanks(columns.substr(0, Studrec::kNameWidth)));
  row->sex = utf8_text(columns.substr(Studrec::kSexOffset, 1));
  row->decimal = std::string(
      trimmed(columns.substr(Studrec::kDecimalOffset, Studrec::kDecimalWidth)));
  row->whole = std::string(
      trimmed(columns.substr(Studrec::kIntegerOffset, Studrec::kIntegerWidth)));
  row->male = record.sex == 'M';
  row->saved = next_ <= saved_;
  // The caller may pass the same row again; without this a student with no saved line would show
  // the results of the one before.
  row->results = Results_split{};
  row->results_text.clear();
  row->line = 0;
  if (row->saved) {
    Results_file::Saved_line saved_line;
    // open() counted this line among the saved ones, so its absence, or an end without a line
    // feed, means a change, unless a read error explains it.
    if (!results_.read_line(&saved_line) || !saved_line.complete) {
      if (results_.read_error().failed()) {
        return stop_for(kExitNoInput, kResultsFile, results_.read_error());
      }
      return changed(kResultsFile);
    }
    row->line = ++line_;
    // Stays true from the first male student on and shapes the expected roster columns of later
    // lines too: for F, M, F it is false, true, true. Rows can therefore not be made out of order.
    fixed_ = fixed_ || row->male;
    std::string roster_part = roster_columns(record, fixed_);
    std::string_view head(saved_line.head);
    // A head shorter than the roster part differs as well, so the substr() below cannot start past
    // its end.
    if (head.substr(0, roster_part.size()) != roster_part) {
      return changed(kResultsFile);
    }
    row->results_text = std::string(head.substr(roster_part.size()));
    if (static_cast<std::int64_t>(head.size()) < saved_line.size) {
      // Longer than what is kept of a line: not split from a part of it.
      row->results.run_time = row->results_text + "...";
      row->results.unsplit_from = 0;
    } else {
      row->results = split_results(row->results_text, row->male);
    }
  }
  ++next_;
  return std::nullopt;
}
