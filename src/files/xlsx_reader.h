#ifndef FITNESS_UPDATE_XLSX_READER_H_
#define FITNESS_UPDATE_XLSX_READER_H_

#include <cstddef>
#include <cstdint>
#include <memory>

#include "record_source.h"

// A workbook (.xlsx, Office Open XML) as --import reads it: the rows of its
// first sheet, each cell as the text a CSV of it would hold: a shared or an
// inline string as it stands, a number in at most 15 significant digits
// (1.5, 12), a truth value as TRUE or FALSE, an empty or missing cell as an
// empty field; outer blanks dropped, as a CSV's. A record is a row, and its
// number the row's.
//
// A workbook is untrusted input: what is inflated is bounded (kMostInflated
// for a member, kMostRatio times what it takes in the archive), a member
// named twice, a DTD (so any entity) and a sheet of more than kMostRows
// rows, kMostColumns columns or kMostCells cells are refused, and a cell's
// text is cut at kMostCellBytes. Rows are read as they are inflated, through
// a fixed buffer: memory stays flat in the number of rows beyond the
// sheet's shared strings. The file is read through the platform's calls.
//
// Each refusal is a failure naming the file (kNoWorkbook, kDamagedWorkbook,
// kMemberTooLarge, kMemberTooDense); a read that fails, kOpenToReadFailed.

// A source of the records of a workbook: an Xlsx_reader, or in a build
// without workbooks one whose open() refuses every file.
std::unique_ptr<Record_source> new_workbook_reader();

// Whether this build reads and writes workbooks.
bool workbooks_supported();

// The reason the refusal of a workbook in a build without them gives.
inline constexpr char kNoWorkbooks[] =
    "this build of fitness_update reads and writes no workbooks (.xlsx); "
    "save it as \"CSV UTF-8\" and use that file";

namespace xlsx {
inline constexpr std::int64_t kMostInflated = std::int64_t{64} << 20;
inline constexpr std::int64_t kMostRatio = 200;  // beyond the first MiB
inline constexpr std::int64_t kMostRows = 1048576;
inline constexpr std::int64_t kMostColumns = 16384;
inline constexpr std::int64_t kMostCells = 500000;
inline constexpr std::size_t kMostCellBytes = 32767;
inline constexpr std::size_t kMostMembers = 10000;
}  // namespace xlsx

#endif  // FITNESS_UPDATE_XLSX_READER_H_
