#ifndef FITNESS_UPDATE_TEXT_INPUT_H_
#define FITNESS_UPDATE_TEXT_INPUT_H_

#include <cstddef>
#include <istream>
#include <memory>
#include <ostream>
#include <streambuf>
#include <string>
#include <string_view>

#include "platform.h"

// A text input stream over a file descriptor or over bytes in memory.
//
// It reads in blocks (one system read of up to a block's size at a time, taking
// whatever a pipe or a terminal has ready, so it never waits for more than
// has been typed) and drops the carriage return of every CR LF pair, so a
// line ending in CR LF reads the same as one ending in LF alone. A carriage
// return that ends a block is held back until the next block (or the end of
// the input) shows whether a line feed follows it.
class Text_inbuf : public std::streambuf {
 public:
  static constexpr std::size_t kBlockSize = std::size_t{64} * 1024;

  // Not attached: reads nothing until open() succeeds.
  Text_inbuf();
  // Reads `fd`, which stays open when this buffer is destroyed.
  explicit Text_inbuf(int fd);
  // Reads `text`, handed out `block_size` bytes at a time.
  explicit Text_inbuf(std::string text, std::size_t block_size = kBlockSize);
  ~Text_inbuf() override;

  Text_inbuf(const Text_inbuf&) = delete;
  Text_inbuf& operator=(const Text_inbuf&) = delete;

  // Opens `path` for reading. On failure returns false, keeps errno in
  // error() and stays unattached.
  [[nodiscard]] bool open(const char* path);
  // Reads `fd` from its position; it stays open when this buffer is
  // closed or destroyed.
  void attach(int fd);
  // Closes a file that open() opened; reads end of input afterwards.
  void close();

  // Why the open or read failed; none when nothing failed. A failed read looks
  // like the end of the input to the stream.
  const platform::Error& error() const { return error_; }
  // The descriptor read, or -1.
  int descriptor() const { return fd_; }

  // Drops a UTF-8 byte order mark (EF BB BF) at the very start of the
  // input, as editors on Windows write one. Call before the first read.
  void skip_byte_order_mark() { skip_bom_ = true; }

  // Calls `hook(context)` before each read of the descriptor that would
  // wait for someone to type (see platform::read_would_wait); nullptr for
  // none. Reads that find input ready call nothing. When the hook returns
  // false, the input ends there.
  using Wait_hook = bool (*)(void* context);
  void set_wait_hook(Wait_hook hook, void* context) {
    wait_hook_ = hook;
    wait_context_ = context;
  }

  // Flushes `out` before each read of the descriptor that would wait (after
  // the wait hook), so that all it was given is on the screen before the
  // program waits for what is typed; nullptr for none. A read that finds
  // input ready flushes nothing, so that output to a file or a pipe goes out
  // in blocks while the answers come from a file.
  void show_before_wait(std::ostream* out) { shown_ = out; }
  std::ostream* shown_before_wait() const { return shown_; }

  // The bytes read ahead and not yet handed out, after reading a block when
  // there are none; empty at the end of the input. For a reader that finds
  // line ends in them itself; take() hands out the first `n` of them.
  std::string_view ahead() {
    if (gptr() == egptr()) return ahead_after_reading();
    return {gptr(), static_cast<std::size_t>(egptr() - gptr())};
  }
  void take(std::size_t n) { gbump(static_cast<int>(n)); }

 protected:
  int_type underflow() override;

 private:
  std::size_t read_block(char* to);
  std::string_view ahead_after_reading();

  int fd_ = -1;
  bool owns_fd_ = false;
  bool from_text_ = false;
  std::string text_;
  std::size_t text_pos_ = 0;
  std::size_t block_size_ = kBlockSize;
  std::unique_ptr<char[]> buffer_;
  bool held_cr_ = false;
  bool at_end_ = false;
  bool skip_bom_ = false;  // until the first bytes are handed out
  platform::Error error_;
  Wait_hook wait_hook_ = nullptr;
  void* wait_context_ = nullptr;
  std::ostream* shown_ = nullptr;
};

// An std::istream that owns its Text_inbuf, in the manner of std::ifstream.
class Text_input : public std::istream {
 public:
  Text_input();
  explicit Text_input(int fd);
  explicit Text_input(std::string text,
                      std::size_t block_size = Text_inbuf::kBlockSize);

  // On failure sets failbit; error() tells why.
  void open(const char* path);
  void attach(int fd) { buffer_.attach(fd); }
  void close() { buffer_.close(); }
  const platform::Error& error() const { return buffer_.error(); }
  void skip_byte_order_mark() { buffer_.skip_byte_order_mark(); }
  int descriptor() const { return buffer_.descriptor(); }
  void set_wait_hook(Text_inbuf::Wait_hook hook, void* context) {
    buffer_.set_wait_hook(hook, context);
  }
  void show_before_wait(std::ostream* out) { buffer_.show_before_wait(out); }
  std::ostream* shown_before_wait() const {
    return buffer_.shown_before_wait();
  }
  Text_inbuf* buffer() { return &buffer_; }

  // Reads a line into `line` exactly as std::getline(*this, line) does (the
  // same characters taken, the same states set); returns !fail(). Taken
  // from the buffer in one piece where the line stands in it whole.
  bool read_line(std::string& line);
  // get() and peek() as the stream's own, the same states set, without a
  // sentry's cost while the stream is good and tied to nothing.
  int get_char();
  int peek_char();

 private:
  Text_inbuf buffer_;
};

#endif  // FITNESS_UPDATE_TEXT_INPUT_H_
