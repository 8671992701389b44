// The portable half of the test runner: scratch directories and line ends.

#include "program_runner.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>
#include <stdexcept>

#include "platform.h"

namespace fs = std::filesystem;

// Expects plain line feeds in `text`: with a native end of "\r\n", "a\n" becomes "a\r\n", but
// "a\r\n" would become "a\r\r\n".
std::string native_lines(const std::string& text) {
  const std::string_view end = platform::native_line_end();
  if (end == "\n") return text;
  std::string result;
  for (char c : text) {
    if (c == '\n') {
      result.append(end);
    } else {
      result.push_back(c);
    }
  }
  return result;
}

std::string plain_lines(const std::string& bytes) {
  const std::string_view end = platform::native_line_end();
  if (end == "\n") return bytes;
  std::string result;
  for (std::size_t i = 0; i < bytes.size(); ++i) {
    if (bytes.compare(i, end.size(), end) == 0) {
      result.push_back('\n');
      // The loop's own ++i steps over the last byte of the line end.
      i += end.size() - 1;
    } else {
      // EXPECT_NE does not return, so the conversion goes on and the caller still gets the text.
      EXPECT_NE(bytes[i], '\n') << "a bare line feed at byte " << i;
      result.push_back(bytes[i]);
    }
  }
  return result;
}

Scratch::Scratch() {
  std::random_device seed;
  std::mt19937_64 random(seed());
  fs::path base = fs::temp_directory_path();
  // create_directory() returns false for a name already taken, so root_ is set only to a directory
  // made here and the destructor never removes somebody else's.
  for (int attempt = 0; attempt < 100 && root_.empty(); ++attempt) {
    fs::path candidate =
        base / ("fitness_update_test." + std::to_string(random() % 1000000000));
    std::error_code error;
    if (fs::create_directory(candidate, error)) root_ = candidate.generic_string();
  }
  if (root_.empty()) throw std::runtime_error("no scratch directory");
  fs::create_directory(work());
  // Let an unprivileged run create and change files in the work directory.
  fs::permissions(root_, fs::perms::all);
  fs::permissions(work(), fs::perms::all);
}

Scratch::~Scratch() {
  std::error_code ignored;
  // A test may have taken permissions away; give them back before removing.
  for (auto it = fs::recursive_directory_iterator(root_, ignored);
       it != fs::recursive_directory_iterator(); it.increment(ignored)) {
    // permissions() follows links and could change a target outside the scratch directory. A
    // directory gets its permissions back before increment() descends into it.
    if (!it->is_symlink(ignored))
      fs::permissions(it->path(), fs::perms::owner_all, fs::perm_options::add,
                      ignored);
  }
  fs::permissions(root_, fs::perms::owner_all, fs::perm_options::add, ignored);
  fs::remove_all(root_, ignored);
}

void Scratch::write(const std::string& name, const std::string& bytes) const {
  std::ofstream file(root_ + "/" + name, std::ios::binary | std::ios::trunc);
  file << bytes;
  // Flushing here brings out a failed write while it can still be reported; a failed open ends
  // here too.
  if (!file.flush()) throw std::runtime_error("cannot write " + name);
}

std::string Scratch::read_bytes(const std::string& name) const {
  std::ifstream file(root_ + "/" + name, std::ios::binary);
  std::ostringstream bytes;
  // A missing file gives an empty string, just as an empty one does; exists() tells them apart.
  bytes << file.rdbuf();
  return bytes.str();
}

std::string Scratch::read(const std::string& name) const {
  std::string bytes = read_bytes(name);
  const std::string_view end = platform::native_line_end();
  if (end == "\n") return bytes;
  std::string result;
  for (std::size_t i = 0; i < bytes.size(); ++i) {
    // Moves to the last byte of the line end, which is then pushed: "\r\n" leaves "\n". Unlike
    // plain_lines(), a bare line feed passes without a failure.
    if (bytes.compare(i, end.size(), end) == 0) i += end.size() - 1;
    result.push_back(bytes[i]);
  }
  return result;
}

bool Scratch::exists(const std::string& name) const {
  std::error_code ignored;
  // symlink_status() does not follow links, so a dangling link counts as existing.
  return fs::exists(fs::symlink_status(root_ + "/" + name, ignored));
}

Run_result run_program(const Scratch& scratch, const std::string& input) {
  Run_options options;
  options.input = input;
  return run_program(scratch, options);
}

const char* program_path() { return FITNESS_UPDATE_BINARY; }
