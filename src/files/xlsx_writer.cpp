// A workbook written with libxlsxwriter, through its part file and New_file.

#include "xlsx_writer.h"

#include <xlsxwriter.h>

#include <cerrno>
#include <string>
#include <string_view>

#include "own_files.h"
#include "text_encoding.h"

namespace {

// The header keeps the library's objects as void*, so these three casts are where the members get
// their types back. Each must be given a pointer stored from the matching library call.
lxw_workbook* book(void* workbook) {
  return static_cast<lxw_workbook*>(workbook);
}
lxw_worksheet* sheet_of(void* sheet) {
  return static_cast<lxw_worksheet*>(sheet);
}
lxw_format* format_of(void* format) { return static_cast<lxw_format*>(format); }

}  // namespace

// Cleans up after every outcome, including a begin() that failed halfway: each member still at its
// initial value means that step was never reached and is skipped. The ledger entry goes last, so
// an interrupt during the removal still finds the part named there.
Xlsx_writer::~Xlsx_writer() {
  // A workbook not finished is freed without writing it.
  if (workbook_ != nullptr) lxw_workbook_free(book(workbook_));
  if (part_fd_ >= 0) {
    platform::Error ignored;  // the part is removed: nothing to keep
    (void)platform::close(part_fd_, &ignored);
    platform::remove_file(part_.c_str());
  }
  if (slot_ >= 0) ledger_.forget_temporary(slot_);
}

// Until part_fd_ is set, a failure has to close the descriptor here. After that the destructor
// closes and removes the part, so later failures simply return.
bool Xlsx_writer::begin(const std::string& path, platform::Error* error) {
  part_ = workbook_part_for(path);
  bool created = false;
  int fd = platform::open_for_update(part_.c_str(), &created, error);
  if (fd < 0) return false;
  platform::Lock lock =
      platform::lock(fd, platform::Lock_kind::kExclusive, error);
  if (lock != platform::Lock::kTaken) {
    platform::Error ignored;
    (void)platform::close(fd, &ignored);
    // A part that already existed may belong to the export holding the lock, so only one made by
    // this call is removed.
    if (created) platform::remove_file(part_.c_str());
    if (lock == platform::Lock::kBusy) {
      *error = platform::own_error(platform::Error_kind::kInUse);
    }
    return false;
  }
  part_fd_ = fd;
  slot_ = ledger_.name_temporary(part_.c_str());
  // A leftover that nobody held is cut; the library writes it anew.
  if (!platform::cut_to(fd, 0, error)) return false;

  lxw_workbook_options options{};
  // Constant-memory mode would need rows written in order; with it off, cells may be set in any
  // order, at the price of holding them in memory until the close.
  options.constant_memory = LXW_FALSE;
  workbook_ = workbook_new_opt(part_.c_str(), &options);
  if (workbook_ == nullptr) {
    *error = platform::error_from(ENOMEM);
    return false;
  }
  // Both formats belong to the workbook and are freed with it, so bold_ and minutes_ are not to be
  // used after finish().
  lxw_format* bold = workbook_add_format(book(workbook_));
  format_set_bold(bold);
  bold_ = bold;
  lxw_format* minutes = workbook_add_format(book(workbook_));
  format_set_num_format(minutes, "[m]:ss");
  minutes_ = minutes;
  return true;
}

bool Xlsx_writer::begin(const std::string& path, const std::string& sheet,
                        platform::Error* error) {
  if (!begin(path, error)) return false;
  add_sheet(sheet, 1);
  return true;
}

// Needs a begin() that succeeded. The number returned indexes both sheets_ and sheet_names_, which
// therefore have to grow together.
int Xlsx_writer::add_sheet(const std::string& name, int frozen_rows) {
  lxw_worksheet* sheet = workbook_add_worksheet(book(workbook_), name.c_str());
  if (frozen_rows > 0) {
    worksheet_freeze_panes(sheet, static_cast<lxw_row_t>(frozen_rows), 0);
  }
  sheets_.push_back(sheet);
  sheet_names_.push_back(name);
  in_use_ = static_cast<int>(sheets_.size()) - 1;
  return in_use_;
}

// `sheet` must be a number add_sheet() returned, as the cell, width and chart calls index with it
// directly.
void Xlsx_writer::use_sheet(int sheet) { in_use_ = sheet; }

// The library takes a C string, while a string_view need not end in a null byte, hence the copy;
// text() does the same.
void Xlsx_writer::heading(std::int64_t row, int column, std::string_view text) {
  worksheet_write_string(sheet_of(sheets_[in_use_]),
                         static_cast<lxw_row_t>(row),
                         static_cast<lxw_col_t>(column),
                         std::string(text).c_str(), format_of(bold_));
}

void Xlsx_writer::text(std::int64_t row, int column, std::string_view text) {
  worksheet_write_string(
      sheet_of(sheets_[in_use_]), static_cast<lxw_row_t>(row),
      static_cast<lxw_col_t>(column), std::string(text).c_str(), nullptr);
}

void Xlsx_writer::number(std::int64_t row, int column, double value) {
  worksheet_write_number(sheet_of(sheets_[in_use_]),
                         static_cast<lxw_row_t>(row),
                         static_cast<lxw_col_t>(column), value, nullptr);
}

// A day counts as 1 in a workbook, so seconds are divided by 86400: 750 becomes about 0.00868,
// which "[m]:ss" shows as 12:30. The brackets let minutes run past 59 instead of rolling over into
// hours.
void Xlsx_writer::duration(std::int64_t row, int column, std::int64_t seconds) {
  worksheet_write_number(
      sheet_of(sheets_[in_use_]), static_cast<lxw_row_t>(row),
      static_cast<lxw_col_t>(column), static_cast<double>(seconds) / 86400.0,
      format_of(minutes_));
}

void Xlsx_writer::width(int column, double characters) {
  worksheet_set_column(sheet_of(sheets_[in_use_]),
                       static_cast<lxw_col_t>(column),
                       static_cast<lxw_col_t>(column), characters, nullptr);
}

void Xlsx_writer::duration_chart(const std::string& title,
                                 std::int64_t first_row, std::int64_t last_row,
                                 int first_column, int last_column,
                                 std::int64_t at_row, int at_column) {
  lxw_chart* chart = workbook_add_chart(book(workbook_), LXW_CHART_LINE);
  const char* sheet = sheet_names_[in_use_].c_str();
  // Both ends are included: rows 1 to 3 give three lines, and a last_row below first_row gives a
  // chart without any. The ranges refer to cells by sheet name, which is why sheet_names_ is kept.
  for (std::int64_t row = first_row; row <= last_row; ++row) {
    lxw_chart_series* series = chart_add_series(chart, nullptr, nullptr);
    chart_series_set_categories(series, sheet, 0,
                                static_cast<lxw_col_t>(first_column), 0,
                                static_cast<lxw_col_t>(last_column));
    chart_series_set_values(series, sheet, static_cast<lxw_row_t>(row),
                            static_cast<lxw_col_t>(first_column),
                            static_cast<lxw_row_t>(row),
                            static_cast<lxw_col_t>(last_column));
    chart_series_set_name_range(series, sheet, static_cast<lxw_row_t>(row), 0);
  }
  chart_title_set_name(chart, title.c_str());
  chart_axis_set_num_format(chart->y_axis, "[m]:ss");
  worksheet_insert_chart(sheet_of(sheets_[in_use_]),
                         static_cast<lxw_row_t>(at_row),
                         static_cast<lxw_col_t>(at_column), chart);
}

// To be called once, after the last cell is set, since the close is what writes the part and frees
// the workbook.
bool Xlsx_writer::finish(New_file& file, platform::Error* error) {
  // Cleared so that an errno left by an earlier call isn't reported as the reason the close
  // failed.
  errno = 0;
  lxw_error closed = workbook_close(book(workbook_));
  workbook_ = nullptr;  // freed by the close, whatever it returned
  if (closed != LXW_NO_ERROR) {
    *error = errno != 0
                 ? platform::error_from(errno)
                 : platform::own_error(platform::Error_kind::kWroteNothing);
    return false;
  }
  // The copy has to start at the part's first byte, so the descriptor is moved there first.
  return platform::seek(part_fd_, 0, error) && file.copy_from(part_fd_, error);
}

std::string class_sheet_name() {
  const std::string folder = platform::current_folder();
  const std::string_view separators = platform::traits().folder_separators;
  std::string_view path = folder;
  // Trailing separators would leave split_path() an empty last name; stopping at one character
  // keeps a bare root from vanishing.
  while (path.size() > 1 &&
         separators.find(path.back()) != std::string_view::npos) {
    path.remove_suffix(1);
  }
  return sheet_name(as_utf8(platform::split_path(path).name), "Class");
}

// Works letter by letter, so the cut at 31 never splits a UTF-8 sequence. For example, "'7/B'"
// first becomes "'7_B'" and then, without its apostrophes, "7_B". Apostrophes are trimmed after
// the cut, because the cut itself can leave one at the end.
std::string sheet_name(std::string_view name, std::string_view otherwise) {
  constexpr std::size_t kMostLetters = 31;
  std::string out;
  std::size_t letters = 0;
  for (std::size_t i = 0; i < name.size() && letters < kMostLetters;) {
    // The lead byte tells the sequence's length; substr() shortens a sequence that the end of the
    // name breaks off.
    std::size_t length = 1;
    auto byte = static_cast<unsigned char>(name[i]);
    if (byte >= 0xF0) {
      length = 4;
    } else if (byte >= 0xE0) {
      length = 3;
    } else if (byte >= 0xC0) {
      length = 2;
    }
    std::string_view letter = name.substr(i, length);
    if (letter.size() == 1 && (std::string_view("[]:*?/\\").find(letter[0]) !=
                                   std::string_view::npos ||
                               byte < 0x20 || byte == 0x7f)) {
      out += '_';
    } else {
      out += letter;
    }
    i += length;
    ++letters;
  }
  while (!out.empty() && out.front() == '\'') out.erase(0, 1);
  while (!out.empty() && out.back() == '\'') out.pop_back();
  // Reached by an empty name or one of apostrophes only. `otherwise` is returned unchanged, so it
  // must already be a valid sheet name.
  if (out.empty()) return std::string(otherwise);
  return out;
}
