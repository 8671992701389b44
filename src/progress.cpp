/*
 * Writes a run's progress texts into a buffer the caller owns. Line copies bytes until that buffer
 * is full and drops the rest, so a long text is cut short, not overrun, and gets no terminating
 * null. write_interrupt_line() builds one message by handing each writer the space the parts
 * before it left.
 */
#include "progress.h"

#include <charconv>

#include "platform.h"
#include "file_names.h"

namespace {

// Bytes and numbers put into a fixed buffer, cut short at its end.
class Line {
 public:
  Line(char* out, std::size_t capacity) : out_(out), capacity_(capacity) {}

  Line& operator<<(std::string_view text) {
    for (char c : text) {
      if (size_ == capacity_) break;
      out_[size_++] = c;
    }
    return *this;
  }
  Line& operator<<(std::int64_t number) {
    char digits[24];
    // A 64-bit number takes at most 20 characters with its sign, so the conversion cannot run out
    // of room here.
    auto end = std::to_chars(digits, digits + sizeof digits, number).ptr;
    return *this << std::string_view(digits,
                                     static_cast<std::size_t>(end - digits));
  }
  std::size_t size() const { return size_; }

 private:
  char* out_;
  std::size_t capacity_;
  std::size_t size_ = 0;
};

}  // namespace

std::size_t Progress::write_progress(char* out, std::size_t capacity) const {
  // Read once, so that both numbers of the text agree: 1 saved of 3 gives "before student 2 of 3
  // was complete; 1 student saved in ...".
  std::int64_t saved = saved_;
  Line line(out, capacity);
  line << "before student " << saved + 1 << " of "
       << static_cast<std::int64_t>(count_) << " was complete; " << saved
       << (saved == 1 ? " student" : " students") << " saved in "
       << kResultsFile;
  return line.size();
}

std::size_t Progress::write_notes(char* out, std::size_t capacity,
                                  bool resumable) const {
  std::int64_t saved = saved_;
  Line line(out, capacity);
  if (previous_kept_) {
    line << "; the previous results are in " << kPreviousResultsFile;
  }
  if (resumable && saved > 0) {
    line << "; run 'fitness_update --resume' to go on from student "
         << saved + 1;
  }
  return line.size();
}

std::size_t Progress::write_interrupt_line(char* out, std::size_t capacity,
                                           std::string_view what,
                                           bool line_open) const {
  const std::string_view line_end = platform::native_line_end();
  Line line(out, capacity);
  if (line_open) line << line_end;
  line << "fitness_update: " << what << " ";
  std::size_t size = line.size();
  // size never passes capacity, so the subtraction cannot wrap; once the buffer is full, the later
  // parts, the line end among them, add 0 bytes.
  size += write_progress(out + size, capacity - size);
  size += write_notes(out + size, capacity - size, /*resumable=*/true);
  Line end(out + size, capacity - size);
  end << line_end;
  return size + end.size();
}
