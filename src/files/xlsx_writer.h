#ifndef FITNESS_UPDATE_XLSX_WRITER_H_
#define FITNESS_UPDATE_XLSX_WRITER_H_

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "interrupt_ledger.h"
#include "new_file.h"
#include "platform.h"

// A workbook (.xlsx) of one sheet, written with libxlsxwriter, that reaches
// its file only through a New_file: the library writes the whole workbook
// to the part file beside it (workbook_part_for(), own_files.h), which is
// locked while it lives, named to the interrupt ledger (so an interrupt
// removes it) and removed by the destructor whatever happened; finish()
// copies it into the New_file, which the caller then commits. A leftover
// part of a killed export is removed by remove_export_leftovers(), or taken
// over by begin().
//
// Sheets are added in the order they are shown; cells are set on the
// sheet in use, in any order, before finish(): text as text cells (never
// formulas: the caller hands UTF-8 without control characters), numbers as
// numbers, durations as a number of days shown minutes and seconds
// ("[m]:ss": 750 seconds show 12:30). Headings are bold; the rows above
// `frozen_rows` of a sheet stay in view.
class Xlsx_writer {
 public:
  explicit Xlsx_writer(Interrupt_ledger& ledger) : ledger_(ledger) {}
  ~Xlsx_writer();
  Xlsx_writer(const Xlsx_writer&) = delete;
  Xlsx_writer& operator=(const Xlsx_writer&) = delete;

  // Makes the part file for `path` and starts the workbook. Fails with
  // kInUse when another export holds the part file.
  [[nodiscard]] bool begin(const std::string& path, platform::Error* error);
  // The same with its one sheet, named `sheet` (see sheet_name()), in use
  // and its first row frozen.
  [[nodiscard]] bool begin(const std::string& path, const std::string& sheet,
                           platform::Error* error);
  // Adds the sheet `name` (unique, see sheet_name()) and uses it; returns
  // its number, from 0.
  int add_sheet(const std::string& name, int frozen_rows);
  void use_sheet(int sheet);
  void heading(std::int64_t row, int column, std::string_view text);
  void heading(int column, std::string_view text) { heading(0, column, text); }
  void text(std::int64_t row, int column, std::string_view text);
  void number(std::int64_t row, int column, double value);
  void duration(std::int64_t row, int column, std::int64_t seconds);
  // The column's width, in characters of the default font.
  void width(int column, double characters);
  // A line chart at (`at_row`, `at_column`) of the sheet in use, titled
  // `title`, with a line for each of its rows `first_row` to `last_row`:
  // named by the row's first cell, its points the durations in columns
  // `first_column` to `last_column`, under the headings of row 0 there.
  void duration_chart(const std::string& title, std::int64_t first_row,
                      std::int64_t last_row, int first_column, int last_column,
                      std::int64_t at_row, int at_column);
  // Closes the workbook into the part file and copies it into `file`
  // (created already): false when either fails, `file` then not whole.
  [[nodiscard]] bool finish(New_file& file, platform::Error* error);

 private:
  Interrupt_ledger& ledger_;
  std::string part_;
  int part_fd_ = -1;
  int slot_ = -1;
  void* workbook_ = nullptr;   // lxw_workbook
  std::vector<void*> sheets_;  // lxw_worksheet
  std::vector<std::string> sheet_names_;
  int in_use_ = -1;
  void* bold_ = nullptr;     // lxw_format
  void* minutes_ = nullptr;  // lxw_format
};

// The name of the current folder (the class's, UTF-8) as sheet_name()
// makes it, "Class" when it has none.
std::string class_sheet_name();

// `name` as a sheet's name may be: at most 31 letters, none of []:*?/\,
// no apostrophe first or last, not empty (then `otherwise`); each letter
// that may not stand becomes '_'. `name` is UTF-8.
std::string sheet_name(std::string_view name, std::string_view otherwise);

#endif  // FITNESS_UPDATE_XLSX_WRITER_H_
