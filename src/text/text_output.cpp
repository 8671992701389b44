// A text output stream buffer over a descriptor.

#include "text_output.h"

#include <cstring>

#include "platform.h"

Text_outbuf::Text_outbuf() : crlf_(platform::native_line_end() == "\r\n") {
  // The put area spans the whole array, so overflow() is reached only once it is full.
  setp(buffer_.data(), buffer_.data() + buffer_.size());
}

Text_outbuf::Text_outbuf(int fd) : Text_outbuf() { fd_ = fd; }

Text_outbuf::~Text_outbuf() { (void)close(); }

void Text_outbuf::attach(int fd, std::int64_t length) {
  (void)close();
  fd_ = fd;
  // Marks a descriptor that came from attach(): write_bytes() may cut its file back, and close()
  // lets go of it.
  cut_back_ = true;
  failed_ = false;
  error_ = {};
  // Both start at the file's present length, so a cut after a failed first flush keeps what stood
  // there before.
  written_ = flushed_ = length;
}

bool Text_outbuf::cut_to(std::int64_t length) {
  // Pending bytes go out first; left in the buffer, they would land after the cut.
  if (!flush()) return false;
  if (fd_ < 0 || !platform::cut_to(fd_, length, &error_)) {
    failed_ = true;
    return false;
  }
  written_ = flushed_ = length;
  return true;
}

bool Text_outbuf::close() {
  bool ok = flush();
  if (cut_back_) fd_ = -1;  // a descriptor given at construction stays
  cut_back_ = false;
  return ok;
}

bool Text_outbuf::write_bytes(const char* from, const char* end) {
  // The system may take only part of the bytes, so each pass goes on from where the last write
  // stopped.
  while (from < end) {
    std::int64_t n = platform::write_some(
        fd_, from, static_cast<std::size_t>(end - from), &error_);
    if (n < 0) {
      failed_ = true;
      platform::Error ignored;
      // Equal lengths mean that nothing since the last complete flush reached the file, and there
      // is nothing to cut.
      if (cut_back_ && written_ != flushed_) {
        (void)platform::cut_to(fd_, flushed_, &ignored);
      }
      return false;
    }
    if (written_hook_ != nullptr) {
      written_hook_(written_context_, from, static_cast<std::size_t>(n));
    }
    from += n;
    written_ += n;
  }
  return true;
}

bool Text_outbuf::write_out() {
  const char* from = pbase();
  const char* end = pptr();
  // Empties the buffer before writing, whatever the outcome; `from` and `end` still mark the old
  // bytes, which stay in place until new ones are put.
  setp(buffer_.data(), buffer_.data() + buffer_.size());
  if (failed_) return false;
  if (fd_ < 0) {
    // Without a descriptor only an empty buffer succeeds, so closing an unused stream is no
    // failure.
    failed_ = from != end;
    return !failed_;
  }
  if (!crlf_) return write_bytes(from, end);
  expanded_.clear();
  // Copies the stretches between line feeds whole: "a\nb" becomes "a\r\nb", the last stretch
  // ending the loop.
  for (const char* p = from; p < end;) {
    const auto* lf = static_cast<const char*>(
        std::memchr(p, '\n', static_cast<std::size_t>(end - p)));
    const char* stop = lf != nullptr ? lf : end;
    expanded_.append(p, stop);
    if (lf == nullptr) break;
    expanded_ += "\r\n";
    p = lf + 1;
  }
  return write_bytes(expanded_.data(), expanded_.data() + expanded_.size());
}

Text_outbuf::int_type Text_outbuf::overflow(int_type c) {
  // Makes room without moving flushed_, so a full buffer written in mid-line does not count as a
  // complete flush.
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
  // What fits is at most the buffer's 16 KB, so the narrowing to int below loses nothing.
  if (size <= epptr() - pptr()) {  // the usual case: it fits
    std::memcpy(pptr(), data, static_cast<std::size_t>(size));
    pbump(static_cast<int>(size));
    return size;
  }
  return std::streambuf::xsputn(data, size);
}

int Text_outbuf::sync() { return flush() ? 0 : -1; }

// The base cannot use buffer_ before it is built; init() attaches it afterwards and clears the
// stream's state.
Text_output::Text_output() : std::ostream(nullptr) { init(&buffer_); }

Text_output::Text_output(int fd) : std::ostream(nullptr), buffer_(fd) {
  init(&buffer_);
}

void Text_output::cut_to(std::int64_t length) {
  if (!buffer_.cut_to(length)) setstate(badbit);
}

void Text_output::close() {
  if (!buffer_.close()) setstate(badbit);
}
