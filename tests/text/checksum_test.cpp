// The checksum that tells whether a file still holds the bytes written: the
// same however the bytes come in pieces, and another for any changed byte.

#include "checksum.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <string>
#include <vector>

namespace {

// Two classes' lines, long enough for every lane and an unfinished block.
const std::string kBytes =
    "3\n"
    "Alice Tan                F1.6  1512:30  30\n"
    "Bob Lim                  M12.507 10:058 30\n"
    "Chandra Devi             F12.5 3 13:10  21\n";

std::uint64_t sum_in_pieces(const std::string& bytes,
                            const std::vector<std::size_t>& cuts) {
  Checksum sum;
  std::size_t from = 0;
  for (std::size_t cut : cuts) {
    sum.add(bytes.data() + from, cut - from);
    from = cut;
  }
  sum.add(bytes.data() + from, bytes.size() - from);
  return sum.value();
}

TEST(Checksum, TheSameInAnyPieces) {
  struct Case {
    std::string what;
    std::vector<std::size_t> cuts;
  };
  const Case cases[] = {
      {"whole", {}},
      {"line by line", {2, 45, 88}},
      {"byte by byte at the start", {1, 2, 3, 4, 5, 6, 7, 8, 9}},
      {"at the blocks' edges", {31, 32, 33, 64, 96}},
      {"empty pieces", {0, 0, 10, 10, 10}},
  };
  const std::uint64_t whole = sum_in_pieces(kBytes, {});
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(sum_in_pieces(kBytes, c.cuts), whole);
  }
}

TEST(Checksum, AnotherForAnyChangedByte) {
  const std::uint64_t written = sum_in_pieces(kBytes, {});
  for (std::size_t at = 0; at < kBytes.size(); ++at) {
    SCOPED_TRACE(at);
    std::string changed = kBytes;
    changed[at] = '\0';  // as an editor's rewrite leaves it
    EXPECT_NE(sum_in_pieces(changed, {}), written);
  }
  struct Case {
    std::string what;
    std::string bytes;
  };
  const Case cases[] = {
      {"a NUL byte more", kBytes + std::string(1, '\0')},
      {"a line less", kBytes.substr(0, 88)},
      {"two lines swapped", kBytes.substr(0, 2) + kBytes.substr(45, 43) +
                                kBytes.substr(2, 43) + kBytes.substr(88)},
      {"nothing", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_NE(sum_in_pieces(c.bytes, {}), written);
  }
}

}  // namespace
