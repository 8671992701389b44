/*
 * Buffers text for a POSIX descriptor and writes it out when the buffer fills or the stream is
 * flushed. Both paths go through write_out(), but only flush() moves flushed_ up to written_,
 * which marks how much of the file is complete. After a failed write, a file that open() opened is
 * cut back to that mark, and failed_ refuses further output until another open() succeeds.
 * Text_output wraps the buffer as a stream and turns failures of open and close into stream state.
 */
#include "text_output.h"

#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

Text_outbuf::Text_outbuf() {
  setp(buffer_.data(), buffer_.data() + buffer_.size());
}

Text_outbuf::Text_outbuf(int fd) : Text_outbuf() { fd_ = fd; }

Text_outbuf::~Text_outbuf() { close(); }

bool Text_outbuf::open(const char* path) {
  close();
  int fd = ::open(path, O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
  if (fd < 0) {
    error_ = errno;
    failed_ = true;
    return false;
  }
  fd_ = fd;
  owns_fd_ = true;
  failed_ = false;
  error_ = 0;
  // O_TRUNC has emptied the file, so both lengths count from zero.
  written_ = flushed_ = 0;
  return true;
}

bool Text_outbuf::close() {
  bool ok = flush();
  // An error from closing is recorded only when the flush succeeded, so the first reason is kept.
  if (owns_fd_ && ::close(fd_) != 0 && ok) {
    error_ = errno;
    ok = false;
  }
  if (owns_fd_) fd_ = -1;
  owns_fd_ = false;
  return ok;
}

bool Text_outbuf::write_out() {
  const char* from = pbase();
  const char* end = pptr();
  setp(buffer_.data(), buffer_.data() + buffer_.size());
  if (failed_) return false;
  if (fd_ < 0) {
    failed_ = from != end;
    return !failed_;
  }
  while (from < end) {
    ssize_t n = ::write(fd_, from, static_cast<std::size_t>(end - from));
    // A signal interrupted the call before anything was written; the same bytes are tried again.
    if (n < 0 && errno == EINTR) continue;
    if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
      // Another program left the descriptor non-blocking: wait as usual.
      pollfd ready = {fd_, POLLOUT, 0};
      (void)::poll(&ready, 1, -1);
      continue;
    }
    if (n <= 0) {
      // A write that takes nothing sets no errno, so EIO stands in as the reason.
      error_ = n < 0 ? errno : EIO;
      failed_ = true;
      // A descriptor given at construction is never truncated, as its file was not opened here.
      if (owns_fd_ && written_ != flushed_) (void)::ftruncate(fd_, flushed_);
      return false;
    }
    from += n;
    written_ += n;
  }
  return true;
}

Text_outbuf::int_type Text_outbuf::overflow(int_type c) {
  // The buffer is empty after success, so there is room for `c`; eof as `c` only asks for the
  // writing.
  if (!write_out()) return traits_type::eof();
  if (!traits_type::eq_int_type(c, traits_type::eof())) {
    *pptr() = traits_type::to_char_type(c);
    pbump(1);
  }
  return traits_type::not_eof(c);
}

bool Text_outbuf::flush() {
  if (!write_out()) return false;
  flushed_ = written_;
  return true;
}

std::streamsize Text_outbuf::xsputn(const char* data, std::streamsize size) {
  if (size <= epptr() - pptr()) {  // the usual case: it fits
    std::memcpy(pptr(), data, static_cast<std::size_t>(size));
    pbump(static_cast<int>(size));
    return size;
  }
  return std::streambuf::xsputn(data, size);
}

int Text_outbuf::sync() { return flush() ? 0 : -1; }

Text_output::Text_output() : std::ostream(nullptr) { init(&buffer_); }

Text_output::Text_output(int fd) : std::ostream(nullptr), buffer_(fd) {
  init(&buffer_);
}

void Text_output::open(const char* path) {
  if (!buffer_.open(path)) setstate(failbit);
}

void Text_output::close() {
  if (!buffer_.close()) setstate(badbit);
}
