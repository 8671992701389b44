// A whole run, from arbitrary roster bytes and answer bytes, on the test
// platform (files in memory). The input is the roster, then "\n%%\n", then
// the answers.
// Properties: the run ends with a documented status; every message on
// standard error is one line of the program's; the dialogue is the start
// line, then for each student shown the echo line and that sex's questions
// in order; a run that shows nobody leaves the old results file alone or
// writes only the count line; otherwise one results line is saved per
// student answered, in order, each starting with that student's roster
// columns 1-26 unchanged. Then the same run again, crashed or interrupted
// after a call the input chooses: the disk (after a crash) or the folder
// (after an interrupt) holds the old results, or the start of the new ones
// with the old kept; an interrupt leaves no temporary.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <sstream>
#include <string>
#include <vector>

#include "check.h"
#include "console.h"
#include "dialogue_texts.h"
#include "platform_memory.h"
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

namespace memory = memory_platform;

struct Run {
  int status;
  std::string out;
  std::string err;
};

// The run, crashed (or interrupted) after call `stop_at` when it is not 0.
Run run(const std::string& roster, const std::string& answers,
        std::size_t chunk, std::int64_t stop_at = 0, bool crash = false) {
  memory::reset({{"store.dat", roster}, {"stud_rec.dat", kOld}}, {});
  if (stop_at > 0 && crash) memory::crash_after(stop_at);
  if (stop_at > 0 && !crash) memory::interrupt_after(stop_at);
  Text_input in(answers, chunk);
  std::ostringstream out;
  std::ostringstream err;
  Console console{in, out, err};
  int status = update_run(console);
  return {status, out.str(), err.str()};
}

std::string complete_lines(const std::string& bytes) {
  return bytes.substr(0, bytes.rfind('\n') + 1);
}

std::string file_in(const memory::Files& files, const char* name) {
  auto it = files.find(name);
  return it == files.end() ? std::string("(none)") : it->second;
}

// `files` hold the old results whole, or results that those of the whole
// run (`after`) start with, and the copy of the old ones it kept.
bool old_or_new(const memory::Files& files, const memory::Files& after) {
  std::string now = file_in(files, "stud_rec.dat");
  if (now == kOld) return true;
  std::string whole = complete_lines(now);
  return file_in(files, "stud_rec.dat~") == file_in(after, "stud_rec.dat~") &&
         file_in(after, "stud_rec.dat").compare(0, whole.size(), whole) == 0;
}

// A number from the input's bytes (FNV-1a), to choose a call by.
std::uint64_t chosen(const std::string& input) {
  std::uint64_t hash = 14695981039346656037ULL;
  for (char c : input) {
    hash = (hash ^ static_cast<unsigned char>(c)) * 1099511628211ULL;
  }
  return hash;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data,
                                      std::size_t size) {
  std::string input(reinterpret_cast<const char*>(data), size);
  std::size_t split = input.find("\n%%\n");
  std::string roster = input.substr(0, split);
  std::string answers =
      split == std::string::npos ? std::string() : input.substr(split + 4);
  const std::size_t chunk = 1 + size % 5;
  Run whole = run(roster, answers, chunk);
  const int status = whole.status;
  const std::int64_t calls = memory::calls();
  const memory::Files after = memory::files();
  const std::string results = after.at("stud_rec.dat");
  FUZZ_CHECK(memory::durable_files() == after);

  // The same run crashed or interrupted after the chosen call.
  std::uint64_t choice = chosen(input);
  bool crash = choice % 2 == 0;
  std::int64_t stop_at =
      1 + static_cast<std::int64_t>((choice / 2) %
                                    static_cast<std::uint64_t>(calls));
  (void)run(roster, answers, chunk, stop_at, crash);
  FUZZ_CHECK(memory::crashed());
  if (crash) {
    FUZZ_CHECK(old_or_new(memory::durable_files(), after));
  } else {
    const memory::Files files = memory::files();
    FUZZ_CHECK(old_or_new(files, after));
    for (const auto& file : files) {
      FUZZ_CHECK(file.first.find(".new") == std::string::npos);
    }
  }

  FUZZ_CHECK(status == 0 || status == 1 || status == 65);
  std::istringstream messages(whole.err);
  for (std::string line; std::getline(messages, line);) {
    FUZZ_CHECK(line.rfind("fitness_update: ", 0) == 0);
  }
  FUZZ_CHECK(status == 0 || !whole.err.empty());

  // Walk the dialogue student by student.
  const std::string& said = whole.out;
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
