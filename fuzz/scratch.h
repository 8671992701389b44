#ifndef FITNESS_UPDATE_FUZZ_SCRATCH_H_
#define FITNESS_UPDATE_FUZZ_SCRATCH_H_

// The scratch directory of a fuzz target's process, where its runs read and
// write their files: made on first use, removed with all it holds at exit.

#include <fcntl.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "check.h"

inline const std::string& scratch_directory() {
  static const std::string directory = [] {
    static char name[] = "/tmp/fitness_update_fuzz.XXXXXX";
    FUZZ_CHECK(mkdtemp(name) != nullptr);
    std::atexit([] {
      std::error_code ignored;
      std::filesystem::remove_all(name, ignored);
    });
    return std::string(name);
  }();
  return directory;
}

inline std::string scratch_path(const char* name) {
  return scratch_directory() + "/" + name;
}

inline bool scratch_exists(const char* name) {
  return access(scratch_path(name).c_str(), F_OK) == 0;
}

// The bytes of the file at `path` ("" when there is none).
inline std::string read_file(const std::string& path) {
  std::ifstream file(path, std::ios::binary);
  std::ostringstream bytes;
  bytes << file.rdbuf();
  return bytes.str();
}

// Runs `action` in the scratch directory, then returns to where the fuzzer
// reads its corpus; returns what `action` returned.
template <typename Action>
int in_scratch(Action action) {
  int home = open(".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  FUZZ_CHECK(home >= 0 && chdir(scratch_directory().c_str()) == 0);
  int status = action();
  FUZZ_CHECK(fchdir(home) == 0);
  close(home);
  return status;
}

#endif  // FITNESS_UPDATE_FUZZ_SCRATCH_H_
