#include "roster_import.h"

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <limits>
#include <sstream>
#include <string>
#include <string_view>

#include "characters.h"
#include "csv_reader.h"
#include "exit_status.h"
#include "field_conversion.h"
#include "message.h"
#include "new_file.h"
#include "platform.h"
#include "roster_check.h"
#include "studrec.h"
#include "text_encoding.h"
#include "text_input.h"

namespace {

constexpr unsigned kNewRosterMode = 0644;
constexpr std::size_t kFlushAt = std::size_t{64} * 1024;

// The roster columns of one student, as they will be written.
struct Student {
  std::string name;
  char sex = 'F';
  std::string decimal;
  std::string integer;
};

const char* const kColumnNames[] = {"name", "sex", "decimal field",
                                    "whole-number field"};
constexpr std::size_t kColumns = 4;

std::string lower_case(std::string_view text) {
  std::string lower(text);
  for (char& c : lower) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  return lower;
}

bool holds_control_character(std::string_view text) {
  for (char c : text) {
    auto byte = static_cast<unsigned char>(c);
    if (byte < 0x20 || byte == 0x7f) return true;
  }
  return false;
}

// Checks the records of a CSV and turns each into a student, saying every
// refusal.
class Records {
 public:
  Records(std::ostream& err, const std::string& csv_path, char separator)
      : err_(err), csv_path_(csv_path), separator_(separator) {}

  // Whether `record` is a heading (a header, a title row, a second header
  // row): a record before the first student, when neither its third nor its
  // fourth field starts like a number and its second is no sex (a student
  // whose numbers are missing is refused, not passed over).
  bool heading(const Csv_record& record) const {
    if (seen_student_) return false;
    return !looks_numeric(record, 2) && !looks_numeric(record, 3) &&
           !(record.field_count > 1 && sex_of(record.fields[1]) != '\0');
  }

  // Takes the student of `record` (number `number`) into `student`; false
  // after saying each refusal.
  bool take(const Csv_record& record, std::size_t number, Student& student) {
    number_ = number;
    seen_student_ = true;
    bool ok = true;
    std::size_t present =
        record.field_count < kColumns ? record.field_count : kColumns;
    if (present > 0) ok = take_name(record.fields[0], student) && ok;
    if (present > 1) ok = take_sex(record.fields[1], student) && ok;
    if (present > 2) ok = take_decimal(record.fields[2], student) && ok;
    if (present > 3) ok = take_integer(record.fields[3], student) && ok;
    for (std::size_t column = present; column < kColumns; ++column) {
      refuse("no " + std::string(kColumnNames[column]) + " (column " +
             std::to_string(column + 1) + ")");
      ok = false;
    }
    return ok;
  }

  void open_quote(std::size_t number, std::size_t field) {
    number_ = number;
    std::string column = "column " + std::to_string(field + 1);
    if (field < kColumns)
      column += std::string(" (") + kColumnNames[field] + ")";
    refuse("the quote that opens " + column + " is never closed");
  }

  std::size_t refusals() const { return refusals_; }

 private:
  void refuse(const std::string& what) {
    ++refusals_;
    report(err_, csv_path_, "record " + std::to_string(number_) + ": " + what);
  }

  // The field's text with a decimal comma made a point, where a comma is no
  // separator.
  std::string decimal_text(const Csv_field& field) const {
    std::string text = field.text;
    if (separator_ != ',') {
      for (char& c : text) {
        if (c == ',') c = '.';
      }
    }
    return text;
  }

  bool looks_numeric(const Csv_record& record, std::size_t column) const {
    return column < record.fields.size() &&
           holds_real_number(decimal_text(record.fields[column]));
  }

  bool take_name(const Csv_field& given, Student& student) {
    const Csv_field field = as_text(given);
    if (field.size == 0) {
      refuse("the name is empty");
      return false;
    }
    if (field.size > Studrec::kNameWidth) {
      refuse("name " + quote(field.text) + " is " + name_length(field) +
             "; the roster holds " + counted(Studrec::kNameWidth, "byte") +
             ": take off " +
             counted(static_cast<long long>(field.size - Studrec::kNameWidth),
                     "byte") +
             (letter_count(field.text) < field.text.size()
                  ? " (an accented letter takes 2)"
                  : ""));
      return false;
    }
    if (holds_control_character(field.text)) {
      refuse("name " + quote(field.text) +
             " holds a line end or another control character");
      return false;
    }
    student.name = field.text;
    student.name.resize(Studrec::kNameWidth, ' ');
    return true;
  }

  // "23 letters in 27 bytes"; the bytes alone for a name too long to keep.
  static std::string name_length(const Csv_field& field) {
    std::string bytes = counted(static_cast<long long>(field.size), "byte");
    if (!field.complete()) return bytes;
    return counted(static_cast<long long>(letter_count(field.text)), "letter") +
           " in " + bytes;
  }

  // The text of the formula ="TEXT" (a doubled quote in it as one), which a
  // spreadsheet keeps as text, as --export writes a name that looks like a
  // number or a formula; any other field as it stands.
  static Csv_field as_text(const Csv_field& field) {
    std::string_view text = field.text;
    if (!field.complete() || text.size() < 3 || text.substr(0, 2) != "=\"" ||
        text.back() != '"') {
      return field;
    }
    Csv_field inner;
    for (std::size_t i = 2; i + 1 < text.size(); ++i) {
      if (text[i] == '"' && (i + 2 >= text.size() || text[++i] != '"')) {
        return field;
      }
      inner.text += text[i];
    }
    inner.size = inner.text.size();
    return inner;
  }

  // 'M' or 'F' for a field that names a sex, '\0' otherwise.
  static char sex_of(const Csv_field& field) {
    std::string sex = lower_case(field.text);
    if (field.complete() && (sex == "m" || sex == "male")) return 'M';
    if (field.complete() && (sex == "f" || sex == "female")) return 'F';
    return '\0';
  }

  bool take_sex(const Csv_field& field, Student& student) {
    student.sex = sex_of(field);
    if (student.sex == '\0') {
      refuse("sex " + quote(field.text) + " is none of M, F, male, female");
      return false;
    }
    return true;
  }

  bool take_decimal(const Csv_field& field, Student& student) {
    if (field.size == 0) {  // a blank field, which gives 0
      student.decimal.assign(Studrec::kDecimalWidth, ' ');
      return true;
    }
    std::string text = decimal_text(field);
    if (!is_plain_decimal(text)) {
      refuse("decimal field " + quote(text) + " is not a number");
      return false;
    }
    if (field.size > Studrec::kDecimalWidth) {
      refuse("decimal field " + quote(text) + " is " +
             counted(static_cast<long long>(field.size), "character") +
             "; the roster holds " + std::to_string(Studrec::kDecimalWidth));
      return false;
    }
    student.decimal = text;
    student.decimal.resize(Studrec::kDecimalWidth, ' ');
    return true;
  }

  bool take_integer(const Csv_field& field, Student& student) {
    if (!is_plain_whole_number(field.text)) {
      refuse("whole-number field " + not_a_whole_number(field.text));
      return false;
    }
    std::string_view digits = field.text;
    bool negative = digits[0] == '-';
    if (digits[0] == '+' || digits[0] == '-') digits.remove_prefix(1);
    while (digits.size() > 1 && digits[0] == '0') digits.remove_prefix(1);
    std::string value =
        (negative && digits != "0" ? "-" : "") + std::string(digits);
    if (!field.complete() || value.size() > Studrec::kIntegerWidth) {
      refuse("whole-number field " + quote(field.text) + " does not fit " +
             std::to_string(Studrec::kIntegerWidth) + " columns (-9 to 99)");
      return false;
    }
    student.integer = value;
    student.integer.resize(Studrec::kIntegerWidth, ' ');
    return true;
  }

  std::ostream& err_;
  const std::string& csv_path_;
  char separator_;
  bool seen_student_ = false;
  std::size_t number_ = 0;
  std::size_t refusals_ = 0;
};

// One pass over the CSV. Says every refusal to `err` and counts the students;
// hands each student to `write` (which returns false to stop) when all is
// well so far. Returns 0, or the exit status after saying why not.
template <typename Write>
int read_students(Csv_reader& csv, std::ostream& err,
                  const std::string& csv_path, std::size_t& students,
                  std::size_t& refusals, Write write) {
  Records records(err, csv_path, csv.separator());
  Csv_record record;
  Student student;
  students = 0;
  for (;;) {
    platform::Error error;
    Csv_reader::Result result = csv.next(record, &error);
    if (result == Csv_reader::Result::kEnd) break;
    if (result == Csv_reader::Result::kReadFailed) {
      report(err, csv_path, platform::error_text(error));
      return kExitNoInput;
    }
    if (result == Csv_reader::Result::kOpenQuote) {
      records.open_quote(csv.record_number(), csv.open_quote_field());
      break;
    }
    if (record.empty || records.heading(record)) continue;
    if (!records.take(record, csv.record_number(), student)) continue;
    ++students;
    if (records.refusals() == 0) {
      if (int status = write(student)) return status;
    }
  }
  refusals = records.refusals();
  return 0;
}

// What an interrupt finds: the temporary being written, if any, and whether
// the new roster is in place.
struct Interrupt_state {
  // The new roster's temporary, and the kept copy's while it is made.
  std::atomic<const char*> temporary{nullptr};
  std::atomic<const char*> copy_temporary{nullptr};
  std::atomic<bool> written{false};
  std::atomic<bool> roster_existed{true};
};

// What a stop before the new roster is in place says of it: an old one was
// not changed, a missing one was not written.
std::string untouched(bool roster_existed) {
  return std::string(kRosterFile) +
         (roster_existed ? " was not changed" : " was not written");
}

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

// Removes the temporary and says what became of the roster.
std::size_t interrupt_line(void* context, char* out, std::size_t capacity,
                           const char* what, bool line_open) {
  const auto* state = static_cast<const Interrupt_state*>(context);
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

// Another run holds the roster, or is writing it: says so; returns
// kExitInUse.
int in_use(Console& console) {
  report(console.err, kRosterFile, kInUse);
  return kExitInUse;
}

// Keeps the roster of `fd` (with permission bits `mode`) as `path`.
// Returns 0, or the exit status after saying why not.
int keep_previous(Console& console, int fd, const std::string& path,
                  unsigned mode, Interrupt_state& interrupt) {
  platform::Error error;
  New_file copy;
  Temporary_named temporary(interrupt.copy_temporary, path);
  bool created = copy.create(path, mode, &error);
  if (copy.busy()) return in_use(console);
  if (!created || !copy.copy_from(fd, &error) || !copy.commit(&error)) {
    report(console.err, path,
           std::string("cannot keep the previous roster (") +
               platform::error_text(error) + "); " + kRosterFile +
               " was not changed");
    return kExitCannotCreate;
  }
  return 0;
}

// Makes the new roster's file at `path` (named for an interrupt by the
// caller) before anything is read, so that a folder that cannot be written
// or another import stops the import first. Returns 0, or the exit status
// after saying why not.
int create_roster(Console& console, New_file& roster, const std::string& path,
                  unsigned mode, bool roster_existed) {
  platform::Error error;
  if (roster.create(path, mode, &error)) return 0;
  if (roster.busy()) return in_use(console);
  report(console.err, path,
         std::string(platform::error_text(error)) + "; " +
             untouched(roster_existed));
  return kExitCannotCreate;
}

// The CSV an import reads, and the name its messages give it.
struct Csv_source {
  Csv_reader& csv;
  const std::string& path;
};

// Writes the students of `source` to the new roster `roster`; `students` is
// the count from the first pass. Returns 0, or the exit status after saying
// why not.
int write_roster(Console& console, const Csv_source& source, New_file& roster,
                 std::size_t students, int& roster_fd,
                 Interrupt_state& interrupt) {
  Csv_reader& csv = source.csv;
  const std::string& csv_path = source.path;
  const std::string_view line_end = platform::native_line_end();
  const std::string path = platform::link_target(kRosterFile);
  platform::Error error;
  std::string pending = std::to_string(students);
  pending.append(line_end);
  auto flush = [&]() {
    bool ok = roster.write(pending, &error);
    pending.clear();
    return ok;
  };
  const std::string unchanged = untouched(roster_fd >= 0);
  auto write_failed = [&]() {
    report(console.err, path,
           std::string(platform::error_text(error)) + "; " + unchanged);
    return kExitIoError;
  };

  if (!csv.restart(&error)) {
    report(console.err, csv_path, platform::error_text(error));
    return kExitNoInput;
  }
  std::ostringstream ignored;  // the first pass said it all
  std::size_t again = 0;
  std::size_t refusals = 0;
  int status = read_students(csv, ignored, csv_path, again, refusals,
                             [&](const Student& student) {
                               pending += student.name;
                               pending += student.sex;
                               pending += student.decimal;
                               pending += student.integer;
                               pending.append(line_end);
                               if (pending.size() >= kFlushAt && !flush()) {
                                 return write_failed();
                               }
                               return 0;
                             });
  if (status != 0) {
    if (status == kExitNoInput) console.err << ignored.str() << std::flush;
    return status;
  }
  if (again != students || refusals != 0) {
    report(console.err, csv_path, "changed while it was read; " + unchanged);
    return kExitNoInput;
  }
  if (!flush()) return write_failed();
  if (platform::kWindows) {
    // Windows renames nothing onto a file that is still open.
    if (roster_fd >= 0) (void)platform::close(roster_fd, &error);
    roster_fd = -1;
  }
  // No interrupt between the new roster taking the name and the note of it.
  platform::Interrupts_held held;
  if (!roster.commit(&error)) return write_failed();
  interrupt.written = true;
  return 0;
}

// Runs the checks of --check on the roster just written. Returns 0, or
// kExitSoftware after passing on what they found.
int check_written(Console& console) {
  Text_input no_answers{std::string()};
  std::ostringstream out;
  std::ostringstream err;
  Console quiet{no_answers, out, err};
  if (check_roster(quiet) == kExitOk) return 0;
  console.err << err.str();
  report(console.err, kRosterFile,
         "the roster just written does not pass --check; this is a fault of "
         "fitness_update");
  return kExitSoftware;
}

// Closes a descriptor, unless it is -1, when it goes out of scope.
struct Closer {
  explicit Closer(int& descriptor) : fd(descriptor) {}
  Closer(const Closer&) = delete;
  Closer& operator=(const Closer&) = delete;
  int& fd;
  ~Closer() {
    platform::Error ignored;
    if (fd >= 0) (void)platform::close(fd, &ignored);
  }
};

// Opens "store.dat", when there is one, and locks it against runs until
// `fd` is closed; `mode` becomes its permission bits. Returns 0, or the exit
// status after saying why not.
int lock_roster(Console& console, int& fd, unsigned& mode) {
  platform::Error error;
  fd = platform::open_for_reading(kRosterFile, &error);
  if (fd < 0) {
    if (error.kind == platform::Error_kind::kNotFound) {
      return 0;
    }
    // Only a missing roster is made anew; one that cannot be read is kept.
    report(console.err, kRosterFile,
           std::string(platform::error_text(error)) + "; nothing was changed");
    return kExitCannotCreate;
  }
  platform::Lock lock =
      platform::lock(fd, platform::Lock_kind::kExclusive, &error);
  if (lock == platform::Lock::kBusy) {
    // A run holds it: which one, and how a stopped one goes on.
    report(console.err, kRosterFile, ::in_use(fd));
    return kExitInUse;
  }
  platform::File_info info;
  if (lock == platform::Lock::kFailed ||
      !platform::file_info(fd, &info, &error)) {
    report(console.err, kRosterFile, platform::error_text(error));
    return kExitCannotCreate;
  }
  if (!info.regular) {
    report(console.err, kRosterFile,
           "is no ordinary file; nothing was changed");
    return kExitCannotCreate;
  }
  if (info.mode != 0) mode = info.mode;
  return 0;
}

// Opens the CSV into `fd`, which must be an ordinary file and not the roster
// of `roster_fd` (or -1). Returns 0, or the exit status after saying why not.
int open_csv(Console& console, const std::string& csv_path, int roster_fd,
             int& fd) {
  platform::Error error;
  fd = platform::open_for_reading(csv_path.c_str(), &error);
  platform::File_info info;
  if (fd < 0 || !platform::file_info(fd, &info, &error)) {
    report(console.err, csv_path, platform::error_text(error));
    return kExitNoInput;
  }
  if (!info.regular) {
    // It is read twice: once to check it, once to write the roster.
    report(console.err, csv_path,
           "is no ordinary file; save the spreadsheet as a CSV file and name "
           "that file");
    return kExitNoInput;
  }
  if (roster_fd >= 0 && platform::same_file(fd, roster_fd)) {
    report(console.err, csv_path,
           std::string("is the roster ") + kRosterFile +
               " itself; nothing was changed");
    return kExitCannotCreate;
  }
  return 0;
}

// The first pass: tells how the CSV is written, says every refusal and
// counts the students. Returns 0, or the exit status after saying why not.
int check_csv(Console& console, Csv_reader& csv, const std::string& csv_path,
              bool roster_existed, std::size_t& students) {
  platform::Error error;
  if (!csv.start(&error)) {
    report(console.err, csv_path, platform::error_text(error));
    return kExitNoInput;
  }
  if (csv.utf16()) {
    report(console.err, csv_path,
           "saved as UTF-16 (\"Unicode\"); in Excel save it as \"CSV UTF-8 "
           "(Comma delimited)\", or in Notepad choose the encoding \"UTF-8\", "
           "and run again");
    return kExitDataError;
  }
  std::size_t refusals = 0;
  if (int status = read_students(csv, console.err, csv_path, students, refusals,
                                 [](const Student&) { return 0; })) {
    return status;
  }
  constexpr std::size_t kMostStudents =
      std::numeric_limits<std::int32_t>::max();
  if (refusals > 0) {
    report(console.err, csv_path,
           counted(static_cast<long long>(refusals), "refusal") + "; " +
               untouched(roster_existed));
  } else if (students == 0) {
    report(console.err, csv_path,
           "holds no students; " + untouched(roster_existed));
  } else if (students > kMostStudents) {
    report(console.err, csv_path,
           "holds " + std::to_string(students) + " students; a roster holds " +
               std::to_string(kMostStudents));
  } else {
    return 0;
  }
  return kExitDataError;
}

}  // namespace

int import_roster(Console& console, const std::string& csv_path) {
  Interrupt_state interrupt;
  platform::Interrupt_guard interrupts(interrupt_line, &interrupt);
  // One import at a time in a folder, whether store.dat exists or not: the
  // folder is locked, which stays put while files come and go.
  platform::Folder_lock folder;
  platform::Error error;
  switch (folder.take(kRosterFile, &error)) {
    case platform::Lock::kTaken:
      break;
    case platform::Lock::kBusy:
      return in_use(console);
    case platform::Lock::kFailed:
      report(
          console.err, kRosterFile,
          std::string(platform::error_text(error)) + "; nothing was changed");
      return kExitCannotCreate;
  }
  // The roster is locked first, so that no run reads it while it changes.
  int roster_fd = -1;
  Closer roster_closer{roster_fd};
  unsigned mode = kNewRosterMode;
  if (int status = lock_roster(console, roster_fd, mode)) return status;
  interrupt.roster_existed = roster_fd >= 0;
  int csv_fd = -1;
  Closer csv_closer{csv_fd};
  if (int status = open_csv(console, csv_path, roster_fd, csv_fd)) {
    return status;
  }
  // No run reads the roster while it is locked: the results' temporaries
  // are leftovers of a killed run.
  for (const std::string& file : {std::string(kPreviousResultsFile),
                                  platform::link_target(kResultsFile)}) {
    New_file::remove_leftover(file);
  }
  // The new roster goes beside the file that a link named store.dat leads
  // to; the old one is kept in this folder, as the results are. Its file is
  // made before the CSV is read.
  const std::string path = platform::link_target(kRosterFile);
  New_file roster;
  Temporary_named temporary(interrupt.temporary, path);
  if (int status = create_roster(console, roster, path, mode, roster_fd >= 0)) {
    return status;
  }
  Csv_reader csv(csv_fd);
  std::size_t students = 0;
  if (int status =
          check_csv(console, csv, csv_path, roster_fd >= 0, students)) {
    return status;
  }
  if (roster_fd >= 0) {
    if (int status = keep_previous(console, roster_fd, kPreviousRosterFile,
                                   mode, interrupt)) {
      return status;
    }
  }
  if (int status = write_roster(console, {csv, csv_path}, roster, students,
                                roster_fd, interrupt)) {
    return status;
  }
  if (int status = check_written(console)) return status;
  console.out << kRosterFile << ": "
              << counted(static_cast<long long>(students), "student")
              << " from " << csv_path
              << "; fitness_update --check finds nothing in it" << std::endl;
  return kExitOk;
}
