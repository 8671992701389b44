/*
 * Carries out the file steps of a roster import: creating the new file, copying the old roster
 * aside, and writing the students from a second reading of the CSV. The new roster takes its name
 * only in the commit at the end, so a stop before that leaves the old one in place. Each step
 * returns an empty Step to go on, or a Stop with the exit status and message. Import_interrupt
 * holds the state from which the interrupt message is built.
 */
#include "roster_writer.h"

#include <algorithm>
#include <string_view>

#include "csv_students.h"
#include "exit_status.h"
#include "file_names.h"
#include "message.h"
#include "platform.h"

namespace {

constexpr std::size_t kFlushAt = std::size_t{64} * 1024;

Stop in_use() { return Stop{kExitInUse, kRosterFile, std::string(kInUse)}; }

}  // namespace

// Removes the temporaries whose slots are set, then joins the message parts. Each part is cut to
// the room left, so the size returned never passes capacity; no NUL is added. The written flag is
// tested first because it outranks roster_existed once the new roster is in place.
std::size_t import_interrupt_line(void* context, char* out,
                                  std::size_t capacity, const char* what,
                                  bool line_open) {
  const auto* state = static_cast<const Import_interrupt*>(context);
  for (const auto* slot : {&state->temporary, &state->copy_temporary}) {
    if (const char* temporary = slot->load()) platform::remove_file(temporary);
  }
  const std::string_view line_end = platform::native_line_end();
  const std::string_view parts[] = {
      line_open ? line_end : std::string_view(), kMessagePrefix, what,
      state->written.load()          ? "; store.dat was written"
      : state->roster_existed.load() ? "; store.dat was not changed"
                                     : "; store.dat was not written",
      line_end};
  std::size_t size = 0;
  for (std::string_view part : parts) {
    std::size_t n = std::min(part.size(), capacity - size);
    std::copy_n(part.data(), n, out + size);
    size += n;
  }
  return size;
}

std::string untouched(bool roster_existed) {
  return std::string(kRosterFile) +
         (roster_existed ? " was not changed" : " was not written");
}

Step create_roster(New_file& roster, const std::string& path, unsigned mode,
                   bool roster_existed) {
  platform::Error error;
  if (roster.create(path, mode, &error)) return std::nullopt;
  if (roster.busy()) return in_use();
  return stop_for(kExitCannotCreate, path, error,
                  "; " + untouched(roster_existed));
}

Step keep_previous_roster(int roster_fd, unsigned mode,
                          Import_interrupt& interrupt) {
  const std::string path = kPreviousRosterFile;
  platform::Error error;
  New_file copy;
  Temporary_named temporary(interrupt.copy_temporary, path);
  bool created = copy.create(path, mode, &error);
  if (copy.busy()) return in_use();
  // The chain ends at the first failure, so a partial copy is never committed.
  if (!created || !copy.copy_from(roster_fd, &error) || !copy.commit(&error)) {
    return Stop{kExitCannotCreate, path,
                std::string("cannot keep the previous roster (") +
                    platform::error_text(error) + "); " + kRosterFile +
                    " was not changed"};
  }
  return std::nullopt;
}

Step write_roster(const Csv_source& source, New_file& roster,
                  std::size_t students, int& roster_fd,
                  Import_interrupt& interrupt) {
  Csv_reader& csv = source.csv;
  const std::string& csv_path = source.path;
  const std::string_view line_end = platform::native_line_end();
  const std::string path = platform::link_target(kRosterFile);
  // Worded now, because roster_fd may become -1 below and a failed commit must still speak of the
  // roster that existed.
  const std::string unchanged = "; " + untouched(roster_fd >= 0);
  platform::Error error;
  if (!csv.restart(&error)) return stop_for(kExitNoInput, csv_path, error);
  std::string pending = std::to_string(students);
  pending.append(line_end);
  auto flush = [&]() -> Step {
    bool ok = roster.write(pending, &error);
    pending.clear();
    if (ok) return std::nullopt;
    return stop_for(kExitIoError, path, error, unchanged);
  };
  // The first pass said every refusal; this one only counts them.
  Csv_pass again;
  Step stop = read_students(
      csv, csv_path, nullptr,
      [&](const Student& student) -> Step {
        pending += student.name;
        pending += student.sex;
        pending += student.decimal;
        pending += student.integer;
        pending.append(line_end);
        // Tested after a whole line, so pending may pass 65536 bytes by part of a line.
        if (pending.size() >= kFlushAt) return flush();
        return std::nullopt;
      },
      &again);
  if (stop) return stop;
  // The count line was written first, from the first pass. If the CSV grew from 30 students to 31
  // in between, that line would be wrong, so the import stops before the commit.
  if (again.students != students || again.refusals != 0) {
    return Stop{kExitNoInput, csv_path, "changed while it was read" + unchanged};
  }
  // Writes what is left below kFlushAt, which for a small roster is all of it.
  if (Step failed = flush()) return failed;
  if (platform::kWindows) {
    // Windows renames nothing onto a file that is still open.
    if (roster_fd >= 0) (void)platform::close(roster_fd, &error);
    roster_fd = -1;
  }
  // No interrupt between the new roster taking the name and the note of it.
  platform::Interrupts_held held;
  if (!roster.commit(&error)) {
    return stop_for(kExitIoError, path, error, unchanged);
  }
  interrupt.written = true;
  return std::nullopt;
}
