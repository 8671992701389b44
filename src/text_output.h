#ifndef FITNESS_UPDATE_TEXT_OUTPUT_H_
#define FITNESS_UPDATE_TEXT_OUTPUT_H_

#include <sys/types.h>

#include <array>
#include <ostream>
#include <streambuf>

// A text output stream buffer over a file descriptor.
//
// Bytes are kept until the buffer fills or the stream is flushed, and then
// handed to write(2), so every flush of a short line costs one system call.
// A write that fails leaves the buffer empty and makes every later write fail
// too; a file that open() created is then cut back to the end of its last
// complete flush, so it never ends in part of a line.
class Text_outbuf : public std::streambuf {
 public:
  // Not attached: every write fails until open() succeeds.
  Text_outbuf();
  // Writes to `fd`, which stays open when this buffer is destroyed.
  explicit Text_outbuf(int fd);
  // Flushes, and closes a file that open() opened.
  ~Text_outbuf() override;

  Text_outbuf(const Text_outbuf&) = delete;
  Text_outbuf& operator=(const Text_outbuf&) = delete;

  // Creates `path` (readable and writable, as the umask allows) or empties it.
  // On failure returns false and keeps errno in error().
  bool open(const char* path);
  // Flushes and closes a file that open() opened. Returns false when the
  // flush or the close failed; error() tells why.
  bool close();

  // The errno of the open, write or close that failed, or 0.
  int error() const { return error_; }

 protected:
  int_type overflow(int_type c) override;
  std::streamsize xsputn(const char* data, std::streamsize size) override;
  int sync() override;

 private:
  bool write_out();
  bool flush();  // write_out() that marks the end of a complete flush

  int fd_ = -1;
  bool owns_fd_ = false;
  bool failed_ = false;
  int error_ = 0;
  off_t written_ = 0;  // bytes handed to the file so far
  off_t flushed_ = 0;  // bytes up to the end of the last complete flush
  std::array<char, std::size_t{16} * 1024> buffer_{};
};

// An std::ostream that owns its Text_outbuf, in the manner of std::ofstream.
class Text_output : public std::ostream {
 public:
  Text_output();
  explicit Text_output(int fd);

  // On failure sets failbit; error() tells why.
  void open(const char* path);
  // On failure sets badbit; error() tells why.
  void close();
  int error() const { return buffer_.error(); }

 private:
  Text_outbuf buffer_;
};

#endif  // FITNESS_UPDATE_TEXT_OUTPUT_H_
