// The mistakes a roster can hold, found line by line.

#include "roster_mistakes.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <ostream>
#include <string>
#include <string_view>
#include <utility>

#include "characters.h"
#include "file_names.h"
#include "message.h"
#include "number_fields.h"
#include "roster.h"
#include "studrec.h"

namespace {

class Findings {
 public:
  explicit Findings(std::ostream& err) : err_(&err) {}
  Findings(Roster_findings& kept, bool likely_too)
      : kept_(&kept), likely_too_(likely_too) {}

  void stopping(std::size_t line, const std::string& what) {
    stops_ = true;
    add(line, what, /*stops=*/true);
  }
  void likely(std::size_t line, const std::string& what) {
    add(line, what, /*stops=*/false);
  }
  // Something after the count on its line: a run drops one character and
  // reads the rest as the first student line, so it stops a run only when
  // that line is too short (a finding of its own).
  void after_count(std::size_t line, const std::string& what) {
    stops_ = true;
    after_count_line_ = line;
    after_count_ = what;
    add(line, what, /*stops=*/err_ != nullptr);
  }
  // Whether the likely mistakes of each student line are looked for.
  bool wants_likely() const { return likely_too_; }
  int count() const { return count_; }
  bool stops() const { return stops_; }

 private:
  void add(std::size_t line, const std::string& what, bool stops) {
    ++count_;
    std::string finding = "line " + std::to_string(line) + ": " + what;
    if (err_ != nullptr) {
      report(*err_, kRosterFile, finding);
    } else if (stops) {
      // The first student line that a run finds too short is the rest of
      // the count line: that is the mistake to name.
      if (line == after_count_line_ && !after_count_.empty()) {
        finding = "line " + std::to_string(line) + ": " + after_count_;
      }
      if (kept_->stopping.empty()) kept_->stopping = std::move(finding);
    } else if (++kept_->likely_count <=
               static_cast<std::int64_t>(Roster_findings::kListed)) {
      kept_->likely.push_back(std::move(finding));
    }
  }

  std::ostream* err_ = nullptr;
  Roster_findings* kept_ = nullptr;
  bool likely_too_ = true;
  std::size_t after_count_line_ = 0;
  std::string after_count_;
  int count_ = 0;
  bool stops_ = false;
};

bool holds_byte_above_127(std::string_view text) {
  for (char c : text) {
    if (static_cast<unsigned char>(c) > 127) return true;
  }
  return false;
}

bool holds_tab(std::string_view text) {
  return text.find('\t') != std::string_view::npos;
}

// What a line with tabs is told once, in place of what its columns give.
constexpr std::string_view kTabs =
    "the line holds tabs, and a run counts a tab as one character, so its "
    "columns are not where they look: line them up with blanks";

// The likely mistakes of one student line that is long enough; `line` holds
// at least its first 33 bytes, or all of it. With tabs before the last
// column, its mistakes come from them: said once.
// Whether the fields of `line` (a student line that holds them) are
// plainly right, as most are: the sex M or F, the decimal field beginning
// with a digit or a minus and a digit and holding no exponent, the
// whole-number field beginning the same way.
bool plainly_right(std::string_view line) {
  const char sex = line[Studrec::kSexOffset];
  const char* decimal = line.data() + Studrec::kDecimalOffset;
  auto number_begins = [](const char* field, std::size_t size) {
    return size > 0 && (is_digit(field[0]) ||
                        (size > 1 && field[0] == '-' && is_digit(field[1])));
  };
  if ((sex != 'M' && sex != 'F') ||
      !number_begins(decimal, Studrec::kDecimalWidth)) {
    return false;
  }
  for (std::size_t i = 0; i < Studrec::kDecimalWidth; ++i) {
    if (decimal[i] == 'e' || decimal[i] == 'E') return false;
  }
  const std::size_t whole_size =
      std::min(line.size() - Studrec::kIntegerOffset, Studrec::kIntegerWidth);
  return number_begins(line.data() + Studrec::kIntegerOffset, whole_size);
}

void check_student_line(Findings& findings, std::size_t line_number,
                        std::string_view line, std::size_t number) {
  if (plainly_right(line)) return;
  std::string what[3];
  // Built only for a finding: most lines have none.
  auto student_named = [number]() {
    return "student " + std::to_string(number);
  };
  char sex = line[Studrec::kSexOffset];
  if (sex != 'M' && sex != 'F') {
    what[0] = student_named() + ": sex " + quote(std::string_view(&sex, 1)) +
              " is neither M nor F; " + (sex == 'm' ? "lower-case m" : "it") +
              " is taken as female";
    if (holds_byte_above_127(line.substr(0, Studrec::kSexOffset + 1))) {
      what[0] +=
          "; the name holds bytes above 127: columns are counted in bytes, "
          "so a name padded by characters moves the sex column";
    }
  }
  std::string_view decimal =
      line.substr(Studrec::kDecimalOffset, Studrec::kDecimalWidth);
  if (spells_inf_or_nan(decimal)) {
    what[1] = student_named() + ": decimal field " + quote(decimal) +
              " spells no number; it gives 0";
  } else if (!holds_real_number(decimal) &&
             decimal.find_first_not_of(' ') != std::string_view::npos) {
    // A field left blank (an empty spreadsheet cell) gives 0 on purpose.
    what[1] = student_named() + ": decimal field " + quote(decimal) +
              " holds no number; it gives 0";
  } else if (std::any_of(decimal.begin(), decimal.end(),
                         [](char c) { return c == 'e' || c == 'E'; }) &&
             std::fabs(text_to_real(decimal)) ==
                 std::numeric_limits<float>::max()) {
    // Five columns hold no number beyond a float's range but by an exponent.
    what[1] = student_named() + ": decimal field " + quote(decimal) +
              " is beyond the range of a float";
  }
  std::string_view whole = line.substr(
      std::min(line.size(), Studrec::kIntegerOffset), Studrec::kIntegerWidth);
  // Two blanks are a field left blank, as the decimal field's.
  if (!holds_integer_number(whole) && whole != "  ") {
    what[2] = student_named() + ": whole-number field " + quote(whole) +
              " holds no number; it gives 0";
  }
  bool found = !what[0].empty() || !what[1].empty() || !what[2].empty();
  if (found && holds_tab(line.substr(
                   0, Studrec::kIntegerOffset + Studrec::kIntegerWidth))) {
    findings.likely(line_number, student_named() + ": " + std::string(kTabs));
    return;
  }
  for (const std::string& finding : what) {
    if (!finding.empty()) findings.likely(line_number, finding);
  }
}

// "student 3" or "students 3-5".
std::string students_named(std::size_t first, std::size_t count) {
  if (count == 1) return "student " + std::to_string(first);
  return "students " + std::to_string(first) + "-" +
         std::to_string(first + count - 1);
}

// "the count says 3, but 2 student lines follow".
std::string count_disagrees(std::int32_t count, std::size_t lines) {
  return "the count says " + std::to_string(count) + ", but " +
         std::to_string(lines) +
         (lines == 1 ? " student line follows" : " student lines follow");
}

// The findings of the roster `roster`, whose count line was read, with the
// number of student lines read in `students_read`. False when a read failed.
// The roster's student lines one at a time, the first of them perhaps
// held from the count line.
struct Student_lines {
  Roster& roster;
  Roster_line line;
  bool held = false;  // `line` holds the next one already
  bool next() { return std::exchange(held, false) || roster.next_line(line); }
};

// What a run makes of the rest of the count line after the count. Sets
// *first_line to the number of student 1's line and *first_said when that
// line, blank, was said with the count line; lines.held when the rest of
// the count line is student 1. False on a read failure.
bool check_after_count(const Count_line& count_line, Findings& findings,
                       Student_lines& lines, std::size_t* first_line,
                       bool* first_said) {
  const std::int32_t count = count_line.count;
  *first_line = count_line.number;
  *first_said = false;
  if (count_line.after == '\n') {
    ++*first_line;
    return true;
  }
  if (count_line.after == Count_line::kNone) return true;
  Roster_line& line = lines.line;
  lines.held = lines.roster.next_line(line);
  if (!lines.held && lines.roster.read_failed()) return false;
  // The count line after the count: the character a run drops, then what
  // a run takes for student 1.
  Roster_line rest;
  rest.kept = static_cast<char>(count_line.after) + std::string(line.start);
  rest.kept.resize(std::min(rest.kept.size(), Roster_line::kKept));
  rest.start = rest.kept;
  rest.length = line.length + 1;
  const std::string as_typed = quote(count_line.taken + rest.kept);
  if (count <= 0) {
    // A run reads no student line, so nothing after the count is read.
    if (!rest.blank()) {
      findings.likely(count_line.number,
                      "characters after the count " + as_typed +
                          "; with a count of " + std::to_string(count) +
                          " a run reads no student, so they are never "
                          "read");
    }
    lines.held = false;
    ++*first_line;
  } else if (line.holds_fields()) {
    // A run takes the rest of the count line for student 1 and goes
    // through: a likely mistake, and the lines are checked as a run reads
    // them.
    findings.likely(
        count_line.number,
        rest.blank()
            ? "blanks after the count " + as_typed +
                  "; a run reads the rest of the line as student 1, a "
                  "student with a blank name, and each student line after "
                  "it as the student after its own"
            : "student 1 stands on the count line " + as_typed +
                  "; a run reads it so, but the count should end its line");
    *first_said = rest.blank();
  } else if (rest.blank()) {
    // Blanks after the count: said once. A run takes the rest of the line
    // for student 1, too short, and stops; the lines are checked as they
    // were meant.
    findings.stopping(count_line.number,
                      "blanks after the count " + as_typed +
                          "; the count must end its line, or a run reads "
                          "the rest of it as student 1");
    lines.held = false;
    ++*first_line;
  } else {
    findings.after_count(count_line.number,
                         "characters after the count " + as_typed +
                             "; the count must end its line");
  }
  return true;
}

// Where the lines went: blank lines among the counted ones are said when a
// student line follows them; at the end they are no student lines, which
// the count may say there are.
struct Lines_seen {
  std::size_t first_line = 0;     // the number of student 1's line
  std::size_t read = 0;           // the lines read
  std::size_t student_lines = 0;  // of the counted ones
  std::size_t blank_first = 0;    // the index of the first blank line unsaid
  std::size_t blanks = 0;         // blank lines unsaid
  std::size_t after_last = 0;     // the index after the last line not blank
};

void say_blank_lines(Findings& findings, Lines_seen& seen) {
  findings.stopping(seen.first_line + seen.blank_first,
                    students_named(seen.blank_first + 1, seen.blanks) +
                        (seen.blanks == 1 ? ": blank line" : ": blank lines") +
                        "; a run reads each line after the count as a "
                        "student");
  seen.blanks = 0;
}

// The counted lines, each as a run reads it; `first_said`: student 1's
// blank line was said with the count line.
void check_counted_lines(Findings& findings, Student_lines& lines,
                         std::size_t counted_lines, bool first_said,
                         Lines_seen& seen) {
  const Roster_line& line = lines.line;
  std::size_t& i = seen.read;
  for (; i < counted_lines; ++i) {
    if (!findings.wants_likely() && !lines.held && seen.blanks == 0) {
      // Most lines are plain student lines, which a run only counts.
      const std::size_t plain =
          lines.roster.skip_student_lines(counted_lines - i);
      i += plain;
      seen.student_lines += plain;
      if (plain > 0) seen.after_last = i;
      if (i == counted_lines) break;
    }
    if (!lines.next()) break;
    if (line.blank() && !line.holds_fields()) {
      if (seen.blanks++ == 0) seen.blank_first = i;
      continue;
    }
    if (seen.blanks > 0) say_blank_lines(findings, seen);
    ++seen.student_lines;
    seen.after_last = i + 1;
    if (line.blank()) {
      const std::string student = "student " + std::to_string(i + 1);
      // Long enough for a run, which takes it for a student with a blank
      // name: what an empty spreadsheet row gives, not what was meant.
      if (!(i == 0 && first_said)) {
        findings.likely(seen.first_line + i,
                        student +
                            ": blank line; a run takes it for a student with "
                            "a blank name and no fields");
      }
    } else if (!line.holds_fields()) {
      findings.stopping(
          seen.first_line + i,
          "student " + std::to_string(i + 1) + ": line shorter than " +
              std::to_string(Studrec::kMinLineLength) + " characters" +
              (holds_tab(line.start) ? "; " + std::string(kTabs)
                                     : std::string()));
    } else if (findings.wants_likely()) {
      check_student_line(findings, seen.first_line + i, line.start, i + 1);
    }
  }
}

bool check_lines(Roster& roster, Findings& findings,
                 std::int32_t& students_read) {
  const Count_line& count_line = roster.count_line();
  // Without a count there are no lines to check; the caller tells why.
  if (!count_line.has_count) return true;
  const std::int32_t count = count_line.count;
  Student_lines lines{roster, {}, false};
  Lines_seen seen;
  bool first_said = false;
  if (!check_after_count(count_line, findings, lines, &seen.first_line,
                         &first_said)) {
    return false;
  }
  std::size_t counted_lines = count > 0 ? static_cast<std::size_t>(count) : 0;
  check_counted_lines(findings, lines, counted_lines, first_said, seen);
  if (roster.read_failed()) return false;
  students_read = static_cast<std::int32_t>(seen.student_lines);
  // Lines after the counted ones stop a run only after blank counted ones.
  if (seen.read == counted_lines && !findings.wants_likely() &&
      seen.blanks == 0) {
    return true;
  }
  std::size_t extra = 0;
  std::size_t first_extra = 0;
  if (seen.read == counted_lines) {
    for (std::size_t i = seen.read; lines.next(); ++i) {
      if (lines.line.blank()) continue;
      if (extra++ == 0) first_extra = seen.first_line + i;
      seen.after_last = i + 1;
    }
    if (roster.read_failed()) return false;
  }
  // Blank lines that more lines follow stop a run where they stand.
  if (seen.blanks > 0 && extra > 0) say_blank_lines(findings, seen);
  std::size_t student_lines_in_all = seen.student_lines + extra;
  if (student_lines_in_all < counted_lines) {
    findings.stopping(seen.first_line + seen.after_last,
                      count_disagrees(count, student_lines_in_all));
  } else if (student_lines_in_all > counted_lines) {
    findings.likely(first_extra,
                    count_disagrees(count, student_lines_in_all) + "; " +
                        counted(static_cast<long long>(extra), "line") +
                        " after the counted students, never read");
  }
  return true;
}

}  // namespace

bool find_roster_mistakes(Roster& roster, bool likely_too,
                          Roster_findings* findings) {
  *findings = Roster_findings();
  Findings kept(*findings, likely_too);
  std::int32_t students_read = 0;
  return check_lines(roster, kept, students_read);
}

bool say_roster_mistakes(Roster& roster, std::ostream& err,
                         Roster_summary* summary) {
  Findings said(err);
  *summary = Roster_summary();
  bool read = check_lines(roster, said, summary->students);
  summary->findings = said.count();
  summary->stops = said.stops();
  return read;
}

Outcome check_before_run(Roster& roster, Roster_findings* likely) {
  if (Outcome failure = roster.rewind()) return failure;
  Roster_findings findings;
  if (!find_roster_mistakes(roster, likely != nullptr, &findings)) {
    return roster.unreadable();
  }
  if (!findings.stopping.empty()) {
    Failure would_stop;
    would_stop.what = Failure::What::kRosterWouldStopARun;
    would_stop.file = kRosterFile;
    would_stop.text = findings.stopping;
    return would_stop;
  }
  if (likely != nullptr) *likely = std::move(findings);
  return roster.rewind();
}
