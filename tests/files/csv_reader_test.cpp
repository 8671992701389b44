/*
 * Feeds CSV text to the reader, from memory or from a scratch folder, and checks the records, the
 * separator it settles on and the files it refuses. A reader is opened where there is a file, then
 * started, then asked for one record after another until the end, an open quote or a failed read;
 * the same record object is filled again each time. Many inputs are read with several block sizes,
 * down to one byte at a time, because the outcome must not depend on where a read ends.
 */
#include "csv_reader.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <string>
#include <vector>

#include "failure_words.h"
#include "interrupt_ledger.h"
#include "platform.h"
#include "program_runner.h"

namespace {

using Fields = std::vector<std::string>;
using namespace std::string_literals;

// The records of `bytes`, each as its fields' kept texts, read `block` bytes
// at a time; "<open quote N.F>" or "<read failed>" ends an unfinished read.
std::vector<Fields> records_of(const std::string& bytes, std::size_t block,
                               char* separator = nullptr) {
  Csv_reader csv(bytes, block);
  platform::Error error;
  // An ASSERT cannot be used here, as it returns without a value and this function has one to
  // return.
  EXPECT_TRUE(csv.start(&error));
  // The separator is already settled once start() is done, before the first record is asked for.
  if (separator != nullptr) *separator = csv.separator();
  std::vector<Fields> records;
  Csv_record record;
  for (;;) {
    Csv_reader::Result result = csv.next(record, &error);
    if (result == Csv_reader::Result::kEnd) break;
    if (result == Csv_reader::Result::kOpenQuote) {
      // Records count from 1 and fields from 0, so a quote left open in the second field of the
      // second record reads 2.1.
      records.push_back({"<open quote " + std::to_string(csv.record_number()) +
                         "." + std::to_string(csv.open_quote_field()) + ">"});
      break;
    }
    if (result == Csv_reader::Result::kReadFailed) {
      records.push_back({"<read failed>"});
      break;
    }
    Fields fields;
    // The texts are copied into strings of their own, because the next call fills the same record
    // again.
    for (const Csv_field& field : record.fields)
      fields.emplace_back(field.text);
    // Holds only while a record has no more fields than are kept, so inputs with longer records
    // need a test that does not go through this function.
    EXPECT_EQ(record.field_count, record.fields.size());
    // Compared before this record is added to the list, hence the one more.
    EXPECT_EQ(csv.record_number(), records.size() + 1);
    records.push_back(fields);
  }
  return records;
}

TEST(CsvReader, Records) {
  struct Case {
    std::string what;
    std::string bytes;
    char separator;
    std::vector<Fields> records;
  };
  // The separator cases show that the first row alone does not decide. "Klasse 4b, Sport, 2026,
  // Herbst;;;" holds three commas and three semicolons, and the rows below it settle for the
  // semicolon. The title with two semicolons gives way to rows with three commas. In "a,b;c", with
  // nothing else to go by, the tie goes to the comma.
  const Case cases[] = {
      {"plain, LF", "a,b\nc,d\n", ',', {{"a", "b"}, {"c", "d"}}},
      {"CR LF", "a,b\r\nc,d\r\n", ',', {{"a", "b"}, {"c", "d"}}},
      {"no line end at the end", "a,b\nc,d", ',', {{"a", "b"}, {"c", "d"}}},
      {"a lone CR ends a record (CSV Macintosh)",
       "a\rb,c\n",
       ',',
       {{"a"}, {"b", "c"}}},
      {"CR-only line ends throughout",
       "a;1\rb;2\r",
       ';',
       {{"a", "1"}, {"b", "2"}}},
      {"a CR inside quotes is kept", "\"a\rb\",c\r", ',', {{"a\rb", "c"}}},
      {"CR at the very end", "a,b\r", ',', {{"a", "b"}}},
      // Quotes.
      {"separator in quotes", "\"Tan, Alice\",F\n", ',', {{"Tan, Alice", "F"}}},
      {"line ends in quotes",
       "\"one\ntwo\r\nthree\",x\n",
       ',',
       {{"one\ntwo\r\nthree", "x"}}},
      {"doubled quotes", "\"say \"\"hi\"\"\",x\n", ',', {{"say \"hi\"", "x"}}},
      {"only a doubled quote", "\"\"\"\"\n", ',', {{"\""}}},
      {"empty quotes", "\"\",x\n", ',', {{"", "x"}}},
      {"bytes after the closing quote", "\"ab\"c,d\n", ',', {{"abc", "d"}}},
      {"a quote inside an unquoted field", "a\"b,c\n", ',', {{"a\"b", "c"}}},
      // Quoted runs short and long, as a cell's next quote is looked for
      // near and then far, and its runs copied a byte at a time or whole.
      {"a doubled quote after 16 bytes and after 17",
       "\"0123456789abcdef\"\"x\",y\n\"0123456789abcdefg\"\"x\",y\n",
       ',',
       {{"0123456789abcdef\"x", "y"}, {"0123456789abcdefg\"x", "y"}}},
      {"a doubled quote far from the opening one",
       "\"aaaaaaaaaaaaaaaaaaaaaaaaaaaaaa\"\"b\",x\n",
       ',',
       {{"aaaaaaaaaaaaaaaaaaaaaaaaaaaaaa\"b", "x"}}},
      {"many bytes after the closing quote",
       "\"a\"\"b\"cdefghijklmnopqrstu,d\n",
       ',',
       {{"a\"bcdefghijklmnopqrstu", "d"}}},
      {"a quote left open far from its end",
       "a,b\nc,\"0123456789abcdefghij\n",
       ',',
       {{"a", "b"}, {"<open quote 2.1>"}}},
      {"a quote left open",
       "a,b\nc,\"d\ne\n",
       ',',
       {{"a", "b"}, {"<open quote 2.1>"}}},
      // Separators, told from the first records that hold one.
      {"a title row with commas above semicolon rows",
       "Klasse 4b, Sport, 2026, Herbst;;;\nName;Sex;Height;Age\nA;F;1,6;15\n",
       ';',
       {{"Klasse 4b, Sport, 2026, Herbst", "", "", ""},
        {"Name", "Sex", "Height", "Age"},
        {"A", "F", "1,6", "15"}}},
      {"a title row with semicolons above comma rows",
       "Klasse 4b; Sport; 2026\nName,Sex,Height,Age\nA,F,1.6,15\n",
       ',',
       {{"Klasse 4b; Sport; 2026"},
        {"Name", "Sex", "Height", "Age"},
        {"A", "F", "1.6", "15"}}},
      {"decimal commas in every row of a semicolon file",
       "A;F;1,6;15\nB;M;2,5;7\n",
       ';',
       {{"A", "F", "1,6", "15"}, {"B", "M", "2,5", "7"}}},
      {"semicolon", "a;b,c;d\n", ';', {{"a", "b,c", "d"}}},
      {"tab", "a\tb\tc,d\n", '\t', {{"a", "b", "c,d"}}},
      {"separators in quotes do not count",
       "\"a;b;c\",d\n",
       ',',
       {{"a;b;c", "d"}}},
      {"a doubled quote keeps the field quoted",
       "\"a\"\";b;c\",d\n",
       ',',
       {{"a\";b;c", "d"}}},
      {"a tie goes to the comma", "a,b;c\n", ',', {{"a", "b;c"}}},
      {"a semicolon before a tab", "a;b\tc\n", ';', {{"a", "b\tc"}}},
      {"a record without one is passed over",
       "title\na;b\n",
       ';',
       {{"title"}, {"a", "b"}}},
      {"none anywhere: a comma", "a\nb\n", ',', {{"a"}, {"b"}}},
      // Blanks and empty records.
      {"outer blanks dropped, inner kept",
       "  Ann  Lee \t, F \n",
       ',',
       {{"Ann  Lee", "F"}}},
      {"blanks inside quotes dropped too",
       "\" Ann \",x\n",
       ',',
       {{"Ann", "x"}}},
      {"empty lines are empty records", "\n\r\na\n", ',', {{""}, {""}, {"a"}}},
      {"an empty field at the end", "a,\n", ',', {{"a", ""}}},
      // Encoding: a byte order mark dropped, other bytes as they stand.
      {"byte order mark", "\xEF\xBB\xBF\"a\",b\n", ',', {{"a", "b"}}},
      {"byte order mark only", "\xEF\xBB\xBF", ',', {}},
      {"not a byte order mark",
       "\xEF\xBB"
       "a,b\n",
       ',',
       {{"\xEF\xBB"
         "a",
         "b"}}},
      {"UTF-8 and Windows-1252",
       "Jos\xC3\xA9,Jos\xE9\n",
       ',',
       {{"Jos\xC3\xA9", "Jos\xE9"}}},
      {"empty input", "", ',', {}},
  };
  for (const Case& c : cases) {
    // Blocks of 1 part everything that belongs together: CR from LF, a quote from its double, the
    // bytes of a byte order mark. 64 KiB takes each of these inputs in one read.
    for (std::size_t block : {1, 2, 3, 64 * 1024}) {
      SCOPED_TRACE(c.what + ", blocks of " + std::to_string(block));
      // No case expects 0, so a separator that was never set is noticed.
      char separator = 0;
      EXPECT_EQ(records_of(c.bytes, block, &separator), c.records);
      EXPECT_EQ(separator, c.separator);
    }
  }
}

// Blanks where the reads' blocks end: outer ones dropped and inner ones
// kept whichever block they come in, for every block size up to a record's.
TEST(CsvReader, BlanksAcrossBlocks) {
  struct Case {
    std::string bytes;
    std::vector<Fields> records;
  };
  // In the third case the quoted part gives a blank, a, two blanks, a quote, b and a blank. The
  // outer blanks go and the two inner ones stay. In the fourth, the blanks after the closing quote
  // turn out to be inner ones once c follows, so they cannot be dropped when first met.
  const Case cases[] = {
      {"ab   cd  ,x\n", {{"ab   cd", "x"}}},
      {"   ab,  \t  ,x\n", {{"ab", "", "x"}}},
      {"\" a  \"\"b \" ,c\n", {{"a  \"b", "c"}}},
      {"\"a,\r\n b\"  c d \r\n", {{"a,\r\n b  c d"}}},
      {"a \"b\" c,\"\"\n", {{"a \"b\" c", ""}}},
  };
  for (const Case& c : cases) {
    // A size of n ends the first block after byte n, so over the loop a block's end falls behind
    // each byte of the input.
    for (std::size_t block = 1; block <= c.bytes.size(); ++block) {
      SCOPED_TRACE(c.bytes + ", blocks of " + std::to_string(block));
      EXPECT_EQ(records_of(c.bytes, block), c.records);
    }
  }
}

// Records read whole from the buffer where they fit in it, and a byte at
// a time where one is longer: the same records for every block size, with
// quotes, line ends and blanks falling on either side of a block's end.
TEST(CsvReader, RecordsWhateverTheBlocks) {
  struct Case {
    std::string bytes;
    std::vector<Fields> records;
  };
  // A quote opens a quoted field only as the field's first byte. With the quote straight after the
  // comma, the text is " a " and " b " joined, which trims to "a  b". With a blank before it, the
  // quotes are ordinary bytes and stay in the text. The last case opens a quote, reads a doubled
  // one and ends, so field 0 of record 2 is still open.
  const Case cases[] = {
      {"\"=\"\"Ann Lee  \"\"\",F,1.6,15\r\nBo,M,,7\r\n",
       {{"=\"Ann Lee  \"", "F", "1.6", "15"}, {"Bo", "M", "", "7"}}},
      {"a\r\"b\r\nc\"\r\nd", {{"a"}, {"b\r\nc"}, {"d"}}},
      {"\"\"\"\"\"\",\"\"\"x\",\"\"\n", {{"\"\"", "\"x", ""}}},
      {"\"a\"\"\"b\"c\"\n", {{"a\"b\"c\""}}},
      {"x,\" a \" b ,\r", {{"x", "a  b", ""}}},
      {"x, \" a \" b ,\r", {{"x", "\" a \" b", ""}}},
      {"long long long long field,s\nq\n\n,\n",
       {{"long long long long field", "s"}, {"q"}, {""}, {"", ""}}},
      {"1,2,3,4,5,6,7,\"8\"\n", {{"1", "2", "3", "4", "5", "6", "7", "8"}}},
      {"a,\"b\n", {{"<open quote 1.1>"}}},
      {"a\n\"\"\"", {{"a"}, {"<open quote 2.0>"}}},
  };
  for (const Case& c : cases) {
    // One size beyond the input's length is tried too, where the first block cannot be filled.
    for (std::size_t block = 1; block <= c.bytes.size() + 1; ++block) {
      SCOPED_TRACE(testing::PrintToString(c.bytes) + ", blocks of " +
                   std::to_string(block));
      EXPECT_EQ(records_of(c.bytes, block), c.records);
    }
  }
}

// A record is empty when every field is, those past the kept ones too,
// wherever the blocks end.
TEST(CsvReader, EmptyRecordsWhateverTheBlocks) {
  struct Case {
    std::string bytes;
    bool empty;
  };
  // Ten separators put the deciding bytes in the eleventh field or later. Quotes around nothing or
  // around blanks leave a field empty. With a blank before them the quotes are data, and a doubled
  // quote inside quotes stands for one real quote, so those records are not empty.
  const Case cases[] = {
      {";;;;;;;;;;\"\" ;\n", true},   {";;;;;;;;;;\" \" \n", true},
      {";;;;;;;;;; \"\" ;\n", false}, {";;;;;;;;;;\"\"\"\"\n", false},
      {";;;;;;;;;;\"\"x\n", false},   {";;;;;;;;;;;  x\n", false},
      {";;;;;;;;;;;\t\n", true},
  };
  for (const Case& c : cases) {
    for (std::size_t block = 1; block <= c.bytes.size(); ++block) {
      SCOPED_TRACE(testing::PrintToString(c.bytes) + ", blocks of " +
                   std::to_string(block));
      Csv_reader csv(c.bytes, block);
      platform::Error error;
      ASSERT_TRUE(csv.start(&error));
      Csv_record record;
      ASSERT_EQ(csv.next(record, &error), Csv_reader::Result::kRecord);
      EXPECT_EQ(record.empty, c.empty);
      // Fields beyond the kept ones must still be counted, not just looked at for emptiness.
      EXPECT_GE(record.field_count, 11u);
    }
  }
}

TEST(CsvReader, Utf16) {
  struct Case {
    std::string bytes;
    bool utf16;
  };
  // Either byte order mark is enough by itself, as the case without a NUL byte shows. Without a
  // mark, a NUL counts only in the first line and only within the first 4096 bytes: after 4095
  // letters it is the last byte looked at, after 4096 it is one too late. The s suffix is needed,
  // or a literal would end at its first NUL.
  const Case cases[] = {
      {"\xFF\xFE"
       "a\0,\0"s,
       true},
      {"\xFE\xFF\0a\0,"s, true},
      {"\xFF\xFE\x2D\x4E", true},  // characters beyond Latin: no NUL byte
      {"\xFE\xFF\x4E\x2D", true},
      {"a\0,\0b\0\n\0"s, true},  // UTF-16 without a byte order mark
      {"a,b\n\0"s, false},       // a NUL after the first line
      {"a,b\r\0"s, false},       // after a first line ended by a CR alone
      {"a\0\r"s, true},
      // The head looked at ends with the roster's: a NUL after it is data.
      {std::string(4096, 'a') + "\0"s, false},
      {std::string(4095, 'a') + "\0"s, true},
      {"\xFF", false},
      {"a,b\n", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::PrintToString(c.bytes));
    // With one byte to a read, the answer needs several reads, and start() must have made them
    // before utf16() is asked.
    Csv_reader csv(c.bytes, 1);
    platform::Error error;
    ASSERT_TRUE(csv.start(&error));
    EXPECT_EQ(csv.utf16(), c.utf16);
  }
}

// The file is opened by the reader, which refuses what it cannot read twice.
TEST(CsvReader, OpenRefuses) {
  Scratch scratch;
  scratch.write("work/class.csv", "Ann Lee,F,1.6,15\n");
  const std::string missing = scratch.in_work("missing.csv");
  const std::string folder = scratch.work();
  struct Case {
    std::string path;
    std::string reason;  // "" for no stop
  };
  // The missing file's reason is taken from the platform for ENOENT, so the test does not fix the
  // system's own wording. The folder's reason differs on Windows.
  const Case cases[] = {
      {scratch.in_work("class.csv"), ""},
      {missing, platform::error_text(platform::error_from(ENOENT))},
      {folder, platform::kWindows
                   ? "Is a folder, not a file"
                   : "is no ordinary file; save the spreadsheet as a CSV file "
                     "and name that file"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    Csv_reader csv;
    Outcome failure = csv.open(c.path);
    // A failure is turned into the stop a user would see, with its status, file and reason. The
    // empty ledger is that of a program that has counted and replaced nothing.
    const Step stop =
        failure ? Step(stop_of(*failure, Interrupt_ledger())) : std::nullopt;
    // An accepted file must also give its first record, so that whatever open() looked at is not
    // lost to the reading.
    if (c.reason.empty()) {
      EXPECT_FALSE(stop.has_value());
      platform::Error error;
      ASSERT_TRUE(csv.start(&error));
      Csv_record record;
      EXPECT_EQ(csv.next(record, &error), Csv_reader::Result::kRecord);
      EXPECT_EQ(record.fields[0].text, "Ann Lee");
      continue;
    }
    ASSERT_TRUE(stop.has_value());
    EXPECT_EQ(stop->status, 66);
    EXPECT_EQ(stop->file, c.path);
    EXPECT_EQ(stop->reason, c.reason);
  }
}

// Whether the file read is another open file, through a link or not.
TEST(CsvReader, ReadsFileOf) {
  Scratch scratch;
  scratch.write("work/class.csv", "a\n");
  // Both files hold the same bytes, so a comparison by contents would take them for one.
  scratch.write("work/other.csv", "a\n");
  const std::string path = scratch.in_work("class.csv");
  Csv_reader csv;
  ASSERT_FALSE(csv.open(path).has_value());
  platform::Error error;
  // This is a second descriptor for the file the reader holds, so the match cannot rest on equal
  // descriptor numbers.
  int same = platform::open_for_reading(path.c_str(), &error);
  int other =
      platform::open_for_reading(scratch.in_work("other.csv").c_str(), &error);
  ASSERT_GE(same, 0);
  ASSERT_GE(other, 0);
  EXPECT_TRUE(csv.reads_file_of(same));
  EXPECT_FALSE(csv.reads_file_of(other));
  // Without an open file on either side there is nothing to match: first an invalid descriptor,
  // then a reader over bytes in memory.
  EXPECT_FALSE(csv.reads_file_of(-1));
  EXPECT_FALSE(Csv_reader(std::string("a\n")).reads_file_of(same));
  (void)platform::close(same, &error);
  (void)platform::close(other, &error);
}

TEST(CsvReader, LongFieldsKeepAPrefixAndTheirSize) {
  std::string name(Csv_field::kKept + 100, 'x');
  std::string bytes = "  " + name + "   ," + std::string(200, ' ') + "\n";
  // The fields f0 to f19 and the closing "end" make 21, more than a record keeps.
  for (int i = 0; i < 20; ++i) bytes += "f" + std::to_string(i) + ",";
  bytes += "end\n";
  Csv_reader csv(bytes, 7);
  platform::Error error;
  ASSERT_TRUE(csv.start(&error));
  Csv_record record;
  ASSERT_EQ(csv.next(record, &error), Csv_reader::Result::kRecord);
  ASSERT_EQ(record.fields.size(), 2u);
  EXPECT_EQ(record.fields[0].text, std::string(Csv_field::kKept, 'x'));
  // The size is that of the whole name without its outer blanks, kKept + 100, while the text stops
  // at kKept. The difference is what complete() reports.
  EXPECT_EQ(record.fields[0].size, Csv_field::kKept + 100);
  EXPECT_FALSE(record.fields[0].complete());
  // The 200 blanks run over many blocks of 7 bytes and must still count as outer ones.
  EXPECT_EQ(record.fields[1].size, 0u);
  EXPECT_FALSE(record.empty);

  // More fields than are kept: counted, and the kept ones read right.
  ASSERT_EQ(csv.next(record, &error), Csv_reader::Result::kRecord);
  EXPECT_EQ(record.field_count, 21u);
  ASSERT_EQ(record.fields.size(), Csv_record::kKeptFields);
  // The last field looked at here is the eighth; fields that came after the kept ones must not
  // have overwritten it.
  EXPECT_EQ(record.fields[7].text, "f7");
  EXPECT_EQ(csv.next(record, &error), Csv_reader::Result::kEnd);
}

TEST(CsvReader, EmptyRecords) {
  struct Case {
    std::string bytes;
    bool empty;
  };
  // Blanks, tabs and empty quotes leave a record empty, while a single x makes it full, even as
  // the eleventh field.
  const Case cases[] = {
      {"\n", true},      {" \t \n", true}, {";;;\n", true},
      {"\"\";\n", true}, {";;x\n", false}, {";;;;;;;;;;x\n", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::PrintToString(c.bytes));
    Csv_reader csv(c.bytes);
    platform::Error error;
    ASSERT_TRUE(csv.start(&error));
    Csv_record record;
    ASSERT_EQ(csv.next(record, &error), Csv_reader::Result::kRecord);
    EXPECT_EQ(record.empty, c.empty);
  }
}

TEST(CsvReader, RestartReadsTheSameRecordsAgain) {
  // Blocks of 2 split the three bytes of the byte order mark over two reads.
  Csv_reader csv(
      "\xEF\xBB\xBF"
      "a;b\r\nc;d\r\n",
      2);
  platform::Error error;
  ASSERT_TRUE(csv.start(&error));
  Csv_record record;
  // The second pass starts from restart() alone, without another start(). Its first field is "a"
  // only if the byte order mark is dropped again.
  for (int pass = 0; pass < 2; ++pass) {
    SCOPED_TRACE(pass);
    ASSERT_EQ(csv.next(record, &error), Csv_reader::Result::kRecord);
    EXPECT_EQ(record.fields[0].text, "a");
    ASSERT_EQ(csv.next(record, &error), Csv_reader::Result::kRecord);
    EXPECT_EQ(record.fields[1].text, "d");
    // The count begins anew with each pass; carried over, it would be 4 in the second.
    EXPECT_EQ(csv.record_number(), 2u);
    EXPECT_EQ(csv.next(record, &error), Csv_reader::Result::kEnd);
    // Called after the end was reached, so it must also clear that state.
    ASSERT_TRUE(csv.restart(&error));
  }
}

}  // namespace
