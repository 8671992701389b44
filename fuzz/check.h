#ifndef FITNESS_UPDATE_FUZZ_CHECK_H_
#define FITNESS_UPDATE_FUZZ_CHECK_H_

#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <string>

// A property of the fuzz targets; aborts with a message when it fails, in
// optimised builds too.
#define FUZZ_CHECK(condition)                                                  \
  do {                                                                         \
    if (!(condition)) {                                                        \
      std::fprintf(stderr, "%s:%d: property failed: %s\n", __FILE__, __LINE__, \
                   #condition);                                                \
      std::abort();                                                            \
    }                                                                          \
  } while (false)

// `bytes` with the CR of each CR LF pair removed, done plainly: what the
// program's input layer must hand out.
inline std::string without_cr_before_lf(const std::string& bytes) {
  std::string result;
  for (std::size_t i = 0; i < bytes.size(); ++i) {
    if (bytes[i] == '\r' && i + 1 < bytes.size() && bytes[i + 1] == '\n') {
      continue;
    }
    result.push_back(bytes[i]);
  }
  return result;
}

#endif  // FITNESS_UPDATE_FUZZ_CHECK_H_
