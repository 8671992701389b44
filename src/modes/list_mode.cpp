// --list: the class and its results as a table on the screen.

#include "list_mode.h"

#include <algorithm>
#include <charconv>
#include <cstdint>
#include <cstring>
#include <memory>
#include <ostream>
#include <string_view>

#include "characters.h"
#include "exit_status.h"
#include "failure_words.h"
#include "file_names.h"
#include "message.h"
#include "text_encoding.h"

namespace {

constexpr std::size_t kNameLetters = Studrec::kNameWidth;

// The columns after the name, each as wide as its heading at least.
struct Column {
  const char* heading;
  std::size_t width;
};
constexpr Column kSex{"Sex", 3};
constexpr Column kDecimal{"Decimal", 7};
constexpr Column kWhole{"Whole", 5};
constexpr Column kRunTime{"Run time", 8};
constexpr Column kChinups{"Chin-ups", 8};
constexpr Column kSitups{"Sit-ups", 7};

constexpr char kGap[] = "  ";

constexpr std::size_t kFlushAt = std::size_t{64} * 1024;

std::size_t number_width(std::int32_t count) {
  std::size_t digits = std::to_string(count).size();
  return digits > 3 ? digits : 3;
}

// `text`, shown as text from a file is shown, padded to `width` letters,
// and the gap to the next column.
void add(std::string* line, std::string_view text, std::size_t width) {
  // Printable ASCII, as most names and every number are, shows as it
  // stands, a letter a byte: no escaping to build.
  const bool plain = std::all_of(text.begin(), text.end(),
                                 [](char c) { return c >= ' ' && c <= '~'; });
  std::size_t letters = text.size();
  if (plain) {
    line->append(text);
  } else {
    const std::string shown = escaped(text);
    line->append(shown);
    letters = letter_count(shown);
  }
  if (letters < width) line->append(width - letters, ' ');
  line->append(kGap, sizeof kGap - 1);
}

// The line of `cells` appended to *out, without its line end.
void append_line(const Row_cells& cells, std::int32_t count, std::string* out) {
  const std::size_t start = out->size();
  char digits[16];
  const char* end =
      std::to_chars(digits, digits + sizeof digits, cells.student).ptr;
  const auto number = static_cast<std::size_t>(end - digits);
  const std::size_t width = number_width(count);
  if (width > number) out->append(width - number, ' ');
  out->append(digits, number);
  out->append(kGap, sizeof kGap - 1);
  add(out, cells.name, kNameLetters);
  add(out, cells.sex, kSex.width);
  add(out, cells.decimal, kDecimal.width);
  add(out, cells.whole, kWhole.width);
  if (!cells.saved) {
    out->append("not saved");
  } else {
    add(out, cells.run_time, kRunTime.width);
    add(out, cells.chinups, kChinups.width);
    add(out, cells.situps, kSitups.width);
  }
  std::size_t size = out->size();
  while (size > start && (*out)[size - 1] == ' ') --size;
  out->resize(size);
}

// Whether every byte of `text` is printable ASCII, shown as it stands.
bool plain(std::string_view text) { return is_printable_ascii(text); }

// `text` and the blanks up to `width`, then the gap, from `at`; the room
// there holds 32 bytes more.
inline char* put(char* at, std::string_view text, std::size_t width) {
  // The blanks of any column's padding and its gap, the text over them:
  // a short text by two copies of a fixed size that overlap.
  std::memset(at, ' ', 32);
  const char* from = text.data();
  const std::size_t size = text.size();
  if (size > 32) {
    std::memcpy(at, from, size);
  } else if (size >= 16) {
    std::memcpy(at, from, 16);
    std::memcpy(at + size - 16, from + size - 16, 16);
  } else if (size >= 8) {
    std::memcpy(at, from, 8);
    std::memcpy(at + size - 8, from + size - 8, 8);
  } else if (size >= 4) {
    std::memcpy(at, from, 4);
    std::memcpy(at + size - 4, from + size - 4, 4);
  } else if (size > 0) {
    at[0] = from[0];
    at[size / 2] = from[size / 2];
    at[size - 1] = from[size - 1];
  }
  at += std::max(text.size(), width);
  at[0] = ' ';
  at[1] = ' ';
  return at + 2;
}

// The lines of the table on `out` a block at a time.
class Lines_out {
 public:
  explicit Lines_out(std::ostream& out)
      : out_(out), data_(new char[kFlushAt + kMostPlainLine]) {}

  // A row of today's roster: its line, written where it is held when its
  // cells are all printable ASCII, else through append_line().
  void row(const Row_view& row, std::int32_t count) {
    const std::string_view columns = row.roster_columns;
    const std::string_view name =
        without_trailing_blanks(columns.substr(0, Studrec::kNameWidth));
    const std::string_view sex = columns.substr(Studrec::kSexOffset, 1);
    const std::string_view decimal = trimmed(
        columns.substr(Studrec::kDecimalOffset, Studrec::kDecimalWidth));
    const std::string_view whole = trimmed(
        columns.substr(std::min(columns.size(), Studrec::kIntegerOffset),
                       Studrec::kIntegerWidth));
    const Results_split_view& results = row.results;
    if (!plain(columns) || !plain(results.run_time) ||
        !plain(results.chinups) || !plain(results.situps)) {
      return other_row(row, count);
    }
    char* const start = data_.get() + used_;
    char* at = start;
    // As much room as put() may read of a text.
    char digits[40] = {};
    const char* end =
        std::to_chars(digits, digits + sizeof digits, row.student).ptr;
    const auto number = static_cast<std::size_t>(end - digits);
    if (count != count_) {
      count_ = count;
      number_width_ = number_width(count);
    }
    for (std::size_t i = number; i < number_width_; ++i) *at++ = ' ';
    at = put(at, std::string_view(digits, number), 0);
    at = put(at, name, kNameLetters);
    at = put(at, sex, kSex.width);
    at = put(at, decimal, kDecimal.width);
    at = put(at, whole, kWhole.width);
    if (!row.saved) {
      constexpr std::string_view kNotSaved = "not saved";
      std::memcpy(at, kNotSaved.data(), kNotSaved.size());
      at += kNotSaved.size();
    } else {
      at = put(at, results.run_time, kRunTime.width);
      at = put(at, results.chinups, kChinups.width);
      at = put(at, results.situps, kSitups.width);
    }
    while (at > start && at[-1] == ' ') --at;
    *at++ = '\n';
    used_ += static_cast<std::size_t>(at - start);
    if (used_ >= kFlushAt) flush();
  }

  // Writes out what it holds.
  void flush() {
    out_.write(data_.get(), static_cast<std::streamsize>(used_));
    used_ = 0;
  }

 private:
  // The most a line of printable cells takes: the roster's columns, the
  // results (as much as is kept of a line) and the padding.
  static constexpr std::size_t kMostPlainLine = std::size_t{16} * 1024;
  static_assert(Saved_line::kHeadSize + 512 < kMostPlainLine,
                "room for the longest line of printable cells");

  void other_row(const Row_view& view, std::int32_t count) {
    fill_row(view, &row_);
    line_.clear();
    append_line(cells_of(row_), count, &line_);
    line_ += '\n';
    flush();
    out_.write(line_.data(), static_cast<std::streamsize>(line_.size()));
  }

  std::ostream& out_;
  std::unique_ptr<char[]> data_;
  std::size_t used_ = 0;
  std::int32_t count_ = 0;
  std::size_t number_width_ = number_width(0);
  Table_row row_;
  std::string line_;
};

// The rows of `table` as views, each line into one buffer that goes to
// console.out a block at a time; each saved value that does not split
// named on console.err.
Step list_views(Console& console, Class_table& table) {
  const std::string& name = table.results_name();
  Row_view view;
  Table_row row;  // for the words on console.err
  Lines_out out(console.out);
  Step stop;
  for (bool done = false;;) {
    stop = table.next_view(&view, &done);
    if (stop || done) break;
    if (view.saved && view.results.unsplit_from < 3) {
      out.flush();
      console.out.flush();
      fill_row(view, &row);
      report(console.err, name, unsplit_reason(row));
    }
    out.row(view, table.count());
  }
  out.flush();
  return stop;
}

}  // namespace

std::string list_header(std::int32_t count) {
  std::string line(number_width(count) - 3, ' ');
  line += "No.";
  line += kGap;
  add(&line, "Name", kNameLetters);
  for (const Column& column :
       {kSex, kDecimal, kWhole, kRunTime, kChinups, kSitups}) {
    add(&line, column.heading, column.width);
  }
  return std::string(without_trailing_blanks(line));
}

std::string list_line(const Table_row& row, std::int32_t count) {
  std::string line;
  list_line_into(row, count, &line);
  return line;
}

void list_line_into(const Table_row& row, std::int32_t count,
                    std::string* shown) {
  shown->clear();
  append_line(cells_of(row), count, shown);
}

int list_results(Console& console, const std::string& results) {
  Class_table table;
  Step stop = table.open(results);
  const std::string& name = table.results_name();
  if (!stop && table.another_roster()) {
    console.out << escaped(name)
                << " was written for another roster than today's "
                << kRosterFile << "; it is shown from its own lines.\n";
  }
  if (!stop) console.out << list_header(table.count()) << '\n';
  if (!stop && table.gives_views()) stop = list_views(console, table);
  Table_row row;
  std::string line;  // each row's, in the same buffer
  for (bool done = table.gives_views(); !stop && !done;) {
    stop = table.next(&row, &done);
    if (stop || done) break;
    if (row.saved && row.results.unsplit_from < 3) {
      console.out.flush();
      report(console.err, name, unsplit_reason(row));
    }
    list_line_into(row, table.count(), &line);
    console.out << line << '\n';
    if (!row.difference.empty()) {
      console.out << std::string(number_width(table.count()) + 2, ' ')
                  << row.difference << '\n';
    }
  }
  if (stop) return say_stop(console, *stop);
  console.out << table.saved() << " of " << counted(table.count(), "student")
              << " saved in " << escaped(name) << ".\n";
  if (table.another_roster() && table.roster_count() != table.count()) {
    console.out << kRosterFile << " has "
                << counted(table.roster_count(), "student") << " now.\n";
  }
  console.out.flush();
  return kExitOk;
}
