// A workbook's first sheet as records, read through minizip and expat.

#include "xlsx_reader.h"

#include <expat.h>
#include <minizip/unzip.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <set>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "characters.h"
#include "platform.h"

namespace {

// Sets two sizes at 65536 bytes: the window read from the archive's file and the piece of a member
// inflated and parsed in one step. A sheet's text therefore passes through memory in pieces, not
// whole.
constexpr std::size_t kBlock = std::size_t{64} * 1024;
// Up to 1048576 inflated bytes no ratio is checked (too_packed()), since a small member of
// repeated markup may shrink a great deal and costs little to read.
constexpr std::int64_t kRatioFrom = std::int64_t{1} << 20;

// The archive's file, read through the platform and a buffer of kBlock
// bytes (minizip reads its headers a byte at a time): minizip's calls on
// it. A read that fails fails every call after it, so that minizip, which
// takes some failures for a missing part, stops with the system's reason.
struct Archive_file {
  // Set and closed by Xlsx_reader; the callbacks below just borrow it. -1 means that no file is
  // open.
  int fd = -1;
  platform::Error error;
  std::vector<char> buffer;
  // The window holds the file's bytes from buffer_at up to, but not including, buffer_at +
  // buffered. Bytes of `buffer` past that are left from an earlier fill or unset.
  std::int64_t buffer_at = 0;  // the file's offset of buffer[0]
  std::size_t buffered = 0;
  // Where minizip reads next. Seeking moves this number alone; the descriptor follows when the
  // window is filled.
  std::int64_t position = 0;

  // Makes a new archive handle start without the error or bytes of the one before. With buffered
  // at 0 the next read has to fill the window, whatever buffer_at still holds.
  void reset() {
    error = {};
    buffered = 0;
    position = 0;
  }
  // Fills the buffer from `position`; false on a failure or at the end.
  bool fill() {
    if (buffer.empty()) buffer.resize(kBlock);
    buffered = 0;
    buffer_at = position;
    if (!platform::seek(fd, position, &error)) return false;
    // A read may give fewer bytes than asked for, so it is repeated until the window is full or
    // the file ends. A failure gives up the whole fill, even after some bytes came.
    while (buffered < buffer.size()) {
      std::int64_t n = platform::read_some(fd, buffer.data() + buffered,
                                           buffer.size() - buffered, &error);
      if (n < 0) return false;
      if (n == 0) break;
      buffered += static_cast<std::size_t>(n);
    }
    return buffered > 0;
  }
};

voidpf open_file(voidpf opaque, const void* /*name*/, int /*mode*/) {
  // The file is already open, so the name is ignored and the Archive_file itself becomes the
  // stream that minizip hands to the other callbacks.
  auto* file = static_cast<Archive_file*>(opaque);
  file->reset();
  return file;
}

// Copies from the window and refills it when `position` lies outside. With bytes 0 to 65535
// buffered and 10 wanted from 65530, it copies 6, fills from 65536 and copies 4. The count
// returned falls short at the file's end or on a failure; error_file() tells the two apart.
uLong read_file(voidpf /*opaque*/, voidpf stream, void* buffer, uLong size) {
  auto* file = static_cast<Archive_file*>(stream);
  auto* out = static_cast<char*>(buffer);
  uLong done = 0;
  while (done < size && !file->error.failed()) {
    std::int64_t offset = file->position - file->buffer_at;
    if (offset < 0 || offset >= static_cast<std::int64_t>(file->buffered)) {
      if (!file->fill()) break;
      // fill() has just put buffer_at at `position`, so the wanted byte is the window's first.
      offset = 0;
    }
    std::size_t n = std::min<std::size_t>(
        size - done, file->buffered - static_cast<std::size_t>(offset));
    std::copy_n(file->buffer.data() + offset, n, out + done);
    done += static_cast<uLong>(n);
    file->position += static_cast<std::int64_t>(n);
  }
  return done;
}

uLong write_file(voidpf /*opaque*/, voidpf /*stream*/, const void* /*buffer*/,
                 uLong /*size*/) {
  // The archive is read and not changed, so a write reports that it took no bytes.
  return 0;
}

ZPOS64_T tell_file(voidpf /*opaque*/, voidpf stream) {
  auto* file = static_cast<Archive_file*>(stream);
  if (file->error.failed()) return static_cast<ZPOS64_T>(-1);
  return static_cast<ZPOS64_T>(file->position);
}

// Works out the new position without a system seek, so that the many short jumps in the headers
// can stay within the window. A place before the file's start is refused; one past its end is
// accepted and shows later as a short read.
long seek_file(voidpf /*opaque*/, voidpf stream, ZPOS64_T offset, int origin) {
  auto* file = static_cast<Archive_file*>(stream);
  if (file->error.failed()) return -1;
  std::int64_t base = 0;
  if (origin == ZLIB_FILEFUNC_SEEK_CUR) {
    base = file->position;
  } else if (origin == ZLIB_FILEFUNC_SEEK_END) {
    platform::File_info info;
    if (!platform::file_info(file->fd, &info, &file->error)) return -1;
    base = info.size;
  }
  std::int64_t to = base + static_cast<std::int64_t>(offset);
  if (to < 0) return -1;
  file->position = to;
  return 0;
}

// The descriptor stays open when minizip closes its handle, because start() may open the archive
// again on it; Xlsx_reader::close() closes it.
int close_file(voidpf /*opaque*/, voidpf /*stream*/) { return 0; }

int error_file(voidpf /*opaque*/, voidpf stream) {
  return static_cast<Archive_file*>(stream)->error.failed() ? 1 : 0;
}

// The local part of an XML name: "x:row" is "row".
std::string_view local_name(const XML_Char* name) {
  std::string_view whole(name);
  std::size_t colon = whole.rfind(':');
  return colon == std::string_view::npos ? whole : whole.substr(colon + 1);
}

// Expat passes names and values in turn with a null after the last pair, hence the step of 2.
// Prefixes are dropped on the element's side: "id" finds "r:id", but not "sheetId".
const XML_Char* attribute(const XML_Char** attributes, std::string_view name) {
  for (int i = 0; attributes[i] != nullptr; i += 2) {
    if (local_name(attributes[i]) == name) return attributes[i + 1];
  }
  return nullptr;
}

// The column of a cell reference ("C5" is 2, from 0); -1 when it has none.
std::int64_t column_of(const char* reference) {
  // Letters count as digits from 1 to 26 in base 26, and 1 is taken off at the end. "AB12" gives
  // 1, then 1 * 26 + 2 = 28, so column 27.
  std::int64_t column = 0;
  int letters = 0;
  for (const char* c = reference; *c >= 'A' && *c <= 'Z'; ++c) {
    column = column * 26 + (*c - 'A' + 1);
    // A fifth letter ends the count with a column past the limit, which on_sheet_start() refuses
    // for a cell. This also keeps a long run of letters from overflowing `column`.
    if (++letters > 4) return xlsx::kMostColumns + 1;
  }
  return letters == 0 ? -1 : column - 1;
}

// A number cell's value as a CSV of it holds it: at most 15 significant
// digits, as a spreadsheet shows them; the text as it stands when it is no
// number.
std::string number_text(const std::string& value) {
  char* end = nullptr;
  double number = std::strtod(value.c_str(), &end);
  // The number must take up the whole text: "12abc" and an empty value are given back unchanged.
  if (value.empty() || end != value.c_str() + value.size()) return value;
  char text[32];
  // Fifteen digits hide the binary remainder of a stored decimal: "0.30000000000000004" becomes
  // "0.3". Exponents are resolved where %g does so: "1E3" becomes "1000".
  std::snprintf(text, sizeof text, "%.15g", number);
  return text;
}

// Drops the outer blanks (spaces and tabs) of `text`, as a CSV field's.
std::string_view trimmed(std::string_view text) {
  std::size_t begin = 0;
  std::size_t end = text.size();
  while (begin < end && is_blank(text[begin])) ++begin;
  while (end > begin && is_blank(text[end - 1])) --end;
  return text.substr(begin, end - begin);
}

// Appends to `text` what fits below kMostCellBytes of `data`.
void append_bounded(std::string& text, const XML_Char* data, int length) {
  // Expat may deliver one text in several pieces, so the room left is worked out at each call. The
  // inner min keeps the subtraction from going below zero; what does not fit is dropped without an
  // error.
  std::size_t room =
      xlsx::kMostCellBytes - std::min(text.size(), xlsx::kMostCellBytes);
  text.append(data, std::min(static_cast<std::size_t>(length), room));
}

// Reads the first sheet as a stream. open() takes the file, start() checks the archive, finds the
// sheet and loads the shared strings, and restart() puts the reader at the sheet's beginning.
// next() then inflates and parses a block whenever no finished row is waiting. Expat's callbacks
// cannot return a failure, so they leave it in failure_; failures of the system stay in
// file_.error. Methods that report one look at both.
class Xlsx_reader final : public Record_source {
 public:
  Xlsx_reader() = default;
  ~Xlsx_reader() override { close(); }
  // A copy would close the same descriptor and handles twice, and minizip and the parser hold
  // pointers into this very object.
  Xlsx_reader(const Xlsx_reader&) = delete;
  Xlsx_reader& operator=(const Xlsx_reader&) = delete;

  Outcome open(const std::string& path) override {
    close();
    platform::Error error;
    int fd = platform::open_for_reading(path.c_str(), &error);
    // A socket in the file system cannot be opened like a file, so it shows up as a failed open
    // and is told here as the wrong kind of file.
    if (fd < 0 && error.kind == platform::Error_kind::kIsSocket) {
      return no_ordinary_file(path, platform::File_kind::kSocket);
    }
    if (fd < 0) return unreadable(path, error);
    // Kept before the checks below, so that close() also closes a file that they refuse.
    file_.fd = fd;
    platform::File_info info;
    if (!platform::file_info(fd, &info, &error)) return unreadable(path, error);
    if (!info.regular) return no_ordinary_file(path, info.kind);
    return std::nullopt;
  }

  // Compares the files behind the two descriptors, so that the same file reached by another path
  // is recognised. False while nothing is open.
  bool reads_file_of(int fd) const override {
    return file_.fd >= 0 && fd >= 0 && platform::same_file(file_.fd, fd);
  }

  Outcome start(const std::string& path) override {
    // Kept for the refusals built further down, which name the file without being given it.
    path_ = path;
    if (zip_ != nullptr) unzClose(zip_);
    zlib_filefunc64_def functions{};
    functions.zopen64_file = open_file;
    functions.zread_file = read_file;
    functions.zwrite_file = write_file;
    functions.ztell64_file = tell_file;
    functions.zseek64_file = seek_file;
    functions.zclose_file = close_file;
    functions.zerror_file = error_file;
    functions.opaque = &file_;
    // The path goes no further than open_file(), which ignores it: what is read is the descriptor
    // that open() checked, even if the path has come to name another file.
    zip_ = unzOpen2_64(path.c_str(), &functions);
    if (zip_ == nullptr) {
      // minizip returns null for a failed read as well as for a file that is no archive, so the
      // system's error is looked at first.
      if (file_.error.failed()) return unreadable(path, file_.error);
      return no_workbook("it is no ZIP archive, or a damaged one");
    }
    if (Outcome failure = check_members()) return failure;
    std::string sheet;
    // The usual name, used when the relationships give none. A workbook without this member is
    // still read, since numbers and inline texts do not need it.
    std::string shared = "xl/sharedStrings.xml";
    if (Outcome failure = find_first_sheet(&sheet, &shared)) return failure;
    if (has_member(shared)) {
      if (Outcome failure = read_shared_strings(shared)) return failure;
    }
    // The last argument asks for an exact match of case, as has_member() does. Looking here gives
    // a missing sheet its own message, before restart() would call it damage.
    if (unzLocateFile(zip_, sheet.c_str(), 1) != UNZ_OK) {
      return no_workbook("its first sheet " + sheet + " is missing");
    }
    // Lets restart() go back to the sheet without reading the workbook's list again.
    sheet_ = sheet;
    return restart(path);
  }

  // Needs a start() that found the sheet: it uses the open archive, sheet_ and the shared strings
  // again and inflates the sheet from its first byte.
  Outcome restart(const std::string& path) override {
    path_ = path;
    end_sheet();
    if (unzLocateFile(zip_, sheet_.c_str(), 1) != UNZ_OK ||
        unzOpenCurrentFile(zip_) != UNZ_OK) {
      return read_stop("its first sheet cannot be opened");
    }
    // Set before begin_member(), so that a refusal there still leaves the member to be closed by
    // end_sheet().
    member_open_ = true;
    if (Outcome failure = begin_member(sheet_)) return failure;
    parser_ = new_parser();
    XML_SetElementHandler(parser_, &Xlsx_reader::sheet_start,
                          &Xlsx_reader::sheet_end);
    XML_SetCharacterDataHandler(parser_, &Xlsx_reader::sheet_text);
    rows_.clear();
    sheet_done_ = false;
    rows_seen_ = 0;
    cells_seen_ = 0;
    // Row numbers must rise, so without this a second pass would refuse the first row as coming
    // after the last.
    last_row_ = 0;
    record_number_ = 0;
    widest_ = 0;
    return std::nullopt;
  }

  char separator() const override { return '\0'; }

  Result next(Csv_record& record, platform::Error* error) override {
    // A block may end before a row does, so several may be needed for one record. Rows waiting are
    // given out before more is inflated, which keeps the queue to the rows that one block
    // finished.
    while (rows_.empty() && !sheet_done_) {
      if (!feed_sheet()) {
        *error = file_.error;
        return Result::kReadFailed;
      }
    }
    if (rows_.empty()) return Result::kEnd;
    Row row = std::move(rows_.front());
    rows_.pop_front();
    // The sheet's own row number, so that a message names the row that a spreadsheet shows, even
    // where rows are left out before it.
    record_number_ = static_cast<std::size_t>(row.number);
    record.fields.clear();
    // A workbook leaves out the empty cells that end a row: it has as many
    // as the widest row before it, or as the sheet says it has.
    widest_ = std::max(widest_, row.cells.size());
    // Done as the row is handed out, not as it is parsed, so that wider rows still waiting behind
    // it do not count. After a row of 5 cells, one of 3 gets 2 empty ones.
    row.cells.resize(widest_);
    record.field_count = row.cells.size();
    record.empty = true;
    for (std::size_t i = 0; i < row.cells.size(); ++i) {
      std::string_view text = trimmed(row.cells[i]);
      if (!text.empty()) record.empty = false;
      // Cells past the kept ones still count in field_count and in `empty`, so `fields` may hold
      // fewer entries than field_count says.
      if (i >= Csv_record::kKeptFields) continue;
      Csv_field field;
      // The full trimmed length, though at most kKept bytes are held, so that a field cut short
      // can be told from one that fits.
      field.size = text.size();
      field.hold(text.substr(0, Csv_field::kKept));
      record.fields.push_back(std::move(field));
    }
    return Result::kRecord;
  }

  Failure read_failure(const std::string& path,
                       const platform::Error& error) const override {
    // A refusal of the workbook comes first, because `error` tells nothing when the system had no
    // failure.
    if (failure_) return *failure_;
    return Record_source::read_failure(path, error);
  }

  std::size_t record_number() const override { return record_number_; }

 private:
  // A finished row, numbered as in the sheet. A cell's index is its column from 0; columns left
  // out before the last cell hold empty texts.
  struct Row {
    std::int64_t number = 0;
    std::vector<std::string> cells;
  };

  static Failure unreadable(const std::string& path,
                            const platform::Error& error) {
    Failure failure;
    failure.what = Failure::What::kOpenToReadFailed;
    failure.file = path;
    failure.error = error;
    return failure;
  }
  static Failure no_ordinary_file(const std::string& path,
                                  platform::File_kind kind) {
    Failure failure;
    failure.what = Failure::What::kWorkbookNotAFile;
    failure.file = path;
    failure.kind = kind;
    return failure;
  }
  // Names the file by path_, so it serves from start() on; open() uses the two static functions
  // above, which are given the path.
  Failure refused(Failure::What what, std::string text,
                  std::int64_t count = 0) const {
    Failure failure;
    failure.what = what;
    failure.file = path_;
    failure.text = std::move(text);
    failure.count = count;
    return failure;
  }
  Failure no_workbook(const std::string& why) const {
    return refused(Failure::What::kNoWorkbook, why);
  }
  Failure damaged(const std::string& why) const {
    return refused(Failure::What::kDamagedWorkbook, why);
  }
  // A failed read of the archive: the system's reason when it gave one.
  Failure read_stop(const std::string& why) const {
    // Once a read has failed, minizip's own errors look like damage, so the system's reason is
    // told instead.
    if (file_.error.failed()) return unreadable(path_, file_.error);
    return damaged(why);
  }

  // The order matters: the parser and the open member go first, then the archive they read from,
  // then the descriptor under it. A second call finds nothing left to release.
  void close() {
    end_sheet();
    if (zip_ != nullptr) unzClose(zip_);
    zip_ = nullptr;
    if (file_.fd >= 0) {
      platform::Error ignored;  // read only: nothing to lose
      (void)platform::close(file_.fd, &ignored);
    }
    file_.fd = -1;
  }

  // Also used to give up part way through a sheet, so what closing the member returns is not
  // looked at; inflate_some() checks it at the member's end.
  void end_sheet() {
    if (parser_ != nullptr) XML_ParserFree(parser_);
    parser_ = nullptr;
    if (member_open_) unzCloseCurrentFile(zip_);
    member_open_ = false;
  }

  // The names of the members, each once, and no more than kMostMembers.
  Outcome check_members() {
    members_.clear();
    char name[1024];
    unz_file_info64 info;
    for (int status = unzGoToFirstFile(zip_); status != UNZ_END_OF_LIST_OF_FILE;
         status = unzGoToNextFile(zip_)) {
      if (status != UNZ_OK ||
          unzGetCurrentFileInfo64(zip_, &info, name, sizeof name, nullptr, 0,
                                  nullptr, 0) != UNZ_OK) {
        return read_stop("its list of members cannot be read");
      }
      // Checked before the insertion: exactly kMostMembers pass, and one more is refused.
      if (members_.size() >= xlsx::kMostMembers) {
        return damaged("it holds more than " +
                       std::to_string(xlsx::kMostMembers) + " members");
      }
      // With two members of one name, a lookup could find either; the refusal keeps a name meaning
      // one member.
      if (!members_.insert(name).second) {
        return damaged("it holds the member " + std::string(name) + " twice");
      }
    }
    return std::nullopt;
  }

  bool has_member(const std::string& name) const {
    return members_.count(name) > 0;
  }

  // Opens the member `name` (located) after checking what it says of its
  // sizes; the bounds are kept while it is inflated (inflate_some()).
  Outcome begin_member(const std::string& name) {
    unz_file_info64 info;
    if (unzGetCurrentFileInfo64(zip_, &info, nullptr, 0, nullptr, 0, nullptr,
                                0) != UNZ_OK) {
      return read_stop("the member " + name + " cannot be read");
    }
    member_ = name;
    // Kept for too_packed(), which compares it with the bytes really inflated as they come.
    packed_ = static_cast<std::int64_t>(info.compressed_size);
    inflated_ = 0;
    if (static_cast<std::int64_t>(info.uncompressed_size) >
        xlsx::kMostInflated) {
      return too_large();
    }
    if (too_packed(static_cast<std::int64_t>(info.uncompressed_size))) {
      return too_dense();
    }
    return std::nullopt;
  }

  Failure too_large() const {
    // The shift turns bytes into units of 1048576 for the message: 268435456 would be told as 256.
    return refused(Failure::What::kMemberTooLarge, member_,
                   xlsx::kMostInflated >> 20);
  }
  Failure too_dense() const {
    return refused(Failure::What::kMemberTooDense, member_, xlsx::kMostRatio);
  }
  // The division rounds down: 2097152 bytes from 1024 packed ones give 2048, and 1023 bytes more
  // still do. A packed size of 0 counts as 1, to avoid dividing by zero.
  bool too_packed(std::int64_t inflated) const {
    return inflated > kRatioFrom &&
           inflated / std::max<std::int64_t>(packed_, 1) > xlsx::kMostRatio;
  }

  // Inflates the next bytes of the open member into `buffer`: their count,
  // 0 at its end, -1 on a failure (in failure_ or file_.error).
  int inflate_some(char* buffer, unsigned size) {
    int n = unzReadCurrentFile(zip_, buffer, size);
    if (n < 0) {
      // When the archive's file could not be read, failure_ stays empty, so that the system's
      // error is the one told.
      if (!file_.error.failed()) {
        failure_ = damaged("its member " + member_ + " does not inflate");
      }
      return -1;
    }
    // The sizes in the archive's list are mere claims, so both limits are held again against the
    // running total.
    inflated_ += n;
    if (inflated_ > xlsx::kMostInflated) {
      failure_ = too_large();
      return -1;
    }
    if (too_packed(inflated_)) {
      failure_ = too_dense();
      return -1;
    }
    // minizip compares the checksum when a member read to its end is closed, so the result shows
    // here at the earliest. Rows of earlier blocks may have been given out by then.
    if (n == 0 && unzCloseCurrentFile(zip_) != UNZ_OK) {
      // The failed close has released the member too; leaving the flag set would have end_sheet()
      // close it again.
      member_open_ = false;
      failure_ = damaged("its member " + member_ + " fails its checksum");
      return -1;
    }
    if (n == 0) member_open_ = false;
    return n;
  }

  // The encoding given here overrides the one a member declares. The object goes in as user data,
  // which is how the static callbacks find their way back to it.
  XML_Parser new_parser() {
    XML_Parser parser = XML_ParserCreate("UTF-8");
    XML_SetUserData(parser, this);
    // No DTD, so no entity is declared, nor any expanded.
    XML_SetParamEntityParsing(parser, XML_PARAM_ENTITY_PARSING_NEVER);
    XML_SetStartDoctypeDeclHandler(parser, &Xlsx_reader::doctype);
    XML_SetEntityDeclHandler(parser, &Xlsx_reader::entity);
    return parser;
  }

  static void XMLCALL doctype(void* user, const XML_Char* /*name*/,
                              const XML_Char* /*system*/,
                              const XML_Char* /*public_id*/, int /*internal*/) {
    // Stops at the start of the DTD, before its declarations are read.
    static_cast<Xlsx_reader*>(user)->refuse(
        "its member " + static_cast<Xlsx_reader*>(user)->member_ +
        " holds a DTD, which no workbook has");
  }
  static void XMLCALL entity(void* user, const XML_Char* /*name*/,
                             int /*parameter*/, const XML_Char* /*value*/,
                             int /*length*/, const XML_Char* /*base*/,
                             const XML_Char* /*system*/,
                             const XML_Char* /*public_id*/,
                             const XML_Char* /*notation*/) {
    static_cast<Xlsx_reader*>(user)->refuse(
        "its member " + static_cast<Xlsx_reader*>(user)->member_ +
        " declares an entity, which no workbook has");
  }

  // Stops the parser with `why` as the refusal.
  void refuse(const std::string& why) {
    // Expat may still make a few callbacks after it is told to stop, so the first reason is kept.
    // XML_FALSE means that the parser cannot be resumed.
    if (!failure_) failure_ = damaged(why);
    XML_StopParser(parser_, XML_FALSE);
  }

  // Parses `size` bytes of the member (the last when `last`); false when
  // the XML is refused.
  bool parse(const char* data, int size, bool last) {
    // `last` makes expat check that the document is complete: a member that ends inside an element
    // fails then, even with 0 bytes passed.
    if (XML_Parse(parser_, data, size, last ? 1 : 0) != XML_STATUS_ERROR) {
      return true;
    }
    // After refuse() expat reports just that it was aborted, so the reason already kept must not
    // be replaced.
    if (!failure_) {
      failure_ =
          damaged("its member " + member_ + " is no XML: " +
                  XML_ErrorString(XML_GetErrorCode(parser_)) + " at line " +
                  std::to_string(XML_GetCurrentLineNumber(parser_)));
    }
    return false;
  }

  // Reads the whole of the member `name` through `parser_` set up by the
  // caller.
  Outcome parse_member(const std::string& name) {
    if (unzLocateFile(zip_, name.c_str(), 1) != UNZ_OK ||
        unzOpenCurrentFile(zip_) != UNZ_OK) {
      return read_stop("its member " + name + " cannot be opened");
    }
    // From here end_sheet() can close the member, should begin_member() refuse it.
    member_open_ = true;
    if (Outcome failure = begin_member(name)) return failure;
    std::vector<char> buffer(kBlock);
    for (;;) {
      int n = inflate_some(buffer.data(), kBlock);
      // At the end n is 0 and the empty block is parsed as the last one; success is returned after
      // that final check.
      if (n < 0 || !parse(buffer.data(), std::max(n, 0), n == 0)) break;
      if (n == 0) {
        XML_ParserFree(parser_);
        parser_ = nullptr;
        return std::nullopt;
      }
    }
    XML_ParserFree(parser_);
    parser_ = nullptr;
    // Still open just when reading stopped before the end, as inflate_some() closes the member
    // there.
    if (member_open_) unzCloseCurrentFile(zip_);
    member_open_ = false;
    if (failure_) return failure_;
    return unreadable(path_, file_.error);
  }

  // The first sheet's member and the shared strings', from the workbook's
  // list of sheets and its relationships.
  Outcome find_first_sheet(std::string* sheet, std::string* shared) {
    const std::string book = "xl/workbook.xml";
    if (!has_member(book)) return no_workbook("it holds no " + book);
    parser_ = new_parser();
    XML_SetStartElementHandler(
        parser_, [](void* user, const XML_Char* name, const XML_Char** atts) {
          auto* self = static_cast<Xlsx_reader*>(user);
          // Takes the first sheet in the list that has an id; later ones are passed over once it
          // is set. "sheets", the element around them, does not match.
          if (local_name(name) != "sheet" || !self->first_sheet_id_.empty()) {
            return;
          }
          const XML_Char* id = attribute(atts, "id");
          if (id != nullptr) self->first_sheet_id_ = id;
        });
    // Cleared before parsing, since the callback takes a filled id as found: one left by an
    // earlier start() would hide this workbook's sheet.
    first_sheet_id_.clear();
    if (Outcome failure = parse_member(book)) return failure;
    if (first_sheet_id_.empty()) return no_workbook("it holds no sheet");
    const std::string relations = "xl/_rels/workbook.xml.rels";
    if (!has_member(relations)) return no_workbook("it holds no " + relations);
    parser_ = new_parser();
    XML_SetStartElementHandler(
        parser_, [](void* user, const XML_Char* name, const XML_Char** atts) {
          auto* self = static_cast<Xlsx_reader*>(user);
          if (local_name(name) != "Relationship") return;
          const XML_Char* id = attribute(atts, "Id");
          const XML_Char* type = attribute(atts, "Type");
          const XML_Char* target = attribute(atts, "Target");
          if (target == nullptr) return;
          // The list of sheets gives an id and no path, so the sheet's member is the target of the
          // relationship with that id.
          if (id != nullptr && self->first_sheet_id_ == id) {
            self->sheet_target_ = target;
          }
          std::string_view kind = type != nullptr ? type : "";
          // The type is a long URI whose last part tells the kind, so its last 13 characters, the
          // length of "sharedStrings", are compared.
          if (kind.size() >= 13 &&
              kind.substr(kind.size() - 13) == "sharedStrings") {
            self->shared_target_ = target;
          }
        });
    sheet_target_.clear();
    shared_target_.clear();
    if (Outcome failure = parse_member(relations)) return failure;
    if (sheet_target_.empty()) {
      return no_workbook("its first sheet has no member");
    }
    // A target from the archive's root loses its slash; another is relative to the workbook's
    // folder. "/xl/worksheets/sheet1.xml" and "worksheets/sheet1.xml" both give
    // "xl/worksheets/sheet1.xml".
    auto member_of = [](const std::string& target) {
      if (!target.empty() && target[0] == '/') return target.substr(1);
      return "xl/" + target;
    };
    *sheet = member_of(sheet_target_);
    if (!shared_target_.empty()) *shared = member_of(shared_target_);
    return std::nullopt;
  }

  Outcome read_shared_strings(const std::string& name) {
    shared_.clear();
    parser_ = new_parser();
    XML_SetElementHandler(
        parser_,
        [](void* user, const XML_Char* element, const XML_Char** /*atts*/) {
          auto* self = static_cast<Xlsx_reader*>(user);
          std::string_view local = local_name(element);
          if (local == "si") {
            // Added even if no text follows, because cells name strings by their position: leaving
            // out an empty one would shift those after it.
            self->shared_.emplace_back();
            self->in_text_ = false;
          } else if (local == "t" && !self->in_phonetic_) {
            // A string in several formats has several t elements, which are joined: "Ann" and "
            // Lee" give "Ann Lee". Reading aids (rPh) hold t elements of their own, which are left
            // out.
            self->in_text_ = !self->shared_.empty();
          } else if (local == "rPh") {
            self->in_phonetic_ = true;
          }
        },
        [](void* user, const XML_Char* element) {
          auto* self = static_cast<Xlsx_reader*>(user);
          std::string_view local = local_name(element);
          if (local == "t") self->in_text_ = false;
          if (local == "rPh") self->in_phonetic_ = false;
        });
    XML_SetCharacterDataHandler(
        parser_, [](void* user, const XML_Char* data, int length) {
          auto* self = static_cast<Xlsx_reader*>(user);
          if (self->in_text_)
            append_bounded(self->shared_.back(), data, length);
        });
    // The sheet's callbacks use the same two flags, so a parse cut short there must not carry over
    // into this one.
    in_text_ = in_phonetic_ = false;
    return parse_member(name);
  }

  // Inflates and parses the next block of the sheet; false on a failure.
  bool feed_sheet() {
    if (buffer_.empty()) buffer_.resize(kBlock);
    int n = inflate_some(buffer_.data(), kBlock);
    if (n < 0) return false;
    if (!parse(buffer_.data(), n, n == 0)) return false;
    // A refusal made by the block's last callback may leave expat without an error to return, so
    // failure_ is asked as well.
    if (failure_) return false;
    if (n == 0) sheet_done_ = true;
    return true;
  }

  static void XMLCALL sheet_start(void* user, const XML_Char* name,
                                  const XML_Char** atts) {
    static_cast<Xlsx_reader*>(user)->on_sheet_start(local_name(name), atts);
  }
  static void XMLCALL sheet_end(void* user, const XML_Char* name) {
    static_cast<Xlsx_reader*>(user)->on_sheet_end(local_name(name));
  }
  static void XMLCALL sheet_text(void* user, const XML_Char* data, int length) {
    auto* self = static_cast<Xlsx_reader*>(user);
    // Takes the text of v and of an inline string's t, without reading aids. Text elsewhere, such
    // as the blanks between elements or a formula, is dropped.
    if (self->in_value_ || (self->in_text_ && !self->in_phonetic_)) {
      append_bounded(self->value_, data, length);
    }
  }

  void on_sheet_start(std::string_view name, const XML_Char** atts) {
    if (name == "dimension") {
      // "A1:D5": the columns up to D.
      const XML_Char* ref = attribute(atts, "ref");
      // A single cell such as "A1" has no colon and leaves the width to the rows.
      const char* last = ref != nullptr ? std::strchr(ref, ':') : nullptr;
      std::int64_t column = last != nullptr ? column_of(last + 1) : -1;
      // A claim past the kept fields is ignored, not cut down, so that a sheet cannot widen its
      // rows by its word alone.
      if (column >= 0 &&
          column < static_cast<std::int64_t>(Csv_record::kKeptFields)) {
        widest_ = std::max(widest_, static_cast<std::size_t>(column + 1));
      }
    } else if (name == "row") {
      const XML_Char* r = attribute(atts, "r");
      // A row without a number follows the one before it. Text that is no number reads as 0, which
      // the check below refuses.
      std::int64_t number = last_row_ + 1;
      if (r != nullptr) number = std::strtoll(r, nullptr, 10);
      if (number <= last_row_ || number > xlsx::kMostRows) {
        return refuse("its first sheet's row " + std::to_string(number) +
                      (number <= last_row_
                           ? " comes after row " + std::to_string(last_row_)
                           : " is beyond the last a sheet has"));
      }
      if (++rows_seen_ > xlsx::kMostRows) {
        return refuse("its first sheet holds too many rows");
      }
      last_row_ = number;
      row_ = Row{number, {}};
      in_row_ = true;
    } else if (name == "c" && in_row_) {
      // Counted over the whole sheet, empty cells included, and checked before the cell is stored.
      if (++cells_seen_ > xlsx::kMostCells) {
        return refuse("its first sheet holds more than " +
                      std::to_string(xlsx::kMostCells) +
                      " cells, more than a class needs");
      }
      const XML_Char* r = attribute(atts, "r");
      std::int64_t column = r != nullptr
                                ? column_of(r)
                                : static_cast<std::int64_t>(row_.cells.size());
      if (column < 0) column = static_cast<std::int64_t>(row_.cells.size());
      // Checked before the row is widened to this column, which bounds what one cell reference can
      // make it allocate.
      if (column >= xlsx::kMostColumns) {
        return refuse("its first sheet has a cell beyond its last column");
      }
      // The row's size is the first free column. After C5 it is 3: B5 (1) is refused, while E5 (4)
      // leaves an empty text for D and goes in at index 4.
      if (column < static_cast<std::int64_t>(row_.cells.size())) {
        return refuse("its first sheet has two cells in one place in row " +
                      std::to_string(row_.number));
      }
      // Only the kept columns hold text; the others are counted.
      row_.cells.resize(static_cast<std::size_t>(column));
      const XML_Char* type = attribute(atts, "t");
      // A cell without a type holds a number.
      cell_type_ = type != nullptr ? type : "n";
      value_.clear();
      in_cell_ = true;
    } else if (in_cell_ && name == "v") {
      // The result stored with a formula is in v too; the formula itself matches no branch here
      // and is passed over.
      in_value_ = true;
    } else if (in_cell_ && name == "t") {
      in_text_ = true;
    } else if (in_cell_ && name == "rPh") {
      in_phonetic_ = true;
    }
  }

  void on_sheet_end(std::string_view name) {
    if (name == "v") {
      in_value_ = false;
    } else if (name == "t") {
      in_text_ = false;
    } else if (name == "rPh") {
      in_phonetic_ = false;
    } else if (name == "c" && in_cell_) {
      in_cell_ = false;
      // cell_text() must run before the cell is added, since it takes the row's size as the cell's
      // column.
      row_.cells.push_back(cell_text());
    } else if (name == "row" && in_row_) {
      in_row_ = false;
      // A row element without cells is queued too and becomes an empty record; a row number left
      // out of the sheet gives none.
      rows_.push_back(std::move(row_));
    }
  }

  // The text of the cell just read, as a CSV of it holds it.
  std::string cell_text() {
    if (row_.cells.size() >= Csv_record::kKeptFields) {
      // Text in these columns is not kept, so the dash just lets next() see that the cell is not
      // empty.
      return value_.empty() ? std::string() : std::string("-");
    }
    if (cell_type_ == "s") {
      char* end = nullptr;
      unsigned long long index = std::strtoull(value_.c_str(), &end, 10);
      // The index must be the whole value and name a string held: with 3 strings, "2" is the last
      // and "3" is refused. A number too big for the type becomes its greatest value and is
      // refused as well.
      if (value_.empty() || *end != '\0' || index >= shared_.size()) {
        refuse("its first sheet names a shared string it does not hold");
        return "";
      }
      return shared_[index];
    }
    if (cell_type_ == "b") return value_ == "1" ? "TRUE" : "FALSE";
    if (cell_type_ == "n") return number_text(value_);
    return value_;  // inlineStr, str (a formula's text), e (an error), d
  }

  // minizip holds this member's address from start() on, so the archive must be closed before it
  // goes.
  Archive_file file_;
  std::string path_;
  unzFile zip_ = nullptr;
  bool member_open_ = false;
  std::string member_;
  std::int64_t packed_ = 0;
  std::int64_t inflated_ = 0;
  std::set<std::string> members_;
  XML_Parser parser_ = nullptr;
  // A refusal found while parsing or inflating, which next() cannot return itself; read_failure()
  // passes it on.
  Outcome failure_;
  // This id and the two targets below carry what the callbacks find back to find_first_sheet(),
  // which clears them before the parse that fills them.
  std::string first_sheet_id_;
  std::string sheet_target_;
  std::string shared_target_;
  std::string sheet_;
  // Stays loaded through restart(), as cells name its entries by index on each pass.
  std::vector<std::string> shared_;
  std::vector<char> buffer_;

  std::deque<Row> rows_;
  bool sheet_done_ = false;
  std::int64_t rows_seen_ = 0;
  std::int64_t cells_seen_ = 0;
  std::int64_t last_row_ = 0;
  std::size_t record_number_ = 0;
  // The number of fields a record gets at least; it grows during a pass and starts at 0 again with
  // the next.
  std::size_t widest_ = 0;
  Row row_;
  bool in_row_ = false;
  bool in_cell_ = false;
  bool in_value_ = false;
  bool in_text_ = false;
  bool in_phonetic_ = false;
  std::string cell_type_;
  std::string value_;
};

}  // namespace

// Nothing is open yet: the caller has to call open(), then start(), before the first next().
std::unique_ptr<Record_source> new_workbook_reader() {
  return std::make_unique<Xlsx_reader>();
}

bool workbooks_supported() { return true; }
