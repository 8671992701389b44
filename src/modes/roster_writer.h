#ifndef FITNESS_UPDATE_ROSTER_WRITER_H_
#define FITNESS_UPDATE_ROSTER_WRITER_H_

#include <cstddef>
#include <string>

#include "interrupt_ledger.h"
#include "new_file.h"
#include "record_source.h"
#include "stop.h"

// The writing of a new roster "store.dat" from the students of a CSV file:
// its file is made before the CSV is read, the old roster is kept as
// "store.dat~", and the students are written and put in place whole. Each
// step returns the stop that ends the import (naming the file, saying that
// store.dat was not changed, or not written when there was none), or
// std::nullopt.

// Makes the new roster's file for `path` with permission bits `mode` before
// anything is read, so that a folder that cannot be written or another
// import stops the import first.
[[nodiscard]] Outcome create_roster(New_file& roster, const std::string& path,
                                    unsigned mode);

// Keeps the roster open on `roster_fd` (with permission bits `mode`) as
// store.dat~, as the results are kept: what store.dat~ held is moved on to
// the next numbered name store.dat.~N~ first, and a roster that a kept copy
// holds already is not copied again (keep_in_history()); its
// temporary is named to `ledger`, and the ledger notes that it was kept.
[[nodiscard]] Outcome keep_previous_roster(int roster_fd, unsigned mode,
                                           Interrupt_ledger& ledger);

// The CSV or workbook an import reads, and the name its messages give it.
struct Csv_source {
  Record_source& csv;
  const std::string& path;
};

// Reads the students of `source` again and writes them to `roster` after
// the count `students` from the first pass, then puts it in place, noted
// in the roster's ledger. The old roster open on `roster_fd` (or -1) is
// closed first where the platform renames nothing onto an open file;
// `roster_fd` is then -1. A CSV that gives other students than the first
// pass stops it (kExitNoInput).
[[nodiscard]] Step write_roster(const Csv_source& source, New_file& roster,
                                std::size_t students, int& roster_fd);

#endif  // FITNESS_UPDATE_ROSTER_WRITER_H_
