// A whole run, from arbitrary roster bytes and answer bytes, in a scratch
// directory. The input is the roster, then "\n%%\n", then the answers.
// Properties: the run ends with a documented status; every message on
// standard error is one line of the program's; the dialogue is the start
// line, then for each student shown the echo line and that sex's questions
// in order; a run that shows nobody leaves the old results file alone or
// writes only the count line; otherwise one results line is saved per
// student answered, in order, each starting with that student's roster
// columns 1-26 unchanged.

#include <fcntl.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "check.h"
#include "console.h"
#include "dialogue_texts.h"
#include "scratch.h"
#include "text_input.h"
#include "update_run.h"

namespace {

const std::string kOld = "OLD\n";

bool is_space(char c) { return c == ' ' || (c >= '\t' && c <= '\r'); }
bool is_digit(char c) { return c >= '0' && c <= '9'; }

// The roster's student lines as the program must see them, read plainly:
// CR LF made LF, the count skipped with the one character after it.
std::vector<std::string> student_lines(const std::string& roster) {
  std::string lf = without_cr_before_lf(roster);
  std::size_t i = lf.rfind("\xEF\xBB\xBF", 0) == 0 ? 3 : 0;  // a BOM
  while (i < lf.size() && is_space(lf[i])) ++i;
  if (i < lf.size() && (lf[i] == '+' || lf[i] == '-')) {
    ++i;
    while (i < lf.size() && is_space(lf[i])) ++i;
  }
  while (i < lf.size() && is_digit(lf[i])) ++i;
  ++i;  // the count line's end
  std::vector<std::string> lines;
  while (i < lf.size()) {
    std::size_t end = lf.find('\n', i);
    if (end == std::string::npos) end = lf.size();
    lines.push_back(lf.substr(i, end - i));
    i = end + 1;
  }
  return lines;
}

// Takes `text` from `out` at `at`; false when it is not there.
bool take(const std::string& out, std::size_t& at, const std::string& text) {
  if (out.compare(at, text.size(), text) != 0) return false;
  at += text.size();
  return true;
}

void take_repeated(const std::string& out, std::size_t& at,
                   const std::string& prompt) {
  while (take(out, at, prompt)) {
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data,
                                      std::size_t size) {
  std::string input(reinterpret_cast<const char*>(data), size);
  std::size_t split = input.find("\n%%\n");
  std::string roster = input.substr(0, split);
  std::string answers =
      split == std::string::npos ? std::string() : input.substr(split + 4);
  std::ofstream(scratch_path("store.dat"), std::ios::binary) << roster;
  std::ofstream(scratch_path("stud_rec.dat"), std::ios::binary) << kOld;

  Text_input in(answers, 1 + size % 5);
  std::ostringstream out;
  std::ostringstream err;
  Console console{in, out, err};
  int status = in_scratch([&] { return update_run(console); });
  std::string results = read_file(scratch_path("stud_rec.dat"));

  FUZZ_CHECK(status == 0 || status == 1 || status == 65);
  std::istringstream messages(err.str());
  for (std::string line; std::getline(messages, line);) {
    FUZZ_CHECK(line.rfind("fitness_update: ", 0) == 0);
  }
  FUZZ_CHECK(status == 0 || !err.str().empty());

  // Walk the dialogue student by student.
  const std::string& said = out.str();
  std::size_t at = 0;
  FUZZ_CHECK(take(said, at, kStart));
  std::vector<std::string> lines = student_lines(roster);
  std::size_t shown = 0;
  while (at < said.size()) {
    FUZZ_CHECK(shown < lines.size());
    const std::string& line = lines[shown];
    FUZZ_CHECK(
        take(said, at,
             "\nStudent: " + line.substr(0, 25) + " (" + line[25] + ")\n"));
    ++shown;
    bool male = line[25] == 'M';
    if (!take(said, at, male ? kMaleRun : kFemaleRun)) break;
    if (male) take_repeated(said, at, kChinups);
    take_repeated(said, at, kSitups);
  }
  FUZZ_CHECK(at == said.size());

  if (shown == 0 && results == kOld) {
    FUZZ_CHECK(status == 65);
    return 0;
  }
  // The count line, then one line per student answered.
  std::size_t end = results.find('\n');
  FUZZ_CHECK(end != std::string::npos);
  std::size_t saved_expected = status == 1 ? shown - 1 : shown;
  std::size_t pos = end + 1;
  std::size_t saved = 0;
  while (pos < results.size()) {
    FUZZ_CHECK(saved < lines.size());
    FUZZ_CHECK(results.compare(pos, 26, lines[saved], 0, 26) == 0);
    end = results.find('\n', pos + 26);
    FUZZ_CHECK(end != std::string::npos);
    pos = end + 1;
    ++saved;
  }
  FUZZ_CHECK(saved == saved_expected);
  return 0;
}
