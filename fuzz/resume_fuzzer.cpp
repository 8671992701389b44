// --resume over arbitrary bytes as the earlier results file, with a fixed
// roster. Properties: the run either refuses (status 65) and changes
// nothing, keeping no copy, or it keeps the saved lines byte for byte and,
// given the answers of the students after them, ends with exactly what one
// run writes from there, in the line end of the saved count line. On the
// test platform (files in memory): each stop leaves its file on the disk,
// and the second run crashed or interrupted after a call the input chooses
// loses no line it kept and leaves the start of what it would write.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <sstream>
#include <string>
#include <vector>

#include "check.h"
#include "console.h"
#include "platform_memory.h"
#include "text_input.h"
#include "update_run.h"

namespace {

// The roster (females first, so that the notation changes part way), each
// student's answers and the results line one run writes for them.
const std::string kRoster =
    "4\n"
    "Alice Tan                F1.6  15\n"
    "Bob Lim                  M12.5007\n"
    "Evelyn Koh               m1e2  12\n"
    "Farah Ali                F-0   1\n";
const std::vector<std::string> kAnswers = {"12:30\n25\n", "10:05\n8\n30\n",
                                           "11:11\n19\n", "\n20\n"};
const std::vector<std::string> kLines = {
    "Alice Tan                F1.6  1512:30  25",
    "Bob Lim                  M12.507 10:058 30",
    "Evelyn Koh               m100.001211:11  19",
    "Farah Ali                F-0.001        20",
};

struct Outcome {
  int status;
  std::string out;
  std::string err;
};

namespace memory = memory_platform;

// --resume on `files`, crashed (or interrupted) after call `stop_at` when
// it is not 0.
Outcome resume(const memory::Files& files, const std::string& answers,
               std::int64_t stop_at = 0, bool crash = false) {
  memory::reset(files, {});
  if (stop_at > 0 && crash) memory::crash_after(stop_at);
  if (stop_at > 0 && !crash) memory::interrupt_after(stop_at);
  Text_input in(answers);
  std::ostringstream out;
  std::ostringstream err;
  Console console{in, out, err};
  int status = update_run(console, Run_request::rest_after_saved());
  return {status, out.str(), err.str()};
}

std::string results_in(const memory::Files& files) {
  auto it = files.find("stud_rec.dat");
  return it == files.end() ? std::string("(none)") : it->second;
}

bool no_copy_nor_temporary(const memory::Files& files) {
  for (const auto& file : files) {
    if (file.first != "store.dat" && file.first != "stud_rec.dat") return false;
  }
  return true;
}

std::string complete_lines(const std::string& bytes) {
  return bytes.substr(0, bytes.rfind('\n') + 1);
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
  const std::string previous(reinterpret_cast<const char*>(data), size);
  // First with no answers: it refuses, finds everyone saved, or stops at
  // the first question after what it kept.
  Outcome first =
      resume({{"store.dat", kRoster}, {"stud_rec.dat", previous}}, "");
  const memory::Files stopped = memory::files();
  FUZZ_CHECK(no_copy_nor_temporary(stopped));
  FUZZ_CHECK(memory::durable_files() == stopped);
  if (first.status == 65 || first.status == 0) {
    FUZZ_CHECK(results_in(stopped) == previous);
    return 0;
  }
  FUZZ_CHECK(first.status == 1);
  std::size_t from = 1;  // the first student asked
  const std::string kGoingOn = "Going on from student ";
  std::size_t at = first.out.find(kGoingOn);
  if (at != std::string::npos) {
    from = std::strtoul(first.out.c_str() + at + kGoingOn.size(), nullptr, 10);
  }
  FUZZ_CHECK(from >= 1 && from <= kLines.size());

  // The saved lines are kept as they stand: the count line and from - 1
  // results lines.
  std::size_t kept = 0;
  for (std::size_t line = 0; line < from && at != std::string::npos; ++line) {
    kept = previous.find('\n', kept) + 1;
  }
  if (at == std::string::npos) kept = 0;  // nothing usable: a fresh start
  std::string results = results_in(stopped);
  std::string line_end =
      kept >= 2 && previous[previous.find('\n') - 1] == '\r' ? "\r\n" : "\n";
  std::string expected = kept > 0 ? previous.substr(0, kept) : "4" + line_end;
  FUZZ_CHECK(results == expected);

  std::string answers;
  for (std::size_t i = from - 1; i < kAnswers.size(); ++i)
    answers += kAnswers[i];
  Outcome second = resume(stopped, answers);
  FUZZ_CHECK(second.status == 0);
  const std::string saved = expected;
  for (std::size_t i = from - 1; i < kLines.size(); ++i) {
    expected += kLines[i] + line_end;
  }
  FUZZ_CHECK(results_in(memory::files()) == expected);
  FUZZ_CHECK(no_copy_nor_temporary(memory::files()));
  FUZZ_CHECK(memory::durable_files() == memory::files());

  // The second run again, crashed or interrupted after the chosen call.
  const std::int64_t calls = memory::calls();
  std::uint64_t choice = chosen(previous);
  bool crash = choice % 2 == 0;
  std::int64_t stop_at =
      1 + static_cast<std::int64_t>((choice / 2) %
                                    static_cast<std::uint64_t>(calls));
  (void)resume(stopped, answers, stop_at, crash);
  FUZZ_CHECK(memory::crashed());
  const memory::Files left = crash ? memory::durable_files() : memory::files();
  std::string whole = complete_lines(results_in(left));
  FUZZ_CHECK(whole.compare(0, saved.size(), saved) == 0);
  FUZZ_CHECK(expected.compare(0, whole.size(), whole) == 0);
  FUZZ_CHECK(crash || no_copy_nor_temporary(left));
  return 0;
}
