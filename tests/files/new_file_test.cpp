#include "new_file.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <iterator>
#include <string>
#include <vector>

#include "failure_words.h"
#include "interrupt_ledger.h"
#include "own_files.h"
#include "platform.h"
#include "program_runner.h"

#ifdef _WIN32
#include <windows.h>
#endif

namespace {

namespace fs = std::filesystem;

std::ptrdiff_t files_in(const std::string& directory) {
  return std::distance(fs::directory_iterator(directory), {});
}

bool save(const std::string& path, const std::string& bytes, unsigned mode,
          platform::Error* error) {
  Interrupt_ledger ledger;
  New_file file(ledger);
  return create_replacement(file, path, mode, error) &&
         file.write(bytes, error) && file.commit(error);
}

TEST(NewFile, WritesNewOrReplacesAndLeavesNothingElse) {
  Scratch scratch;
  std::string path = scratch.in_work("copy");
  platform::Error error;
  ASSERT_TRUE(save(path, "first\n", 0600, &error));
  EXPECT_EQ(scratch.read_bytes("work/copy"), "first\n");
  ASSERT_TRUE(save(path, "second\n", 0600, &error));
  EXPECT_EQ(scratch.read_bytes("work/copy"), "second\n");
  EXPECT_EQ(files_in(scratch.work()), 1);
}

// Under the lock, a temporary that a killed run left behind is the
// program's own: it is replaced, not passed over, so none pile up.
TEST(NewFile, ReplacesALeftoverTemporary) {
  Scratch scratch;
  scratch.write("work/copy.fitness_update.new", "left by a crash");
  platform::Error error;
  ASSERT_TRUE(save(scratch.in_work("copy"), "bytes", 0600, &error));
  EXPECT_EQ(scratch.read_bytes("work/copy"), "bytes");
  EXPECT_FALSE(scratch.exists("work/copy.fitness_update.new"));
  EXPECT_EQ(files_in(scratch.work()), 1);
}

// The temporary of a file of the program's own name ends in ".new"; beside
// any other name it is recognisably the program's, so that a file of the
// teacher's ("results.dat.new") is never taken for a leftover. (Paths in the
// way of each system, backslashes and drives, are in windows_traits_test.)
TEST(NewFile, TemporariesAreRecognisablyTheProgramsOwn) {
  struct Case {
    std::string path;
    std::string temporary;
  };
  const Case cases[] = {
      {"stud_rec.dat", "stud_rec.dat.new"},
      {"stud_rec.dat~", "stud_rec.dat~.new"},
      {"store.dat", "store.dat.new"},
      {"store.dat~", "store.dat~.new"},
      {"/classes/4b/stud_rec.dat", "/classes/4b/stud_rec.dat.new"},
      {"/classes/4b/results.dat", "/classes/4b/results.dat.fitness_update.new"},
      {"stud_rec.dat.old", "stud_rec.dat.old.fitness_update.new"},
      {"stud_rec.dat.~3~", "stud_rec.dat.~3~.new"},
      // Numbered copies are the program's only here: in another folder (where
      // stud_rec.dat may lead) a file of that name is the teacher's.
      {"/classes/4b/stud_rec.dat.~3~",
       "/classes/4b/stud_rec.dat.~3~.fitness_update.new"},
      {"stud_rec.dat.~x~", "stud_rec.dat.~x~.fitness_update.new"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    EXPECT_EQ(temporary_for(c.path), c.temporary);
  }
  Scratch scratch;
  scratch.write("work/results.dat.new", "the teacher's");
  platform::Error error;
  ASSERT_TRUE(save(scratch.in_work("results.dat"), "bytes", 0600, &error));
  EXPECT_EQ(scratch.read_bytes("work/results.dat.new"), "the teacher's");
}

TEST(NewFile, AbandonedLeavesTheOldFileAndNoTemporary) {
  Scratch scratch;
  scratch.write("work/copy", "old");
  platform::Error error;
  {
    Interrupt_ledger ledger;
    New_file file(ledger);
    ASSERT_TRUE(
        create_replacement(file, scratch.in_work("copy"), 0600, &error));
    ASSERT_TRUE(file.write("new", &error));
  }
  EXPECT_EQ(scratch.read_bytes("work/copy"), "old");
  EXPECT_EQ(files_in(scratch.work()), 1);
}

TEST(NewFile, FailureLeavesTheOldFile) {
  Scratch scratch;
  platform::Error error;
  EXPECT_FALSE(save(scratch.in_work("missing/copy"), "bytes", 0600, &error));
  EXPECT_TRUE(error.failed());
  EXPECT_EQ(files_in(scratch.work()), 0);
}

// The next numbered name is one above the highest number among the names
// "BASE.~N~" in the current folder; other names do not count.
TEST(NewFile, NextNumberedNameIsOneAboveTheHighest) {
  struct Case {
    std::vector<std::string> present;
    std::string next;
  };
  const Case cases[] = {
      {{}, "stud_rec.dat.~1~"},
      {{"stud_rec.dat.~1~"}, "stud_rec.dat.~2~"},
      {{"stud_rec.dat.~3~"}, "stud_rec.dat.~4~"},
      {{"stud_rec.dat.~8~"}, "stud_rec.dat.~9~"},
      {{"stud_rec.dat.~9~"}, "stud_rec.dat.~10~"},
      {{"stud_rec.dat.~9~", "stud_rec.dat.~10~"}, "stud_rec.dat.~11~"},
      {{"stud_rec.dat.~10~", "stud_rec.dat.~2~"}, "stud_rec.dat.~11~"},
      {{"stud_rec.dat.~19~"}, "stud_rec.dat.~20~"},
      {{"stud_rec.dat.~099~"}, "stud_rec.dat.~100~"},
      {{"stud_rec.dat.~~", "stud_rec.dat.~x~", "stud_rec.dat.~1",
        "stud_rec.dat~", "stud_rec.dat~.~5~", "store.dat.~7~"},
       "stud_rec.dat.~1~"},
  };
  const fs::path home = fs::current_path();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.next);
    Scratch scratch;
    for (const std::string& name : c.present) {
      scratch.write("work/" + name, "kept\n");
    }
    fs::current_path(scratch.work());
    std::string name;
    platform::Error error;
    bool found = next_numbered_name("stud_rec.dat", &name, &error);
    fs::current_path(home);
    ASSERT_TRUE(found);
    EXPECT_EQ(name, c.next);
  }
}

// What an interrupt does with `ledger`: the line it writes.
std::string interrupt_line(Interrupt_ledger& ledger) {
  char line[256];
  return std::string(line, Interrupt_ledger::on_interrupt(
                               &ledger, line, sizeof line, "interrupted",
                               /*line_open=*/false));
}

// The temporary is named to the ledger while it exists, so that an
// interrupt removes it; once committed or abandoned, a file of that name is
// no longer the program's to remove.
TEST(NewFile, NamesItsTemporaryToTheLedgerWhileItExists) {
  Scratch scratch;
  const std::string path = scratch.in_work("copy");
  platform::Error error;
  Interrupt_ledger ledger;
  New_file file(ledger);
  ASSERT_TRUE(create_replacement(file, path, 0600, &error));
  ASSERT_TRUE(scratch.exists("work/copy.fitness_update.new"));
#ifndef _WIN32  // Windows removes no file that is open
  (void)interrupt_line(ledger);
  EXPECT_FALSE(scratch.exists("work/copy.fitness_update.new"))
      << "the interrupt left the temporary";
#endif

  ASSERT_TRUE(create_replacement(file, path, 0600, &error));
  ASSERT_TRUE(file.write("bytes", &error));
  ASSERT_TRUE(file.commit(&error));
  scratch.write("work/copy.fitness_update.new", "not the program's now");
  (void)interrupt_line(ledger);
  EXPECT_TRUE(scratch.exists("work/copy.fitness_update.new"))
      << "a committed file's temporary name stayed in the ledger";
}

// commit_replacing() notes in the ledger that the file is in place, and
// releases the replaced file's descriptor where the platform needs it.
TEST(NewFile, CommitReplacingNotesItInTheLedger) {
  Scratch scratch;
  scratch.write("work/class.csv", "old");
  const std::string path = scratch.in_work("class.csv");
  platform::Error error;
  Interrupt_ledger ledger;
  ledger.follow_file("class.csv");
  New_file file(ledger);
  ASSERT_TRUE(create_replacement(file, path, 0600, &error));
  ASSERT_TRUE(file.write("new", &error));
  EXPECT_EQ(interrupt_line(ledger),
            "fitness_update: interrupted; class.csv was not changed" +
                std::string(platform::native_line_end()));
  ASSERT_TRUE(create_replacement(file, path, 0600, &error));
  ASSERT_TRUE(file.write("new", &error));
  int open_fd = platform::open_for_reading(path.c_str(), &error);
  ASSERT_GE(open_fd, 0);
  ASSERT_TRUE(file.commit_replacing(open_fd, &error))
      << platform::error_text(error);
  EXPECT_EQ(open_fd >= 0, platform::traits().renames_onto_open_files);
  if (open_fd >= 0) (void)platform::close(open_fd, &error);
  EXPECT_EQ(scratch.read_bytes("work/class.csv"), "new");
  EXPECT_EQ(interrupt_line(ledger),
            "fitness_update: interrupted; class.csv was written" +
                std::string(platform::native_line_end()));
  EXPECT_EQ(files_in(scratch.work()), 1);
}

// keep_copy() copies the whole file whatever the descriptor's position;
// failing, it leaves no temporary.
TEST(NewFile, KeepCopyCopiesTheWholeFile) {
  Scratch scratch;
  scratch.write("work/original", "all of it\n");
  platform::Error error;
  int fd =
      platform::open_for_reading(scratch.in_work("original").c_str(), &error);
  ASSERT_GE(fd, 0);
  ASSERT_TRUE(platform::seek(fd, 4, &error));
  Interrupt_ledger ledger;
  {
    New_file copy(ledger);
    ASSERT_TRUE(keep_copy_of(copy, fd, scratch.in_work("kept"), 0600, &error));
  }
  EXPECT_EQ(scratch.read_bytes("work/kept"), "all of it\n");
  {
    New_file copy(ledger);
    EXPECT_FALSE(
        keep_copy_of(copy, fd, scratch.in_work("missing/kept"), 0600, &error));
    EXPECT_NE(error.kind, platform::Error_kind::kInUse);
  }
  (void)platform::close(fd, &error);
  EXPECT_EQ(files_in(scratch.work()), 2);
}

// One list of the program's own files: the roster, the results, the kept
// copies (the numbered ones found), and the temporaries of each (a numbered
// copy's found as a leftover), in no order.
TEST(NewFile, OwnFiles) {
  Scratch scratch;
  scratch.write("work/stud_rec.dat.~2~", "kept\n");
  scratch.write("work/stud_rec.dat.~x~", "not numbered\n");
  scratch.write("work/stud_rec.dat.~3~.new", "left by a killed run\n");
  scratch.write("work/stud_rec.dat.~x~.new", "not numbered\n");
  const fs::path home = fs::current_path();
  fs::current_path(scratch.work());
  std::vector<Own_file> own = own_files();
  fs::current_path(home);
  auto kind_words = [](Own_file::Kind kind) {
    switch (kind) {
      case Own_file::Kind::kRoster:
        return "the roster ";
      case Own_file::Kind::kResults:
        return "the results file ";
      case Own_file::Kind::kKeptCopy:
        return "the kept copy ";
      case Own_file::Kind::kTemporary:
        return "the temporary ";
    }
    return "";
  };
  std::vector<std::string> listed;
  listed.reserve(own.size());
  for (const Own_file& file : own) {
    listed.push_back(kind_words(file.kind) + file.name);
  }
  std::sort(listed.begin(), listed.end());
  EXPECT_EQ(listed, (std::vector<std::string>{
                        "the kept copy store.dat~",
                        "the kept copy stud_rec.dat.~2~",
                        "the kept copy stud_rec.dat~",
                        "the results file stud_rec.dat",
                        "the roster store.dat",
                        "the temporary store.dat.new",
                        "the temporary store.dat~.new",
                        "the temporary stud_rec.dat.new",
                        "the temporary stud_rec.dat.~3~.new",
                        "the temporary stud_rec.dat~.new",
                    }));
}

// A file a person names to be replaced is never one of the program's own,
// by its name here or by the file it leads to, nor a kept copy's name, nor
// anything but an ordinary file.
TEST(NewFile, RefusesTheProgramsOwnFilesAsTarget) {
  Scratch scratch;
  scratch.write("work/store.dat", "1\n");
  scratch.write("work/stud_rec.dat", "1\n");
  scratch.write("work/class.csv", "Name\r\n");
  fs::create_directory(scratch.in_work("sub"));
#ifndef _WIN32
  fs::create_symlink("store.dat", scratch.in_work("roster.csv"));
#endif
  const std::string kUnchanged = "; nothing was changed";
  struct Case {
    std::string path;
    std::string reason;  // "" when it may be replaced
  };
  const Case cases[] = {
      {"store.dat", "is the roster store.dat itself" + kUnchanged},
      {"./stud_rec.dat",
       "is the results file stud_rec.dat itself" + kUnchanged},
      {"stud_rec.dat~", "is the kept copy stud_rec.dat~ itself" + kUnchanged},
      {"store.dat~", "is the kept copy store.dat~ itself" + kUnchanged},
      {"store.dat.new", "is the temporary store.dat.new itself" + kUnchanged},
      {"stud_rec.dat.~7~",
       "is named as a kept copy of stud_rec.dat" + kUnchanged},
      // The next run that opens the results file removes a file of this
      // name as a leftover temporary of a kept copy.
      {"stud_rec.dat.~7~.new",
       "is named as the temporary of a kept copy of stud_rec.dat" + kUnchanged},
      // The next export here removes a file of this name as its leftover.
      {"class.csv.fitness_update.new",
       "is named as the temporary of an export" + kUnchanged},
      {"sub/../store.dat", "is the roster store.dat itself" + kUnchanged},
      {"STORE.DAT",
       platform::kWindows ? "is the roster store.dat itself" + kUnchanged : ""},
#ifdef _WIN32
      {".\\stud_rec.dat",
       "is the results file stud_rec.dat itself" + kUnchanged},
      {"sub", ""},  // no folder opens: creating the file there fails later
#else
      {"roster.csv", "is the roster store.dat itself" + kUnchanged},
      {"sub", "is no ordinary file" + kUnchanged},
      {"/dev/null", "is a device, not a file" + kUnchanged},
#endif
      {"class.csv", ""},
      {"missing.csv", ""},
      {"sub/store.dat", ""},
      {"stud_rec.dat.~x~", ""},
      {"stud_rec.dat.~7~.new.txt", ""},
  };
  const fs::path home = fs::current_path();
  fs::current_path(scratch.work());
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    Outcome failure = refuse_as_target(c.path);
    const Step refused =
        failure ? Step(stop_of(*failure, Interrupt_ledger())) : std::nullopt;
    if (c.reason.empty()) {
      EXPECT_FALSE(refused) << refused->reason;
      continue;
    }
    ASSERT_TRUE(refused);
    EXPECT_EQ(refused->status, 73);
    EXPECT_EQ(refused->file, c.path);
    EXPECT_EQ(refused->reason, c.reason);
  }
  fs::current_path(home);
  EXPECT_EQ(files_in(scratch.work()), platform::kWindows ? 4 : 5);
}

TEST(NewFile, WhereLinkLeads) {
  Scratch scratch;
  scratch.write("work/store.dat", "1\n");
  fs::create_directory(scratch.in_work("class4b"));
  scratch.write("work/class4b/stud_rec.dat", "1\n");
  struct Case {
    std::string path;
    std::string leads_to;
  };
  std::vector<Case> cases = {
      {"store.dat", "store.dat"},
      {"missing.dat", "missing.dat"},
      {"class4b/stud_rec.dat", "class4b/stud_rec.dat"},
  };
#ifndef _WIN32
  fs::create_symlink("class4b/stud_rec.dat", scratch.in_work("stud_rec.dat"));
  fs::create_symlink("class4c/stud_rec.dat", scratch.in_work("dangling.dat"));
  cases.push_back(
      {"stud_rec.dat",
       fs::canonical(scratch.in_work("class4b")).string() + "/stud_rec.dat"});
  cases.push_back({"dangling.dat", "dangling.dat"});
#endif
  const fs::path home = fs::current_path();
  fs::current_path(scratch.work());
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    EXPECT_EQ(where_link_leads(c.path), c.leads_to);
  }
  fs::current_path(home);
}

TEST(NewFile, HeldOpenElsewhere) {
  Scratch scratch;
  scratch.write("work/class.csv", "an export\r\n");
  const std::string csv = scratch.in_work("class.csv");
  EXPECT_FALSE(held_open_elsewhere(csv));
  EXPECT_FALSE(held_open_elsewhere(scratch.in_work("missing.csv")));
#ifdef _WIN32
  // As a spreadsheet opens it: others may only read.
  HANDLE spreadsheet =
      CreateFileA(csv.c_str(), GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ,
                  nullptr, OPEN_EXISTING, 0, nullptr);
  ASSERT_NE(spreadsheet, INVALID_HANDLE_VALUE);
  EXPECT_TRUE(held_open_elsewhere(csv));
  CloseHandle(spreadsheet);
  EXPECT_FALSE(held_open_elsewhere(csv));
#endif
}

#ifndef _WIN32
TEST(NewFile, NeverWiderPermissionsThanAsked) {
  Scratch scratch;
  platform::Error error;
  ASSERT_TRUE(save(scratch.in_work("copy"), "x", 0640, &error));
  EXPECT_EQ(
      fs::status(scratch.in_work("copy")).permissions() & fs::perms::all,
      fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
}
#endif

}  // namespace
