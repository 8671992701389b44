// --export FILE.csv: the records as a spreadsheet reads them, in both
// separators; end to end in a scratch directory the file's exact bytes, the
// refusals, and a round trip through --import.

#include "export_csv.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <map>
#include <string>
#include <utility>

#include "class_files.h"
#include "platform.h"
#include "program_runner.h"

#ifdef _WIN32
#include <windows.h>

#include "windows_region.h"
#else
#include <unistd.h>
#endif

namespace {

constexpr Spreadsheet_format kComma{',', '.'};
constexpr Spreadsheet_format kSemicolon{';', ','};

Table_row row(std::string name, std::string sex, std::string decimal,
              std::string whole, bool saved, Results_split results = {}) {
  Table_row r;
  r.student = 7;
  r.name = std::move(name);
  r.sex = std::move(sex);
  r.decimal = std::move(decimal);
  r.whole = std::move(whole);
  r.male = r.sex == "M";
  r.saved = saved;
  r.results = std::move(results);
  return r;
}

TEST(Csv, Records) {
  struct Case {
    std::string what;
    Table_row row;
    std::string comma;      // with kComma
    std::string semicolon;  // with kSemicolon
  };
  const Case cases[] = {
      {"a male student",
       row("Bob Lim", "M", "12.5", "7", true, {"10:05", "8", "30"}),
       "Bob Lim,M,12.5,7,0:10:05,8,30,7\r\n",
       "Bob Lim;M;12,5;7;0:10:05;8;30;7\r\n"},
      {"a female student",
       row("Ann Lee", "F", "1.6", "15", true, {"12:30", "", "30"}),
       "Ann Lee,F,1.6,15,0:12:30,,30,7\r\n",
       "Ann Lee;F;1,6;15;0:12:30;;30;7\r\n"},
      {"not saved", row("Ann Lee", "F", "-.5", "-3", false),
       "Ann Lee,F,-.5,-3,,,,7\r\n", "Ann Lee;F;-,5;-3;;;;7\r\n"},
      // Run times: MM:SS as a duration, from 0:00 to 999:59; anything else
      // as text.
      {"run times as durations",
       row("A", "M", "1", "2", true, {"0:00", "-5", "-2147483648"}),
       "A,M,1,2,0:00:00,-5,-2147483648,7\r\n",
       "A;M;1;2;0:00:00;-5;-2147483648;7\r\n"},
      {"an hour and more", row("A", "M", "1", "2", true, {"75:09", "0", "0"}),
       "A,M,1,2,1:15:09,0,0,7\r\n", "A;M;1;2;1:15:09;0;0;7\r\n"},
      {"three-digit minutes",
       row("A", "F", "1", "2", true, {"999:59", "", "0"}),
       "A,F,1,2,16:39:59,,0,7\r\n", "A;F;1;2;16:39:59;;0;7\r\n"},
      {"no MM:SS", row("A", "F", "1", "2", true, {"12:60", "", "0"}),
       "A,F,1,2,\"=\"\"12:60\"\"\",,0,7\r\n",
       "A;F;1;2;\"=\"\"12:60\"\"\";;0;7\r\n"},
      {"a decimal", row("A", "F", "1", "2", true, {"12:30.5", "", "0"}),
       "A,F,1,2,\"=\"\"12:30.5\"\"\",,0,7\r\n",
       "A;F;1;2;\"=\"\"12:30.5\"\"\";;0;7\r\n"},
      {"a run time without digits, and none",
       row("A", "M", "1", "2", true, {"DNF", "1", "2"}),
       "A,M,1,2,DNF,1,2,7\r\n", "A;M;1;2;DNF;1;2;7\r\n"},
      {"an empty run time", row("A", "F", "1", "2", true, {"", "", "0"}),
       "A,F,1,2,,,0,7\r\n", "A;F;1;2;;;0;7\r\n"},
      {"four-digit minutes",
       row("A", "F", "1", "2", true, {"1000:00", "", "0"}),
       "A,F,1,2,\"=\"\"1000:00\"\"\",,0,7\r\n",
       "A;F;1;2;\"=\"\"1000:00\"\"\";;0;7\r\n"},
      // Names that a spreadsheet would take for a formula, a number, a date
      // or a truth value stay text; quotes and separators are quoted.
      {"a formula", row("=1+2", "F", "1", "2", false),
       "\"=\"\"=1+2\"\"\",F,1,2,,,,7\r\n", "\"=\"\"=1+2\"\"\";F;1;2;;;;7\r\n"},
      {"a telephone number", row("+44", "F", "1", "2", false),
       "\"=\"\"+44\"\"\",F,1,2,,,,7\r\n", "\"=\"\"+44\"\"\";F;1;2;;;;7\r\n"},
      {"digits", row("Ann 2", "F", "1", "2", false),
       "\"=\"\"Ann 2\"\"\",F,1,2,,,,7\r\n",
       "\"=\"\"Ann 2\"\"\";F;1;2;;;;7\r\n"},
      {"true", row("True", "F", "1", "2", false),
       "\"=\"\"True\"\"\",F,1,2,,,,7\r\n", "\"=\"\"True\"\"\";F;1;2;;;;7\r\n"},
      {"false", row("FALSE", "F", "1", "2", false),
       "\"=\"\"FALSE\"\"\",F,1,2,,,,7\r\n",
       "\"=\"\"FALSE\"\"\";F;1;2;;;;7\r\n"},
      {"a full stop first", row(".Ann", "F", "1", "2", false),
       "\"=\"\".Ann\"\"\",F,1,2,,,,7\r\n", "\"=\"\".Ann\"\"\";F;1;2;;;;7\r\n"},
      {"a comma first", row(",Ann", "F", "1", "2", false),
       "\"=\"\",Ann\"\"\",F,1,2,,,,7\r\n", "\"=\"\",Ann\"\"\";F;1;2;;;;7\r\n"},
      {"a bracket first", row("(Ann)", "F", "1", "2", false),
       "\"=\"\"(Ann)\"\"\",F,1,2,,,,7\r\n",
       "\"=\"\"(Ann)\"\"\";F;1;2;;;;7\r\n"},
      {"@ - .", row("@x", "F", "1", "2", false),
       "\"=\"\"@x\"\"\",F,1,2,,,,7\r\n", "\"=\"\"@x\"\"\";F;1;2;;;;7\r\n"},
      {"a quote", row("Ann \"Annie\" Lee", "F", "1", "2", false),
       "\"Ann \"\"Annie\"\" Lee\",F,1,2,,,,7\r\n",
       "\"Ann \"\"Annie\"\" Lee\";F;1;2;;;;7\r\n"},
      {"the separators", row("Lee, Ann; Jo", "F", "1", "2", false),
       "\"Lee, Ann; Jo\",F,1,2,,,,7\r\n", "\"Lee, Ann; Jo\";F;1;2;;;;7\r\n"},
      // ... wherever they stand in a longer name.
      {"a comma further on", row("Annabelle Leeson, Jo", "F", "1", "2", false),
       "\"Annabelle Leeson, Jo\",F,1,2,,,,7\r\n",
       "Annabelle Leeson, Jo;F;1;2;;;;7\r\n"},
      {"a semicolon further on",
       row("Annabelle Leeson;Jo", "F", "1", "2", false),
       "Annabelle Leeson;Jo,F,1,2,,,,7\r\n",
       "\"Annabelle Leeson;Jo\";F;1;2;;;;7\r\n"},
      {"a quote further on", row("Annabelle \"Jo\" Lee", "F", "1", "2", false),
       "\"Annabelle \"\"Jo\"\" Lee\",F,1,2,,,,7\r\n",
       "\"Annabelle \"\"Jo\"\" Lee\";F;1;2;;;;7\r\n"},
      {"UTF-8", row("Jos\xC3\xA9", "M", "1", "2", false),
       "Jos\xC3\xA9,M,1,2,,,,7\r\n", "Jos\xC3\xA9;M;1;2;;;;7\r\n"},
      // Roster fields that are no plain numbers stay text.
      {"roster fields as they stand", row("A", "m", "1e2", "", false),
       "A,\"=\"\"m\"\"\",\"=\"\"1e2\"\"\",,,,,7\r\n",
       "A;\"=\"\"m\"\"\";\"=\"\"1e2\"\"\";;;;;7\r\n"},
      {"roster fields without digits", row("A", "X", "abc", "x", false),
       "A,\"=\"\"X\"\"\",abc,x,,,,7\r\n", "A;\"=\"\"X\"\"\";abc;x;;;;7\r\n"},
      // Results not split one way: the cells from the first that differs
      // hold the rest as text.
      {"counts not split",
       row("A", "M", "1", "2", true, {"12:30", "10345", "", 1, true}),
       "A,M,1,2,0:12:30,\"=\"\"10345\"\"\",,7\r\n",
       "A;M;1;2;0:12:30;\"=\"\"10345\"\"\";;7\r\n"},
      {"nothing split",
       row("A", "M", "1", "2", true, {"12:30.5100123", "", "", 0, true}),
       "A,M,1,2,\"=\"\"12:30.5100123\"\"\",,,7\r\n",
       "A;M;1;2;\"=\"\"12:30.5100123\"\"\";;;7\r\n"},
      {"a run time alone", row("A", "M", "1", "2", true, {"12:30", "", "", 0}),
       "A,M,1,2,\"=\"\"12:30\"\"\",,,7\r\n",
       "A;M;1;2;\"=\"\"12:30\"\"\";;;7\r\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(csv_record(c.row, kComma), c.comma);
    EXPECT_EQ(csv_record(c.row, kSemicolon), c.semicolon);
  }
  EXPECT_EQ(csv_header(kComma),
            "Name,Sex,Decimal field,Whole-number field,Run time,Chin-ups,"
            "Sit-ups,Student\r\n");
  EXPECT_EQ(csv_header(kSemicolon),
            "Name;Sex;Decimal field;Whole-number field;Run time;Chin-ups;"
            "Sit-ups;Student\r\n");
  // A separator that is the decimal mark quotes the number.
  EXPECT_EQ(csv_record(row("A", "F", "1.5", "2", false), {',', ','}),
            "A,F,\"1,5\",2,,,,7\r\n");
}

// Each first character that a spreadsheet reads as the start of a formula
// (or of a number), and a blank that a spreadsheet would trim, keep the name
// text; control bytes and bytes that are no UTF-8 anywhere do too; other
// characters first leave it as it is.
TEST(Csv, NamesThatASpreadsheetWouldTakeForAFormula) {
  struct Case {
    std::string name;
    std::string record;  // with kComma
  };
  const Case cases[] = {
      {"=Lee", "\"=\"\"=Lee\"\"\",F,1,2,,,,7\r\n"},
      {"+Lee", "\"=\"\"+Lee\"\"\",F,1,2,,,,7\r\n"},
      {"-Lee", "\"=\"\"-Lee\"\"\",F,1,2,,,,7\r\n"},
      {"@Lee", "\"=\"\"@Lee\"\"\",F,1,2,,,,7\r\n"},
      {"\tLee", "\"=CHAR(9)&\"\"Lee\"\"\",F,1,2,,,,7\r\n"},
      {"\rLee", "\"=CHAR(13)&\"\"Lee\"\"\",F,1,2,,,,7\r\n"},
      {"Lee\x01", "\"=\"\"Lee\"\"&CHAR(1)\",F,1,2,,,,7\r\n"},
      {"Lee\x1f", "\"=\"\"Lee\"\"&CHAR(31)\",F,1,2,,,,7\r\n"},
      {"Lee\x7f", "\"=\"\"Lee\"\"&CHAR(127)\",F,1,2,,,,7\r\n"},
      {"#Lee", "#Lee,F,1,2,,,,7\r\n"},
      {"'Lee", "'Lee,F,1,2,,,,7\r\n"},
      {" Lee", "\"=\"\" Lee\"\"\",F,1,2,,,,7\r\n"},
      {"Lee-Ann", "Lee-Ann,F,1,2,,,,7\r\n"},
      {"Lee=", "Lee=,F,1,2,,,,7\r\n"},
      {"Lee \x80", "\"=\"\"Lee \"\"&CHAR(128)\",F,1,2,,,,7\r\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(csv_record(row(c.name, "F", "1", "2", false), kComma), c.record);
  }
}

// The environment of the programs a test runs, set for its lifetime: a
// locale whose decimal mark is a full stop, or, on POSIX, one whose decimal
// mark is a comma when the system can make one.
class Locale {
 public:
  Locale() { set("LC_ALL", "C"); }
#ifdef _WIN32
  // The region settings too, as Excel takes them.
  Windows_region region_{",", "."};
#endif
  ~Locale() {
    for (const auto& [name, value] : saved_) {
      if (value.second) {
        set(name.c_str(), value.first.c_str());
      } else {
        unset(name.c_str());
      }
    }
  }
  Locale(const Locale&) = delete;
  Locale& operator=(const Locale&) = delete;

#ifndef _WIN32
  // de_DE.UTF-8 made in `folder` with localedef; false when it cannot be.
  bool decimal_comma(const std::string& folder) {
    std::string command = "localedef -i de_DE -f UTF-8 '" + folder +
                          "/de_DE.UTF-8' >/dev/null 2>&1";
    if (std::system(command.c_str()) != 0) return false;
    set("LOCPATH", folder.c_str());
    set("LC_ALL", "de_DE.UTF-8");
    return true;
  }
#endif

 private:
  void set(const char* name, const char* value) {
    if (saved_.count(name) == 0) {
      const char* before = std::getenv(name);
      saved_[name] = {before != nullptr ? before : "", before != nullptr};
    }
#ifdef _WIN32
    _putenv_s(name, value);
#else
    ::setenv(name, value, 1);
#endif
  }
  static void unset(const char* name) {
#ifdef _WIN32
    _putenv_s(name, "");
#else
    ::unsetenv(name);
#endif
  }

  std::map<std::string, std::pair<std::string, bool>> saved_;
};

const std::string kBom = "\xEF\xBB\xBF";
const std::string kHeaderComma =
    "Name,Sex,Decimal field,Whole-number field,Run time,Chin-ups,Sit-ups,"
    "Student\r\n";
const std::string kClassCsv = kBom + kHeaderComma +
                              "Ann Lee,F,1.6,15,0:12:30,,30,1\r\n"
                              "Bob Lim,M,12.5,7,0:10:05,8,30,2\r\n"
                              "Cy Tan,M,-2.5,-3,0:09:45,12,7,3\r\n"
                              "Di Ong,F,.5,9,0:09:05,,0,4\r\n";
const std::string kWritten =
    "class.csv: 4 students from store.dat, 4 of them saved in stud_rec.dat; "
    "fields separated by ','\n";
// No results file.
const std::string kMissing("\0no file", 8);

Run_result export_to(const Scratch& scratch, const std::string& file) {
  Run_options options;
  options.arguments = {"--export", file};
  return run_program(scratch, options);
}

TEST(Export, WritesTheFile) {
  struct Case {
    std::string what;
    std::string roster;
    std::string results;
    std::string out;
    std::string err;
    std::string csv;
  };
  std::string crlf_roster;
  std::string crlf_results;
  for (char c : kClassRoster) {
    crlf_roster += c == '\n' ? "\r\n" : std::string(1, c);
  }
  for (char c : kClassResults) {
    crlf_results += c == '\n' ? "\r\n" : std::string(1, c);
  }
  const std::string kTwo = "2\n" + student_line("Ann Lee", "F1.6  15") +
                           student_line("Bob Lim", "M12.5 7 ");
  const std::string kNone =
      "class.csv: 4 students from store.dat, 0 of them saved in "
      "stud_rec.dat; fields separated by ','\n";
  const std::string kUnsaved = kBom + kHeaderComma +
                               "Ann Lee,F,1.6,15,,,,1\r\n"
                               "Bob Lim,M,12.5,7,,,,2\r\n"
                               "Cy Tan,M,-2.5,-3,,,,3\r\n"
                               "Di Ong,F,.5,9,,,,4\r\n";
  const Case cases[] = {
      {"males and females", kClassRoster, kClassResults, kWritten, "",
       kClassCsv},
      {"CR LF files", crlf_roster, crlf_results, kWritten, "", kClassCsv},
      {"a partial file, its last line cut short", kClassRoster,
       "4\n" + student_line("Ann Lee", "F1.6  1512:30  30") +
           student_line("Bob Lim", "M12.507 10:058 3").substr(0, 41),
       "class.csv: 4 students from store.dat, 1 of them saved in "
       "stud_rec.dat; fields separated by ','\n",
       "",
       kBom + kHeaderComma +
           "Ann Lee,F,1.6,15,0:12:30,,30,1\r\n"
           "Bob Lim,M,12.5,7,,,,2\r\n"
           "Cy Tan,M,-2.5,-3,,,,3\r\n"
           "Di Ong,F,.5,9,,,,4\r\n"},
      {"an empty results file", kClassRoster, "", kNone, "", kUnsaved},
      {"no results file", kClassRoster, kMissing, kNone, "", kUnsaved},
      {"no students", "0\n", "0\n",
       "class.csv: 0 students from store.dat, 0 of them saved in "
       "stud_rec.dat; fields separated by ','\n",
       "", kBom + kHeaderComma},
      // Each letter of a Windows-1252 name as the byte it is, which a
      // spreadsheet on a Windows-1252 computer shows as that letter.
      {"a Windows-1252 roster",
       "1\n" + student_line("Jos\xE9 M\xFCller \x80", "M1.6  15"),
       "1\n" + student_line("Jos\xE9 M\xFCller \x80", "M1.60 1512:30127 "),
       "class.csv: 1 student from store.dat, 1 of them saved in "
       "stud_rec.dat; fields separated by ','\n",
       "",
       kBom + kHeaderComma +
           "\"=\"\"Jos\"\"&CHAR(233)&\"\" M\"\"&CHAR(252)&\"\"ller "
           "\"\"&CHAR(128)\",M,1.6,15,0:12:30,12,7,1\r\n"},
      {"values wider than their fields", kTwo,
       "2\n" + student_line("Ann Lee", "F1.6  1512:30.5  100") +
           student_line("Bob Lim", "M12.507 12:3010345"),
       "class.csv: 2 students from store.dat, 2 of them saved in "
       "stud_rec.dat; fields separated by ','\n",
       "fitness_update: stud_rec.dat: line 3, student 2 \"Bob Lim\": the "
       "results \"12:3010345\" can be split more than one way; the chin-ups "
       "and sit-ups are given as they stand\n",
       kBom + kHeaderComma +
           "Ann Lee,F,1.6,15,\"=\"\"12:30.5\"\"\",,100,1\r\n"
           "Bob Lim,M,12.5,7,0:12:30,\"=\"\"10345\"\"\",,2\r\n"},
  };
  Locale locale;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Scratch scratch;
    scratch.write("work/store.dat", c.roster);
    if (c.results != kMissing) scratch.write("work/stud_rec.dat", c.results);
    scratch.write("work/class.csv", "an older export\n");
    Run_result run = export_to(scratch, "class.csv");
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.out, c.out);
    EXPECT_EQ(run.err, c.err);
    EXPECT_EQ(scratch.read_bytes("work/class.csv"), c.csv);
    EXPECT_FALSE(scratch.exists("work/class.csv.fitness_update.new"));
    EXPECT_EQ(scratch.read_bytes("work/store.dat"), c.roster);
    if (c.results == kMissing) {
      EXPECT_FALSE(scratch.exists("work/stud_rec.dat"));
    } else {
      EXPECT_EQ(scratch.read_bytes("work/stud_rec.dat"), c.results);
    }
    EXPECT_FALSE(scratch.exists("work/stud_rec.dat~"));
  }
}

// What --import must take back as it stands is written as kept text, the
// rest plain; every cell is there; and the CSV imported back is the roster.
TEST(Export, ComesBackByteForByte) {
  struct Case {
    std::string what;
    std::string line;  // the student line
    std::string row;   // its record, before the results and the number
  };
  const Case cases[] = {
      {"plain", "Ann Lee                  F1.6  15", "Ann Lee,F,1.6,15"},
      {"a lower-case m and an exponent", "Evelyn Koh               m1e2  12",
       "Evelyn Koh,\"=\"\"m\"\"\",\"=\"\"1e2\"\"\",12"},
      {"two decimals and a leading zero", "Bob Lim                  M12.5007",
       "Bob Lim,M,12.50,\"=\"\"07\"\"\""},
      {"blank fields after the name", "Siti Lee" + std::string(25, ' '),
       "Siti Lee,\"=\"\" \"\"\",,"},
      {"a blank name", std::string(25, ' ') + "F1.6  15",
       "\"=\"\"\"\"\",F,1.6,15"},
      {"sex X, a decimal comma, a line of 32",
       "Chandra Devi             X1,5  7",
       "Chandra Devi,\"=\"\"X\"\"\",\"=\"\"1,5\"\"\",\"=\"\"7\"\"\""},
      {"a line of 31", "Di Ong                   F.5   ",
       "Di Ong,F,.5,\"=\"\"\"\"\""},
      {"blanks before the numbers", "Ed Ho                    M  1.6 7",
       "Ed Ho,M,\"=\"\"  1.6\"\"\",\"=\"\" 7\"\"\""},
      {"a tab in the name, a sign", "Al\tWu                    F+3   +4",
       "\"=\"\"Al\"\"&CHAR(9)&\"\"Wu\"\"\",F,+3,\"=\"\"+4\"\"\""},
      {"a name that looks like a formula, a negative zero",
       "=1+2                     F-0   -3",
       "\"=\"\"=1+2\"\"\",F,\"=\"\"-0\"\"\",-3"},
      {"a leading blank in the name", " Lead                    F1    1 ",
       "\"=\"\" Lead\"\"\",F,1,1"},
  };
  Locale locale;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Scratch scratch;
    const std::string roster = "1\n" + c.line + "\n";
    scratch.write("work/store.dat", roster);
    Run_result exported = export_to(scratch, "class.csv");
    EXPECT_EQ(exported.status, 0) << exported.err;
    EXPECT_EQ(scratch.read_bytes("work/class.csv"),
              kBom + kHeaderComma + c.row + ",,,,1\r\n");
    Run_options options;
    options.arguments = {"--import", "class.csv"};
    Run_result imported = run_program(scratch, options);
    EXPECT_TRUE(imported.status == 0) << imported.status << imported.err;
    EXPECT_EQ(scratch.read_bytes("work/store.dat"), native_lines(roster));
  }
}

TEST(Export, RefusesAndLeavesTheFileAsItWas) {
  struct Case {
    std::string what;
    std::string target;
    std::string results;
    int status;
    std::string err;
  };
  const std::string kNotChanged = "; nothing was changed\n";
  const Case cases[] = {
      {"the roster", "store.dat", kClassResults, 73,
       "fitness_update: store.dat: is the roster store.dat itself" +
           kNotChanged},
      {"the roster by its folder", "./store.dat", kClassResults, 73,
       "fitness_update: ./store.dat: is the roster store.dat itself" +
           kNotChanged},
      {"the results", "stud_rec.dat", kClassResults, 73,
       "fitness_update: stud_rec.dat: is the results file stud_rec.dat "
       "itself" +
           kNotChanged},
      {"the results when there are none", "stud_rec.dat", kMissing, 73,
       "fitness_update: stud_rec.dat: is the results file stud_rec.dat "
       "itself" +
           kNotChanged},
      {"the kept results", "stud_rec.dat~", kClassResults, 73,
       "fitness_update: stud_rec.dat~: is the kept copy stud_rec.dat~ itself" +
           kNotChanged},
      {"the kept roster", "store.dat~", kClassResults, 73,
       "fitness_update: store.dat~: is the kept copy store.dat~ itself" +
           kNotChanged},
      {"a numbered kept copy of the results", "stud_rec.dat.~2~", kClassResults,
       73,
       "fitness_update: stud_rec.dat.~2~: is the kept copy stud_rec.dat.~2~ "
       "itself" +
           kNotChanged},
#ifdef _WIN32
      // Names there are the same file whatever their case.
      {"a numbered kept copy of the results in capitals", "STUD_REC.DAT.~2~",
       kClassResults, 73,
       "fitness_update: STUD_REC.DAT.~2~: is the kept copy stud_rec.dat.~2~ "
       "itself" +
           kNotChanged},
#endif
#ifdef _WIN32
      // A folder cannot be opened there to be told from a file: the rename
      // onto it fails.
      {"a folder", "folder", kClassResults, 74,
       "fitness_update: folder: Access denied; folder was not changed\n"},
#else
      {"a folder", "folder", kClassResults, 73,
       "fitness_update: folder: is no ordinary file" + kNotChanged},
#endif
      {"a folder that is not there", "nowhere/class.csv", kClassResults, 73,
       "fitness_update: nowhere/class.csv: No such file or directory" +
           kNotChanged},
      {"another roster's line that is no results line", "class.csv",
       "4\n" + student_line("Zoe Ng", "F1.6  1512:30  30") + "Zoe\n", 65,
       "fitness_update: stud_rec.dat: line 2: columns 1-25 hold \"Zoe Ng\" "
       "where store.dat's student 1 \"Ann Lee\" has \"Ann Lee\"" +
           kNotChanged},
  };
  Locale locale;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Scratch scratch;
    scratch.write("work/store.dat", kClassRoster);
    scratch.write("work/store.dat~", "the kept roster\n");
    scratch.write("work/stud_rec.dat~", "the kept results\n");
    scratch.write("work/stud_rec.dat.~2~", "results kept earlier\n");
    if (c.results != kMissing) scratch.write("work/stud_rec.dat", c.results);
    scratch.write("work/class.csv", "an older export\n");
    std::filesystem::create_directory(scratch.in_work("folder"));
    Run_result run = export_to(scratch, c.target);
    EXPECT_EQ(run.status, c.status);
    EXPECT_EQ(run.out, "");
    EXPECT_EQ(run.err, c.err);
    EXPECT_EQ(scratch.read_bytes("work/store.dat"), kClassRoster);
    EXPECT_EQ(scratch.read_bytes("work/store.dat~"), "the kept roster\n");
    EXPECT_EQ(scratch.read_bytes("work/stud_rec.dat~"), "the kept results\n");
    EXPECT_EQ(scratch.read_bytes("work/stud_rec.dat.~2~"),
              "results kept earlier\n");
    if (c.results == kMissing) {
      EXPECT_FALSE(scratch.exists("work/stud_rec.dat"));
    } else {
      EXPECT_EQ(scratch.read_bytes("work/stud_rec.dat"), c.results);
    }
    EXPECT_EQ(scratch.read_bytes("work/class.csv"), "an older export\n");
    EXPECT_FALSE(scratch.exists("work/" + c.target + ".new"));
    EXPECT_FALSE(scratch.exists("work/" + c.target + ".fitness_update.new"));
  }
}

// The export reads each file once and writes the rows as it checks them:
// what a check of the files finds is still said first and alone, whatever
// line it is found at and whether the file could be made or not, and the
// older file stays.
TEST(Export, ReadOnceWhatTheCheckFindsComesFirst) {
  struct Case {
    std::string what;
    std::string roster;
    std::string results;
    std::string target;
    int status;
    std::string out;
    std::string err;
    bool changed;  // class.csv
  };
  const std::string kAnn = student_line("Ann Lee", "F1.6  15");
  const std::string kBob = student_line("Bob Lim", "M12.5 7 ");
  const std::string kAnnSaved = student_line("Ann Lee", "F1.6  1512:30  30");
  const std::string kBobSaved = student_line("Bob Lim", "M12.507 10:058 30");
  const std::string kZoeSaved = student_line("Zoe Ng", "M12.507 10:058 30");
  const std::string kAnotherRoster =
      "fitness_update: stud_rec.dat: written for another roster than "
      "today's store.dat; exported from its own lines\n";
  const std::string kNowhere =
      "fitness_update: nowhere/class.csv: No such file or directory; "
      "nothing was changed\n";
  const Case cases[] = {
      {"the last student line too short", "2\n" + kAnn + "Bob\n",
       "2\n" + kAnnSaved + kBobSaved, "class.csv", 65, "",
       "fitness_update: store.dat: line 3: student 2: line shorter than 31 "
       "characters; nothing was changed\n",
       false},
      {"... and no file can be made", "2\n" + kAnn + "Bob\n",
       "2\n" + kAnnSaved + kBobSaved, "nowhere/class.csv", 65, "",
       "fitness_update: store.dat: line 3: student 2: line shorter than 31 "
       "characters; nothing was changed\n",
       false},
      {"the last line another roster's", "2\n" + kAnn + kBob,
       "2\n" + kAnnSaved + kZoeSaved, "class.csv", 0,
       "class.csv: 2 students from stud_rec.dat, 2 of them saved; fields "
       "separated by ','\n",
       kAnotherRoster +
           "fitness_update: stud_rec.dat: line 3, student 2 \"Zoe Ng\": "
           "store.dat's student 2 is \"Bob Lim\"; this name is not in "
           "store.dat\n",
       true},
      {"... and no file can be made", "2\n" + kAnn + kBob,
       "2\n" + kAnnSaved + kZoeSaved, "nowhere/class.csv", 73, "",
       kAnotherRoster + kNowhere, false},
      {"one results line too many", "2\n" + kAnn + kBob,
       "2\n" + kAnnSaved + kBobSaved + kBobSaved, "class.csv", 65, "",
       "fitness_update: stud_rec.dat: line 4: more results lines than the "
       "roster's 2 students; nothing was changed\n",
       false},
      {"results that do not split, and no file can be made",
       "2\n" + kAnn + kBob,
       "2\n" + kAnnSaved + student_line("Bob Lim", "M12.507 10:058 3x"),
       "nowhere/class.csv", 73, "", kNowhere, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what + ", to " + c.target);
    Scratch scratch;
    scratch.write("work/store.dat", c.roster);
    scratch.write("work/stud_rec.dat", c.results);
    scratch.write("work/class.csv", "an older export\n");
    Run_result run = export_to(scratch, c.target);
    EXPECT_EQ(run.status, c.status);
    EXPECT_EQ(run.out, c.out);
    EXPECT_EQ(run.err, c.err);
    EXPECT_EQ(scratch.read_bytes("work/class.csv") != "an older export\n",
              c.changed);
    EXPECT_EQ(scratch.read_bytes("work/store.dat"), c.roster);
    EXPECT_EQ(scratch.read_bytes("work/stud_rec.dat"), c.results);
    EXPECT_FALSE(scratch.exists("work/class.csv.fitness_update.new"));
  }
}

// More words about results that do not split than an export keeps while it
// reads: every one is said, in order, and the file is written whole.
TEST(Export, ManyResultsThatDoNotSplit) {
  constexpr int kStudents = 700;
  std::string roster = std::to_string(kStudents) + "\n";
  std::string results = roster;
  std::string err;
  std::string csv = kBom + kHeaderComma;
  for (int i = 1; i <= kStudents; ++i) {
    const std::string name = "Ann " + std::to_string(1000 + i);
    roster += student_line(name, "F1.6  15");
    results += student_line(name, "F1.6  1512:30 30");
    err += "fitness_update: stud_rec.dat: line " + std::to_string(i + 1) +
           ", student " + std::to_string(i) + " \"" + name +
           "\": the results \"12:30 30\" do not split into run time and "
           "sit-ups; they are given as they stand\n";
    csv += "\"=\"\"" + name + "\"\"\",F,1.6,15,\"=\"\"12:30 30\"\"\",,," +
           std::to_string(i) + "\r\n";
  }
  Scratch scratch;
  scratch.write("work/store.dat", roster);
  scratch.write("work/stud_rec.dat", results);
  Run_result run = export_to(scratch, "class.csv");
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(run.out,
            "class.csv: 700 students from store.dat, 700 of them "
            "saved in stud_rec.dat; fields separated by ','\n");
  EXPECT_EQ(run.err, err);
  EXPECT_EQ(scratch.read_bytes("work/class.csv"), csv);
}

// --export FILE.csv FILE: a kept results file, of this roster or another.
TEST(Export, AKeptFile) {
  struct Case {
    std::string what;
    std::string kept;
    std::string out;
    std::string err;
    std::string csv;
  };
  const std::string kHead =
      "\xEF\xBB\xBFName,Sex,Decimal field,Whole-number field,Run time,"
      "Chin-ups,Sit-ups,Student\r\n";
  const Case cases[] = {
      {"this roster's, unfinished",
       "4\n" + student_line("Ann Lee", "F1.6  1512:30  30"),
       "week1.csv: 4 students from store.dat, 1 of them saved in "
       "stud_rec.dat.~1~; fields separated by ','\n",
       "",
       kHead + "Ann Lee,F,1.6,15,0:12:30,,30,1\r\nBob Lim,M,12.5,7,,,,2\r\n"
               "Cy Tan,M,-2.5,-3,,,,3\r\nDi Ong,F,.5,9,,,,4\r\n"},
      {"another roster's",
       "2\n" + student_line("Zoe Ng", "F1.6  1512:30  30") +
           student_line("Bob Lim", "M12.507 10:058 30"),
       "week1.csv: 2 students from stud_rec.dat.~1~, 2 of them saved; fields "
       "separated by ','\n",
       "fitness_update: stud_rec.dat.~1~: written for another roster than "
       "today's store.dat; exported from its own lines\n"
       "fitness_update: stud_rec.dat.~1~: line 2, student 1 \"Zoe Ng\": "
       "store.dat's student 1 is \"Ann Lee\"; this name is not in store.dat\n",
       kHead + "Zoe Ng,F,1.6,15,0:12:30,,30,1\r\n"
               "Bob Lim,M,12.50,7,0:10:05,8,30,2\r\n"},
  };
  Locale locale;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Scratch scratch;
    scratch.write("work/store.dat", kClassRoster);
    scratch.write("work/stud_rec.dat", kClassResults);
    scratch.write("work/stud_rec.dat.~1~", c.kept);
    Run_options options;
    options.arguments = {"--export", "week1.csv", "stud_rec.dat.~1~"};
    Run_result run = run_program(scratch, options);
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.out, c.out);
    EXPECT_EQ(run.err, c.err);
    EXPECT_EQ(scratch.read_bytes("work/week1.csv"), c.csv);
    EXPECT_EQ(scratch.read_bytes("work/stud_rec.dat"), kClassResults);
    EXPECT_EQ(scratch.read_bytes("work/stud_rec.dat.~1~"), c.kept);
    EXPECT_FALSE(scratch.exists("work/stud_rec.dat~"));
  }
}

TEST(Export, NoRoster) {
  Scratch scratch;
  Run_result run = export_to(scratch, "class.csv");
  EXPECT_EQ(run.status, 66);
  EXPECT_EQ(run.err,
            in_folder("fitness_update: no store.dat in FOLDER; start the "
                      "program in the class folder that holds store.dat, or "
                      "make one from a spreadsheet with --import FILE.csv\n",
                      scratch));
  EXPECT_FALSE(scratch.exists("work/class.csv"));
}

// Another export writing the same file holds its temporary.
TEST(Export, AnotherExportWritingTheFile) {
  Locale locale;
  Scratch scratch;
  scratch.write("work/store.dat", kClassRoster);
  scratch.write("work/class.csv.fitness_update.new", "half written");
  platform::Error error;
  int fd = platform::open_for_reading(
      scratch.in_work("class.csv.fitness_update.new").c_str(), &error);
  ASSERT_GE(fd, 0);
  ASSERT_EQ(platform::lock(fd, platform::Lock_kind::kExclusive, &error),
            platform::Lock::kTaken);
  Run_result run = export_to(scratch, "class.csv");
  (void)platform::close(fd, &error);
  EXPECT_EQ(run.status, 75);
  EXPECT_EQ(run.err,
            "fitness_update: class.csv: another run of fitness_update is "
            "writing it; nothing was changed\n");
  EXPECT_FALSE(scratch.exists("work/class.csv"));
  EXPECT_EQ(scratch.read_bytes("work/class.csv.fitness_update.new"),
            "half written");
}

#ifndef _WIN32
TEST(Export, RefusesTheRosterThroughALink) {
  Locale locale;
  Scratch scratch;
  scratch.write("work/store.dat", kClassRoster);
  scratch.write("work/stud_rec.dat", kClassResults);
  ASSERT_EQ(::symlink("store.dat", scratch.in_work("class.csv").c_str()), 0);
  ASSERT_EQ(::link(scratch.in_work("stud_rec.dat").c_str(),
                   scratch.in_work("other.csv").c_str()),
            0);
  Run_result run = export_to(scratch, "class.csv");
  EXPECT_EQ(run.status, 73);
  EXPECT_EQ(run.err,
            "fitness_update: class.csv: is the roster store.dat itself; "
            "nothing was changed\n");
  run = export_to(scratch, "other.csv");
  EXPECT_EQ(run.status, 73);
  EXPECT_EQ(run.err,
            "fitness_update: other.csv: is the results file stud_rec.dat "
            "itself; nothing was changed\n");
  EXPECT_EQ(scratch.read_bytes("work/store.dat"), kClassRoster);
  EXPECT_EQ(scratch.read_bytes("work/stud_rec.dat"), kClassResults);
}

// Where the environment's locale writes a decimal comma, fields are
// separated by semicolons and decimals written with a comma.
TEST(Export, DecimalCommaLocale) {
  Locale locale;
  Scratch scratch;
  if (!locale.decimal_comma(scratch.root())) {
    if (std::getenv("CI") != nullptr &&
        std::string(std::getenv("CI")) == "true") {
      FAIL() << "localedef cannot make de_DE.UTF-8 (Debian package locales)";
    }
    GTEST_SKIP() << "localedef cannot make de_DE.UTF-8 (package locales)";
  }
  scratch.write("work/store.dat", kClassRoster);
  scratch.write("work/stud_rec.dat", kClassResults);
  Run_result run = export_to(scratch, "class.csv");
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(run.out,
            "class.csv: 4 students from store.dat, 4 of them saved in "
            "stud_rec.dat; fields separated by ';'\n");
  EXPECT_EQ(scratch.read_bytes("work/class.csv"),
            kBom +
                "Name;Sex;Decimal field;Whole-number field;Run time;Chin-ups;"
                "Sit-ups;Student\r\n"
                "Ann Lee;F;1,6;15;0:12:30;;30;1\r\n"
                "Bob Lim;M;12,5;7;0:10:05;8;30;2\r\n"
                "Cy Tan;M;-2,5;-3;0:09:45;12;7;3\r\n"
                "Di Ong;F;,5;9;0:09:05;;0;4\r\n");
  // ... and --import reads it back.
  Run_options options;
  options.arguments = {"--import", "class.csv"};
  run = run_program(scratch, options);
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(scratch.read_bytes("work/store.dat"), kClassRoster);
}
#endif

// A CSV as Excel saves it, --import, a run with scripted answers, --export:
// the exported cells are the answers typed, and --import of the export
// gives the same roster.
TEST(Export, RoundTrip) {
  Locale locale;
  Scratch scratch;
  scratch.write("work/excel.csv",
                kBom +
                    "Name,Sex,Decimal,Number\r\n"
                    "Ann Lee,F,1.6,15\r\n"
                    "=1+2,M,12.5,7\r\n"
                    "Jos\xC3\xA9 M\xC3\xBCller-Straub Lena,M,-2.5,-3\r\n"
                    "\"Ong, Di\",F,.5,9\r\n");
  Run_options import;
  import.arguments = {"--import", "excel.csv"};
  Run_result run = run_program(scratch, import);
  ASSERT_EQ(run.status, 0) << run.err;
  const std::string roster = scratch.read_bytes("work/store.dat");
  run = run_program(scratch, "12:30\n30\n10:05\n8\n30\n9:45\n12\n7\n9:05\n0\n");
  ASSERT_EQ(run.status, 0) << run.err;

  run = export_to(scratch, "class.csv");
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(run.err, "");
  EXPECT_EQ(scratch.read_bytes("work/class.csv"),
            kBom + kHeaderComma +
                "Ann Lee,F,1.6,15,0:12:30,,30,1\r\n"
                "\"=\"\"=1+2\"\"\",M,12.5,7,0:10:05,8,30,2\r\n"
                "Jos\xC3\xA9 M\xC3\xBCller-Straub Lena,M,-2.5,-3,0:09:45,12,7,"
                "3\r\n"
                "\"Ong, Di\",F,.5,9,0:09:05,,0,4\r\n");

  import.arguments = {"--import", "class.csv"};
  run = run_program(scratch, import);
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(scratch.read_bytes("work/store.dat"), roster);
  EXPECT_EQ(scratch.read_bytes("work/store.dat~"), roster);
}

#ifdef _WIN32
// A list separator of a country that writes a decimal comma.
TEST(Export, RegionWithADecimalComma) {
  Locale locale;
  Windows_region region(";", ",");
  Scratch scratch;
  scratch.write("work/store.dat", kClassRoster);
  scratch.write("work/stud_rec.dat", kClassResults);
  Run_result run = export_to(scratch, "class.csv");
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(run.out,
            "class.csv: 4 students from store.dat, 4 of them saved in "
            "stud_rec.dat; fields separated by ';'\n");
  EXPECT_EQ(scratch.read_bytes("work/class.csv"),
            kBom +
                "Name;Sex;Decimal field;Whole-number field;Run time;Chin-ups;"
                "Sit-ups;Student\r\n"
                "Ann Lee;F;1,6;15;0:12:30;;30;1\r\n"
                "Bob Lim;M;12,5;7;0:10:05;8;30;2\r\n"
                "Cy Tan;M;-2,5;-3;0:09:45;12;7;3\r\n"
                "Di Ong;F;,5;9;0:09:05;;0;4\r\n");
  Run_options options;
  options.arguments = {"--import", "class.csv"};
  run = run_program(scratch, options);
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(scratch.read(("work/store.dat")), kClassRoster);
}

// The separator and decimal mark follow the user's region settings, as
// Excel's do; ones a CSV file cannot use fall back.
TEST(Export, SeparatorOfTheRegion) {
  struct Case {
    const char* list;
    const char* decimal;
    std::string record;  // of the first student
  };
  const Case cases[] = {
      {",", ".", "Ann Lee,F,1.6,15,0:12:30,,30,1\r\n"},
      {";", ".", "Ann Lee;F;1.6;15;0:12:30;;30;1\r\n"},
      {"|", ",", "Ann Lee|F|1,6|15|0:12:30||30|1\r\n"},
      // A separator that is the decimal mark, or a letter, a blank, a
      // quote or a digit, is none.
      {",", ",", "Ann Lee;F;1,6;15;0:12:30;;30;1\r\n"},
      {"a", ".", "Ann Lee,F,1.6,15,0:12:30,,30,1\r\n"},
      {" ", ",", "Ann Lee;F;1,6;15;0:12:30;;30;1\r\n"},
      {"\"", ".", "Ann Lee,F,1.6,15,0:12:30,,30,1\r\n"},
      {"7", ".", "Ann Lee,F,1.6,15,0:12:30,,30,1\r\n"},
      // A decimal symbol of neither kind.
      {";", "\xC2\xB7", "Ann Lee;F;1.6;15;0:12:30;;30;1\r\n"},
  };
  Locale locale;
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.list) + " " + c.decimal);
    Windows_region region(c.list, c.decimal);
    Scratch scratch;
    scratch.write("work/store.dat",
                  "1\n" + student_line("Ann Lee", "F1.6  15"));
    scratch.write("work/stud_rec.dat",
                  "1\n" + student_line("Ann Lee", "F1.6  1512:30  30"));
    Run_result run = export_to(scratch, "class.csv");
    EXPECT_EQ(run.status, 0);
    std::string csv = scratch.read_bytes("work/class.csv");
    std::size_t second = csv.find("\r\n") + 2;
    EXPECT_EQ(csv.substr(second), c.record);
  }
}

// The file open in Excel, which shares it for reading only.
TEST(Export, FileOpenInASpreadsheet) {
  Locale locale;
  Scratch scratch;
  scratch.write("work/store.dat", kClassRoster);
  scratch.write("work/stud_rec.dat", kClassResults);
  scratch.write("work/class.csv", "an older export\r\n");
  HANDLE excel = CreateFileA(scratch.in_work("class.csv").c_str(),
                             GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ,
                             nullptr, OPEN_EXISTING, 0, nullptr);
  ASSERT_NE(excel, INVALID_HANDLE_VALUE);
  Run_result run = export_to(scratch, "class.csv");
  CloseHandle(excel);
  EXPECT_EQ(run.status, 75);
  EXPECT_EQ(run.out, "");
  EXPECT_EQ(run.err,
            "fitness_update: class.csv: open in another program (a "
            "spreadsheet?); close it there and run again; nothing was "
            "changed\n");
  EXPECT_EQ(scratch.read_bytes("work/class.csv"), "an older export\r\n");
  EXPECT_FALSE(scratch.exists("work/class.csv.fitness_update.new"));
  // Closed, it is replaced.
  run = export_to(scratch, "class.csv");
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(scratch.read_bytes("work/class.csv"), kClassCsv);
}
#endif

}  // namespace
