#ifndef FITNESS_UPDATE_XLSX_WRITER_H_
#define FITNESS_UPDATE_XLSX_WRITER_H_

#include <cstdint>
#include <string>
#include <string_view>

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
// Cells are set in any order before finish(): text as text cells (never
// formulas: the caller hands UTF-8 without control characters), numbers as
// numbers, durations as a number of days shown minutes and seconds
// ("[m]:ss": 750 seconds show 12:30). Row 0 is the header: bold, and frozen
// above the rest.
class Xlsx_writer {
 public:
  explicit Xlsx_writer(Interrupt_ledger& ledger) : ledger_(ledger) {}
  ~Xlsx_writer();
  Xlsx_writer(const Xlsx_writer&) = delete;
  Xlsx_writer& operator=(const Xlsx_writer&) = delete;

  // Makes the part file for `path` and starts the workbook, its one sheet
  // named `sheet` (see sheet_name()). Fails with kInUse when another export
  // holds the part file.
  [[nodiscard]] bool begin(const std::string& path, const std::string& sheet,
                           platform::Error* error);
  void heading(int column, std::string_view text);
  void text(std::int64_t row, int column, std::string_view text);
  void number(std::int64_t row, int column, double value);
  void duration(std::int64_t row, int column, std::int64_t seconds);
  // The column's width, in characters of the default font.
  void width(int column, double characters);
  // Closes the workbook into the part file and copies it into `file`
  // (created already): false when either fails, `file` then not whole.
  [[nodiscard]] bool finish(New_file& file, platform::Error* error);

 private:
  Interrupt_ledger& ledger_;
  std::string part_;
  int part_fd_ = -1;
  int slot_ = -1;
  void* workbook_ = nullptr;  // lxw_workbook
  void* sheet_ = nullptr;     // lxw_worksheet
  void* bold_ = nullptr;      // lxw_format
  void* minutes_ = nullptr;   // lxw_format
};

// The name of the current folder (the class's, UTF-8) as sheet_name()
// makes it, "Class" when it has none.
std::string class_sheet_name();

// `name` as a sheet's name may be: at most 31 letters, none of []:*?/\,
// no apostrophe first or last, not empty (then `otherwise`); each letter
// that may not stand becomes '_'. `name` is UTF-8.
std::string sheet_name(std::string_view name, std::string_view otherwise);

#endif  // FITNESS_UPDATE_XLSX_WRITER_H_
