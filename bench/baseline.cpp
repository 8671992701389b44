// The floor for a scripted run: the same reads and the same writes of the
// same bytes as fitness_update on a roster from `generate`, with no
// formatting and no parsing beyond finding line ends. Each results line is
// the student line's columns 1-33 and the answers as typed, which is what
// fitness_update writes for such a roster.
//
// Usage: bench_baseline [forced | per-student]
//   forced       every echo line and prompt is written as it comes, as a
//                program that flushes its dialogue before each read does
//   per-student  the dialogue goes out in full blocks of 16 KiB (and the
//                rest at the end), so that the one write per student left is
//                the results line, handed to the file as soon as the
//                student is answered

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

// Blockwise lines from a descriptor, 64 KiB per read like the program.
class Lines {
 public:
  explicit Lines(int fd) : fd_(fd) {}
  // The next line without its line end; false at the end of the input.
  bool next(std::string& line) {
    line.clear();
    for (;;) {
      if (pos_ == size_) {
        ssize_t n = read(fd_, buffer_, sizeof buffer_);
        if (n <= 0) return !line.empty();
        pos_ = 0;
        size_ = static_cast<std::size_t>(n);
      }
      const char* start = buffer_ + pos_;
      const void* end = std::memchr(start, '\n', size_ - pos_);
      std::size_t length =
          end == nullptr ? size_ - pos_ : static_cast<const char*>(end) - start;
      line.append(start, length);
      pos_ += length;
      if (end != nullptr) {
        ++pos_;
        return true;
      }
    }
  }

 private:
  int fd_;
  char buffer_[64 * 1024] = {};
  std::size_t pos_ = 0;
  std::size_t size_ = 0;
};

void put(int fd, const char* bytes, std::size_t size) {
  if (write(fd, bytes, size) != static_cast<ssize_t>(size)) std::exit(74);
}

void put(int fd, const std::string& bytes) {
  put(fd, bytes.data(), bytes.size());
}

// The dialogue on standard output: written at once, or kept in a block that
// is written whenever it is full.
class Dialogue {
 public:
  explicit Dialogue(bool blocks) : blocks_(blocks) {}
  ~Dialogue() {
    if (used_ > 0) put(1, block_, used_);
  }
  Dialogue(const Dialogue&) = delete;
  Dialogue& operator=(const Dialogue&) = delete;

  void show(const std::string& text) {
    if (!blocks_) {
      put(1, text);
      return;
    }
    for (std::size_t done = 0; done < text.size();) {
      std::size_t n = std::min(text.size() - done, sizeof block_ - used_);
      std::memcpy(block_ + used_, text.data() + done, n);
      used_ += n;
      done += n;
      if (used_ == sizeof block_) {
        put(1, block_, used_);
        used_ = 0;
      }
    }
  }

 private:
  bool blocks_;
  char block_[16 * 1024] = {};
  std::size_t used_ = 0;
};

}  // namespace

int main(int argc, char** argv) {
  const bool per_student = argc > 1 && std::strcmp(argv[1], "per-student") == 0;
  if (argc > 2 ||
      (argc == 2 && !per_student && std::strcmp(argv[1], "forced") != 0)) {
    std::fprintf(stderr, "usage: bench_baseline [forced | per-student]\n");
    return 64;
  }
  const std::string kMaleQuestions[] = {
      "Enter 2.4Km Run time in MM:SS (min sec format) ",
      "Enter no of chinups in  1 minute : ",
      "Enter no of situps in  1 minute :"};
  const std::string kFemaleQuestions[] = {
      "2.4Km road run time in MM:SS (min ses forMAT) ",
      "Enter no of situps in  1 minute :"};
  put(1, "after decclaration\\ \n");
  Dialogue dialogue(per_student);
  int roster_fd = open("store.dat", O_RDONLY);
  int results = open("stud_rec.dat", O_WRONLY | O_CREAT | O_TRUNC, 0666);
  if (roster_fd < 0 || results < 0) return 66;
  Lines roster(roster_fd);
  Lines answers(0);
  std::string line;
  roster.next(line);
  long count = std::strtol(line.c_str(), nullptr, 10);
  put(results, line + "\n");
  std::string echo, result, answer;
  for (long i = 0; i < count && roster.next(line); ++i) {
    echo.assign("\nStudent: ").append(line, 0, 25).append(" (");
    echo.append(1, line[25]).append(")\n");
    dialogue.show(echo);
    result.assign(line, 0, 33);
    bool male = line[25] == 'M';
    const std::string* questions = male ? kMaleQuestions : kFemaleQuestions;
    int asked = male ? 3 : 2;
    for (int q = 0; q < asked; ++q) {
      dialogue.show(questions[q]);
      if (!answers.next(answer)) return 1;
      result.append(answer);
      if (!male && q == 0) result.append("  ");  // where a male has chin-ups
    }
    result.push_back('\n');
    put(results, result);
  }
  close(roster_fd);
  return close(results) == 0 ? 0 : 74;
}
