// A teacher's fortnight on the test platform: runs, stops, restarts,
// --resume and --redo in every order, interrupted and crashed at every
// call, after which every results file that ever held a results line is
// still found whole in the folder (as a file, or as the start of the file
// that --resume or --redo went on with).

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "memory_run.h"
#include "platform_memory.h"

namespace {

namespace memory = memory_platform;
using memory::Files;

const std::string kRoster =
    "3\n"
    "Alice Tan                F1.6  15\n"
    "Bob Lim                  M12.5007\n"
    "Chandra Devi             F12.5 3\n";

enum class Kind {
  kComplete,     // a plain run, every student answered
  kInputEnds,    // a plain run, the answers end after the first student
  kInterrupted,  // a plain run, Ctrl-C part way
  kResume,       // --resume, every student left answered
  kRedo,         // --redo 1
};
const Kind kKinds[] = {Kind::kComplete, Kind::kInputEnds, Kind::kInterrupted,
                       Kind::kResume, Kind::kRedo};

const char* name_of(Kind kind) {
  switch (kind) {
    case Kind::kComplete:
      return "run";
    case Kind::kInputEnds:
      return "run, input ends";
    case Kind::kInterrupted:
      return "run, Ctrl-C";
    case Kind::kResume:
      return "--resume";
    case Kind::kRedo:
      return "--redo 1";
  }
  return "?";
}

// One student's answers, told apart by the day they were typed on.
std::string answers_of(int student, int day) {
  std::string seconds = std::to_string(10 + day % 50);
  switch (student) {
    case 1:
      return "12:" + seconds + "\n25\n";
    case 2:
      return "10:" + seconds + "\n8\n30\n";
    default:
      return "13:" + seconds + "\n21\n";
  }
}

std::vector<std::string> typed(int from, int to, int day) {
  std::vector<std::string> chunks;
  for (int student = from; student <= to; ++student) {
    chunks.push_back(answers_of(student, day));
  }
  return chunks;
}

std::vector<std::string> arguments_of(Kind kind) {
  if (kind == Kind::kResume) return {"--resume"};
  if (kind == Kind::kRedo) return {"--redo", "1"};
  return {};
}

std::vector<std::string> chunks_of(Kind kind, int day) {
  // The answers end after the first student, and --redo 1 asks only it.
  bool first_only = kind == Kind::kInputEnds || kind == Kind::kRedo;
  return typed(1, first_only ? 1 : 3, day);
}

// The complete lines of `bytes`: a partial last line is what a crash cut,
// never a student's saved results.
std::string complete_lines(const std::string& bytes) {
  std::size_t end = bytes.rfind('\n');
  return end == std::string::npos ? "" : bytes.substr(0, end + 1);
}

bool holds_results(const std::string& bytes) {
  std::size_t end = bytes.find('\n');
  return end != std::string::npos && end + 1 < bytes.size();
}

// The folder between the steps, and the results files it must keep.
class Fortnight {
 public:
  Fortnight() : files_({{"store.dat", kRoster}}) {}

  // Runs `kind` on the folder as it stands; with `fault_at` > 0 the run
  // is interrupted (or, with `crash`, crashed) after that call.
  void run(Kind kind, int day, std::int64_t fault_at = 0, bool crash = false) {
    std::string before = file_in(files_, "stud_rec.dat");
    memory::reset(files_, chunks_of(kind, day));
    if (kind == Kind::kInterrupted && fault_at == 0) {
      fault_at = calls_of(kind, day) / 2;
    }
    if (fault_at > 0) {
      if (crash) {
        memory::crash_after(fault_at);
      } else {
        memory::interrupt_after(fault_at);
      }
    }
    Memory_outcome outcome = run_now(arguments_of(kind));
    last_status_ = outcome.status;
    files_ = crash ? memory::durable_files() : memory::files();
    note(kind, before, file_in(files_, "stud_rec.dat"));
  }

  // The calls that `kind` makes on the folder as it stands.
  std::int64_t calls_of(Kind kind, int day) {
    memory::reset(files_, chunks_of(kind, day));
    (void)run_now(arguments_of(kind));
    return memory::calls();
  }

  // Every results file that ever held a results line, found whole.
  void expect_all_kept() const {
    for (const std::string& kept : ever_) {
      bool found =
          std::any_of(files_.begin(), files_.end(), [&](const auto& file) {
            return file.first != "store.dat" &&
                   file.second.compare(0, kept.size(), kept) == 0;
          });
      EXPECT_TRUE(found) << "lost:\n" << kept;
    }
    // No temporary is left behind.
    for (const auto& [name, bytes] : files_) {
      EXPECT_EQ(name.find(".new"), std::string::npos) << name;
    }
  }

  const Files& files() const { return files_; }

 private:
  void note(Kind kind, const std::string& before, const std::string& after) {
    std::string kept = complete_lines(after);
    if (!holds_results(kept)) return;
    // --resume and --redo go on with the file they found: it is that file.
    if (kind == Kind::kResume || kind == Kind::kRedo) {
      auto it = std::find(ever_.begin(), ever_.end(), complete_lines(before));
      if (it != ever_.end()) {
        *it = kept;
        return;
      }
    }
    if (std::find(ever_.begin(), ever_.end(), kept) == ever_.end()) {
      ever_.push_back(kept);
    }
  }

  Files files_;
  std::vector<std::string> ever_;
  int last_status_ = 0;
};

// Every order of three steps.
TEST(Fortnight, EveryOrderOfThreeStepsKeepsEveryResultsFile) {
  for (Kind first : kKinds) {
    for (Kind second : kKinds) {
      for (Kind third : kKinds) {
        SCOPED_TRACE(std::string(name_of(first)) + ", " + name_of(second) +
                     ", " + name_of(third));
        Fortnight fortnight;
        fortnight.run(first, 1);
        fortnight.run(second, 2);
        fortnight.run(third, 3);
        fortnight.expect_all_kept();
      }
    }
  }
}

// After every order of two steps, a plain run (or --resume or --redo) that
// is interrupted or crashes at any call.
TEST(Fortnight, AStopAtEveryCallOfTheLastStepKeepsEveryResultsFile) {
  for (Kind first : kKinds) {
    for (Kind second : kKinds) {
      for (Kind last : {Kind::kComplete, Kind::kResume, Kind::kRedo}) {
        for (bool crash : {false, true}) {
          Fortnight start;
          start.run(first, 1);
          start.run(second, 2);
          const std::int64_t calls = Fortnight(start).calls_of(last, 3);
          for (std::int64_t at = 1; at <= calls; ++at) {
            SCOPED_TRACE(std::string(name_of(first)) + ", " + name_of(second) +
                         ", " + name_of(last) +
                         (crash ? " crashed" : " interrupted") +
                         " after call " + std::to_string(at));
            Fortnight fortnight(start);
            fortnight.run(last, 3, at, crash);
            fortnight.expect_all_kept();
            // ... and the restart after it too.
            fortnight.run(Kind::kComplete, 4);
            fortnight.expect_all_kept();
            if (HasFailure()) return;
          }
        }
      }
    }
  }
}

// The three ways a teacher lost a week before: at a terminal, by
// double-click (no --resume), after a crash.
TEST(Fortnight, TheWeeksOnceLost) {
  {
    SCOPED_TRACE("run, input ends; --resume, Ctrl-C; run, Ctrl-C at once");
    Fortnight fortnight;
    fortnight.run(Kind::kComplete, 0);  // last week
    fortnight.run(Kind::kInputEnds, 1);
    fortnight.run(Kind::kResume, 2, /*fault_at=*/0);
    fortnight.run(Kind::kInterrupted, 3);
    fortnight.run(Kind::kComplete, 4, /*fault_at=*/1);
    fortnight.expect_all_kept();
  }
  {
    SCOPED_TRACE("double-click: closed part way, three times");
    Fortnight fortnight;
    fortnight.run(Kind::kComplete, 0);
    fortnight.run(Kind::kInterrupted, 1);
    fortnight.run(Kind::kInterrupted, 2);
    fortnight.run(Kind::kComplete, 3, /*fault_at=*/1);
    fortnight.expect_all_kept();
  }
  {
    SCOPED_TRACE("a crash, then a plain restart");
    Fortnight fortnight;
    fortnight.run(Kind::kComplete, 0);
    fortnight.run(Kind::kComplete, 1, /*fault_at=*/60, /*crash=*/true);
    fortnight.run(Kind::kComplete, 2);
    fortnight.expect_all_kept();
  }
}

}  // namespace
