// The input layer's reads on arbitrary bytes. Properties: through a
// Text_input, in blocks of any size, every mix of line, one-character and
// whole-number reads yields exactly what the same reads yield on the bytes
// with each CR LF turned into LF beforehand; and a whole-number read of a
// printed 32-bit value gives that value back.

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <sstream>
#include <string>

#include "check.h"
#include "text_input.h"
#include "whole_number.h"

namespace {

void check_same_reads(const std::string& bytes, std::size_t block,
                      std::uint32_t script) {
  Text_input in(bytes, block);
  std::istringstream reference(without_cr_before_lf(bytes));
  for (int step = 0; step < 64; ++step) {
    int op = static_cast<int>(script % 4);
    script = script * 1103515245u + 12345u;
    if (op == 0) {
      std::string a = "x", b = "x";
      std::getline(in, a);
      std::getline(reference, b);
      FUZZ_CHECK(a == b);
    } else if (op == 1) {
      FUZZ_CHECK(in.get() == reference.get());
    } else if (op == 2) {
      std::int32_t a = 7, b = 7;
      std::string taken_a, taken_b;
      FUZZ_CHECK(read_whole_number(in, a, &taken_a) ==
                 read_whole_number(reference, b, &taken_b));
      FUZZ_CHECK(a == b);
      FUZZ_CHECK(taken_a == taken_b);
    } else {
      FUZZ_CHECK(in.peek() == reference.peek());
    }
    FUZZ_CHECK(in.rdstate() == reference.rdstate());
    if (!in.good() && (script & 8) != 0) {
      in.clear();
      reference.clear();
    }
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data,
                                      std::size_t size) {
  if (size < 5) return 0;
  std::uint32_t script;
  std::memcpy(&script, data, 4);
  std::string bytes(reinterpret_cast<const char*>(data) + 4, size - 4);
  check_same_reads(bytes, 1 + script % 5, script);
  check_same_reads(bytes, Text_inbuf::kBlockSize, script);

  // A printed value, with white space before it and anything after it.
  auto value = static_cast<std::int32_t>(script);
  std::string junk = bytes.substr(0, 8);
  if (!junk.empty() && junk[0] >= '0' && junk[0] <= '9') junk[0] = ' ';
  Text_input printed(" \r\n\t" + std::to_string(value) + junk, 1 + size % 3);
  std::int32_t read_back = value ^ 1;
  FUZZ_CHECK(read_whole_number(printed, read_back));
  FUZZ_CHECK(read_back == value);
  return 0;
}
