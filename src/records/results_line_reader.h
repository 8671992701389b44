#ifndef FITNESS_UPDATE_RESULTS_LINE_READER_H_
#define FITNESS_UPDATE_RESULTS_LINE_READER_H_

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "studrec.h"

// A saved results line as every mode reads it: --resume, --redo and --list
// check its roster columns against the roster's student there, --list and
// --export show its results and --redo says what they were, all through
// read_saved_line(), so that no two of them read a line differently.

// One line of a results file as it is read from the start: its first
// bytes and where it ends.
struct Saved_line {
  static constexpr std::size_t kHeadSize = 4096;
  std::string head;       // its first bytes (at most kHeadSize), no CR LF
  std::int64_t size = 0;  // its bytes, line end excluded
  std::int64_t end = 0;   // the file's offset after it
  bool complete = false;  // ended by a line feed
  bool crlf = false;      // ... after a carriage return
  // Read at the end of the file: nothing, not even a line feed.
  bool at_end() const { return !complete && size == 0; }
};

// What follows the roster columns of a results line, split into the run
// time (its trailing blanks dropped), the chin-ups (male lines) and the
// sit-ups, as a run writes them: the run time in 5 columns or more, then
// each count in 2 (one digit and a blank) or as many as its digits take.
// When no split fits, or more than one does, `unsplit_from` is the first of
// the three (0 run time, 1 chin-ups, 2 sit-ups) on which the possible splits
// differ: that one holds the rest of the text as it stands, trailing blanks
// dropped, and the ones after it are empty.
struct Results_split {
  std::string run_time;
  std::string chinups;
  std::string situps;
  int unsplit_from = 3;    // 3: all split
  bool ambiguous = false;  // more than one split fits (none fits otherwise)
};
Results_split split_results(std::string_view results, bool male);

// split_results() as views into `results`, which must outlive them.
struct Results_split_view {
  std::string_view run_time;
  std::string_view chinups;
  std::string_view situps;
  int unsplit_from = 3;
  bool ambiguous = false;
};
Results_split_view split_results_view(std::string_view results, bool male);

// The count of `line`, the count line of any results file, when it is as a
// run writes one ("-2", "0", "32": no sign but a minus, no leading zero, no
// blank; after a UTF-8 byte order mark, which is skipped); false otherwise.
bool read_count_line(const Saved_line& line, std::int32_t* count);

// The four roster fields as a results line begins with them, left-justified
// in their widths: the decimal field in fixed notation with two decimals, or
// in general notation.
std::string roster_columns(const Studrec& record, bool fixed);

// The results of a saved line.
struct Saved_fields {
  std::size_t results_from = 0;  // where they begin: after the roster columns
  std::string text;              // the line's bytes from there, as kept
  // Split; a line longer than what is kept of it is not split from a part
  // of it: its run time is `text` and "...", unsplit from the run time.
  Results_split results;
};

// The results of `line` from `results_from` on, for a male student's line
// (with chin-ups) or a female's.
Saved_fields results_of(const Saved_line& line, std::size_t results_from,
                        bool male);

// Whether `line` begins with the columns that a run writes for `record` in
// the notation `fixed` (see roster_columns()); if so, and `fields` is not
// null, its results go there (a male line when record.sex is 'M'). `fields`
// is left as it was otherwise.
bool read_saved_line(const Saved_line& line, const Studrec& record, bool fixed,
                     Saved_fields* fields);

// The decimal field as a run writes it for the five roster columns `field`
// (a student line's columns 27-31), in the notation `fixed` or not: the
// characters of decimal_text(text_to_real(field), ...), into `out`, which
// has room for kDecimalTextRoom; returns how many. Plain decimals are
// written from their digits, with no float converted.
constexpr std::size_t kDecimalTextRoom = 64;
std::size_t decimal_columns_text(std::string_view field, bool fixed, char* out);

// Where the results begin in `line` (a results line's first bytes) when it
// begins with the columns that a run writes for the roster's student line
// `roster_line` (one that holds its fields) in the notation `fixed`; 0 when
// it does not. The same as read_saved_line() with the record that the
// student line gives.
std::size_t results_after_roster_line(std::string_view line,
                                      std::string_view roster_line, bool fixed);

#endif  // FITNESS_UPDATE_RESULTS_LINE_READER_H_
