#ifndef FITNESS_UPDATE_FUZZ_CHECK_H_
#define FITNESS_UPDATE_FUZZ_CHECK_H_

#include <cstdio>
#include <cstdlib>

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

#endif  // FITNESS_UPDATE_FUZZ_CHECK_H_
