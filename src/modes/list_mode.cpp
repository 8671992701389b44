// --list: the class and its results as a table on the screen.

#include "list_mode.h"

#include <algorithm>
#include <ostream>

#include "exit_status.h"
#include "failure_words.h"
#include "file_names.h"
#include "message.h"
#include "text_encoding.h"

namespace {

constexpr std::size_t kNameLetters = Studrec::kNameWidth;

// The columns after the name, each as wide as its heading at least.
struct Column {
  const char* heading;
  std::size_t width;
};
constexpr Column kSex{"Sex", 3};
constexpr Column kDecimal{"Decimal", 7};
constexpr Column kWhole{"Whole", 5};
constexpr Column kRunTime{"Run time", 8};
constexpr Column kChinups{"Chin-ups", 8};
constexpr Column kSitups{"Sit-ups", 7};

constexpr char kGap[] = "  ";

std::size_t number_width(std::int32_t count) {
  std::size_t digits = std::to_string(count).size();
  return digits > 3 ? digits : 3;
}

// `text`, shown as text from a file is shown, padded to `width` letters,
// and the gap to the next column.
void add(std::string* line, const std::string& text, std::size_t width) {
  // Printable ASCII, as most names and every number are, shows as it
  // stands, a letter a byte: no escaping to build.
  const bool plain = std::all_of(text.begin(), text.end(),
                                 [](char c) { return c >= ' ' && c <= '~'; });
  std::size_t letters = text.size();
  if (plain) {
    *line += text;
  } else {
    const std::string shown = escaped(text);
    *line += shown;
    letters = letter_count(shown);
  }
  if (letters < width) line->append(width - letters, ' ');
  *line += kGap;
}

}  // namespace

std::string list_header(std::int32_t count) {
  std::string line(number_width(count) - 3, ' ');
  line += "No.";
  line += kGap;
  add(&line, "Name", kNameLetters);
  for (const Column& column :
       {kSex, kDecimal, kWhole, kRunTime, kChinups, kSitups}) {
    add(&line, column.heading, column.width);
  }
  return std::string(without_trailing_blanks(line));
}

std::string list_line(const Table_row& row, std::int32_t count) {
  std::string line;
  list_line_into(row, count, &line);
  return line;
}

void list_line_into(const Table_row& row, std::int32_t count,
                    std::string* shown) {
  std::string& line = *shown;
  std::string number = std::to_string(row.student);
  std::size_t width = number_width(count);
  line.assign(width > number.size() ? width - number.size() : 0, ' ');
  line += number;
  line += kGap;
  add(&line, row.name, kNameLetters);
  add(&line, row.sex, kSex.width);
  add(&line, row.decimal, kDecimal.width);
  add(&line, row.whole, kWhole.width);
  if (!row.saved) {
    line += "not saved";
  } else {
    add(&line, row.results.run_time, kRunTime.width);
    add(&line, row.results.chinups, kChinups.width);
    add(&line, row.results.situps, kSitups.width);
  }
  line.resize(without_trailing_blanks(line).size());
}

int list_results(Console& console, const std::string& results) {
  Class_table table;
  Step stop = table.open(results);
  const std::string& name = table.results_name();
  if (!stop && table.another_roster()) {
    console.out << escaped(name)
                << " was written for another roster than today's "
                << kRosterFile << "; it is shown from its own lines.\n";
  }
  if (!stop) console.out << list_header(table.count()) << '\n';
  Table_row row;
  std::string line;  // each row's, in the same buffer
  for (bool done = false; !stop;) {
    stop = table.next(&row, &done);
    if (stop || done) break;
    if (row.saved && row.results.unsplit_from < 3) {
      console.out.flush();
      report(console.err, name, unsplit_reason(row));
    }
    list_line_into(row, table.count(), &line);
    console.out << line << '\n';
    if (!row.difference.empty()) {
      console.out << std::string(number_width(table.count()) + 2, ' ')
                  << row.difference << '\n';
    }
  }
  if (stop) return say_stop(console, *stop);
  console.out << table.saved() << " of " << counted(table.count(), "student")
              << " saved in " << escaped(name) << ".\n";
  if (table.another_roster() && table.roster_count() != table.count()) {
    console.out << kRosterFile << " has "
                << counted(table.roster_count(), "student") << " now.\n";
  }
  console.out.flush();
  return kExitOk;
}
