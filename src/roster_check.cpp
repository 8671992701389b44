#include "roster_check.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "field_conversion.h"
#include "message.h"
#include "platform.h"
#include "studrec.h"
#include "text_input.h"
#include "update_run.h"
#include "whole_number.h"

namespace {

class Findings {
 public:
  explicit Findings(Console& console) : console_(console) {}

  void stopping(std::size_t line, const std::string& what) {
    stops_ = true;
    likely(line, what);
  }
  void likely(std::size_t line, const std::string& what) {
    ++count_;
    report(console_.err, kRosterFile,
           "line " + std::to_string(line) + ": " + what);
  }
  int count() const { return count_; }
  int status() const {
    return stops_ ? kExitBadRoster : count_ > 0 ? kExitInputEnded : kExitOk;
  }

 private:
  Console& console_;
  int count_ = 0;
  bool stops_ = false;
};

bool holds_byte_above_127(std::string_view text) {
  for (char c : text) {
    if (static_cast<unsigned char>(c) > 127) return true;
  }
  return false;
}

// The likely mistakes of one student line that is long enough.
void check_student_line(Findings& findings, std::size_t line_number,
                        std::string_view line, const std::string& student) {
  char sex = line[Studrec::kSexOffset];
  if (sex != 'M' && sex != 'F') {
    std::string what = student + ": sex " + quote(std::string_view(&sex, 1)) +
                       " is neither M nor F; " +
                       (sex == 'm' ? "lower-case m" : "it") +
                       " is taken as female";
    if (holds_byte_above_127(line.substr(0, Studrec::kSexOffset + 1))) {
      what +=
          "; the name holds bytes above 127: columns are counted in bytes, "
          "so a name padded by characters moves the sex column";
    }
    findings.likely(line_number, what);
  }
  std::string_view decimal =
      line.substr(Studrec::kDecimalOffset, Studrec::kDecimalWidth);
  if (spells_inf_or_nan(decimal)) {
    findings.likely(line_number, student + ": decimal field " + quote(decimal) +
                                     " spells no number; it gives 0");
  } else if (!holds_real_number(decimal)) {
    findings.likely(line_number, student + ": decimal field " + quote(decimal) +
                                     " holds no number; it gives 0");
  } else if (std::fabs(text_to_real(decimal)) ==
             std::numeric_limits<float>::max()) {
    findings.likely(line_number, student + ": decimal field " + quote(decimal) +
                                     " is beyond the range of a float");
  }
  std::string_view whole = line.substr(
      std::min(line.size(), Studrec::kIntegerOffset), Studrec::kIntegerWidth);
  if (!holds_integer_number(whole)) {
    findings.likely(line_number, student + ": whole-number field " +
                                     quote(whole) +
                                     " holds no number; it gives 0");
  }
}

// The lines of text[from, end): split at each "\n", a last one without it
// included.
std::vector<std::string_view> lines_of(std::string_view text,
                                       std::size_t from) {
  std::vector<std::string_view> lines;
  while (from < text.size()) {
    std::size_t end = std::min(text.find('\n', from), text.size());
    lines.push_back(text.substr(from, end - from));
    from = end + 1;
  }
  return lines;
}

// The findings from the count line on, when there is a count.
void check_students(Findings& findings, std::string_view text,
                    std::size_t after_count, std::size_t count_line,
                    std::int32_t count, const std::string& taken,
                    std::int32_t& students_read) {
  bool line_ends = after_count < text.size() && text[after_count] == '\n';
  if (!line_ends && after_count < text.size()) {
    std::size_t end = std::min(text.find('\n', after_count), text.size());
    findings.stopping(count_line,
                      "characters after the count " +
                          quote(taken + std::string(text.substr(
                                            after_count, end - after_count))) +
                          "; the count must end its line");
  }
  // The one character after the count is dropped, whatever it is.
  std::vector<std::string_view> lines = lines_of(text, after_count + 1);
  std::size_t first_line = count_line + (line_ends ? 1 : 0);
  std::size_t counted_lines = count > 0 ? static_cast<std::size_t>(count) : 0;
  std::size_t i = 0;
  for (; i < lines.size() && i < counted_lines; ++i) {
    std::string student = "student " + std::to_string(i + 1);
    if (lines[i].size() < Studrec::kMinLineLength) {
      findings.stopping(first_line + i,
                        student + ": line shorter than " +
                            std::to_string(Studrec::kMinLineLength) +
                            " characters");
    } else {
      check_student_line(findings, first_line + i, lines[i], student);
    }
  }
  students_read = static_cast<std::int32_t>(i);
  if (i < counted_lines) {
    findings.stopping(first_line + i,
                      "the roster ends after " + std::to_string(i) + " of " +
                          std::to_string(count) + " student lines");
    return;
  }
  std::size_t extra = 0;
  std::size_t first_extra = 0;
  for (; i < lines.size(); ++i) {
    if (lines[i].empty()) continue;
    if (extra++ == 0) first_extra = first_line + i;
  }
  if (extra > 0) {
    findings.likely(first_extra,
                    counted(static_cast<long long>(extra), "line") +
                        " after the counted students, never read");
  }
}

}  // namespace

int check_roster(Console& console) {
  std::string bytes;
  int error = 0;
  if (!read_whole_file(kRosterFile, bytes, error)) {
    report(console.err, kRosterFile, platform::error_text(error));
    return kExitNoRoster;
  }
  // The roster as a run reads it: CR LF as LF, a byte order mark dropped.
  Text_input reader(std::move(bytes));
  reader.skip_byte_order_mark();
  std::ostringstream plain;
  plain << reader.rdbuf();
  const std::string text = plain.str();

  Findings findings(console);
  std::int32_t count = 0;
  std::int32_t students_read = 0;
  std::istringstream in(text);
  std::string taken;
  bool has_count = read_whole_number(in, count, &taken);
  in.clear();
  auto after_number = static_cast<std::size_t>(in.tellg());
  auto count_line = static_cast<std::size_t>(
      std::count(text.begin(),
                 text.begin() + static_cast<std::ptrdiff_t>(after_number),
                 '\n') +
      1);
  if (has_count) {
    check_students(findings, text, after_number, count_line, count, taken,
                   students_read);
  } else {
    std::size_t end = std::min(text.find('\n', after_number), text.size());
    std::string rest = text.substr(after_number, end - after_number);
    findings.stopping(
        count_line, taken.empty() && rest.empty()
                        ? std::string("no student count")
                        : "student count " + why_not_whole_number(taken, rest));
  }
  console.out << kRosterFile << ": " << counted(students_read, "student")
              << ", " << counted(findings.count(), "finding") << std::endl;
  return findings.status();
}
