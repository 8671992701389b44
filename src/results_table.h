#ifndef FITNESS_UPDATE_RESULTS_TABLE_H_
#define FITNESS_UPDATE_RESULTS_TABLE_H_

#include <cstdint>
#include <string>
#include <string_view>

#include "interrupt_ledger.h"
#include "results_file.h"
#include "roster.h"
#include "stop.h"
#include "studrec.h"

// The class as --list shows it and --export writes it: one row per student
// of the roster, with the results saved in the results file split into
// their fields.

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

// `text` as UTF-8: as it stands when it is UTF-8, otherwise read as
// Windows-1252 (a roster saved as "ANSI" text).
std::string utf8_text(std::string_view text);

// One student. Text is UTF-8, its outer blanks dropped (only the trailing
// ones of the name).
struct Table_row {
  std::int32_t student = 0;  // from 1: the N of --redo
  std::int64_t line = 0;     // of the results file, when saved
  std::string name;
  std::string sex;      // column 26
  std::string decimal;  // the roster's columns 27-31
  std::string whole;    // the roster's columns 32-33
  bool male = false;
  bool saved = false;
  Results_split results;     // when saved
  std::string results_text;  // what the split was made of
};

// Why the results of `row` were not split, after "stud_rec.dat: ".
std::string unsplit_reason(const Table_row& row);

class Results_table {
 public:
  Results_table() : results_(progress_) {}

  // Opens the roster and the results file and checks them as --resume does,
  // with its refusals (without its advice to start again), and every
  // student line of the roster too. A missing results file is one with no
  // student saved; nothing is created, written or kept.
  [[nodiscard]] Step open();
  std::int32_t count() const { return count_; }
  std::int32_t saved() const { return saved_; }

  // The next student's row into *row; *done once all were given. Stops when
  // a file cannot be read (or changed since open()).
  [[nodiscard]] Step next(Table_row* row, bool* done);

 private:
  Interrupt_ledger progress_;
  Roster checked_;  // read by open(), held until the end
  Roster roster_;
  Results_file results_;
  bool have_results_ = false;
  std::int32_t count_ = 0;
  std::int32_t saved_ = 0;
  std::int32_t next_ = 1;
  std::int64_t line_ = 1;
  bool fixed_ = false;
};

#endif  // FITNESS_UPDATE_RESULTS_TABLE_H_
