// The new store.dat of an import, written and put in place.

#include "roster_writer.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <string_view>

#include "console.h"
#include "csv_students.h"
#include "exit_status.h"
#include "file_names.h"
#include "message.h"
#include "own_files.h"
#include "studrec.h"

namespace {

constexpr std::size_t kFlushAt = std::size_t{64} * 1024;

Stop in_use() { return Stop{kExitInUse, kRosterFile, std::string(kInUse)}; }

}  // namespace

std::string untouched(bool roster_existed) {
  return std::string(kRosterFile) +
         (roster_existed ? " was not changed" : " was not written");
}

Step create_roster(New_file& roster, const std::string& path, unsigned mode,
                   bool roster_existed) {
  platform::Error error;
  if (create_replacement(roster, path, mode, &error)) return std::nullopt;
  if (error.kind == platform::Error_kind::kInUse) return in_use();
  return stop_for(kExitCannotCreate, path, error,
                  "; " + untouched(roster_existed));
}

Step keep_previous_roster(int roster_fd, unsigned mode,
                          Interrupt_ledger& ledger) {
  const std::string path = kPreviousRosterFile;
  platform::Error error;
  New_file copy(ledger);
  std::string moved_to;
  if (!keep_in_history(copy, roster_fd, kRosterFile, mode, &moved_to, &error)) {
    if (error.kind == platform::Error_kind::kInUse) return in_use();
    Step stop =
        copy.read_failed()
            ? stop_for_around(
                  kExitCannotCreate, kRosterFile,
                  "cannot be read to keep it in " + path + " (", error,
                  std::string("); ") + kRosterFile + " was not changed")
            : stop_for_around(
                  kExitCannotCreate, path, "cannot keep the previous roster (",
                  error, std::string("); ") + kRosterFile + " was not changed");
    // The older copy was moved on already: say where it is now.
    if (!moved_to.empty()) {
      stop->reason += "; what " + path + " held is in " + moved_to;
    }
    return stop;
  }
  return std::nullopt;
}

Step write_roster(const Csv_source& source, New_file& roster,
                  std::size_t students, int& roster_fd) {
  Record_source& csv = source.csv;
  const std::string& csv_path = source.path;
  const std::string_view line_end = platform::traits().line_end;
  const std::string path = where_link_leads(kRosterFile);
  const std::string unchanged = "; " + untouched(roster_fd >= 0);
  platform::Error error;
  if (Step stop = csv.restart(csv_path)) return stop;
  // The lines gathered in a block, written once it holds kFlushAt bytes:
  // room for one line more, however long (a student's or the count's).
  const std::size_t longest =
      std::max(Studrec::kNameWidth + 1 + Studrec::kDecimalWidth +
                   Studrec::kIntegerWidth,
               std::size_t{32}) +
      line_end.size();
  std::unique_ptr<char[]> block(new char[kFlushAt + longest]);
  std::size_t pending = 0;
  auto put = [&](std::string_view bytes) {
    std::memcpy(block.get() + pending, bytes.data(), bytes.size());
    pending += bytes.size();
  };
  put(std::to_string(students));
  put(line_end);
  auto flush = [&]() -> Step {
    bool ok = roster.write(std::string_view(block.get(), pending), &error);
    pending = 0;
    if (ok) return std::nullopt;
    return stop_for(kExitIoError, path, error, unchanged);
  };
  // The first pass said every refusal; this one only counts them.
  Csv_pass again;
  Step stop = read_students(
      csv, csv_path, nullptr,
      [&](const Student& student) -> Step {
        const std::size_t size = student.name.size() + 1 +
                                 student.decimal.size() +
                                 student.integer.size() + line_end.size();
        if (size > longest) {  // never, as csv_students.h says
          if (Step failed = flush()) return failed;
          std::string line = student.name + student.sex + student.decimal +
                             student.integer + std::string(line_end);
          if (roster.write(line, &error)) return std::nullopt;
          return stop_for(kExitIoError, path, error, unchanged);
        }
        put(student.name);
        block[pending++] = student.sex;
        put(student.decimal);
        put(student.integer);
        put(line_end);
        if (pending >= kFlushAt) return flush();
        return std::nullopt;
      },
      &again);
  if (stop) return stop;
  if (again.students != students || again.refusals != 0) {
    return Stop{kExitNoInput, csv_path,
                "changed while it was read" + unchanged};
  }
  if (Step failed = flush()) return failed;
  if (!roster.commit_replacing(roster_fd, &error)) {
    return stop_for(kExitIoError, path, error,
                    after_failed_commit(roster, kRosterFile, unchanged));
  }
  return std::nullopt;
}
