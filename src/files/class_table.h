#ifndef FITNESS_UPDATE_CLASS_TABLE_H_
#define FITNESS_UPDATE_CLASS_TABLE_H_

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "file_names.h"
#include "interrupt_ledger.h"
#include "results_file.h"
#include "results_line_reader.h"
#include "roster.h"
#include "stop.h"
#include "studrec.h"
#include "text_input.h"
#include "text_lines.h"

// The class as --list shows it and --export writes it: one row per student
// of the roster, with the results saved in the results file split into
// their fields.

// One student. Text is UTF-8, its outer blanks dropped (only the trailing
// ones of the name).
struct Table_row {
  std::int32_t student = 0;  // from 1: the N of --redo
  std::int64_t line = 0;     // of the results file, when saved
  std::string name;
  std::string sex;      // column 26
  std::string decimal;  // the roster's columns 27-31
  std::string whole;    // the roster's columns 32-33
  // The roster's student line as it stands, bytes not UTF-8, up to column
  // 33; empty for a row of another roster.
  std::string roster_columns;
  bool male = false;
  bool saved = false;
  Results_split results;     // when saved
  std::string results_text;  // what the split was made of
  // For a results file of another roster: how today's roster differs at
  // this student, "" when it does not ("now store.dat's student 4", ...).
  std::string difference;
};

// One student of this roster as views into what the files' reads hold,
// valid until the next row is read: what Table_row holds, before it is
// made text.
struct Row_view {
  std::int32_t student = 0;
  std::int64_t line = 0;  // of the results file, when saved
  bool male = false;
  bool saved = false;
  // The roster's student line as it stands, up to column 33.
  std::string_view roster_columns;
  std::string_view results_text;  // when saved: after the roster's columns
  Results_split_view results;     // ... split
};

// `view` as a Table_row, into *row.
void fill_row(const Row_view& view, Table_row* row);

// The cells of one student's row as --list and --export show them, views
// into a Table_row or a Row_view (valid while it is).
struct Row_cells {
  // The roster's student line up to column 33, when the row is of today's
  // roster; else the four fields of a results line below.
  std::string_view roster_columns;
  std::string_view name;
  std::string_view sex;
  std::string_view decimal;
  std::string_view whole;
  bool saved = false;
  std::string_view run_time;
  std::string_view chinups;
  std::string_view situps;
  int unsplit_from = 3;
  std::int32_t student = 0;
};
Row_cells cells_of(const Table_row& row);
Row_cells cells_of(const Row_view& row);

// The roster's columns at the start of a results line, read from the line
// alone, as a run writes them: the name in 25 columns, the sex, the decimal
// field in 5 columns or more in the notation in force (`fixed`: two
// decimals; else general) and the whole-number field in 2. False when the
// line does not begin that way.
struct Line_columns {
  std::string name;  // the 25 columns as they stand
  char sex = ' ';
  std::string decimal;  // as written, without its blanks
  std::string whole;
  std::size_t results_from = 0;  // where the results begin
};
bool read_line_columns(std::string_view line, bool fixed, Line_columns* out);

// Why the results of `row` were not split, after "stud_rec.dat: ".
std::string unsplit_reason(const Table_row& row);

class Class_table {
 public:
  Class_table() { results_.emplace(progress_); }

  // Opens the roster and `results` (stud_rec.dat, or a kept copy), both
  // only to read them, and checks them as --resume does, with its refusals
  // (without its advice to start again), and every student line of the
  // roster too. A missing stud_rec.dat is one with no student saved; a
  // missing kept copy stops (66). A results file of another roster whose
  // every line reads as a results line is taken as it stands: its rows come
  // from its own lines (another_roster()), each with how today's roster
  // differs there. Nothing is locked against a run, created or written.
  [[nodiscard]] Step open(const std::string& results = kResultsFile);
  std::int32_t count() const { return count_; }
  std::int32_t saved() const { return saved_; }
  // Whether the rows come from the file's own lines, not from the roster.
  bool another_roster() const { return another_roster_; }
  // Today's roster's count of students.
  std::int32_t roster_count() const { return checked_.count(); }
  const std::string& results_name() const { return results_->name(); }
  // When the results file was last written (seconds since 1970); 0 when
  // there is none.
  std::int64_t written() const;

  // The next student's row into *row; *done once all were given. Stops when
  // a file cannot be read (or changed since open()).
  [[nodiscard]] Step next(Table_row* row, bool* done);

  // open(), but for a caller that can take back what it makes of the rows
  // (a file not yet in place): the lines are checked only as next_view()
  // reads them, so that each file is read once. Once next_view() said done,
  // rows_settled() tells whether the rows were the table's; when they were
  // not, what was made of them must be taken back, and the class read by
  // open() of a new Class_table, which says what is wrong. When the files
  // cannot be read so, it is open() itself, and gives_views() may be false.
  [[nodiscard]] Step open_as_read(const std::string& results = kResultsFile);
  bool rows_settled() const { return settled_; }
  // When the rows were not settled because a read failed: its stop, said
  // as it is (the class read again might not meet the failure again).
  const Step& read_failure() const { return read_failure_; }

  // Whether next_view() gives the rows, in place of next(): the rows of
  // today's roster, each line of which is read where it stands.
  bool gives_views() const { return views_; }
  // The next student's row as views into *row, as next() gives it; *done
  // once all were given. Only when gives_views(), and not after next().
  [[nodiscard]] Step next_view(Row_view* row, bool* done);

 private:
  // open()'s check of both files in one read of each, for a roster that a
  // run goes through and a results file of its students: true when both
  // are so, and then what open() finds is known; false when open() must
  // check them as it always has, to say what it finds. When `results`
  // cannot be opened, false with the stop in *unopened.
  [[nodiscard]] bool check_quickly(const std::string& results, Step* unopened);
  // check_quickly()'s start: the count lines, the results file opened and
  // saved_lines_ after its count line (none when it holds nothing).
  [[nodiscard]] bool begin_quick(const std::string& results, Step* unopened);
  // next_view() after open_as_read().
  void next_as_read(Row_view* row, bool* done);
  // open() when check_quickly() will not do.
  [[nodiscard]] Step open_checked(const std::string& results);
  // Sets the results file at its first student's line for next_view().
  [[nodiscard]] Step begin_saved_views();
  // Reads another roster's results file from its own lines: its count and
  // how many lines it saves into count_ and saved_. False when it does not
  // read as a results file, or cannot be read.
  [[nodiscard]] bool read_own_lines();
  [[nodiscard]] Step next_of_this_roster(Table_row* row);
  [[nodiscard]] Step next_of_another_roster(Table_row* row);
  [[nodiscard]] Step next_saved_line(Results_file::Saved_line* line);
  // Where today's roster holds a student named `name` (its 25 columns),
  // 0 when nowhere or when too many were looked for already.
  [[nodiscard]] Step find_in_roster(const std::string& name,
                                    std::int32_t* student, bool* looked);

  Interrupt_ledger progress_;
  Roster checked_;  // read by open(), held until the end
  Roster roster_;
  std::optional<Results_file> results_;  // made anew for open_checked()
  Roster search_;                        // for find_in_roster()
  Studrec record_;  // next_of_this_roster()'s, kept from row to row
  std::string roster_line_;
  Results_file::Saved_line saved_line_;
  int searches_ = 0;
  bool have_results_ = false;
  bool another_roster_ = false;
  std::int32_t count_ = 0;
  std::int32_t saved_ = 0;
  std::int32_t next_ = 1;
  std::int64_t line_ = 1;
  std::int64_t row_line_ = 0;  // of the last line read
  bool fixed_ = false;
  // For next_view(): the lines as they stand in the reads' buffers.
  bool views_ = false;
  bool as_read_ = false;  // open_as_read()'s: checked by next_view()
  bool settled_ = true;
  Step read_failure_;  // next_view()'s failed read
  // Sets *stop to the failure of the read that failed; false.
  // After a one-read check that could not settle the class: `unopened`
  // (a results file that cannot be opened or read) once the roster is
  // checked, or else the class checked from the start by open_checked().
  Step check_from_start(const std::string& results, Step unopened);
  bool read_failed(Step* stop) const;
  bool results_at_start_ = false;  // read_from_start() done for next()
  Text_inbuf saved_input_;         // the results file's, for next_view()
  std::optional<Text_lines> roster_lines_;
  std::optional<Text_lines> saved_lines_;
};

#endif  // FITNESS_UPDATE_CLASS_TABLE_H_
