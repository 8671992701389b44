#ifndef FITNESS_UPDATE_ROSTER_WRITER_H_
#define FITNESS_UPDATE_ROSTER_WRITER_H_

#include <atomic>
#include <cstddef>
#include <string>

#include "csv_reader.h"
#include "new_file.h"
#include "stop.h"

// The writing of a new roster "store.dat" from the students of a CSV file:
// its file is made before the CSV is read, the old roster is kept as
// "store.dat~", and the students are written and put in place whole. Each
// step returns the stop that ends the import (naming the file, saying that
// store.dat was not changed, or not written when there was none), or
// std::nullopt.

// What an interrupt finds: the temporary being written, if any, and whether
// the new roster is in place.
struct Import_interrupt {
  // The new roster's temporary, and the kept copy's while it is made.
  std::atomic<const char*> temporary{nullptr};
  std::atomic<const char*> copy_temporary{nullptr};
  std::atomic<bool> written{false};
  std::atomic<bool> roster_existed{true};
};

// The interrupt callback (see platform::Interrupt_guard) of an import whose
// Import_interrupt is `context`: removes the temporaries and says what became
// of the roster.
std::size_t import_interrupt_line(void* context, char* out,
                                  std::size_t capacity, const char* what,
                                  bool line_open);

// While it lives, an interrupt removes the temporary of `path`, named before
// it exists so that none is ever left behind.
class Temporary_named {
 public:
  Temporary_named(std::atomic<const char*>& slot, const std::string& path)
      : slot_(slot), name_(New_file::temporary_for(path)) {
    slot_ = name_.c_str();
  }
  ~Temporary_named() { slot_ = nullptr; }
  Temporary_named(const Temporary_named&) = delete;
  Temporary_named& operator=(const Temporary_named&) = delete;

 private:
  std::atomic<const char*>& slot_;
  const std::string name_;
};

// What a stop before the new roster is in place says of it: an old one was
// not changed, a missing one was not written.
std::string untouched(bool roster_existed);

// Makes the new roster's file for `path` with permission bits `mode` (named
// for an interrupt by the caller) before anything is read, so that a folder
// that cannot be written or another import stops the import first.
[[nodiscard]] Step create_roster(New_file& roster, const std::string& path,
                                 unsigned mode, bool roster_existed);

// Keeps the roster open on `roster_fd` (with permission bits `mode`) as
// store.dat~, replaced whole.
[[nodiscard]] Step keep_previous_roster(int roster_fd, unsigned mode,
                                        Import_interrupt& interrupt);

// The CSV an import reads, and the name its messages give it.
struct Csv_source {
  Csv_reader& csv;
  const std::string& path;
};

// Reads the students of `source` again and writes them to `roster` after
// the count `students` from the first pass, then puts it in place. The old
// roster open on `roster_fd` (or -1) is closed first on Windows, which
// renames nothing onto an open file; `roster_fd` is then -1. A CSV that
// gives other students than the first pass stops it (kExitNoInput).
[[nodiscard]] Step write_roster(const Csv_source& source, New_file& roster,
                                std::size_t students, int& roster_fd,
                                Import_interrupt& interrupt);

#endif  // FITNESS_UPDATE_ROSTER_WRITER_H_
