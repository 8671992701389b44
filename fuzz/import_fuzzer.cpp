// --import from arbitrary bytes as the CSV, with the properties of
// import_properties.h. On the test platform (files in memory), so that an
// input costs no file opened or removed on the disk.

#include <cstddef>
#include <cstdint>
#include <string>

#include "import_properties.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data,
                                      std::size_t size) {
  check_import_of("class.csv",
                  std::string(reinterpret_cast<const char*>(data), size));
  return 0;
}
