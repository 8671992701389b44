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

// Where the platform's line end is "\n" the text comes back as it is. With "\r\n", "a\n" becomes
// "a\r\n"; a "\r" already in the text is copied like any other character.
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

namespace {

// `bytes` with each of the platform's line ends made "\n", and nothing else
// changed.
std::string with_plain_line_ends(const std::string& bytes) {
  const std::string_view end = platform::native_line_end();
  if (end == "\n") return bytes;
  std::string result;
  for (std::size_t i = 0; i < bytes.size(); ++i) {
    // On a match the index jumps to the last character of the line end, which the next line
    // copies: with "\r\n" at 1 and 2, i goes from 1 to 2 and "\n" is kept. A "\r" or "\n" standing
    // alone does not match and is copied.
    if (bytes.compare(i, end.size(), end) == 0) i += end.size() - 1;
    result.push_back(bytes[i]);
  }
  return result;
}

}  // namespace

std::string plain_lines(const std::string& bytes) {
  std::string plain = with_plain_line_ends(bytes);
  // The round trip finds a lone "\n": where lines end in "\r\n" it would come back as "\r\n" and
  // differ from the input.
  EXPECT_EQ(native_lines(plain), bytes)
      << "a line end that is not the platform's";
  return plain;
}

Scratch::Scratch() {
  std::random_device seed;
  std::mt19937_64 random(seed());
  fs::path base = fs::temp_directory_path();
  for (int attempt = 0; attempt < 100 && root_.empty(); ++attempt) {
    fs::path candidate =
        base / ("fitness_update_test." + std::to_string(random() % 1000000000));
    std::error_code error;
    // False without an error when the directory already exists, so a name in use is passed over
    // and another is drawn.
    if (fs::create_directory(candidate, error))
      root_ = candidate.generic_string();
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
    // Setting permissions follows a link, and would change a file outside the scratch directory.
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
  // Flushed here because the stream's destructor would drop a write error silently.
  if (!file.flush()) throw std::runtime_error("cannot write " + name);
}

std::string file_bytes(const std::string& path) {
  std::ifstream file(path, std::ios::binary);
  std::ostringstream bytes;
  bytes << file.rdbuf();
  return bytes.str();
}

std::string Scratch::read_bytes(const std::string& name) const {
  return file_bytes(root_ + "/" + name);
}

std::string Scratch::read(const std::string& name) const {
  return with_plain_line_ends(read_bytes(name));
}

bool Scratch::exists(const std::string& name) const {
  // Looks at the name itself, so a link that leads nowhere still exists.
  std::error_code ignored;
  return fs::exists(fs::symlink_status(root_ + "/" + name, ignored));
}

Run_result run_program(const Scratch& scratch, const std::string& input) {
  Run_options options;
  options.input = input;
  return run_program(scratch, options);
}

const char* program_path() { return FITNESS_UPDATE_BINARY; }

std::string in_folder(std::string text, const Scratch& scratch) {
  if (std::size_t at = text.find("FOLDER"); at != std::string::npos) {
    text.replace(at, 6, work_folder(scratch));
  }
  return text;
}

namespace {
// How long the program may take to write what a conversation expects.
constexpr auto kPatience = std::chrono::seconds(5);
}  // namespace

void Conversation::expect(const std::string& text) {
  // Added even once the conversation is broken, because finish() compares the whole output with
  // it.
  expected_ += text;
  if (broken_) return;
  auto deadline = std::chrono::steady_clock::now() + kPatience;
  std::string plain = with_plain_line_ends(seen_);
  while (plain.size() < expected_.size() &&
         std::chrono::steady_clock::now() < deadline && read_some(100)) {
    // Converted again from the start, since a line end may be split between two reads.
    plain = with_plain_line_ends(seen_);
  }
  // Only the beginning must match: output beyond the expected text is left for the next call.
  // Output that is still too short at the deadline differs as well.
  broken_ = plain.compare(0, expected_.size(), expected_) != 0;
  ASSERT_FALSE(broken_) << "the program's output so far:\n"
                        << plain << "\nexpected:\n"
                        << expected_;
}

int Conversation::finish(const std::string& last) {
  // Closed first, so that a program still reading meets the end of its input. The output is then
  // drained before the wait for the exit, as a program blocked on a full pipe would never end.
  close_input();
  expected_ += last;
  auto deadline = std::chrono::steady_clock::now() + kDeadline;
  while (std::chrono::steady_clock::now() < deadline && read_some(100)) {
  }
  EXPECT_EQ(plain_lines(seen_), expected_) << "the program's whole output";
  return wait_for_exit();
}
