// The name of the export's sheet, made from the class folder's as Excel
// takes a sheet's name.

#include "xlsx_writer.h"

#include <gtest/gtest.h>

#include <string>

namespace {

TEST(SheetName, AsExcelTakesIt) {
  struct Case {
    std::string folder;
    std::string expected;
  };
  const Case cases[] = {
      {"4b", "4b"},
      {"Klasse 4b: Sport?", "Klasse 4b_ Sport_"},
      {"a/b\\c[d]*e", "a_b_c_d__e"},
      {"'Quoted'", "Quoted"},
      {"''", "Class"},
      {"", "Class"},
      {"Tab\there", "Tab_here"},
      // 31 letters, not bytes: each accented letter takes two.
      {"\xC3\xA4\xC3\xB6\xC3\xBC"
       "abcdefghijklmnopqrstuvwxyz0123456789",
       "\xC3\xA4\xC3\xB6\xC3\xBC"
       "abcdefghijklmnopqrstuvwxyz01"},
      {"Class of 2027 physical education", "Class of 2027 physical educatio"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.folder);
    EXPECT_EQ(sheet_name(c.folder, "Class"), c.expected);
  }
}

}  // namespace
