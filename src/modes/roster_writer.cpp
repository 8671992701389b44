// The new store.dat of an import, written and put in place.

#include "roster_writer.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <string_view>

#include "console.h"
#include "csv_students.h"
#include "file_names.h"
#include "message.h"
#include "own_files.h"
#include "studrec.h"

namespace {

constexpr std::size_t kFlushAt = std::size_t{64} * 1024;

using What = Failure::What;

}  // namespace

Outcome create_roster(New_file& roster, const std::string& path,
                      unsigned mode) {
  platform::Error error;
  if (create_replacement(roster, path, mode, &error)) return std::nullopt;
  if (error.kind == platform::Error_kind::kInUse) {
    return failed(What::kReplacementTaken, kRosterFile);
  }
  return failed(What::kCreateReplacementFailed, path, error);
}

Outcome keep_previous_roster(int roster_fd, unsigned mode,
                             Interrupt_ledger& ledger) {
  platform::Error error;
  New_file copy(ledger);
  std::string moved_to;
  if (!keep_in_history(copy, roster_fd, kRosterFile, mode, &moved_to, &error)) {
    if (error.kind == platform::Error_kind::kInUse) {
      return failed(What::kReplacementTaken, kRosterFile);
    }
    Failure failure = copy.read_failed()
                          ? failed(What::kReadToKeepFailed, kRosterFile, error)
                          : failed(What::kKeepPreviousRosterFailed,
                                   kPreviousRosterFile, error);
    // The older copy was moved on already: the failure tells where it is.
    failure.kept_as = kPreviousRosterFile;
    failure.text = moved_to;
    return failure;
  }
  ledger.set_previous_kept();
  return std::nullopt;
}

Step write_roster(const Csv_source& source, New_file& roster,
                  std::size_t students, int& roster_fd) {
  Record_source& csv = source.csv;
  const std::string& csv_path = source.path;
  const std::string_view line_end = platform::traits().line_end;
  const std::string path = where_link_leads(kRosterFile);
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
    return Stop(failed(What::kReplaceFailed, path, error));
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
          if (Step stopped = flush()) return stopped;
          std::string line = student.name + student.sex + student.decimal +
                             student.integer + std::string(line_end);
          if (roster.write(line, &error)) return std::nullopt;
          return Stop(failed(What::kReplaceFailed, path, error));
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
    return Stop(failed(What::kChangedBetweenReads, csv_path));
  }
  if (Step failed = flush()) return failed;
  // A failure after the rename is noted in the ledger, which tells it.
  if (!roster.commit_replacing(roster_fd, &error)) {
    return Stop(failed(What::kReplaceFailed, path, error));
  }
  return std::nullopt;
}
