#include "roster_check.h"

#include <cmath>
#include <cstdint>
#include <limits>
#include <sstream>
#include <string>
#include <string_view>

#include "characters.h"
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

// Whether the field, after its white space and sign, spells INF or NAN.
bool spells_inf_or_nan(std::string_view field) {
  std::size_t i = 0;
  while (i < field.size() && is_white_space(static_cast<unsigned char>(field[i])))
    ++i;
  if (i < field.size() && (field[i] == '+' || field[i] == '-')) ++i;
  std::string letters;
  for (; i < field.size() && letters.size() < 3; ++i) {
    letters += static_cast<char>(field[i] | 0x20);  // lower case
  }
  return letters == "inf" || letters == "nan";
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
    findings.likely(line_number, student + ": decimal field " +
                                     quote(decimal) +
                                     " spells no number; it gives 0");
  } else if (!holds_real_number(decimal)) {
    findings.likely(line_number, student + ": decimal field " +
                                     quote(decimal) +
                                     " holds no number; it gives 0");
  } else if (std::fabs(text_to_real(decimal)) ==
             std::numeric_limits<float>::max()) {
    findings.likely(line_number, student + ": decimal field " +
                                     quote(decimal) +
                                     " is beyond the range of a float");
  }
  std::string_view whole =
      line.substr(std::min(line.size(), Studrec::kIntegerOffset),
                  Studrec::kIntegerWidth);
  if (!holds_integer_number(whole)) {
    findings.likely(line_number, student + ": whole-number field " +
                                     quote(whole) +
                                     " holds no number; it gives 0");
  }
}

std::size_t lines_before(const std::string& text, std::size_t end) {
  std::size_t lines = 0;
  for (std::size_t i = 0; i < end && i < text.size(); ++i) {
    lines += text[i] == '\n';
  }
  return lines;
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
  std::size_t count_line = lines_before(text, after_number) + 1;
  if (!has_count) {
    std::size_t end = text.find('\n', after_number);
    std::string rest = text.substr(after_number, end - after_number);
    findings.stopping(count_line,
                      taken.empty() && rest.empty()
                          ? std::string("no student count")
                          : "student count " + why_not_whole_number(taken, rest));
  } else {
    std::size_t pos = after_number;
    if (pos < text.size() && text[pos] != '\n') {
      std::size_t end = text.find('\n', pos);
      findings.stopping(
          count_line, "characters after the count " +
                          quote(taken + text.substr(pos, end - pos)) +
                          "; the count must end its line");
    }
    std::size_t line_number = count_line + (pos < text.size() && text[pos] == '\n');
    ++pos;  // the one character after the count
    for (; students_read < count && pos <= text.size(); ++line_number) {
      if (pos == text.size()) break;
      std::size_t end = std::min(text.find('\n', pos), text.size());
      std::string_view line(text.data() + pos, end - pos);
      pos = end + 1;
      ++students_read;
      std::string student = "student " + std::to_string(students_read);
      if (line.size() < Studrec::kMinLineLength) {
        findings.stopping(line_number,
                          student + ": line shorter than " +
                              std::to_string(Studrec::kMinLineLength) +
                              " characters");
      } else {
        check_student_line(findings, line_number, line, student);
      }
    }
    if (students_read < count) {
      findings.stopping(line_number,
                        "the roster ends after " +
                            std::to_string(students_read) + " of " +
                            std::to_string(count) + " student lines");
    } else {
      std::size_t extra = 0;
      std::size_t first_extra = 0;
      for (; pos < text.size(); ++line_number) {
        std::size_t end = std::min(text.find('\n', pos), text.size());
        if (end > pos) {
          if (extra++ == 0) first_extra = line_number;
        }
        pos = end + 1;
      }
      if (extra > 0) {
        findings.likely(first_extra,
                        std::to_string(extra) +
                            (extra == 1 ? " line after" : " lines after") +
                            " the counted students, never read");
      }
    }
  }
  console.out << kRosterFile << ": " << students_read
              << (students_read == 1 ? " student" : " students") << ", "
              << findings.count()
              << (findings.count() == 1 ? " finding" : " findings")
              << std::endl;
  return findings.status();
}
