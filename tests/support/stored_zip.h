/*
 * Builds a ZIP file in a string. Each member's header, name and bytes go straight to the archive
 * while its directory entry gathers in a second string, which is appended after the last member
 * and followed by the end record. Numbers are cut to their field's width, so member counts and
 * name lengths must stay below 65536, and sizes and offsets below 4 GiB.
 */
#ifndef FITNESS_UPDATE_TESTS_STORED_ZIP_H_
#define FITNESS_UPDATE_TESTS_STORED_ZIP_H_

// A ZIP archive made by hand, its members stored as they stand (no
// compression), for the tests and fuzz targets of the workbook's reader.

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

inline std::uint32_t zip_crc32(const std::string& bytes) {
  std::uint32_t crc = 0xFFFFFFFFu;
  for (char c : bytes) {
    crc ^= static_cast<unsigned char>(c);
    for (int bit = 0; bit < 8; ++bit) {
      // The mask is all ones when the lowest bit is set and zero otherwise, so the polynomial is
      // folded in without a branch.
      crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
    }
  }
  return ~crc;
}

inline void zip_put16(std::string& out, std::uint32_t value) {
  out += static_cast<char>(value & 0xFF);
  out += static_cast<char>((value >> 8) & 0xFF);
}

// Low half first, each half low byte first: 0x04034b50 comes out as the bytes 50 4b 03 04.
inline void zip_put32(std::string& out, std::uint32_t value) {
  zip_put16(out, value & 0xFFFF);
  zip_put16(out, value >> 16);
}

// A ZIP archive of `members` (name, bytes), each stored as it stands.
inline std::string stored_zip(
    const std::vector<std::pair<std::string, std::string>>& members) {
  std::string archive;
  std::string directory;
  for (const auto& [name, bytes] : members) {
    // Taken before the header is written, because the directory entry must point at the header's
    // first byte.
    const auto offset = static_cast<std::uint32_t>(archive.size());
    const std::uint32_t crc = zip_crc32(bytes);
    const auto size = static_cast<std::uint32_t>(bytes.size());
    zip_put32(archive, 0x04034b50);
    zip_put16(archive, 20);
    zip_put16(archive, 0);  // flags
    zip_put16(archive, 0);  // stored
    zip_put32(archive, 0);  // time and date
    zip_put32(archive, crc);
    // Written twice, as compressed and uncompressed size, which are equal for a stored member.
    zip_put32(archive, size);
    zip_put32(archive, size);
    zip_put16(archive, static_cast<std::uint32_t>(name.size()));
    zip_put16(archive, 0);
    archive += name;
    archive += bytes;
    zip_put32(directory, 0x02014b50);
    zip_put16(directory, 20);
    zip_put16(directory, 20);
    zip_put16(directory, 0);
    zip_put16(directory, 0);
    zip_put32(directory, 0);
    zip_put32(directory, crc);
    zip_put32(directory, size);
    zip_put32(directory, size);
    zip_put16(directory, static_cast<std::uint32_t>(name.size()));
    zip_put16(directory, 0);
    zip_put16(directory, 0);
    zip_put16(directory, 0);
    zip_put16(directory, 0);
    zip_put32(directory, 0);
    zip_put32(directory, offset);
    directory += name;
  }
  // Read before the directory is appended, since the end record needs the directory's start.
  const auto at = static_cast<std::uint32_t>(archive.size());
  archive += directory;
  zip_put32(archive, 0x06054b50);
  zip_put16(archive, 0);
  zip_put16(archive, 0);
  zip_put16(archive, static_cast<std::uint32_t>(members.size()));
  zip_put16(archive, static_cast<std::uint32_t>(members.size()));
  zip_put32(archive, static_cast<std::uint32_t>(directory.size()));
  zip_put32(archive, at);
  zip_put16(archive, 0);
  return archive;
}

#endif  // FITNESS_UPDATE_TESTS_STORED_ZIP_H_
