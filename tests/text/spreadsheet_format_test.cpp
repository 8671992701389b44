// The spreadsheet's format as the environment's numeric locale gives it.

#include "spreadsheet_format.h"

#include <gtest/gtest.h>

#include <clocale>
#include <cstdlib>
#include <string>

#include "program_runner.h"

namespace {

// On Windows the system reads the region settings once, when a process
// starts: Export.SeparatorOfTheRegion sets them and runs the program.
#ifndef _WIN32

// LC_ALL (and LOCPATH) set while the object lives, put back after.
class Environment {
 public:
  Environment() {
    save("LC_ALL", &lc_all_);
    save("LOCPATH", &locpath_);
  }
  ~Environment() {
    restore("LC_ALL", lc_all_);
    restore("LOCPATH", locpath_);
  }
  Environment(const Environment&) = delete;
  Environment& operator=(const Environment&) = delete;

 private:
  struct Saved {
    bool present = false;
    std::string value;
  };
  static void save(const char* name, Saved* saved) {
    const char* value = std::getenv(name);
    saved->present = value != nullptr;
    if (value != nullptr) saved->value = value;
  }
  static void restore(const char* name, const Saved& saved) {
    if (saved.present) {
      ::setenv(name, saved.value.c_str(), 1);
    } else {
      ::unsetenv(name);
    }
  }
  Saved lc_all_;
  Saved locpath_;
};

TEST(SpreadsheetFormat, OfTheEnvironmentsLocale) {
  Scratch scratch;
  Environment environment;
  // de_DE.UTF-8 made in the scratch folder, where the system can.
  const std::string command = "localedef -i de_DE -f UTF-8 '" + scratch.root() +
                              "/de_DE.UTF-8' >/dev/null 2>&1";
  const bool decimal_comma = std::system(command.c_str()) == 0;
  const char* ci = std::getenv("CI");
  if (!decimal_comma && ci != nullptr && std::string(ci) == "true") {
    ADD_FAILURE() << "localedef cannot make de_DE.UTF-8 (package locales)";
  }
  ::setenv("LOCPATH", scratch.root().c_str(), 1);
  struct Case {
    const char* lc_all;
    char separator;
    char decimal_mark;
  };
  const Case cases[] = {
      {"C", ',', '.'},
      {"POSIX", ',', '.'},
      {"C.UTF-8", ',', '.'},
      // A locale that the system does not have: the fallback.
      {"xx_NOWHERE.UTF-8", ',', '.'},
      {"de_DE.UTF-8", ';', ','},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.lc_all);
    if (std::string(c.lc_all) == "de_DE.UTF-8" && !decimal_comma) continue;
    ::setenv("LC_ALL", c.lc_all, 1);
    const std::string before = std::setlocale(LC_NUMERIC, nullptr);
    const Spreadsheet_format format = spreadsheet_format();
    EXPECT_EQ(format.separator, c.separator);
    EXPECT_EQ(format.decimal_mark, c.decimal_mark);
    // The program's own numbers stay written as they were.
    EXPECT_EQ(std::setlocale(LC_NUMERIC, nullptr), before);
  }
}

#endif

}  // namespace
