#include "message.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>

#include "platform.h"

namespace {

// The folder separators of a path on Windows.
constexpr std::string_view kWindowsSeparators = "\\/:";

using namespace std::string_literals;

TEST(Message, Report) {
  std::ostringstream err;
  report(err, "store.dat", "No such file or directory");
  EXPECT_EQ(err.str(),
            "fitness_update: store.dat: No such file or directory\n");
}

// A file name or a reason with control characters stays on its line and
// shows them as quote() does; what quote() made is shown as it stands.
TEST(Message, ReportShowsControlCharactersEscaped) {
  struct Case {
    std::string file;
    std::string reason;
    std::string expected;
  };
  const Case cases[] = {
      {"a\nb.csv", "No such file or directory",
       "fitness_update: a\\nb.csv: No such file or directory\n"},
      {"old\x1b[2J", "is no ordinary file\r",
       "fitness_update: old\\x1b[2J: is no ordinary file\\r\n"},
      {"", "store.dat: line 2: \"a\\tb\"\t",
       "fitness_update: store.dat: line 2: \"a\\tb\"\\t\n"},
      {"C:\\Classes\\x3.csv", "caf\xc3\xa9\x1a",
       "fitness_update: C:\\Classes\\x3.csv: caf\xc3\xa9<Ctrl-Z>\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.expected);
    std::ostringstream err;
    report(err, c.file, c.reason);
    EXPECT_EQ(err.str(), c.expected);
  }
}

TEST(Message, EscapedKeepsEveryOtherByte) {
  struct Case {
    std::string text;
    std::string expected;
  };
  const Case cases[] = {
      {"", ""},
      {"Ann\tLee", "Ann\\tLee"},
      {"10:0\x1b[D8", "10:0\\x1b[D8"},
      {"\0\x1f\x7f"s, "\\x00\\x1f\\x7f"},
      {"8\x1a", "8<Ctrl-Z>"},
      {"a\r\nb", "a\\r\\nb"},
      // Not cut, not quoted; backslashes and bytes above 127 as they are.
      {std::string(61, 'z'), std::string(61, 'z')},
      {"\"C:\\x\" caf\xc3\xa9 \xe9", "\"C:\\x\" caf\xc3\xa9 \xe9"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(escaped(c.text), c.expected) << "text " << quote(c.text);
  }
}

TEST(Message, QuotedStaysOnOneLine) {
  struct Case {
    std::string text;
    std::string expected;
  };
  const Case cases[] = {
      {"abc", "\"abc\""},
      {"", "\"\""},
      {"-\nx", "\"-\\nx\""},
      {"a\r\tb", "\"a\\r\\tb\""},
      // Quotes and backslashes as typed: a path reads as the operator wrote
      // it.
      {"say \"hi\" \\ bye", "\"say \"hi\" \\ bye\""},
      {"C:\\Classes\\x3\\klasse4b.csv", "\"C:\\Classes\\x3\\klasse4b.csv\""},
      // Ctrl-Z by its name, wherever it stands.
      {"8\x1a", "\"8<Ctrl-Z>\""},
      {"\x1a"
       "9:58",
       "\"<Ctrl-Z>9:58\""},
      {"\0\x1f\x7f"s, "\"\\x00\\x1f\\x7f\""},
      {"caf\xc3\xa9", "\"caf\xc3\xa9\""},  // bytes above 127 pass
      // 60 bytes pass whole; 61 are cut.
      {std::string(60, 'z'), "\"" + std::string(60, 'z') + "\""},
      {std::string(61, 'z'), "\"" + std::string(60, 'z') + "...\""},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(quote(c.text), c.expected) << "text \"" << c.text << "\"";
  }
}

TEST(Message, WhyNotWholeNumber) {
  struct Case {
    std::string taken;
    std::string rest;
    std::string expected;
  };
  const Case cases[] = {
      {"", "abc", "\"abc\" is not a whole number"},
      {"- ", "x", "\"- x\" is not a whole number"},
      // Digits after the point where the read stopped do not make it a number.
      {"-\n", "Ali+1", "\"-\\nAli+1\" is not a whole number"},
      {"2147483648", "",
       "\"2147483648\" is out of range (-2147483648 to "
       "2147483647)"},
      {"-99999999999", " x",
       "\"-99999999999 x\" is out of range "
       "(-2147483648 to 2147483647)"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(why_not_whole_number(c.taken, c.rest), c.expected)
        << "taken \"" << c.taken << "\", rest \"" << c.rest << "\"";
  }
}

// A whole number typed with letters for digits names the letters; anything
// else names none.
TEST(Message, LikelySlip) {
  struct Case {
    std::string answer;
    std::string expected;
  };
  const Case cases[] = {
      {"2O", " (a letter O for a zero?)"},
      {"o5", " (a letter o for a zero?)"},
      {"1OO", " (a letter O for a zero?)"},
      {"-1O", " (a letter O for a zero?)"},
      {" 2O ", " (a letter O for a zero?)"},
      {"1l", " (a letter l for a one?)"},
      {"I2", " (a letter I for a one?)"},
      {"lO", " (a letter O for a zero and a letter l for a one?)"},
      {"O", " (a letter O for a zero?)"},
      // The first of the letters is named.
      {"2oO", " (a letter o for a zero?)"},
      {"Il", " (a letter I for a one?)"},
      // No number with letters for digits.
      {"10:05", ""},
      {"2Ox", ""},
      {"ten", ""},
      {"Oslo", ""},
      {"1 O", ""},
      {"-", ""},
      {"", ""},
      {"12", ""},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(likely_slip(c.answer), c.expected)
        << "answer " << quote(c.answer);
  }
}

TEST(Message, AskAgain) {
  EXPECT_EQ(ask_again(not_a_whole_number("2O"), "2O"),
            "\"2O\" is not a whole number (a letter O for a zero?); type it "
            "again");
  EXPECT_EQ(
      ask_again(
          not_a_whole_number("C:\\fitness_update\\fitness_update.exe --resume"),
          "C:\\fitness_update\\fitness_update.exe --resume"),
      "\"C:\\fitness_update\\fitness_update.exe --resume\" is not a whole "
      "number; type it again");
}

// Advice names the program by its name on POSIX, whatever the path it was
// started by; on Windows by that path.
TEST(Message, Command) {
  EXPECT_EQ(command("--resume"), "fitness_update --resume");
  set_started_as("C:\\Program Files\\fitness_update.exe");
  if (platform::kWindows) {
    EXPECT_EQ(command("--resume"),
              "\"C:\\Program Files\\fitness_update.exe\" --resume");
    EXPECT_EQ(command(""), "\"C:\\Program Files\\fitness_update.exe\"");
  } else {
    EXPECT_EQ(command("--resume"), "fitness_update --resume");
    EXPECT_EQ(command(""), "fitness_update");
  }
  set_started_as("fitness_update");
  EXPECT_EQ(command("--help"), "fitness_update --help");
}

// Advice as each desk needs it typed: on POSIX between single quotes; on
// Windows bare (cmd keeps quotes), and from a window of its own (a
// double-click, after which a new Command Prompt opens in the user's folder)
// by way of the class folder.
TEST(Message, AdviceWorksWhereItIsTyped) {
  struct Case {
    std::string program;
    Desk desk;
    std::string command;  // command("--redo 1")
    std::string advice;   // advice("--redo 1")
    std::string go_on;    // go_on_advice()
  };
  const std::string kClass = "C:\\Users\\Teacher\\My Classes\\4B";
  const Case cases[] = {
      {"/usr/bin/fitness_update", Desk{false, false, ""},
       "fitness_update --redo 1", "'fitness_update --redo 1'",
       "run 'fitness_update --resume'"},
      {"fitness_update", Desk{true, false, "", kWindowsSeparators},
       "fitness_update --redo 1", "fitness_update --redo 1",
       "run fitness_update --resume"},
      {"C:\\Program Files\\fitness_update.exe",
       Desk{true, false, "", kWindowsSeparators},
       "\"C:\\Program Files\\fitness_update.exe\" --redo 1",
       "\"C:\\Program Files\\fitness_update.exe\" --redo 1",
       "run \"C:\\Program Files\\fitness_update.exe\" --resume"},
      // Double-clicked in the class folder.
      {kClass + "\\fitness_update.exe",
       Desk{true, true, kClass, kWindowsSeparators},
       "fitness_update.exe --redo 1",
       "cd /d \"C:\\Users\\Teacher\\My Classes\\4B\" && "
       "fitness_update.exe --redo 1",
       "start fitness_update.exe again"},
      // Double-clicked elsewhere, the class folder the current one (a
      // shortcut's "Start in").
      {"C:\\fitness_update\\fitness_update.exe",
       Desk{true, true, kClass, kWindowsSeparators},
       "C:\\fitness_update\\fitness_update.exe --redo 1",
       "cd /d \"C:\\Users\\Teacher\\My Classes\\4B\" && "
       "C:\\fitness_update\\fitness_update.exe --redo 1",
       "start fitness_update.exe again"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.program);
    set_started_as(c.program, c.desk);
    EXPECT_EQ(command("--redo 1"), c.command);
    EXPECT_EQ(advice("--redo 1"), c.advice);
    EXPECT_EQ(go_on_advice(), c.go_on);
  }
  set_started_as("fitness_update", Desk{});
}

}  // namespace
