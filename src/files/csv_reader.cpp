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
// a bounded prefix; a blank inside the field keeps its own byte.
class Field_builder {
 public:
  explicit Field_builder(Csv_field& field) : field_(field) {
    field_.text.clear();
    field_.size = 0;
  }
  void add(char c) {
    if (is_blank(c)) {
      if (field_.size > 0) blanks_.push_back(c);
      return;
    }
    if (!blanks_.empty()) keep_blanks();
    if (field_.text.size() < Csv_field::kKept) field_.text.push_back(c);
    ++field_.size;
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
      if (field_.size > 0) blanks_.append(bytes);
      return;
    }
    const std::size_t first =
        field_.size > 0 ? 0 : bytes.find_first_not_of(kBlanks);
    keep_blanks();
    keep(bytes.substr(first, last + 1 - first));
    blanks_.assign(bytes.substr(last + 1));
  }

 private:
  void keep_blanks() {
    keep(blanks_);
    blanks_.clear();
  }
  void keep(std::string_view bytes) {
    const std::size_t room = Csv_field::kKept - field_.text.size();
    field_.text.append(bytes.substr(0, std::min(room, bytes.size())));
    field_.size += bytes.size();
  }

  Csv_field& field_;
  std::string blanks_;  // since the last byte that is not blank
};

}  // namespace

Csv_reader::Csv_reader(int fd) : fd_(fd) {}

Csv_reader::Csv_reader(std::string bytes, std::size_t block_size)
    : from_bytes_(true),
      bytes_(std::move(bytes)),
      block_size_(std::max<std::size_t>(block_size, 1)) {}

Csv_reader::~Csv_reader() {
  if (owns_fd_) {
    platform::Error ignored;  // read only: nothing to lose
    (void)platform::close(fd_, &ignored);
  }
}

namespace {

Failure failed(const std::string& path, const platform::Error& error) {
  Failure failure;
  failure.what = Failure::What::kOpenToReadFailed;
  failure.file = path;
  failure.error = error;
  return failure;
}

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
  if (fd < 0) return failed(path, error);
  if (owns_fd_) (void)platform::close(fd_, &error);
  fd_ = fd;
  owns_fd_ = true;
  from_bytes_ = false;
  platform::File_info info;
  if (!platform::file_info(fd_, &info, &error)) return failed(path, error);
  if (!info.regular) return no_ordinary_file(path, info.kind);
  return std::nullopt;
}

bool Csv_reader::reads_file_of(int fd) const {
  return !from_bytes_ && fd_ >= 0 && fd >= 0 && platform::same_file(fd_, fd);
}

bool Csv_reader::rewind(platform::Error* error) {
  begin_ = end_ = 0;
  at_end_ = false;
  error_ = {};
  record_number_ = 0;
  if (from_bytes_) {
    bytes_pos_ = 0;
    return true;
  }
  return platform::seek(fd_, 0, error);
}

bool Csv_reader::fill() {
  if (at_end_) return false;
  if (!buffer_) buffer_.reset(new char[block_size_]);
  begin_ = end_ = 0;
  if (from_bytes_) {
    std::size_t n = std::min(block_size_, bytes_.size() - bytes_pos_);
    std::copy_n(bytes_.data() + bytes_pos_, n, buffer_.get());
    bytes_pos_ += n;
    end_ = n;
  } else {
    std::int64_t n =
        platform::read_some(fd_, buffer_.get(), block_size_, &error_);
    end_ = n > 0 ? static_cast<std::size_t>(n) : 0;
  }
  if (end_ == 0) at_end_ = true;
  return end_ > 0;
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
  separator_ = ',';
  if (!rewind(error)) return false;
  std::string head;
  for (int c; head.size() < kRosterHeadSize && (c = get()) != kNoByte;) {
    head.push_back(static_cast<char>(c));
    if (c == '\n' || c == '\r') break;
  }
  if (error_.failed()) {
    *error = error_;
    return false;
  }
  utf16_ = saved_as_utf16(head);
  byte_order_mark_ = head.compare(0, 3, "\xEF\xBB\xBF") == 0;
  return restart(error) && tell_separator(error) && restart(error);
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
  for (int c;
       records_read < kRecordsToTellSeparator && (c = get()) != kNoByte;) {
    const bool line_end = c == '\n' || c == '\r';
    if (state == kQuoted) {
      if (c == '"') state = kClosed;
      continue;
    }
    if (c == '"') {
      // Opens a field, or doubles the quote that seemed to close it.
      state = state == kFieldStart || state == kClosed ? kQuoted : kUnquoted;
      continue;
    }
    bool ends_field = c == ',' || c == ';' || c == '\t' || line_end;
    state = ends_field ? kFieldStart : kUnquoted;
    for (int i = 0; i < 3; ++i) in_record[i] += c == kSeparators[i];
    if (line_end) {
      bool any = false;
      for (int i = 0; i < 3; ++i) {
        any = any || in_record[i] > 0;
        records[i] += in_record[i] > 0;
        totals[i] += in_record[i];
        in_record[i] = 0;
      }
      records_read += any;
    }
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
  separator_ = kSeparators[chosen];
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
  int c = get();
  if (c == kNoByte) {
    if (error_.failed()) {
      *error = error_;
      return Result::kReadFailed;
    }
    return Result::kEnd;
  }
  ++record_number_;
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
    Field_builder builder(field);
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
  if (!start(&error)) return failed(path, error);
  return std::nullopt;
}

Outcome Csv_reader::restart(const std::string& path) {
  platform::Error error;
  if (!restart(&error)) return failed(path, error);
  return std::nullopt;
}
