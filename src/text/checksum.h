#ifndef FITNESS_UPDATE_CHECKSUM_H_
#define FITNESS_UPDATE_CHECKSUM_H_

#include <cstddef>
#include <cstdint>

// A checksum of a stream of bytes, the same however the stream is cut into
// pieces: four lanes of 64-bit words, each mixed by a multiplication, so
// that a block costs little more than reading it. It tells bytes changed by
// accident (another program rewriting a file), not by design. Copied by
// value, to remember the sum at a point of the stream.
class Checksum {
 public:
  // Adds the `size` bytes at `data` to the stream.
  void add(const char* data, std::size_t size);
  // The sum of every byte added so far, and of their number.
  std::uint64_t value() const;

 private:
  static constexpr std::size_t kBlock = 32;  // the four lanes' words
  void add_block(const unsigned char* block);

  std::uint64_t lanes_[4] = {0x9E3779B97F4A7C15ULL, 0xC2B2AE3D27D4EB4FULL,
                             0x165667B19E3779F9ULL, 0x27D4EB2F165667C5ULL};
  unsigned char pending_[kBlock] = {};  // the bytes of an unfinished block
  std::size_t pending_size_ = 0;
  std::uint64_t length_ = 0;
};

#endif  // FITNESS_UPDATE_CHECKSUM_H_
