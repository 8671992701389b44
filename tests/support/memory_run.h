#ifndef FITNESS_UPDATE_MEMORY_RUN_H_
#define FITNESS_UPDATE_MEMORY_RUN_H_

// Runs of the program on the test platform (platform_memory.h), in this
// process.

#include <string>
#include <vector>

#include "console.h"
#include "fitness_update.h"
#include "platform.h"
#include "platform_memory.h"
#include "text_input.h"
#include "text_output.h"

struct Memory_outcome {
  int status = -1;
  std::string out;
  std::string err;
};

// `run(console)` with the test platform's standard streams as the console.
template <typename Run>
Memory_outcome run_at_console(Run run) {
  Memory_outcome outcome;
  {
    Text_input in(0);
    Text_output out(1);
    Text_output err(2);
    connect_dialogue(in, out, err);
    Console console{in, out, err, nullptr,
                    platform::is_terminal(platform::kStandardInput)};
    outcome.status = run(console);
  }
  outcome.out = memory_platform::standard_output();
  outcome.err = memory_platform::standard_error();
  return outcome;
}

// The program started with `arguments` on the test platform as it stands.
inline Memory_outcome run_now(const std::vector<std::string>& arguments = {}) {
  return run_at_console(
      [&](Console& console) { return fitness_update(arguments, console); });
}

// The same on a test platform holding only `files` and `answers`.
inline Memory_outcome run_in_memory(
    const memory_platform::Files& files,
    const std::vector<std::string>& answers,
    const std::vector<std::string>& arguments = {}) {
  memory_platform::reset(files, answers);
  return run_now(arguments);
}

// A file's bytes, or "(none)".
inline std::string file_in(const memory_platform::Files& files,
                           const std::string& name) {
  auto it = files.find(name);
  return it == files.end() ? "(none)" : it->second;
}

#endif  // FITNESS_UPDATE_MEMORY_RUN_H_
