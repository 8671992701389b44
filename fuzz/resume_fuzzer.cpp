// --resume over arbitrary bytes as the earlier results file, with a fixed
// roster. Properties: the run either refuses (status 65) and changes
// nothing, keeping no copy, or it keeps the saved lines byte for byte and,
// given the answers of the students after them, ends with exactly what one
// run writes from there, in the line end of the saved count line.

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
#include "scratch.h"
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

Outcome resume(const std::string& answers) {
  Text_input in(answers);
  std::ostringstream out;
  std::ostringstream err;
  Console console{in, out, err};
  int status =
      in_scratch([&] { return update_run(console, Run_start::kResume); });
  return {status, out.str(), err.str()};
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data,
                                      std::size_t size) {
  const std::string previous(reinterpret_cast<const char*>(data), size);
  std::ofstream(scratch_path("store.dat"), std::ios::binary) << kRoster;
  std::ofstream(scratch_path("stud_rec.dat"), std::ios::binary) << previous;
  (void)unlink(scratch_path("stud_rec.dat~").c_str());

  // First with no answers: it refuses, finds everyone saved, or stops at
  // the first question after what it kept.
  Outcome first = resume("");
  FUZZ_CHECK(!scratch_exists("stud_rec.dat~"));
  if (first.status == 65 || first.status == 0) {
    FUZZ_CHECK(read_file(scratch_path("stud_rec.dat")) == previous);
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
  std::string results = read_file(scratch_path("stud_rec.dat"));
  std::string line_end =
      kept >= 2 && previous[previous.find('\n') - 1] == '\r' ? "\r\n" : "\n";
  std::string expected = kept > 0 ? previous.substr(0, kept) : "4" + line_end;
  FUZZ_CHECK(results == expected);

  std::string answers;
  for (std::size_t i = from - 1; i < kAnswers.size(); ++i)
    answers += kAnswers[i];
  Outcome second = resume(answers);
  FUZZ_CHECK(second.status == 0);
  for (std::size_t i = from - 1; i < kLines.size(); ++i) {
    expected += kLines[i] + line_end;
  }
  FUZZ_CHECK(read_file(scratch_path("stud_rec.dat")) == expected);
  FUZZ_CHECK(!scratch_exists("stud_rec.dat~"));
  return 0;
}
