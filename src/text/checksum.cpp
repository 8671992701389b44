// A checksum of bytes, the same however they are cut into pieces.

#include "checksum.h"

#include <cstring>

namespace {

constexpr std::uint64_t kMultiplier = 0x9E3779B97F4A7C15ULL;  // odd

std::uint64_t word_at(const unsigned char* bytes) {
  std::uint64_t word = 0;
  std::memcpy(&word, bytes, sizeof word);
  return word;
}

// Bijective in `sum` and in `word`: one changed word always changes it.
std::uint64_t mix(std::uint64_t sum, std::uint64_t word) {
  sum = (sum ^ word) * kMultiplier;
  return sum ^ (sum >> 29);
}

// The same, lighter, for the lanes, which mix() folds at the end.
std::uint64_t lane_mix(std::uint64_t lane, std::uint64_t word) {
  return (lane ^ word) * kMultiplier;
}

}  // namespace

void Checksum::add_block(const unsigned char* block) {
  for (std::size_t lane = 0; lane < 4; ++lane) {
    lanes_[lane] = lane_mix(lanes_[lane], word_at(block + 8 * lane));
  }
}

void Checksum::add(const char* data, std::size_t size) {
  const auto* bytes = reinterpret_cast<const unsigned char*>(data);
  length_ += size;
  if (pending_size_ > 0) {
    const std::size_t take =
        size < kBlock - pending_size_ ? size : kBlock - pending_size_;
    std::memcpy(pending_ + pending_size_, bytes, take);
    pending_size_ += take;
    bytes += take;
    size -= take;
    if (pending_size_ < kBlock) return;
    add_block(pending_);
    pending_size_ = 0;
  }
  for (; size >= kBlock; bytes += kBlock, size -= kBlock) add_block(bytes);
  std::memcpy(pending_, bytes, size);
  pending_size_ = size;
}

std::uint64_t Checksum::value() const {
  std::uint64_t sum = mix(0, length_);
  for (std::uint64_t lane : lanes_) sum = mix(sum, lane);
  for (std::size_t i = 0; i < pending_size_; ++i) sum = mix(sum, pending_[i]);
  return sum;
}
