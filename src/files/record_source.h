#ifndef FITNESS_UPDATE_RECORD_SOURCE_H_
#define FITNESS_UPDATE_RECORD_SOURCE_H_

#include <cstddef>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "failure.h"
#include "platform.h"

// The records that --import reads its students from: the rows of a CSV
// file (csv_reader.h) or of a workbook's first sheet (xlsx_reader.h), each
// a list of fields as text.

// One field of a record, its outer blanks (spaces and tabs) dropped.
struct Csv_field {
  // Bytes kept of a longer field: room for a name of 25 bytes written as
  // kept text (kept_text.h), each byte as CHAR(N).
  static constexpr std::size_t kKept = 512;

  // The first kKept bytes of the field: in the source's buffer, valid until
  // its next read, or held by the field itself (hold()), valid as long as
  // the field or a copy of it.
  std::string_view text;
  std::size_t size = 0;  // the field's length, beyond kKept too
  bool complete() const { return size == text.size(); }

  // Makes `text` the field's own copy of `bytes`.
  void hold(std::string_view bytes) {
    held_.assign(bytes.data(), bytes.size());
    text = held_;
  }

  Csv_field() = default;
  Csv_field(const Csv_field& other) : size(other.size), held_(other.held_) {
    text = other.holds_text() ? std::string_view(held_) : other.text;
  }
  Csv_field(Csv_field&& other) noexcept : size(other.size) {
    const bool held = other.holds_text();
    held_ = std::move(other.held_);
    text = held ? std::string_view(held_) : other.text;
  }
  Csv_field& operator=(const Csv_field& other) {
    if (this != &other) {
      size = other.size;
      held_ = other.held_;
      text = other.holds_text() ? std::string_view(held_) : other.text;
    }
    return *this;
  }
  Csv_field& operator=(Csv_field&& other) noexcept {
    if (this != &other) {
      const bool held = other.holds_text();
      size = other.size;
      held_ = std::move(other.held_);
      text = held ? std::string_view(held_) : other.text;
    }
    return *this;
  }
  ~Csv_field() = default;

 private:
  bool holds_text() const {
    return !text.empty() && text.data() == held_.data();
  }

  std::string held_;
};

struct Csv_record {
  static constexpr std::size_t kKeptFields = 8;

  std::vector<Csv_field> fields;  // the first kKeptFields fields
  std::size_t field_count = 0;    // all of them
  // Whether every field is empty, as a blank line or a spreadsheet's empty
  // row (";;;") gives.
  bool empty = true;
};

class Record_source {
 public:
  enum class Result { kRecord, kEnd, kOpenQuote, kReadFailed };

  virtual ~Record_source() = default;

  // Opens the file `path` for reading, to be closed when the source is
  // destroyed. Fails naming `path` when it cannot be opened or is no
  // ordinary file.
  [[nodiscard]] virtual Outcome open(const std::string& path) = 0;
  // Whether the file read is the file open on `fd` (through a link, say).
  virtual bool reads_file_of(int fd) const = 0;
  // Reads from the start to tell how the file is written and leaves the
  // source at its first record; restart() goes back there to read it
  // again. Each fails naming `path` when the file cannot be read
  // (kOpenToReadFailed) or is not what its name says (a workbook that is
  // none, or a damaged one).
  [[nodiscard]] virtual Outcome start(const std::string& path) = 0;
  [[nodiscard]] virtual Outcome restart(const std::string& path) = 0;
  // Whether the file is UTF-16 text, which the import refuses.
  virtual bool utf16() const { return false; }
  // The separator of the fields: a decimal comma is read as a point where
  // it is not a comma; '\0' for a workbook, which has none.
  virtual char separator() const = 0;
  // Replaces `record` by the next record: kEnd when none is left,
  // kOpenQuote when a field's quote is never closed (open_quote_field()
  // tells which, from 0), kReadFailed with *error set. The record is
  // complete only on kRecord.
  virtual Result next(Csv_record& record, platform::Error* error) = 0;
  // The failure after a next() that gave kReadFailed with `error`: by
  // default the system's (kOpenToReadFailed), naming `path`.
  virtual Failure read_failure(const std::string& path,
                               const platform::Error& error) const;
  // The number of the record that next() read last, from 1, empty records
  // included.
  virtual std::size_t record_number() const = 0;
  virtual std::size_t open_quote_field() const { return 0; }
};

#endif  // FITNESS_UPDATE_RECORD_SOURCE_H_
