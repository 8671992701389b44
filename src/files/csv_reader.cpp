// A CSV file read record by record, as spreadsheets write it.

#include "csv_reader.h"

#include <algorithm>
#include <cstring>
#include <utility>

#include "characters.h"
#include "platform.h"
#include "roster_encoding.h"

namespace {

// Builds a Csv_field from its bytes, dropping its outer blanks and keeping
// a bounded prefix; a blank inside the field keeps its own byte. The field
// holds its text once finish() is called.
class Field_builder {
 public:
  void add(char c) {
    if (is_blank(c)) {
      if (size_ > 0) blanks_.push_back(c);
      return;
    }
    if (!blanks_.empty()) keep_blanks();
    if (text_.size() < Csv_field::kKept) text_.push_back(c);
    ++size_;
  }
  void add(std::string_view bytes) {
    if (bytes.empty()) return;
    if (blanks_.empty() && !is_blank(bytes.front()) &&
        !is_blank(bytes.back())) {
      keep(bytes);  // most runs: no blanks to drop or to hold
      return;
    }
    constexpr std::string_view kBlanks = " \t";
    const std::size_t last = bytes.find_last_not_of(kBlanks);
    if (last == std::string_view::npos) {
      if (size_ > 0) blanks_.append(bytes);
      return;
    }
    const std::size_t first = size_ > 0 ? 0 : bytes.find_first_not_of(kBlanks);
    keep_blanks();
    keep(bytes.substr(first, last + 1 - first));
    blanks_.assign(bytes.substr(last + 1));
  }
  void finish(Csv_field& field) const {
    field.hold(text_);
    field.size = size_;
  }

 private:
  void keep_blanks() {
    keep(blanks_);
    blanks_.clear();
  }
  void keep(std::string_view bytes) {
    const std::size_t room = Csv_field::kKept - text_.size();
    text_.append(bytes.substr(0, std::min(room, bytes.size())));
    size_ += bytes.size();
  }

  std::string text_;  // the first kKept bytes
  std::size_t size_ = 0;
  std::string blanks_;  // since the last byte that is not blank
};

// What each byte is to telling the separator: the index of a separator in
// {',', ';', '\t'} (the order on a tie), or one of these.
enum : unsigned char { kOtherByte = 3, kQuoteByte, kLineEndByte };
const std::array<unsigned char, 256>& separator_kinds() {
  static const std::array<unsigned char, 256> kinds = [] {
    std::array<unsigned char, 256> bytes{};
    bytes.fill(kOtherByte);
    bytes[','] = 0;
    bytes[';'] = 1;
    bytes['\t'] = 2;
    bytes['"'] = kQuoteByte;
    bytes['\n'] = bytes['\r'] = kLineEndByte;
    return bytes;
  }();
  return kinds;
}

bool holds_more_than_blanks(const char* from, const char* to) {
  for (; from != to; ++from) {
    if (!is_blank(*from)) return true;
  }
  return false;
}

// Copies `size` bytes, most often a few between two quotes: those a byte
// at a time, without a call.
inline void copy_bytes(char* into, const char* from, std::size_t size) {
  if (size > 16) {
    std::memcpy(into, from, size);
    return;
  }
  for (std::size_t i = 0; i < size; ++i) into[i] = from[i];
}

// One record's walk through the reader's buffer, from `at`.
struct Record_scan {
  enum class Quoted { kTaken, kNeedMore, kOpen };

  const char* bytes = nullptr;
  std::size_t end = 0;  // bytes[end] is a line end
  bool more = false;    // bytes may follow those read
  const bool* ends_run = nullptr;
  char* joined = nullptr;  // room for the record's fields, quotes out
  std::size_t at = 0;
  std::size_t put = 0;  // where `joined` is free

  // Where the unquoted run from `from` ends: at a separator, a line end or
  // the end of the bytes read.
  std::size_t run_end(std::size_t from) const {
    while (!ends_run[static_cast<unsigned char>(bytes[from])]) ++from;
    return from;
  }

  // The first quote from `from` on, or nullptr when none was read. Most
  // quoted cells are short: their next quote is looked for byte by byte
  // before the rest is searched.
  const char* next_quote(std::size_t from) const {
    const std::size_t near = std::min(end, from + 16);
    for (; from < near; ++from) {
      if (bytes[from] == '"') return bytes + from;
    }
    if (from == end) return nullptr;
    return static_cast<const char*>(std::memchr(bytes + from, '"', end - from));
  }

  // Takes the field that opens with the quote at `at`: its inside up to
  // the closing quote, then what follows that up to the field's end, into
  // *text and *size (put together in `joined` where they do not stand so)
  // for a field `kept`; for another only *blanks_only, whether it holds
  // nothing but blanks. kNeedMore when more bytes must be read to tell,
  // kOpen when the input ends inside the quotes.
  Quoted quoted(bool kept, const char** text, std::size_t* size,
                bool* blanks_only) {
    char* into = nullptr;
    for (std::size_t from = at + 1;;) {
      const char* const quote = next_quote(from);
      if (quote == nullptr) return more ? Quoted::kNeedMore : Quoted::kOpen;
      const auto close = static_cast<std::size_t>(quote - bytes);
      if (close + 1 == end && more) return Quoted::kNeedMore;
      const bool doubled = close + 1 < end && bytes[close + 1] == '"';
      if (!kept) {
        *blanks_only = *blanks_only && !doubled &&
                       !holds_more_than_blanks(bytes + from, bytes + close);
        if (doubled) {
          from = close + 2;
          continue;
        }
        at = run_end(close + 1);
        *blanks_only = *blanks_only &&
                       !holds_more_than_blanks(bytes + close + 1, bytes + at);
        return Quoted::kTaken;
      }
      if (!doubled && into == nullptr) {
        at = run_end(close + 1);
        if (at == close + 1) {  // "TEXT" alone
          *text = bytes + from;
          *size = close - from;
          return Quoted::kTaken;
        }
      }
      // Never more than the record's bytes: it fits.
      if (into == nullptr) into = joined + put;
      copy_bytes(into + *size, bytes + from, close - from);
      *size += close - from;
      if (doubled) {
        into[(*size)++] = '"';
        from = close + 2;
        continue;
      }
      at = run_end(close + 1);
      copy_bytes(into + *size, bytes + close + 1, at - close - 1);
      *size += at - close - 1;
      *text = into;
      put += *size;
      return Quoted::kTaken;
    }
  }
};

}  // namespace

Csv_reader::Csv_reader() { set_separator(','); }

Csv_reader::Csv_reader(int fd) : fd_(fd) { set_separator(','); }

Csv_reader::Csv_reader(std::string bytes, std::size_t block_size)
    : from_bytes_(true),
      bytes_(std::move(bytes)),
      block_size_(std::max<std::size_t>(block_size, 1)),
      capacity_(2 * block_size_) {
  set_separator(',');
}

Csv_reader::~Csv_reader() {
  if (owns_fd_) {
    platform::Error ignored;  // read only: nothing to lose
    (void)platform::close(fd_, &ignored);
  }
}

namespace {

Failure no_ordinary_file(const std::string& path, platform::File_kind kind) {
  Failure failure;
  failure.what = Failure::What::kCsvNotAFile;
  failure.file = path;
  failure.kind = kind;
  return failure;
}

}  // namespace

Outcome Csv_reader::open(const std::string& path) {
  platform::Error error;
  int fd = platform::open_for_reading(path.c_str(), &error);
  if (fd < 0 && error.kind == platform::Error_kind::kIsSocket) {
    return no_ordinary_file(path, platform::File_kind::kSocket);
  }
  if (fd < 0) return failed(Failure::What::kOpenToReadFailed, path, error);
  if (owns_fd_) (void)platform::close(fd_, &error);
  fd_ = fd;
  owns_fd_ = true;
  from_bytes_ = false;
  platform::File_info info;
  if (!platform::file_info(fd_, &info, &error))
    return failed(Failure::What::kOpenToReadFailed, path, error);
  if (!info.regular) return no_ordinary_file(path, info.kind);
  // A small file's records fit in a buffer of its size; one that grows
  // meanwhile is still read whole, its longer records a byte at a time.
  constexpr std::size_t kLeast = 4096;
  const auto size =
      static_cast<std::uint64_t>(std::max<std::int64_t>(info.size, 0));
  capacity_ = size < 2 * block_size_ - kLeast
                  ? std::max(kLeast, static_cast<std::size_t>(size) + 1)
                  : 2 * block_size_;
  buffer_.reset();
  joined_.reset();
  begin_ = end_ = 0;
  return std::nullopt;
}

bool Csv_reader::reads_file_of(int fd) const {
  return !from_bytes_ && fd_ >= 0 && fd >= 0 && platform::same_file(fd_, fd);
}

void Csv_reader::set_separator(char separator) {
  separator_ = separator;
  ends_run_.fill(false);
  for (char c : {separator, '\n', '\r'}) {
    ends_run_[static_cast<unsigned char>(c)] = true;
  }
}

bool Csv_reader::rewind(platform::Error* error) {
  begin_ = end_ = 0;
  at_end_ = false;
  from_start_ = true;
  error_ = {};
  record_number_ = 0;
  if (from_bytes_) {
    bytes_pos_ = 0;
    return true;
  }
  return platform::seek(fd_, 0, error);
}

bool Csv_reader::fill() {
  if (end_ > 0) from_start_ = false;
  begin_ = end_ = 0;
  return read_more() && end_ > 0;
}

bool Csv_reader::read_more() {
  if (!buffer_) buffer_.reset(new char[capacity_ + 1]);
  if (begin_ > 0) {
    from_start_ = false;
    std::memmove(buffer_.get(), buffer_.get() + begin_, end_ - begin_);
    end_ -= begin_;
    begin_ = 0;
  }
  buffer_[end_] = '\n';  // ends every run that reaches the end
  if (at_end_) return false;
  const std::size_t room = std::min(block_size_, capacity_ - end_);
  if (room == 0) return false;
  std::size_t n = 0;
  if (from_bytes_) {
    n = std::min(room, bytes_.size() - bytes_pos_);
    std::copy_n(bytes_.data() + bytes_pos_, n, buffer_.get() + end_);
    bytes_pos_ += n;
  } else {
    std::int64_t got =
        platform::read_some(fd_, buffer_.get() + end_, room, &error_);
    n = got > 0 ? static_cast<std::size_t>(got) : 0;
  }
  if (n == 0) at_end_ = true;
  end_ += n;
  buffer_[end_] = '\n';
  return true;
}

int Csv_reader::get() {
  if (begin_ == end_ && !fill()) return kNoByte;
  return static_cast<unsigned char>(buffer_[begin_++]);
}

int Csv_reader::peek() {
  if (begin_ == end_ && !fill()) return kNoByte;
  return static_cast<unsigned char>(buffer_[begin_]);
}

bool Csv_reader::line_end_follows(int c) { return c == '\n' || c == '\r'; }

std::string_view Csv_reader::run_ahead(bool quoted) {
  if (begin_ == end_ && !fill()) return {};
  const char* from = buffer_.get() + begin_;
  const std::size_t available = end_ - begin_;
  std::size_t n = 0;
  if (quoted) {
    const void* quote = std::memchr(from, '"', available);
    n = quote != nullptr
            ? static_cast<std::size_t>(static_cast<const char*>(quote) - from)
            : available;
  } else {
    while (n < available && from[n] != separator_ &&
           !line_end_follows(static_cast<unsigned char>(from[n]))) {
      ++n;
    }
  }
  begin_ += n;
  return {from, n};
}

bool Csv_reader::start(platform::Error* error) {
  utf16_ = false;
  byte_order_mark_ = false;
  set_separator(',');
  if (!rewind(error)) return false;
  // The bytes up to the first line end, that one included, or as many as
  // the roster's head.
  std::string head;
  while (head.size() < kRosterHeadSize && (begin_ < end_ || fill())) {
    const char* const from = buffer_.get() + begin_;
    const std::size_t room =
        std::min(end_ - begin_, kRosterHeadSize - head.size());
    std::size_t n = 0;
    while (n < room && from[n] != '\n' && from[n] != '\r') ++n;
    const bool line_end = n < room;
    n += line_end ? 1 : 0;
    head.append(from, n);
    begin_ += n;
    if (line_end) break;
  }
  if (error_.failed()) {
    *error = error_;
    return false;
  }
  utf16_ = saved_as_utf16(head);
  byte_order_mark_ = head.compare(0, 3, "\xEF\xBB\xBF") == 0;
  return back_to_start(error) && tell_separator(error) && back_to_start(error);
}

bool Csv_reader::back_to_start(platform::Error* error) {
  if (!from_start_ || error_.failed()) return restart(error);
  begin_ = byte_order_mark_ ? std::min<std::size_t>(3, end_) : 0;
  record_number_ = 0;
  return true;
}

bool Csv_reader::tell_separator(platform::Error* error) {
  // The first records that hold a separator outside quotes tell which: the
  // one that most of them hold, and of those the one they hold most often,
  // so that a title row with commas in it ("Klasse 4b, Sport;;;") does not
  // outvote the semicolons of the rows below it.
  enum { kFieldStart, kUnquoted, kQuoted, kClosed } state = kFieldStart;
  constexpr char kSeparators[] = {',', ';', '\t'};  // the order on a tie
  std::size_t in_record[3] = {0, 0, 0};
  std::size_t records[3] = {0, 0, 0};
  std::size_t totals[3] = {0, 0, 0};
  std::size_t records_read = 0;
  const std::array<unsigned char, 256>& kinds = separator_kinds();
  while (records_read < kRecordsToTellSeparator && (begin_ < end_ || fill())) {
    const char* at = buffer_.get() + begin_;
    const char* const stop = buffer_.get() + end_;
    for (; at != stop && records_read < kRecordsToTellSeparator; ++at) {
      const unsigned char kind = kinds[static_cast<unsigned char>(*at)];
      if (state == kQuoted) {
        if (kind == kQuoteByte) state = kClosed;
        continue;
      }
      if (kind == kOtherByte) {
        state = kUnquoted;
        continue;
      }
      if (kind == kQuoteByte) {
        // Opens a field, or doubles the quote that seemed to close it.
        state = state == kFieldStart || state == kClosed ? kQuoted : kUnquoted;
        continue;
      }
      state = kFieldStart;
      if (kind != kLineEndByte) {
        ++in_record[kind];
        continue;
      }
      bool any = false;
      for (int i = 0; i < 3; ++i) {
        any = any || in_record[i] > 0;
        records[i] += in_record[i] > 0;
        totals[i] += in_record[i];
        in_record[i] = 0;
      }
      records_read += any;
    }
    begin_ = static_cast<std::size_t>(at - buffer_.get());
  }
  if (error_.failed()) {
    *error = error_;
    return false;
  }
  for (int i = 0; i < 3; ++i) {  // a last record without its line end
    records[i] += in_record[i] > 0;
    totals[i] += in_record[i];
  }
  int chosen = 0;
  for (int i = 1; i < 3; ++i) {
    if (records[i] > records[chosen] ||
        (records[i] == records[chosen] && totals[i] > totals[chosen])) {
      chosen = i;
    }
  }
  set_separator(kSeparators[chosen]);
  return true;
}

bool Csv_reader::restart(platform::Error* error) {
  if (!rewind(error)) return false;
  if (byte_order_mark_) {
    get(), get(), get();
  }
  return true;
}

Csv_reader::Result Csv_reader::next(Csv_record& record,
                                    platform::Error* error) {
  record.field_count = 0;
  if (begin_ == end_ && !fill()) {
    if (error_.failed()) {
      *error = error_;
      return Result::kReadFailed;
    }
    return Result::kEnd;
  }
  ++record_number_;
  for (;;) {
    const Found found = find_record(record);
    if (found == Found::kNeedMore) {
      if (read_more()) continue;
      return next_held(record, error);  // longer than the buffer
    }
    if (error_.failed()) {
      *error = error_;
      return Result::kReadFailed;
    }
    return found == Found::kRecord ? Result::kRecord : Result::kOpenQuote;
  }
}

namespace {

// Drops the blanks at either end of the field [*text, *text + *size).
inline void drop_outer_blanks(const char** text, std::size_t* size) {
  const char* from = *text;
  std::size_t n = *size;
  if (n == 0 || (!is_blank(from[0]) && !is_blank(from[n - 1]))) return;
  while (n > 0 && is_blank(from[0])) ++from, --n;
  while (n > 0 && is_blank(from[n - 1])) --n;
  *text = from;
  *size = n;
}

// Field `index` of `fields` (*held of them in use, one more made when
// needed) becomes the `size` bytes at `text`, a bounded prefix of them
// kept.
inline void keep_field(std::vector<Csv_field>& fields, std::size_t index,
                       std::size_t* held, const char* text, std::size_t size) {
  if (index == *held) {
    fields.emplace_back();
    ++*held;
  }
  Csv_field& field = fields[index];
  field.size = size;
  field.text = std::string_view(text, std::min(size, Csv_field::kKept));
}

}  // namespace

Csv_reader::Found Csv_reader::find_record(Csv_record& record) {
  if (!joined_) joined_.reset(new char[capacity_]);
  const char* const bytes = buffer_.get();
  const std::size_t end = end_;  // bytes[end] is a line end
  const bool more = !at_end_;
  const bool* const ends_run = ends_run_.data();
  const char separator = separator_;
  std::vector<Csv_field>& fields = record.fields;
  std::size_t held = fields.size();
  std::size_t at = begin_;
  std::size_t put = 0;  // where joined_ is free
  std::size_t count = 0;
  bool empty = true;
  for (;; ++count) {
    const bool kept = count < Csv_record::kKeptFields;
    const char* text = bytes + at;  // the field's bytes, its quotes out
    std::size_t size = 0;
    if (bytes[at] == '"') {
      Record_scan scan{bytes, end, more, ends_run, joined_.get(), at, put};
      bool blanks_only = true;
      const Record_scan::Quoted quoted =
          scan.quoted(kept, &text, &size, &blanks_only);
      if (quoted == Record_scan::Quoted::kNeedMore) return Found::kNeedMore;
      if (quoted == Record_scan::Quoted::kOpen) {
        open_quote_field_ = count;
        record.field_count = count + 1;
        begin_ = end;
        return Found::kOpenQuote;
      }
      at = scan.at;
      put = scan.put;
      if (!blanks_only) empty = false;
    } else {
      while (!ends_run[static_cast<unsigned char>(bytes[at])]) ++at;
      size = static_cast<std::size_t>(bytes + at - text);
    }
    if (at == end && more) return Found::kNeedMore;
    drop_outer_blanks(&text, &size);
    if (size > 0) empty = false;
    if (kept) keep_field(fields, count, &held, text, size);
    const char c = bytes[at];
    if (at < end && c == separator) {
      ++at;
      continue;
    }
    if (at < end && c == '\r') {
      if (at + 1 == end && more) return Found::kNeedMore;
      ++at;
      if (at < end && bytes[at] == '\n') ++at;  // CR LF is one line end
    } else if (at < end) {
      ++at;  // LF
    }
    ++count;
    break;
  }
  begin_ = at;
  record.field_count = count;
  if (held > count) fields.resize(count);
  record.empty = empty;
  return Found::kRecord;
}

Csv_reader::Result Csv_reader::next_held(Csv_record& record,
                                         platform::Error* error) {
  int c = get();
  record.empty = true;
  Csv_field ignored;
  for (;;) {
    std::size_t index = record.field_count++;
    if (index < Csv_record::kKeptFields && index >= record.fields.size()) {
      record.fields.emplace_back();
    }
    // Fields past the kept ones are read into one that is thrown away.
    Csv_field& field =
        index < Csv_record::kKeptFields ? record.fields[index] : ignored;
    Field_builder builder;
    if (c == '"') {
      for (;;) {
        for (std::string_view run = run_ahead(true); !run.empty();
             run = run_ahead(true)) {
          builder.add(run);
        }
        c = get();
        if (c == kNoByte) {
          if (error_.failed()) {
            *error = error_;
            return Result::kReadFailed;
          }
          open_quote_field_ = index;
          return Result::kOpenQuote;
        }
        if (c == '"') {
          c = get();
          if (c != '"') break;
        }
        builder.add(static_cast<char>(c));
      }
    }
    while (c != kNoByte && c != separator_ && !line_end_follows(c)) {
      builder.add(static_cast<char>(c));
      for (std::string_view run = run_ahead(false); !run.empty();
           run = run_ahead(false)) {
        builder.add(run);
      }
      c = get();
    }
    builder.finish(field);
    if (field.size > 0) record.empty = false;
    if (c == separator_) {
      c = get();
      continue;
    }
    record.fields.resize(std::min(record.field_count, record.fields.size()));
    if (c == '\r' && peek() == '\n') get();  // CR LF is one line end
    if (error_.failed()) {
      *error = error_;
      return Result::kReadFailed;
    }
    return Result::kRecord;
  }
}

Outcome Csv_reader::start(const std::string& path) {
  platform::Error error;
  if (!start(&error))
    return failed(Failure::What::kOpenToReadFailed, path, error);
  return std::nullopt;
}

Outcome Csv_reader::restart(const std::string& path) {
  platform::Error error;
  if (!restart(&error))
    return failed(Failure::What::kOpenToReadFailed, path, error);
  return std::nullopt;
}
