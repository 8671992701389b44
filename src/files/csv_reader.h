#ifndef FITNESS_UPDATE_CSV_READER_H_
#define FITNESS_UPDATE_CSV_READER_H_

#include <array>
#include <cstddef>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform.h"
#include "record_source.h"
#include "stop.h"

// A CSV file as spreadsheets write it (RFC 4180), read one record at a time
// through a fixed buffer, so that memory stays flat however long the file:
// a field in double quotes may hold the separator, line ends and doubled
// quotes (""); a record ends in LF, CR LF or a CR alone (Excel's "CSV
// (Macintosh)") outside quotes. Characters after a closing quote, up to the
// next separator or line end, are taken as they stand, and so is a quote inside
// a field that did not start with one.
//
// The separator is a comma, a semicolon or a tab, told from the first
// records that hold any of them outside quotes (kRecordsToTellSeparator):
// the one that most of them hold, on a tie the one they hold most often, on
// a tie again a comma before a semicolon before a tab; a comma when no
// record holds one. A UTF-8 byte order mark is dropped; every other byte is
// kept as it stands, so UTF-8 and Windows-1252 text both pass through
// unchanged.

class Csv_reader : public Record_source {
 public:
  static constexpr std::size_t kBlockSize = std::size_t{64} * 1024;
  static constexpr std::size_t kRecordsToTellSeparator = 20;

  // Reads nothing until open() succeeds.
  Csv_reader();
  // Reads `fd` from its start (it is rewound for each pass); `fd` stays
  // open when the reader is destroyed.
  explicit Csv_reader(int fd);
  // Reads `bytes`, handed out `block_size` bytes at a time.
  explicit Csv_reader(std::string bytes, std::size_t block_size = kBlockSize);
  ~Csv_reader() override;
  Csv_reader(const Csv_reader&) = delete;
  Csv_reader& operator=(const Csv_reader&) = delete;

  // Opens the CSV file `path` for reading, to be closed when the reader is
  // destroyed. Fails naming `path` when it cannot be opened or is no
  // ordinary file (kCsvNotAFile: a pipe, a folder, a device, a socket): it
  // is read twice. A pipe is refused before anything waits on it.
  [[nodiscard]] Outcome open(const std::string& path) override;
  // Whether the file read is the file open on `fd` (through a link, say).
  bool reads_file_of(int fd) const override;

  // Reads from the start to tell how the file is written: whether it is
  // UTF-16 (as saved_as_utf16() in roster_encoding.h tells from its head),
  // whether it starts with a byte order mark, and the separator. Leaves the
  // reader at the first record. Returns false when a read failed, with the
  // platform's error number in *error.
  [[nodiscard]] bool start(platform::Error* error);
  // Goes back to the first record, to read the file again; false as start().
  [[nodiscard]] bool restart(platform::Error* error);
  // start() and restart(), a failed read a failure naming `path`.
  [[nodiscard]] Outcome start(const std::string& path) override;
  [[nodiscard]] Outcome restart(const std::string& path) override;

  bool utf16() const override { return utf16_; }
  char separator() const override { return separator_; }

  // Replaces `record` by the next record. kEnd when none is left; kOpenQuote
  // when the input ends inside quotes, with open_quote_field() telling which
  // field (from 0) the quote opened; kReadFailed with *error set. The record
  // is complete only on kRecord. Its fields' texts lie in the reader's
  // buffer, valid until the next call, where the record fits in it (twice
  // kBlockSize, or a smaller file's size as open() found it); a longer
  // record's fields hold their own.
  Result next(Csv_record& record, platform::Error* error) override;

  // The number of the record that next() read last, from 1, empty records
  // included.
  std::size_t record_number() const override { return record_number_; }
  std::size_t open_quote_field() const override { return open_quote_field_; }

 private:
  enum class Found { kRecord, kOpenQuote, kNeedMore };

  // Sets separator_ from the first records read from where the reader
  // stands, as start() says.
  [[nodiscard]] bool tell_separator(platform::Error* error);
  void set_separator(char separator);
  static constexpr int kNoByte = -1;

  [[nodiscard]] bool rewind(platform::Error* error);
  // restart(), or where the buffer holds the file from its start still,
  // the same without reading it again.
  [[nodiscard]] bool back_to_start(platform::Error* error);
  // The next byte, or kNoByte at the end of the input or on a read failure.
  int get();
  int peek();
  bool fill();
  // Moves the bytes from begin_ on to the buffer's start and reads more
  // after them; false when the buffer is full already. Sets at_end_ when
  // nothing is left to read.
  bool read_more();
  bool line_end_follows(int c);
  // The bytes in the buffer from the next one up to the first that ends a
  // run: a quote in a quoted field (`quoted`), else the separator or a line
  // end; they are taken. Reads a block when the buffer is empty; empty when
  // the next byte ends the run, or at the end of the input.
  std::string_view run_ahead(bool quoted);
  // The record that starts at begin_, found in the buffer: kNeedMore when
  // it may go on past the bytes read so far. On kRecord `record` holds it
  // and begin_ stands after it.
  Found find_record(Csv_record& record);

  // The record that starts at begin_, read a byte at a time into fields
  // that hold their own text: one too long for the buffer.
  Result next_held(Csv_record& record, platform::Error* error);

  int fd_ = -1;
  bool owns_fd_ = false;
  bool from_bytes_ = false;
  std::string bytes_;
  std::size_t bytes_pos_ = 0;
  std::size_t block_size_ = kBlockSize;
  std::size_t capacity_ = 2 * kBlockSize;
  std::unique_ptr<char[]> buffer_;  // capacity_ bytes and a line end after
  // Where the texts of a record's fields with their quotes taken out lie:
  // capacity_ bytes, made for the first record.
  std::unique_ptr<char[]> joined_;
  std::size_t begin_ = 0;
  std::size_t end_ = 0;
  bool at_end_ = false;
  bool from_start_ = false;  // the buffer holds the file from its first byte
  platform::Error error_;

  bool utf16_ = false;
  bool byte_order_mark_ = false;
  char separator_ = ',';
  // Which bytes end an unquoted run: the separator and the line ends.
  std::array<bool, 256> ends_run_{};
  std::size_t record_number_ = 0;
  std::size_t open_quote_field_ = 0;
};

#endif  // FITNESS_UPDATE_CSV_READER_H_
