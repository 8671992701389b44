// The floor for a scripted run: the same reads and the same writes of the
// same bytes as fitness_update on a roster from `generate`, with no
// formatting and no parsing beyond finding line ends. Each results line is
// the student line's columns 1-33 and the answers as typed, which is what
// fitness_update writes for such a roster.

#include <fcntl.h>
#include <unistd.h>

#include <cstddef>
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

void put(int fd, const std::string& bytes) {
  if (write(fd, bytes.data(), bytes.size()) !=
      static_cast<ssize_t>(bytes.size())) {
    std::exit(74);
  }
}

}  // namespace

int main() {
  const std::string kMaleQuestions[] = {
      "Enter 2.4Km Run time in MM:SS (min sec format) ",
      "Enter no of chinups in  1 minute : ",
      "Enter no of situps in  1 minute :"};
  const std::string kFemaleQuestions[] = {
      "2.4Km road run time in MM:SS (min ses forMAT) ",
      "Enter no of situps in  1 minute :"};
  put(1, "after decclaration\\ \n");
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
    put(1, echo);
    result.assign(line, 0, 33);
    bool male = line[25] == 'M';
    const std::string* questions = male ? kMaleQuestions : kFemaleQuestions;
    int asked = male ? 3 : 2;
    for (int q = 0; q < asked; ++q) {
      put(1, questions[q]);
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
