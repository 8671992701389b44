#ifndef FITNESS_UPDATE_ROSTER_H_
#define FITNESS_UPDATE_ROSTER_H_

#include <cstdint>
#include <string>

#include "roster_check.h"
#include "stop.h"
#include "studrec.h"
#include "text_input.h"

// The roster "store.dat" as a run reads it: the count line, then one student
// line at a time, and, when a line is not what a run needs, why.
class Roster {
 public:
  Roster() = default;
  ~Roster() { close(); }
  Roster(const Roster&) = delete;
  Roster& operator=(const Roster&) = delete;

  // Opens store.dat, takes a shared lock on it (an import of a new roster
  // holds an exclusive one), and reads the count line. Stops when it cannot
  // be read (66), is saved as UTF-16 or holds no count (65), or is being
  // imported (75); nothing else is touched then.
  [[nodiscard]] Step open();

  // Reads the whole roster once, as --check does, and goes back to its
  // first student. A roster that would stop a run part way (a student line
  // missing or too short, something after the count) stops here (65), in
  // --check's words, so that nothing is asked or changed. With `likely`,
  // the likely mistakes that --check reports are kept there.
  [[nodiscard]] Step check_before_run(Roster_findings* likely = nullptr);
  // Goes back to the first student, as after open().
  [[nodiscard]] Step rewind();
  std::int32_t count() const { return count_; }
  int descriptor() const { return fd_; }

  // Reads the line of student `student` (from 1, in order) into `record`.
  // Stops when the line is missing or too short, naming the student (or the
  // count line, when the first line was the rest of it), or unreadable.
  // With `line`, the line as it stands goes there too.
  [[nodiscard]] Step read_student(std::int32_t student, Studrec& record,
                                  std::string* line = nullptr);

  void close();

 private:
  [[nodiscard]] Step unreadable() const;
  [[nodiscard]] Step no_count(const std::string& taken);
  [[nodiscard]] Step read_count();

  int fd_ = -1;
  Text_input in_;
  std::int32_t count_ = 0;
  std::string count_line_rest_;  // the count, if something follows it
};

// The whole message for a store.dat that is not in `folder` (the current
// one; empty when it cannot be told): the folder searched and what to do,
// "no store.dat in FOLDER; start the program in the class folder that holds
// store.dat, or make one from a spreadsheet with --import FILE.csv"; on
// Windows, in a ZIP's temporary folder, to extract the ZIP first.
std::string no_roster(const std::string& folder);

// "student N of COUNT", for messages about one student.
std::string student_of(std::int32_t student, std::int32_t count);

#endif  // FITNESS_UPDATE_ROSTER_H_
