#include "roster_check.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdint>
#include <limits>
#include <streambuf>
#include <string>
#include <string_view>
#include <utility>

#include "characters.h"
#include "exit_status.h"
#include "field_conversion.h"
#include "file_names.h"
#include "message.h"
#include "platform.h"
#include "roster.h"
#include "roster_encoding.h"
#include "studrec.h"
#include "text_input.h"
#include "whole_number.h"

namespace {

using Traits = std::streambuf::traits_type;

class Findings {
 public:
  explicit Findings(Console& console) : console_(&console) {}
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
    add(line, what, /*stops=*/console_ != nullptr);
  }
  // Whether the likely mistakes of each student line are looked for.
  bool wants_likely() const { return likely_too_; }
  int count() const { return count_; }
  int status() const {
    return stops_ ? kExitDataError : count_ > 0 ? kExitIncomplete : kExitOk;
  }

 private:
  void add(std::size_t line, const std::string& what, bool stops) {
    ++count_;
    std::string finding = "line " + std::to_string(line) + ": " + what;
    if (console_ != nullptr) {
      report(console_->err, kRosterFile, finding);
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

  Console* console_ = nullptr;
  Roster_findings* kept_ = nullptr;
  bool likely_too_ = true;
  std::size_t after_count_line_ = 0;
  std::string after_count_;
  int count_ = 0;
  bool stops_ = false;
};

// One line of the roster as the check keeps it: no more of its bytes than
// the columns and a quoted excerpt need, whatever its length.
struct Roster_line {
  static constexpr std::size_t kKept = 128;
  std::string start;       // its first kKept bytes at most
  std::size_t length = 0;  // in bytes, without the line feed
  bool ended = false;      // by a line feed, not by the end of the roster
};

// The roster's lines, one at a time.
class Roster_lines {
 public:
  explicit Roster_lines(Text_input& roster) : roster_(roster) {}

  // Reads the bytes up to the next line feed, which is taken too, into
  // `line`. Returns false when nothing at all was left or when a read failed
  // (then failed()); `line` is then empty.
  bool next(Roster_line& line) {
    line.start.clear();
    line.length = 0;
    line.ended = false;
    std::streambuf& in = *roster_.rdbuf();
    int c = in.sbumpc();
    if (c == Traits::eof()) return false;
    for (; c != Traits::eof(); c = in.sbumpc()) {
      if (c == '\n') {
        line.ended = true;
        break;
      }
      if (line.length < Roster_line::kKept) {
        line.start.push_back(Traits::to_char_type(c));
      }
      ++line.length;
    }
    if (failed()) {
      line = Roster_line();
      return false;
    }
    return true;
  }

  bool failed() const { return roster_.error().failed(); }

 private:
  Text_input& roster_;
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

// Whether `line` holds nothing but blanks and tabs, if anything.
bool is_blank_line(const Roster_line& line) {
  return line.length <= Roster_line::kKept &&
         line.start.find_first_not_of(" \t") == std::string::npos;
}

// What a line with tabs is told once, in place of what its columns give.
constexpr std::string_view kTabs =
    "the line holds tabs, and a run counts a tab as one character, so its "
    "columns are not where they look: line them up with blanks";

// The likely mistakes of one student line that is long enough; `line` holds
// at least its first 33 bytes, or all of it. With tabs before the last
// column, its mistakes come from them: said once.
void check_student_line(Findings& findings, std::size_t line_number,
                        std::string_view line, const std::string& student) {
  std::string what[3];
  char sex = line[Studrec::kSexOffset];
  if (sex != 'M' && sex != 'F') {
    what[0] = student + ": sex " + quote(std::string_view(&sex, 1)) +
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
    what[1] = student + ": decimal field " + quote(decimal) +
              " spells no number; it gives 0";
  } else if (!holds_real_number(decimal) &&
             decimal.find_first_not_of(' ') != std::string_view::npos) {
    // A field left blank (an empty spreadsheet cell) gives 0 on purpose.
    what[1] = student + ": decimal field " + quote(decimal) +
              " holds no number; it gives 0";
  } else if (std::fabs(text_to_real(decimal)) ==
             std::numeric_limits<float>::max()) {
    what[1] = student + ": decimal field " + quote(decimal) +
              " is beyond the range of a float";
  }
  std::string_view whole = line.substr(
      std::min(line.size(), Studrec::kIntegerOffset), Studrec::kIntegerWidth);
  if (!holds_integer_number(whole)) {
    what[2] = student + ": whole-number field " + quote(whole) +
              " holds no number; it gives 0";
  }
  bool found = !what[0].empty() || !what[1].empty() || !what[2].empty();
  if (found && holds_tab(line.substr(
                   0, Studrec::kIntegerOffset + Studrec::kIntegerWidth))) {
    findings.likely(line_number, student + ": " + std::string(kTabs));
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

// The findings of the roster read from its start, with the number of student
// lines read in `students_read`. False when a read failed.
bool check_lines(Text_input& roster, Findings& findings,
                 std::int32_t& students_read) {
  std::streambuf& in = *roster.rdbuf();
  // The count line is the line where the count ends: after the line ends
  // passed over before the count and after its sign.
  std::size_t count_line = 1;
  for (int c = in.sgetc(); c != Traits::eof() && is_white_space(c);
       c = in.snextc()) {
    if (c == '\n') ++count_line;
  }
  std::int32_t count = 0;
  std::string taken;
  bool has_count = read_whole_number(roster, count, &taken);
  roster.clear();
  if (roster.error().failed()) return false;
  count_line +=
      static_cast<std::size_t>(std::count(taken.begin(), taken.end(), '\n'));

  Roster_lines lines(roster);
  Roster_line line;
  if (!has_count) {
    if (!lines.next(line) && lines.failed()) return false;
    findings.stopping(
        count_line,
        taken.empty() && line.length == 0
            ? std::string("no student count")
            : "student count " + why_not_whole_number(taken, line.start));
    return true;
  }

  std::size_t first_line = count_line;
  // Whether `line` holds the first student line already: the rest of the
  // count line.
  bool held = false;
  int after_count = in.sgetc();
  if (roster.error().failed()) return false;
  if (after_count == '\n') {
    in.sbumpc();
    ++first_line;
  } else if (after_count != Traits::eof()) {
    if (!lines.next(line)) return false;
    if (is_blank_line(line)) {
      // Blanks after the count: said once. A run takes the rest of the line
      // for student 1 and so every student for the one before; the lines
      // are checked as they were meant.
      findings.stopping(count_line,
                        "blanks after the count " + quote(taken + line.start) +
                            "; the count must end its line, or a run reads "
                            "the rest of it as student 1");
      ++first_line;
    } else {
      findings.after_count(count_line, "characters after the count " +
                                           quote(taken + line.start) +
                                           "; the count must end its line");
      // The one character after the count is dropped, whatever it is.
      held = line.length > 1 || line.ended;
      line.start.erase(0, 1);
      --line.length;
    }
  }
  auto next_line = [&]() {
    return std::exchange(held, false) || lines.next(line);
  };

  // Blank lines among the counted ones are said when a student line follows
  // them; at the end they are no student lines, which the count may say
  // there are.
  std::size_t blank_first = 0;  // the index of the first of them
  std::size_t blanks = 0;
  std::size_t student_lines = 0;
  std::size_t after_last = 0;  // the index after the last line not blank
  auto say_blank_lines = [&]() {
    findings.stopping(first_line + blank_first,
                      students_named(blank_first + 1, blanks) +
                          (blanks == 1 ? ": blank line" : ": blank lines") +
                          "; a run reads each line after the count as a "
                          "student");
    blanks = 0;
  };
  std::size_t counted_lines = count > 0 ? static_cast<std::size_t>(count) : 0;
  std::size_t i = 0;
  for (; i < counted_lines && next_line(); ++i) {
    if (is_blank_line(line)) {
      if (blanks++ == 0) blank_first = i;
      continue;
    }
    if (blanks > 0) say_blank_lines();
    ++student_lines;
    after_last = i + 1;
    std::string student = "student " + std::to_string(i + 1);
    if (line.length < Studrec::kMinLineLength) {
      findings.stopping(first_line + i,
                        student + ": line shorter than " +
                            std::to_string(Studrec::kMinLineLength) +
                            " characters" +
                            (holds_tab(line.start) ? "; " + std::string(kTabs)
                                                   : std::string()));
    } else if (findings.wants_likely()) {
      check_student_line(findings, first_line + i, line.start, student);
    }
  }
  if (lines.failed()) return false;
  students_read = static_cast<std::int32_t>(student_lines);
  std::size_t extra = 0;
  std::size_t first_extra = 0;
  // Lines after the counted ones stop a run only after blank counted ones.
  if (i == counted_lines && !findings.wants_likely() && blanks == 0) {
    return true;
  }
  if (i == counted_lines) {
    for (; next_line(); ++i) {
      if (is_blank_line(line)) continue;
      if (extra++ == 0) first_extra = first_line + i;
      after_last = i + 1;
    }
    if (lines.failed()) return false;
  }
  // Blank lines that more lines follow stop a run where they stand.
  if (blanks > 0 && extra > 0) say_blank_lines();
  std::size_t student_lines_in_all = student_lines + extra;
  if (student_lines_in_all < counted_lines) {
    findings.stopping(first_line + after_last,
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

int check_roster(Console& console) {
  Text_input roster;
  roster.open(kRosterFile);
  platform::Error error = roster.error();
  bool utf16 = false;
  if (!roster && error.kind == platform::Error_kind::kNotFound) {
    report(console.err, no_roster(platform::current_folder()));
    return kExitNoInput;
  }
  if (!roster || !roster_saved_as_utf16(roster.descriptor(), &utf16, &error)) {
    report(console.err, kRosterFile, platform::error_text(error));
    return kExitNoInput;
  }
  if (utf16) {
    report(console.err, kRosterFile, kSavedAsUtf16);
    return kExitDataError;
  }
  // The roster as a run reads it: CR LF as LF, a byte order mark dropped.
  roster.skip_byte_order_mark();
  Findings findings(console);
  std::int32_t students_read = 0;
  if (!check_lines(roster, findings, students_read)) {
    report(console.err, kRosterFile, platform::error_text(roster.error()));
    return kExitNoInput;
  }
  console.out << kRosterFile << ": " << counted(students_read, "student")
              << ", " << counted(findings.count(), "finding") << std::endl;
  return findings.status();
}

bool find_roster_mistakes(Text_input& roster, bool likely_too,
                          Roster_findings* findings) {
  *findings = Roster_findings();
  Findings kept(*findings, likely_too);
  std::int32_t students_read = 0;
  return check_lines(roster, kept, students_read);
}
