// What the program does differently on Windows, on the test platform with
// Windows' traits beside the same with POSIX's, so that an ordinary test run
// on either system sees both: paths with drives and backslashes, a ZIP's
// temporary folder, advice that names the program as started, the Windows
// spellings of the options, and the line ends of the files it writes.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "memory_run.h"
#include "message.h"
#include "own_files.h"
#include "platform.h"
#include "platform_memory.h"
#include "roster.h"

namespace {

namespace memory = memory_platform;
using memory::Files;

// The test platform with one system's traits while it lives; the program's
// advice set up as that system's main() sets it up.
class Traits_of {
 public:
  Traits_of(const platform::Traits& traits, std::string_view program) {
    memory::reset({}, {});
    memory::set_traits(traits);
    set_started_as(program);
  }
  ~Traits_of() {
    memory::reset({}, {});
    set_started_as("fitness_update", Desk{});
  }
  Traits_of(const Traits_of&) = delete;
  Traits_of& operator=(const Traits_of&) = delete;
};

platform::Traits posix() { return platform::Traits(); }

TEST(WindowsTraits, PathsSplitAtEachSystemsSeparators) {
  struct Case {
    std::string path;
    std::string posix_folder, posix_name;
    std::string windows_folder, windows_name;
  };
  const Case cases[] = {
      {"store.dat", "", "store.dat", "", "store.dat"},
      {"4B/store.dat", "4B/", "store.dat", "4B/", "store.dat"},
      {"/store.dat", "/", "store.dat", "/", "store.dat"},
      {"4B/", "4B/", "", "4B/", ""},
      {"C:\\Classes\\4B\\store.dat", "", "C:\\Classes\\4B\\store.dat",
       "C:\\Classes\\4B\\", "store.dat"},
      {"C:store.dat", "", "C:store.dat", "C:", "store.dat"},
      {"C:\\", "", "C:\\", "C:\\", ""},
      {"a\\b/c", "a\\b/", "c", "a\\b/", "c"},
      {"a/b\\c", "a/", "b\\c", "a/b\\", "c"},
      {"\\\\server\\share\\store.dat", "", "\\\\server\\share\\store.dat",
       "\\\\server\\share\\", "store.dat"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    {
      Traits_of system(posix(), "fitness_update");
      platform::Path_parts parts = platform::split_path(c.path);
      EXPECT_EQ(parts.folder, c.posix_folder);
      EXPECT_EQ(parts.name, c.posix_name);
    }
    Traits_of system(memory::windows_traits(), "fitness_update");
    platform::Path_parts parts = platform::split_path(c.path);
    EXPECT_EQ(parts.folder, c.windows_folder);
    EXPECT_EQ(parts.name, c.windows_name);
  }
}

// A name of the program's own in another folder has its own temporary; a
// backslash is part of a name on POSIX, so there the whole is the teacher's.
TEST(WindowsTraits, TemporariesOfPathsInEachSystemsWay) {
  struct Case {
    std::string path;
    std::string posix, windows;  // temporary_for()
  };
  const Case cases[] = {
      {"C:\\Classes\\store.dat", "C:\\Classes\\store.dat.fitness_update.new",
       "C:\\Classes\\store.dat.new"},
      {"C:stud_rec.dat", "C:stud_rec.dat.fitness_update.new",
       "C:stud_rec.dat.new"},
      {"4B\\stud_rec.dat~", "4B\\stud_rec.dat~.fitness_update.new",
       "4B\\stud_rec.dat~.new"},
      // A numbered copy is the program's only in the current folder.
      {"4B\\stud_rec.dat.~3~", "4B\\stud_rec.dat.~3~.fitness_update.new",
       "4B\\stud_rec.dat.~3~.fitness_update.new"},
      {"stud_rec.dat.~3~", "stud_rec.dat.~3~.new", "stud_rec.dat.~3~.new"},
      {"4B/store.dat", "4B/store.dat.new", "4B/store.dat.new"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    {
      Traits_of system(posix(), "fitness_update");
      EXPECT_EQ(temporary_for(c.path), c.posix);
    }
    Traits_of system(memory::windows_traits(), "fitness_update");
    EXPECT_EQ(temporary_for(c.path), c.windows);
  }
}

// Whether a path names a temporary of the program's own in the current
// folder ("./" and on Windows ".\" in front are the current folder).
TEST(WindowsTraits, OwnTemporariesHereInEachSystemsWay) {
  struct Case {
    std::string path;
    bool posix, windows;  // is_own_temporary()
  };
  const Case cases[] = {
      {"stud_rec.dat.new", true, true},
      {"./stud_rec.dat.new", true, true},
      {".\\stud_rec.dat.new", false, true},
      {".\\.\\store.dat.new", false, true},
      {"4B\\stud_rec.dat.new", false, false},
      {"C:stud_rec.dat.new", false, false},
      {"stud_rec.dat.~2~.new", true, true},
      {".\\stud_rec.dat.~2~.new", false, true},
      {"class.csv.fitness_update.new", true, true},
      {".\\class.csv.fitness_update.new", true, true},
      {"4B\\class.csv.fitness_update.new", true, false},
      {"4B/class.csv.fitness_update.new", false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    {
      Traits_of system(posix(), "fitness_update");
      EXPECT_EQ(is_own_temporary(c.path), c.posix);
    }
    Traits_of system(memory::windows_traits(), "fitness_update");
    EXPECT_EQ(is_own_temporary(c.path), c.windows);
  }
}

// Explorer runs a program inside a ZIP from a temporary folder named after
// the ZIP; a roster missing there wants the ZIP extracted, on Windows only.
TEST(WindowsTraits, AZipsTemporaryFolderWantsItExtracted) {
  const std::string kWhatToDo =
      "; start the program in the class folder that holds store.dat, or make "
      "one from a spreadsheet with --import FILE.csv";
  const std::string kExtract =
      "; this is a ZIP's temporary folder: extract the ZIP first (right-click "
      "it, Extract All), then start the program in the class folder that "
      "holds store.dat";
  struct Case {
    std::string folder;
    bool in_a_zip;  // on Windows
  };
  const Case cases[] = {
      {"C:\\Users\\Ann\\AppData\\Local\\Temp\\Temp1_4B.zip\\4B", true},
      {"C:\\Temp\\Temp2_Class.ZIP", true},
      {"C:\\Temp\\Temp2_Class.Zip/4B", true},
      {"C:\\Temp\\class.zip.d\\4B", false},
      {"C:\\Classes\\zip codes", false},
      {"C:\\Classes\\4B.zipped", false},
      {"C:\\Classes\\4B", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.folder);
    {
      Traits_of system(posix(), "fitness_update");
      EXPECT_EQ(no_roster(c.folder), "no store.dat in " + c.folder + kWhatToDo);
    }
    Traits_of system(memory::windows_traits(), "fitness_update");
    EXPECT_EQ(no_roster(c.folder), "no store.dat in " + c.folder +
                                       (c.in_a_zip ? kExtract : kWhatToDo));
  }
}

// Advice names the program as it was started, bare, as cmd takes it, on
// Windows; as 'fitness_update' between single quotes on POSIX, and only
// there does a run stopped with Ctrl-Z go on with 'fg'.
TEST(WindowsTraits, AdviceNamesTheProgramAsEachSystemTypesIt) {
  struct Case {
    std::string system;
    platform::Traits traits;
    std::string program;
    std::string err;  // another run holds the roster
  };
  const Case cases[] = {
      {"POSIX", posix(), "/usr/local/bin/fitness_update",
       "fitness_update: store.dat: in use by another run of fitness_update "
       "(process 4321); nothing was changed; a run stopped with Ctrl-Z goes "
       "on with 'fg' in its terminal\n"},
      {"Windows", memory::windows_traits(), "C:\\Tools\\fitness_update.exe",
       "fitness_update: store.dat: in use by another run of fitness_update "
       "(process 4321); nothing was changed\n"},
  };
  const std::string kBob = "Bob Lim                  M12.507 \n";
  for (const Case& c : cases) {
    SCOPED_TRACE(c.system);
    Traits_of system(c.traits, c.program);
    memory::reset({{"store.dat", "1\n" + kBob}}, {});
    memory::set_traits(c.traits);
    memory::hold_lock("store.dat", /*exclusive=*/false);
    Memory_outcome outcome = run_now({"--import", "class.csv"});
    EXPECT_EQ(outcome.status, 75);
    EXPECT_EQ(outcome.err, c.err);
  }
  {
    Traits_of system(posix(), "/usr/local/bin/fitness_update");
    EXPECT_EQ(command("--resume"), "fitness_update --resume");
    EXPECT_EQ(advice("--resume"), "'fitness_update --resume'");
    EXPECT_EQ(go_on_advice(), "run 'fitness_update --resume'");
  }
  Traits_of system(memory::windows_traits(),
                   "C:\\Program Files\\fitness_update\\fitness_update.exe");
  EXPECT_EQ(command("--resume"),
            "\"C:\\Program Files\\fitness_update\\fitness_update.exe\" "
            "--resume");
  EXPECT_EQ(advice("--resume"),
            "\"C:\\Program Files\\fitness_update\\fitness_update.exe\" "
            "--resume");
  EXPECT_EQ(go_on_advice(),
            "run \"C:\\Program Files\\fitness_update\\fitness_update.exe\" "
            "--resume");
}

// The Windows spellings of the options (a slash for the dashes, in any case;
// /? and -? for help) are taken on Windows and named on POSIX.
TEST(WindowsTraits, OptionsInWindowsSpellings) {
  const std::string kUsage = "Usage: fitness_update [--resume | --redo N";
  const std::string kUnknown = "fitness_update: unknown option '";
  struct Case {
    std::vector<std::string> arguments;
    int posix_status;
    std::string posix_err;
    int windows_status;
    std::string windows_out_starts;
    std::string windows_err;
  };
  const Case cases[] = {
      {{"/?"}, 64, kUnknown + "/?'; did you mean --help?\n", 0, kUsage, ""},
      {{"-?"}, 64, kUnknown + "-?'; did you mean --help?\n", 0, kUsage, ""},
      {{"/h"}, 64, kUnknown + "/h'; did you mean --help?\n", 0, kUsage, ""},
      {{"/HELP"},
       64,
       kUnknown + "/HELP'; did you mean --help?\n",
       0,
       kUsage,
       ""},
      {{"/Version"},
       64,
       kUnknown + "/Version'; did you mean --version?\n",
       0,
       "fitness_update 1.1.0\n",
       ""},
      {{"/redo"},
       64,
       kUnknown + "/redo'; did you mean --redo?\n",
       64,
       "",
       "fitness_update: --redo takes one student number, 1 or more (try "
       "fitness_update --help)\n"},
      {{"/resum"},
       64,
       kUnknown + "/resum'; did you mean --resume?\n",
       64,
       "",
       kUnknown + "/resum'; did you mean --resume?\n"},
      {{"/resume", "/check"},
       64,
       kUnknown + "/resume'; did you mean --resume?\n",
       64,
       "",
       "fitness_update: give one option at most (try fitness_update "
       "--help)\n"},
      {{"/check"},
       64,
       kUnknown + "/check'; did you mean --check?\n",
       66,
       "",
       "fitness_update: no store.dat in /home/teacher/4B; start the program "
       "in the class folder that holds store.dat, or make one from a "
       "spreadsheet with --import FILE.csv\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.arguments[0]);
    {
      Traits_of system(posix(), "fitness_update");
      Memory_outcome outcome = run_now(c.arguments);
      EXPECT_EQ(outcome.status, c.posix_status);
      EXPECT_EQ(outcome.out, "");
      EXPECT_EQ(outcome.err, c.posix_err);
    }
    Traits_of system(memory::windows_traits(), "fitness_update");
    Memory_outcome outcome = run_now(c.arguments);
    EXPECT_EQ(outcome.status, c.windows_status);
    EXPECT_EQ(outcome.out.substr(0, c.windows_out_starts.size()),
              c.windows_out_starts);
    EXPECT_EQ(outcome.err, c.windows_err);
  }
}

// --help tells how each system interrupts the program and where its manual
// is.
TEST(WindowsTraits, HelpEndsAsEachSystemNeedsIt) {
  struct Case {
    std::string system;
    platform::Traits traits;
    std::string ends;
  };
  const Case cases[] = {
      {"POSIX", posix(),
       "\nExit status: 0 done, 1 the answers ended early, 64 to 75 refused "
       "or failed,\n129, 130 and 143 a signal.\nMore in the manual, each "
       "status too: man fitness_update\n"},
      {"Windows", memory::windows_traits(),
       "\nExit status: 0 done, 1 the answers ended early, 64 to 75 refused "
       "or failed.\nMore in the manual, each status too: fitness_update.txt, "
       "beside the program\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.system);
    Traits_of system(c.traits, "fitness_update");
    Memory_outcome outcome = run_now({"--help"});
    EXPECT_EQ(outcome.status, 0);
    ASSERT_GE(outcome.out.size(), c.ends.size());
    EXPECT_EQ(outcome.out.substr(outcome.out.size() - c.ends.size()), c.ends);
  }
}

// The roster an import writes has the system's line ends.
TEST(WindowsTraits, AnImportWritesTheSystemsLineEnds) {
  const std::string kCsv =
      "Name,Sex,Run,Count\nAlice Tan,F,1.6,15\nBob Lim,M,12.50,7\n";
  struct Case {
    std::string system;
    platform::Traits traits;
    std::string roster;
  };
  const Case cases[] = {
      {"POSIX", posix(),
       "2\n"
       "Alice Tan                F1.6  15\n"
       "Bob Lim                  M12.507 \n"},
      {"Windows", memory::windows_traits(),
       "2\r\n"
       "Alice Tan                F1.6  15\r\n"
       "Bob Lim                  M12.507 \r\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.system);
    Traits_of system(c.traits, "fitness_update");
    memory::reset({{"class.csv", kCsv}}, {});
    memory::set_traits(c.traits);
    Memory_outcome outcome = run_now({"--import", "class.csv"});
    EXPECT_EQ(outcome.status, 0) << outcome.err;
    EXPECT_EQ(memory::files(),
              (Files{{"store.dat", c.roster}, {"class.csv", kCsv}}));
  }
}

// A CSV file dropped on the program's icon (its one argument, in a console
// window of its own) asks to be imported, on Windows only.
TEST(WindowsTraits, ACsvFileDroppedOnTheProgram) {
  const std::string kCsv = "Name,Sex,Run,Count\nBob Lim,M,12.50,7\n";
  struct Case {
    std::string what;
    platform::Traits traits;
    bool window;
    std::string path;
    int status;
    std::string out;
    std::string err;
  };
  const std::string kAsked =
      "Make store.dat from class.csv? Press Enter to import, or close this "
      "window:";
  const Case cases[] = {
      {"Windows, a window of its own", memory::windows_traits(), true,
       "class.csv", 0,
       kAsked +
           "store.dat: 1 student from class.csv; fitness_update --check finds "
           "nothing in it\nPress Enter to close this window.\n",
       ""},
      {"Windows, its name in capitals", memory::windows_traits(), true,
       "CLASS.CSV", 0,
       "Make store.dat from CLASS.CSV? Press Enter to import, or close this "
       "window:store.dat: 1 student from CLASS.CSV; fitness_update --check "
       "finds nothing in it\nPress Enter to close this window.\n",
       ""},
      {"Windows, no CSV", memory::windows_traits(), true, "class.txt", 64,
       "Press Enter to close this window.\n",
       "fitness_update: unexpected argument 'class.txt' (try fitness_update "
       "--help)\n"},
      {"Windows, from a prompt", memory::windows_traits(), false, "class.csv",
       64, "",
       "fitness_update: class.csv: a spreadsheet's CSV file; to make "
       "store.dat from it, run fitness_update --import class.csv\n"},
      {"POSIX", posix(), true, "class.csv", 64,
       "Press Enter to close this window.\n",
       "fitness_update: class.csv: a spreadsheet's CSV file; to make "
       "store.dat from it, run 'fitness_update --import class.csv'\n"},
      {"Windows, in another folder", memory::windows_traits(), true,
       "C:\\4B\\class.csv", 66,
       "Make C:\\4B\\store.dat from class.csv? Press Enter to import, or "
       "close this window:Press Enter to close this window.\n",
       // The test platform has no other folder to go to.
       "fitness_update: C:\\4B\\: Function not implemented\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Traits_of system(c.traits, "fitness_update");
    memory::reset({{"class.csv", kCsv},
                   {"CLASS.CSV", kCsv},
                   {"class.txt", kCsv},
                   {"C:\\4B\\class.csv", kCsv}},
                  {"\n"});
    memory::set_traits(c.traits);
    memory::set_console_window_of_its_own(c.window);
    Memory_outcome outcome = run_now({c.path});
    EXPECT_EQ(outcome.status, c.status);
    EXPECT_EQ(outcome.out, c.out);
    EXPECT_EQ(outcome.err, c.err);
  }
}

}  // namespace
