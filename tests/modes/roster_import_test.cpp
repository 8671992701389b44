// --import: a roster from a spreadsheet's CSV. In-process, in a scratch
// directory: the exact bytes of "store.dat" and of the kept copy, and every
// refusal with its record.

#include "roster_import.h"

#include <gtest/gtest.h>

#ifdef _WIN32
#include <windows.h>
#endif

#include <cerrno>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include "platform.h"
#include "program_runner.h"
#include "roster_check.h"
#include "test_streams.h"

namespace {

namespace fs = std::filesystem;
using namespace std::string_literals;

const std::string kOld = "1\nOld Roster               M1.6  15\n";
const std::string kOlder = "an older kept copy\n";

// Runs import_roster in a scratch directory's work folder.
class Import : public testing::Test {
 public:
  Import() : home_(fs::current_path()) { fs::current_path(scratch_.work()); }
  ~Import() override { fs::current_path(home_); }
  Import(const Import&) = delete;
  Import& operator=(const Import&) = delete;

 protected:
  int import(const std::string& csv) {
    scratch_.write("work/class.csv", csv);
    return import_file("class.csv");
  }
  int import_file(const std::string& path) {
    Memory_console console("");
    int status = import_roster(console.console, path);
    out_ = console.out.str();
    err_ = console.err.str();
    return status;
  }
  std::string roster() const { return scratch_.read_bytes("work/store.dat"); }
  std::string kept() const { return scratch_.read_bytes("work/store.dat~"); }
  bool exists(const std::string& name) const {
    return scratch_.exists("work/" + name);
  }
  // What a run does: "store.dat" changed nowhere, and no temporary left.
  void expect_unchanged() const {
    EXPECT_EQ(roster(), kOld);
    EXPECT_EQ(kept(), kOlder);
    EXPECT_FALSE(exists("store.dat.new"));
    EXPECT_FALSE(exists("store.dat~.new"));
  }

  Scratch scratch_;
  fs::path home_;
  std::string out_;
  std::string err_;
};

TEST_F(Import, WritesTheRoster) {
  struct Case {
    std::string what;
    std::string csv;
    std::string roster;  // line ends as "\n"
  };
  const Case cases[] = {
      {"commas, LF and a header",
       "Name,Sex,Run,Count\nAlice Tan,F,1.6,15\nBob Lim,M,12.50,7\n",
       "2\n"
       "Alice Tan                F1.6  15\n"
       "Bob Lim                  M12.507 \n"},
      {"semicolons, CR LF and a decimal comma",
       "Name;Sex;Run;Count\r\nAlice Tan;F;1,6;15\r\nBob Lim;M;-2,5;-9\r\n",
       "2\n"
       "Alice Tan                F1.6  15\n"
       "Bob Lim                  M-2.5 -9\n"},
      {"tabs and a decimal comma", "Alice Tan\tF\t12,50\t99\n",
       "1\n"
       "Alice Tan                F12.5099\n"},
      {"quotes around a separator, a line end and doubled quotes",
       "\"Tan, Alice\",F,1.6,15,\"a note\non two lines\"\n"
       "\"Bob \"\"Bobby\"\" Lim\",\"M\",\".5\",\"0\"\n",
       "2\n"
       "Tan, Alice               F1.6  15\n"
       "Bob \"Bobby\" Lim          M.5   0 \n"},
      {"a byte order mark",
       "\xEF\xBB\xBFName,Sex,Run,Count\nAlice Tan,F,1.6,15\n",
       "1\n"
       "Alice Tan                F1.6  15\n"},
      {"a UTF-8 name padded by bytes", "Jos\xC3\xA9 Cruz,M,1.6,15\n",
       "1\n"
       "Jos\xC3\xA9 Cruz               M1.6  15\n"},
      {"a Windows-1252 name padded by bytes", "Jos\xE9 Cruz;M;1,6;15\r\n",
       "1\n"
       "Jos\xE9 Cruz                M1.6  15\n"},
      {"sex words in any case, outer blanks trimmed",
       " Alice Tan , female , 1.6 , 15 \nBob Lim,MALE,1.6,15\n"
       "Cara Ng,m,1.6,15\nDee Ong,f,1.6,15\n",
       "4\n"
       "Alice Tan                F1.6  15\n"
       "Bob Lim                  M1.6  15\n"
       "Cara Ng                  M1.6  15\n"
       "Dee Ong                  F1.6  15\n"},
      {"empty records skipped, further columns ignored",
       "\n,,,\nAlice Tan,F,1.6,15,x,y,z\n\n , , ,\nBob Lim,M,1.6,15",
       "2\n"
       "Alice Tan                F1.6  15\n"
       "Bob Lim                  M1.6  15\n"},
      // Boundaries: the widest fields, and whole numbers as written.
      {"a name of 25 bytes, five-character decimals, -9 and 99",
       "Maximiliana Fernandez-Oye,F,12.50,-9\nBob Lim,M,-12.5,99\n",
       "2\n"
       "Maximiliana Fernandez-OyeF12.50-9\n"
       "Bob Lim                  M-12.599\n"},
      // Headings above the first student: a title row, then a header row,
      // then a second header row; an empty decimal cell is a blank field.
      {"a title row and two header rows",
       "Klasse 4b;;;\r\nName;Sex;Run;Count\r\n;;km;\r\n"
       "Alice Tan;F;;15\r\nBob Lim;M;1,6;7\r\n",
       "2\n"
       "Alice Tan                F     15\n"
       "Bob Lim                  M1.6  7 \n"},
      {"CR-only line ends (CSV Macintosh)",
       "Name,Sex,Run,Count\rAlice Tan,F,1.6,15\rBob Lim,M,12.50,7\r",
       "2\n"
       "Alice Tan                F1.6  15\n"
       "Bob Lim                  M12.507 \n"},
      {"a sign and leading zeros in the whole number",
       "Alice Tan,F,+1.6,+5\nBob Lim,M,12.,07\nCara Ng,F,0,-0\n",
       "3\n"
       "Alice Tan                F+1.6 5 \n"
       "Bob Lim                  M12.  7 \n"
       "Cara Ng                  F0    0 \n"},
      // A name written as the formula ="TEXT", as --export writes one that
      // looks like a number or a formula: its text, a doubled quote as one;
      // anything else that starts so is a name as it stands.
      {"names as text formulas",
       "\"=\"\"+44\"\"\",F,1.6,15\n\"=\"\"a \"\"\"\"b\"\"\"\"\"\"\",M,1.6,15\n"
       "\"=\"\"a\"\"b\"\"\",F,1.6,15\n\"=\"\"a\"\"\",F,1.6,15\n"
       "\"=\"\"Maximiliana Fernandez-Oye\"\"\",F,1.6,15\n",
       "5\n"
       "+44                      F1.6  15\n"
       "a \"b\"                    M1.6  15\n"
       "=\"a\"b\"                   F1.6  15\n"
       "a                        F1.6  15\n"
       "Maximiliana Fernandez-OyeF1.6  15\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    scratch_.write("work/store.dat", kOld);
    EXPECT_EQ(import(c.csv), 0) << err_;
    EXPECT_EQ(err_, "");
    EXPECT_EQ(roster(), native_lines(c.roster));
    EXPECT_EQ(kept(), kOld);
    EXPECT_FALSE(exists("store.dat.new"));
  }
}

TEST_F(Import, SaysHowManyStudentsItWrote) {
  EXPECT_EQ(import("Alice Tan,F,1.6,15\nBob Lim,M,1.6,15\n"), 0);
  EXPECT_EQ(out_,
            "store.dat: 2 students from class.csv; fitness_update --check "
            "finds nothing in it\n");
  EXPECT_EQ(import("Alice Tan,F,1.6,15\n"), 0);
  EXPECT_EQ(out_,
            "store.dat: 1 student from class.csv; fitness_update --check "
            "finds nothing in it\n");
}

// What the last line says beside the count: a numbering column skipped,
// the likely mistakes that kept text carries.
TEST_F(Import, SaysWhatItSkippedAndWhatTheCheckFound) {
  EXPECT_EQ(import("No.;Name;Sex;Height;Age\r\n1;Jos\xC3\xA9 M\xC3\xBCller;M;"
                   "1,6;15\r\n2;Ann Lee;F;1,5;14\r\n"),
            0);
  EXPECT_EQ(roster(),
            native_lines("2\nJos\xC3\xA9 M\xC3\xBCller            M1.6  15\n"
                         "Ann Lee                  F1.5  14\n"));
  EXPECT_EQ(out_,
            "store.dat: 2 students from class.csv, whose first column numbers "
            "the rows and was skipped; fitness_update --check finds nothing in "
            "it\n");
  EXPECT_EQ(err_, "");
  EXPECT_EQ(import("Evelyn Koh,\"=\"\"m\"\"\",\"=\"\"1,5\"\"\",12\n"), 0);
  EXPECT_EQ(roster(), native_lines("1\nEvelyn Koh               m1,5  12\n"));
  EXPECT_EQ(out_,
            "store.dat: 1 student from class.csv; fitness_update --check finds "
            "1 likely mistake in it, said above\n");
  EXPECT_EQ(err_,
            "fitness_update: store.dat: line 2: student 1: sex \"m\" is "
            "neither M nor F; lower-case m is taken as female\n");
}

const std::string kUtf16Advice =
    "saved as UTF-16 (\"Unicode\"); in Excel save it as \"CSV UTF-8 (Comma "
    "delimited)\", or in Notepad choose the encoding \"UTF-8\", and run "
    "again\n";

// "fitness_update: class.csv: " is left out of each line of `err`.
TEST_F(Import, RefusesAndChangesNothing) {
  const std::string kGood = "Alice Tan,F,1.6,15\n";
  struct Case {
    std::string what;
    std::string csv;
    std::string err;
  };
  const Case cases[] = {
      {"a name too long",
       "Name,Sex,Run,Count\n" + kGood + kGood + kGood + kGood + kGood +
           "Maximiliana Fern\xC3\xA1ndez-Oyelaran,F,1.6,15\n",
       "record 7: name \"Maximiliana Fern\xC3\xA1ndez-Oyelaran\" is 30 letters "
       "in 31 bytes; the roster holds 25 bytes: take off 6 bytes (an accented "
       "letter takes 2)\n"
       "1 refusal; store.dat was not changed\n"},
      // Name boundaries: max + 1, empty, a line end inside.
      {"a name of 26 bytes", "Maximiliana Fernandez-Oyel,F,1.6,15\n",
       "record 1: name \"Maximiliana Fernandez-Oyel\" is 26 letters in 26 "
       "bytes; the roster holds 25 bytes: take off 1 byte\n1 refusal; "
       "store.dat was not changed\n"},
      {"a UTF-8 name of 23 letters in 27 bytes",
       "\xC5\x81ucja W\xC3\xB3jcik-Szcz\xC4\x99\xC5\x9Bniak,F,1.6,15\n",
       "record 1: name \"\xC5\x81ucja W\xC3\xB3jcik-Szcz\xC4\x99\xC5\x9Bniak\" "
       "is 23 letters in 27 bytes; the roster holds 25 bytes: take off 2 bytes "
       "(an accented letter takes 2)\n1 refusal; store.dat was not changed\n"},
      {"a Windows-1252 name: a letter a byte",
       "Maximiliana Fern\xE1ndez-Oyel,F,1.6,15\n",
       "record 1: name \"Maximiliana Fern\xC3\xA1ndez-Oyel\" is 26 letters in "
       "26 "
       "bytes; the roster holds 25 bytes: take off 1 byte\n1 refusal; "
       "store.dat was not changed\n"},
      {"an empty name", kGood + " ,F,1.6,15\n",
       "record 2: the name is empty\n1 refusal; store.dat was not changed\n"},
      {"a line end in the name", "\"Alice\nTan\",F,1.6,15\n",
       "record 1: name \"Alice\\nTan\" holds a line end, a tab or another "
       "control character\n1 refusal; store.dat was not changed\n"},
      // A kept field that ends in a carriage return would lose it to the
      // line end of the roster.
      {"a whole-number field that ends in a carriage return",
       "Bob Lim,M,12.5,\"=\"\"7\"\"&CHAR(13)\"\n",
       "record 1, \"Bob Lim\": whole-number field \"7\\r\" ends the line in a "
       "carriage return, which a run takes for part of the line end\n1 "
       "refusal; store.dat was not changed\n"},
      {"a DEL byte in the name", "Alice\x7fTan,F,1.6,15\n",
       "record 1: name \"Alice\\x7fTan\" holds a line end, a tab or another "
       "control character\n1 refusal; store.dat was not changed\n"},
      {"a very long name", std::string(600, 'x') + ",F,1.6,15\n",
       "record 1: name \"" + std::string(60, 'x') +
           "...\" is 600 bytes; the roster holds 25 bytes: take off 575 "
           "bytes\n"
           "1 refusal; store.dat was not changed\n"},
      // Sex.
      {"sexes that are none of the words",
       kGood + "Bob Lim,x,1.6,15\nCara Ng,,1.6,15\nDee Ong,males,1.6,15\n",
       "record 2, \"Bob Lim\": sex \"x\" is none of M, F, male, female\n"
       "record 3, \"Cara Ng\": sex \"\" is none of M, F, male, female\n"
       "record 4, \"Dee Ong\": sex \"males\" is none of M, F, male, female\n"
       "3 refusals; store.dat was not changed\n"},
      // Decimal field: max + 1, sign only, junk after, exponent, a comma
      // where the comma separates (an empty one is blank, below).
      {"decimal fields",
       kGood + "B,M,12.345,1\nC,M,,1\nD,M,-,1\nE,M,1.6x,1\nF,M,1e2,1\n"
               "G,M,\"1,6\",1\nH,M,1.2.3,1\n",
       "record 2, \"B\": decimal field \"12.345\" is 6 characters; the "
       "roster holds 5\n"
       "record 4, \"D\": decimal field \"-\" is not a number\n"
       "record 5, \"E\": decimal field \"1.6x\" is not a number\n"
       "record 6, \"F\": decimal field \"1e2\" is not a number\n"
       "record 7, \"G\": decimal field \"1,6\" is not a number\n"
       "record 8, \"H\": decimal field \"1.2.3\" is not a number\n"
       "6 refusals; store.dat was not changed\n"},
      {"a decimal comma too long", "Alice Tan;F;12,345;15\n",
       "record 1, \"Alice Tan\": decimal field \"12.345\" is 6 characters; "
       "the roster holds 5\n1 refusal; store.dat was not changed\n"},
      // Whole-number field: max + 1, min - 1, sign only, junk after (an
      // empty one is a blank field).
      {"whole-number fields",
       kGood + "B,M,1,100\nC,M,1,-10\nD,M,1,\nE,M,1,+\nF,M,1,15x\nG,M,1,1.5\n",
       "record 2, \"B\": whole-number field \"100\" does not fit 2 columns "
       "(-9 to 99)\n"
       "record 3, \"C\": whole-number field \"-10\" does not fit 2 columns "
       "(-9 to 99)\n"
       "record 5, \"E\": whole-number field \"+\" is not a whole number\n"
       "record 6, \"F\": whole-number field \"15x\" is not a whole number\n"
       "record 7, \"G\": whole-number field \"1.5\" is not a whole number\n"
       "5 refusals; store.dat was not changed\n"},
      {"every refusal of a record, and missing columns", kGood + ",x,abc\n",
       "record 2: the name is empty\n"
       "record 2: sex \"x\" is none of M, F, male, female\n"
       "record 2: decimal field \"abc\" is not a number\n"
       "record 2: no whole-number field (column 4)\n"
       "4 refusals; store.dat was not changed\n"},
      {"a first record with a number is no header", "Name,Sex,1.6,Count\n",
       "record 1, \"Name\": sex \"Sex\" is none of M, F, male, female\n"
       "record 1, \"Name\": whole-number field \"Count\" is not a whole "
       "number\n"
       "2 refusals; store.dat was not changed\n"},
      // A first student whose numbers are missing is refused, never passed
      // over as a header: its sex names a sex.
      {"a first student without numbers is no header", "Ann Tan,F,,-\n" + kGood,
       "record 1, \"Ann Tan\": whole-number field \"-\" is not a whole number\n"
       "1 refusal; store.dat was not changed\n"},
      // Headings stop at the first student: a row without numbers after it
      // is a student.
      {"a row without numbers after a student",
       "Klasse 4b,,,\n" + kGood + "Klasse 4c,,,\n",
       "record 3, \"Klasse 4c\": sex \"\" is none of M, F, male, female\n"
       "1 refusal; store.dat was not changed\n"},
      {"a quote left open", kGood + kGood + "\"Bob Lim,M,1.6,15\n" + kGood,
       "record 3: the quote that opens column 1 (name) is never closed\n"
       "1 refusal; store.dat was not changed\n"},
      {"a quote left open in a further column", "Alice Tan,F,1.6,15,\"note\n",
       "record 1: the quote that opens column 5 is never closed\n"
       "1 refusal; store.dat was not changed\n"},
      // No students.
      {"an empty file", "", "holds no students; store.dat was not changed\n"},
      {"a header only", "Name,Sex,Run,Count\r\n",
       "holds no students; store.dat was not changed\n"},
      {"empty records only", "\n;;;\n\n",
       "holds no students; store.dat was not changed\n"},
      // UTF-16.
      {"UTF-16 with a byte order mark",
       "\xFF\xFE"
       "A\0,\0F\0"s,
       kUtf16Advice},
      {"UTF-16 big-endian", "\xFE\xFF\0A\0,"s, kUtf16Advice},
      // Characters beyond Latin hold no NUL byte: only the mark tells.
      {"UTF-16 big-endian without a NUL", "\xFE\xFF\x4E\x2D\x65\x87",
       kUtf16Advice},
      {"UTF-16 without a byte order mark", "A\0,\0F\0\n\0"s, kUtf16Advice},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    scratch_.write("work/store.dat", kOld);
    scratch_.write("work/store.dat~", kOlder);
    EXPECT_EQ(import(c.csv), 65);
    std::string expected;
    for (std::size_t start = 0, end; start < c.err.size(); start = end + 1) {
      end = c.err.find('\n', start);
      expected +=
          "fitness_update: class.csv: " + c.err.substr(start, end + 1 - start);
    }
    EXPECT_EQ(err_, expected);
    EXPECT_EQ(out_, "");
    expect_unchanged();
  }
}

TEST_F(Import, KeepsThePreviousRosterByteForByte) {
  const std::string old =
      "\xEF\xBB\xBF"
      "2\r\nodd \x01\xFF bytes\n\n"s +
      '\0';
  scratch_.write("work/store.dat", old);
  if (!platform::kWindows) fs::permissions("store.dat", fs::perms(0600));
  EXPECT_EQ(import("Alice Tan,F,1.6,15\n"), 0) << err_;
  EXPECT_EQ(kept(), old);
  EXPECT_EQ(roster(), native_lines("1\nAlice Tan                F1.6  15\n"));
  if (!platform::kWindows) {
    EXPECT_EQ(fs::status("store.dat").permissions(), fs::perms(0600));
    EXPECT_EQ(fs::status("store.dat~").permissions(), fs::perms(0600));
  }
}

// With no store.dat before, a refusal says that none was written.
TEST_F(Import, WithoutARosterARefusalSaysNoneWasWritten) {
  const std::string cases[] = {"Alice Tan,X,1.6,15\n", "Name,Sex\n"};
  const std::string expected[] = {
      "fitness_update: class.csv: record 1, \"Alice Tan\": sex \"X\" is none "
      "of M, F, male, "
      "female\n"
      "fitness_update: class.csv: 1 refusal; store.dat was not written\n",
      "fitness_update: class.csv: holds no students; store.dat was not "
      "written\n"};
  for (std::size_t i = 0; i < 2; ++i) {
    SCOPED_TRACE(cases[i]);
    EXPECT_EQ(import(cases[i]), 65);
    EXPECT_EQ(err_, expected[i]);
    EXPECT_FALSE(exists("store.dat"));
  }
}

TEST_F(Import, WithoutARosterWritesANewOneAndKeepsNothing) {
  EXPECT_EQ(import("Alice Tan,F,1.6,15\n"), 0) << err_;
  EXPECT_EQ(roster(), native_lines("1\nAlice Tan                F1.6  15\n"));
  EXPECT_FALSE(exists("store.dat~"));
  if (!platform::kWindows) {
    EXPECT_EQ(fs::status("store.dat").permissions(), fs::perms(0644));
  }
}

TEST_F(Import, RefusesWhileARunHoldsTheRoster) {
  scratch_.write("work/store.dat", kOld);
  scratch_.write("work/store.dat~", kOlder);
  platform::Error error;
  int fd = platform::open_for_reading("store.dat", &error);
  ASSERT_GE(fd, 0);
  ASSERT_EQ(platform::lock(fd, platform::Lock_kind::kShared, &error),
            platform::Lock::kTaken);
  EXPECT_EQ(import("Alice Tan,F,1.6,15\n"), 75);
  // Said as a run says it, with no holder named: the lock is this very
  // process's own (on Windows one that may have dropped it since), and on
  // POSIX how a stopped run goes on.
#ifdef _WIN32
  const std::string kHint;
#else
  const std::string kHint =
      "; a run stopped with Ctrl-Z goes on with 'fg' in its terminal";
#endif
  EXPECT_EQ(err_,
            "fitness_update: store.dat: in use by another run of "
            "fitness_update; nothing was changed" +
                kHint + "\n");
  (void)platform::close(fd, &error);
  expect_unchanged();
}

// A second import in the same folder, with no store.dat yet to lock, meets
// the first one's locked temporary and changes nothing.
TEST_F(Import, RefusesWhileAnotherImportWritesTheRoster) {
  scratch_.write("work/store.dat.new", "being written\n");
  platform::Error error;
  int fd = platform::open_for_reading("store.dat.new", &error);
  ASSERT_GE(fd, 0);
  ASSERT_EQ(platform::lock(fd, platform::Lock_kind::kExclusive, &error),
            platform::Lock::kTaken);
  EXPECT_EQ(import("Alice Tan,F,1.6,15\n"), 75);
  EXPECT_EQ(err_,
            "fitness_update: store.dat: in use by another run of "
            "fitness_update; nothing was changed\n");
  (void)platform::close(fd, &error);
  EXPECT_FALSE(scratch_.exists("work/store.dat"));
  EXPECT_EQ(scratch_.read("work/store.dat.new"), "being written\n");
}

TEST_F(Import, RefusesTheRosterItself) {
  for (const char* path : {"store.dat", "./store.dat"}) {
    SCOPED_TRACE(path);
    scratch_.write("work/store.dat", kOld);
    scratch_.write("work/store.dat~", kOlder);
    EXPECT_EQ(import_file(path), 73);
    EXPECT_EQ(err_, "fitness_update: "s + path +
                        ": is the roster store.dat itself; nothing was "
                        "changed\n");
    expect_unchanged();
  }
}

TEST_F(Import, ACsvThatCannotBeRead) {
  scratch_.write("work/store.dat", kOld);
  scratch_.write("work/store.dat~", kOlder);
  EXPECT_EQ(import_file("missing.csv"), 66);
  EXPECT_EQ(err_, "fitness_update: missing.csv: "s +
                      platform::error_text(platform::error_from(ENOENT)) +
                      "\n");
  expect_unchanged();
  if (!platform::kWindows) {
    fs::create_directory("folder.csv");
    EXPECT_EQ(import_file("folder.csv"), 66);
    EXPECT_EQ(err_,
              "fitness_update: folder.csv: is no ordinary file; save the "
              "spreadsheet as a CSV file and name that file\n");
    expect_unchanged();
  }
}

// A store.dat that exists but cannot be opened is kept, and stops the
// import with the status of a run (66), before the CSV is read.
TEST_F(Import, ARosterThatCannotBeReadIsKept) {
  scratch_.write("work/store.dat~", kOlder);
  fs::create_directory("store.dat");
  EXPECT_EQ(import("Alice Tan,F,1.6,15\n"), 66);
  // POSIX opens a folder for reading; Windows does not.
  EXPECT_EQ(err_, platform::kWindows
                      ? "fitness_update: store.dat: Is a folder, not a file; "
                        "nothing was changed\n"
                      : "fitness_update: store.dat: is no ordinary file; "
                        "nothing was changed\n");
  EXPECT_TRUE(fs::is_directory("store.dat"));
  EXPECT_EQ(kept(), kOlder);
  EXPECT_FALSE(exists("store.dat.new"));
  if (platform::kWindows || running_as_root()) return;
  fs::remove("store.dat");
  scratch_.write("work/store.dat", kOld);
  fs::permissions("store.dat", fs::perms::none);
  EXPECT_EQ(import("Alice Tan,F,1.6,15\n"), 66);
  EXPECT_EQ(err_,
            "fitness_update: store.dat: Permission denied; nothing was "
            "changed\n");
  fs::permissions("store.dat", fs::perms::owner_read | fs::perms::owner_write);
  expect_unchanged();
}

// More students than the buffers hold: every one is written, in order.
TEST_F(Import, ALongCsv) {
  const int kStudents = 5000;
  std::string csv = "Name;Sex;Run;Count\r\n";
  for (int i = 0; i < kStudents; ++i) {
    csv += "\"Student; " + std::to_string(10000 + i) + "\";f;1,6;15\r\n";
  }
  EXPECT_EQ(import(csv), 0) << err_;
  std::string bytes = roster();
  const std::string end(platform::native_line_end());
  std::string expected = "5000" + end;
  for (int i = 0; i < kStudents; ++i) {
    expected +=
        "Student; " + std::to_string(10000 + i) + "           F1.6  15" + end;
  }
  EXPECT_TRUE(bytes == expected) << "the roster differs";
}

// Random valid records: the roster passes --check, and each student line
// starts with the name as the CSV held it, padded to 25 bytes.
TEST_F(Import, RandomValidRecordsGiveARosterThatPassesTheCheck) {
  std::mt19937 random(20261222);
  auto pick = [&](int n) {
    return static_cast<int>(random() % static_cast<unsigned>(n));
  };
  const std::vector<std::string> pieces = {
      "a", "Z", "q",  " ",        "-",    "'",
      ",", ";", "\"", "\xC3\xA9", "\xE9", "\xE2\x80\x99",
      "0", "."};
  const std::vector<std::string> males = {"M", "m", "male", "MALE", "Male"};
  const std::vector<std::string> females = {"F", "f", "female", "FEMALE"};
  const char separators[] = {',', ';', '\t'};
  for (int round = 0; round < 200; ++round) {
    SCOPED_TRACE("round " + std::to_string(round));
    char separator = separators[pick(3)];
    std::string end = pick(2) ? "\r\n" : "\n";
    std::string csv = pick(2) ? "\xEF\xBB\xBF" : "";
    if (pick(2))
      csv += "Name" + std::string(1, separator) + "Sex" + separator + "Run" +
             separator + "Count" + end;
    std::vector<std::string> names;
    std::vector<char> sexes;
    int students = 1 + pick(20);
    for (int s = 0; s < students; ++s) {
      std::string name = "A";
      std::size_t length = 1 + static_cast<std::size_t>(pick(25));
      while (name.size() < length) {
        const std::string& piece = pieces[static_cast<std::size_t>(
            pick(static_cast<int>(pieces.size())))];
        if (name.size() + piece.size() > 24) break;
        name += piece;
      }
      name += "z";  // no outer blank
      names.push_back(name);
      std::string quoted = "\"";
      for (char c : name) quoted += c == '"' ? "\"\"" : std::string(1, c);
      quoted += "\"";
      bool male = pick(2) == 1;
      sexes.push_back(male ? 'M' : 'F');
      std::string sex = male ? males[static_cast<std::size_t>(pick(5))]
                             : females[static_cast<std::size_t>(pick(4))];
      std::string decimal = std::to_string(pick(100));
      if (pick(2)) {
        decimal += separator == ',' ? '.' : ',';
        decimal += std::to_string(pick(10));
      }
      if (pick(4) == 0) decimal.insert(0, "-");
      std::string whole = std::to_string(pick(109) - 9);
      for (const std::string& field : {quoted, sex, decimal}) {
        csv += field;
        csv += separator;
      }
      csv += whole;
      csv += end;
      if (pick(5) == 0) csv += end;  // an empty record
    }
    scratch_.write("work/store.dat", kOld);
    ASSERT_EQ(import(csv), 0) << err_;

    Memory_console check("");
    EXPECT_EQ(check_roster(check.console), 0) << check.err.str();
    std::string lines = plain_lines(roster());
    std::size_t at = lines.find('\n') + 1;
    EXPECT_EQ(lines.substr(0, at), std::to_string(students) + "\n");
    for (std::size_t s = 0; s < names.size(); ++s) {
      std::string padded = names[s] + std::string(25 - names[s].size(), ' ');
      EXPECT_EQ(lines.substr(at, 26), padded + sexes[s]);
      at = lines.find('\n', at) + 1;
    }
    EXPECT_EQ(at, lines.size());
  }
}

// Through the program's command line.
TEST(ImportProgram, EndToEnd) {
  Scratch scratch;
  scratch.write("work/store.dat", kOld);
  scratch.write("work/class.csv",
                "Name;Sex;Run;Count\r\nAlice Tan;F;1,6;15\r\n");
  Run_options options;
  options.arguments = {"--import", "class.csv"};
  Run_result result = run_program(scratch, options);
  EXPECT_EQ(result.status, 0) << result.err;
  EXPECT_EQ(result.out,
            "store.dat: 1 student from class.csv; fitness_update --check "
            "finds nothing in it\n");
  EXPECT_EQ(result.err, "");
  EXPECT_EQ(scratch.read_bytes("work/store.dat"),
            native_lines("1\nAlice Tan                F1.6  15\n"));
  EXPECT_EQ(scratch.read_bytes("work/store.dat~"), kOld);
}

// A disk that fills while the new roster is written: the old one stays,
// and no temporary is left.
TEST(ImportProgram, AFullDiskLeavesTheOldRoster) {
  if (platform::kWindows) GTEST_SKIP() << "no file size limit on Windows";
  Scratch scratch;
  scratch.write("work/store.dat", kOld);
  std::string csv;
  for (int i = 0; i < 100; ++i) csv += "Alice Tan,F,1.6,15\n";
  scratch.write("work/class.csv", csv);
  Run_options options;
  options.arguments = {"--import", "class.csv"};
  options.file_size_limit = 1000;
  Run_result result = run_program(scratch, options);
  EXPECT_EQ(result.status, 74);
  EXPECT_EQ(result.err, "fitness_update: store.dat: "s +
                            platform::error_text(platform::error_from(EFBIG)) +
                            "; store.dat was not changed\n");
  EXPECT_EQ(result.out, "");
  EXPECT_EQ(scratch.read_bytes("work/store.dat"), kOld);
  EXPECT_EQ(scratch.read_bytes("work/store.dat~"), kOld);
  EXPECT_FALSE(scratch.exists("work/store.dat.new"));
}

}  // namespace
