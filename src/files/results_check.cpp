// What an earlier run left in the results file, checked against the roster.

#include "results_check.h"

#include <ios>
#include <sstream>
#include <utility>
#include <vector>

#include "file_names.h"
#include "male_physical.h"
#include "message.h"
#include "new_file.h"
#include "own_files.h"
#include "results_line_writer.h"

namespace {

std::string padded(std::string text, std::size_t width) {
  if (text.size() < width) text.append(width - text.size(), ' ');
  return text;
}

// Where `line` differs from the line a run writes for `record` there: the
// first of the four fields that differs, with its columns and both texts.
Failure::Field field_difference(std::string_view line, const Studrec& record,
                                bool fixed) {
  const std::string fields[] = {
      record.name,
      std::string(1, record.sex),
      padded(
          decimal_text(record.decimal_field,
                       fixed ? std::ios_base::fixed : std::ios_base::fmtflags{},
                       fixed ? 2 : 6),
          Studrec::kDecimalWidth),
      padded(std::to_string(record.integer_field), Studrec::kIntegerWidth),
  };
  Failure::Field difference;
  std::size_t offset = 0;
  for (const std::string& field : fields) {
    std::string_view saved =
        line.substr(std::min(offset, line.size()), field.size());
    if (saved != field) {
      difference.first_column = static_cast<std::int64_t>(offset + 1);
      difference.last_column = static_cast<std::int64_t>(offset + field.size());
      difference.saved = std::string(without_trailing_blanks(saved));
      difference.roster = std::string(without_trailing_blanks(field));
      difference.name = std::string(without_trailing_blanks(record.name));
      // A line that ends inside a field would look the same trimmed.
      difference.ends_inside = difference.saved == difference.roster;
      difference.line_length = static_cast<std::int64_t>(line.size());
      return difference;
    }
    offset += field.size();
  }
  return difference;
}

// Line `line` of `file` refused: `why`, with the advice to start again
// naming `option`.
Failure refused_line(const Results_file& file, std::int64_t line,
                     std::string why, std::string_view option,
                     Failure::What what) {
  Failure refusal = failed(what, file.name());
  refusal.line = line;
  refusal.text = std::move(why);
  refusal.option = std::string(option);
  return refusal;
}

// `refusal` as the line that is not the one a run writes for `record`,
// student `student`: which field differs.
Failure not_the_line(Failure refusal, std::int32_t student,
                     std::string_view line, const Studrec& record, bool fixed) {
  refusal.student = student;
  refusal.field = field_difference(line, record, fixed);
  return refusal;
}

// Whether `head` is the count line a run writes for `count` students; a
// byte order mark that an editor put before it is kept.
bool is_count_line(std::string_view head, std::int32_t count) {
  constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";
  if (head.substr(0, kByteOrderMark.size()) == kByteOrderMark) {
    head.remove_prefix(kByteOrderMark.size());
  }
  return head == std::to_string(count);
}

}  // namespace

Outcome check_saved_results(Results_file& file, Roster& roster, Studrec& record,
                            std::string_view option, Saved_results* saved,
                            Student_to_keep keep) {
  const std::int32_t student = keep.student;
  Saved_student* const kept = keep.kept;
  const std::int32_t count = roster.count();
  constexpr Failure::What kNotTheLine = Failure::What::kNotTheRostersLine;
  auto refuse = [&](std::int64_t line, std::string why,
                    Failure::What what = Failure::What::kSavedLineRefused) {
    return refused_line(file, line, std::move(why), option, what);
  };
  if (Outcome failure = file.read_from_start()) return failure;
  Results_file::Saved_line line;
  std::int64_t line_number = 0;
  for (;;) {
    if (Outcome failure = file.read_next(&line)) return failure;
    if (!line.complete) break;
    ++line_number;
    if (line_number == 1) {
      if (!is_count_line(line.head, count)) {
        return refuse(1, quote(line.head) + " is not the roster's count line " +
                             quote(std::to_string(count)));
      }
      saved->line_end = line.crlf ? "\r\n" : "\n";
    } else {
      if (saved->students == count) {
        return refuse(line_number, "more results lines than the roster's " +
                                       counted(count, "student"));
      }
      std::int32_t next = saved->students + 1;
      const bool keeping = next == student && kept != nullptr;
      std::string_view roster_line;
      if (!keeping && roster.take_usual_student_line(&roster_line)) {
        // The usual line: its columns compared as they stand, no record
        // read unless they differ.
        const bool fixed =
            saved->fixed || roster_line[Studrec::kSexOffset] == 'M';
        if (results_after_roster_line(line.head, roster_line, fixed) == 0) {
          record.take_fields(roster_line);
          return not_the_line(refuse(line_number, "", kNotTheLine), next,
                              line.head, record, fixed);
        }
        saved->fixed = fixed;
        saved->students = next;
        saved->length = line.end;
        continue;
      }
      if (Outcome failure = roster.read_student(next, record)) return failure;
      bool male = record.sex == 'M';
      bool fixed = saved->fixed || male;
      Saved_fields fields;
      if (!read_saved_line(line, record, fixed, keeping ? &fields : nullptr)) {
        return not_the_line(refuse(line_number, "", kNotTheLine), next,
                            line.head, record, fixed);
      }
      if (keeping) {
        kept->line = line;
        kept->record = record;
        kept->fixed = fixed;
        kept->fields = std::move(fields);
      }
      saved->fixed = fixed;
      saved->students = next;
    }
    saved->length = line.end;
  }
  if (line_number == 0) return refuse(1, "the count line is not complete");
  return std::nullopt;
}

namespace {

// Whether `file` holds results of the roster in the file `roster_name`.
bool written_for(Results_file& file, const std::string& roster_name) {
  Roster roster;
  if (roster.open_kept(roster_name)) return false;
  Studrec record;
  Saved_results saved;
  return !check_saved_results(file, roster, record, "", &saved);
}

}  // namespace

std::string first_kept_roster_of(Results_file& file) {
  std::vector<std::string> kept = {kPreviousRosterFile};
  std::vector<std::string> numbered;
  platform::Error ignored;
  if (numbered_names(kRosterFile, &numbered, &ignored)) {
    kept.insert(kept.end(), numbered.begin(), numbered.end());
  }
  for (const std::string& name : kept) {
    if (written_for(file, name)) return name;
  }
  return "";
}

void name_kept_roster(Results_file& file, Failure* failure) {
  if (!refuses_contents(*failure)) return;
  failure->kept_roster = first_kept_roster_of(file);
  failure->results_name = file.name();
}

std::string roster_kept_for(Results_file& file) {
  if (written_for(file, kRosterFile)) return "";
  return first_kept_roster_of(file);
}
