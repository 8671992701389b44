#ifndef FITNESS_UPDATE_FILE_NAMES_H_
#define FITNESS_UPDATE_FILE_NAMES_H_

#include <string_view>

// The program's files, all in the current directory.
inline constexpr char kRosterFile[] = "store.dat";
inline constexpr char kResultsFile[] = "stud_rec.dat";
inline constexpr char kPreviousResultsFile[] = "stud_rec.dat~";
inline constexpr char kPreviousRosterFile[] = "store.dat~";

// Whether `name` is longer than `ending` and ends in it, ASCII letters in
// any case: "Class.XLSX" ends in ".xlsx".
constexpr bool ends_in(std::string_view name, std::string_view ending) {
  if (name.size() <= ending.size()) return false;
  std::string_view end = name.substr(name.size() - ending.size());
  for (std::size_t i = 0; i < ending.size(); ++i) {
    char c = end[i];
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    if (c != ending[i]) return false;
  }
  return true;
}

// The ending of a workbook's name, which --export and --import take for
// one: "FILE.xlsx".
inline constexpr std::string_view kWorkbookEnding = ".xlsx";
constexpr bool is_workbook_name(std::string_view name) {
  return ends_in(name, kWorkbookEnding);
}

#endif  // FITNESS_UPDATE_FILE_NAMES_H_
