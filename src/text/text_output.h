#ifndef FITNESS_UPDATE_TEXT_OUTPUT_H_
#define FITNESS_UPDATE_TEXT_OUTPUT_H_

#include <array>
#include <cstddef>
#include <cstdint>
#include <ostream>
#include <streambuf>
#include <string>
#include <string_view>

#include "platform.h"

// A text output stream buffer over a file descriptor.
//
// Bytes are kept until the buffer fills or the stream is flushed, and then
// handed to the system in one write, so every flush of a short line costs
// one system call. Each line end ('\n') goes out as the buffer's line end,
// the platform's by default (CR LF on Windows). A write that fails leaves the
// buffer empty and makes every later write fail too; a file given by
// attach() is then cut back to the end of its last complete flush, so it
// never ends in part of a line.
class Text_outbuf : public std::streambuf {
 public:
  // Not attached: every write fails until attach().
  Text_outbuf();
  // Writes to `fd`, which stays open when this buffer is destroyed.
  explicit Text_outbuf(int fd);
  // Flushes.
  ~Text_outbuf() override;

  Text_outbuf(const Text_outbuf&) = delete;
  Text_outbuf& operator=(const Text_outbuf&) = delete;

  // Writes to `fd`, which stays open when this buffer is destroyed, from its
  // position, `length` bytes into the file; it is cut back to the end of its
  // last complete flush when a write fails.
  void attach(int fd, std::int64_t length);
  // Flushes, then makes the open file `length` bytes long (a device or a
  // pipe is left as it is) and goes on writing at its end. On failure returns
  // false, keeps the reason and fails every later write.
  [[nodiscard]] bool cut_to(std::int64_t length);
  // Flushes and lets go of a descriptor given by attach(). Returns false
  // when the flush failed; error() tells why.
  [[nodiscard]] bool close();

  // The line end that each '\n' becomes: "\n" or "\r\n".
  void set_line_end(std::string_view line_end) { crlf_ = line_end == "\r\n"; }
  // Called with the bytes of each write that the system took, as they went
  // to the descriptor (line ends included), until set again; none at first.
  using Written_hook = void (*)(void* context, const char* data,
                                std::size_t size);
  void set_written_hook(Written_hook hook, void* context) {
    written_hook_ = hook;
    written_context_ = context;
  }
  // The descriptor written to, or -1.
  int descriptor() const { return fd_; }
  // The file's length after the last complete flush.
  std::int64_t flushed_length() const { return flushed_; }
  // Why the write or cut failed; none when nothing failed.
  const platform::Error& error() const { return error_; }

 protected:
  int_type overflow(int_type c) override;
  std::streamsize xsputn(const char* data, std::streamsize size) override;
  int sync() override;

 private:
  bool write_out();
  bool write_bytes(const char* from, const char* end);
  bool flush();  // write_out() that marks the end of a complete flush

  int fd_ = -1;
  bool cut_back_ = false;  // after a failed write
  bool crlf_ = false;
  bool failed_ = false;
  platform::Error error_;
  std::int64_t written_ = 0;  // the file's length after what was handed out
  std::int64_t flushed_ = 0;  // its length after the last complete flush
  Written_hook written_hook_ = nullptr;
  void* written_context_ = nullptr;
  std::array<char, std::size_t{16} * 1024> buffer_{};
  std::string expanded_;  // the buffer with CR LF line ends
};

// An std::ostream that owns its Text_outbuf, in the manner of std::ofstream.
class Text_output : public std::ostream {
 public:
  Text_output();
  explicit Text_output(int fd);

  // On failure sets badbit; error() tells why.
  void cut_to(std::int64_t length);
  void close();

  void attach(int fd, std::int64_t length) { buffer_.attach(fd, length); }

  void set_line_end(std::string_view line_end) {
    buffer_.set_line_end(line_end);
  }
  void set_written_hook(Text_outbuf::Written_hook hook, void* context) {
    buffer_.set_written_hook(hook, context);
  }
  int descriptor() const { return buffer_.descriptor(); }
  std::int64_t flushed_length() const { return buffer_.flushed_length(); }
  const platform::Error& error() const { return buffer_.error(); }

 private:
  Text_outbuf buffer_;
};

#endif  // FITNESS_UPDATE_TEXT_OUTPUT_H_
