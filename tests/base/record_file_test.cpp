/*
 * Checks RecordFiles, which reads and writes files by number from 1 to 255 with fixed text rules:
 * number items padded into zones of fourteen columns, quoted comma-separated records, item and
 * line readers that stop at Ctrl+Z, and saves that go to a temporary file and take the target's
 * name only on close. A file number is first opened with OpenInput or OpenOutput, then read or
 * written, then given back with CloseFile, CloseAll or AbandonAll. Reusing a number before it is
 * closed is an error. Every failure is thrown as a QuiltoError, and the fixture's ErrorOf turns it
 * into its code so table rows can compare it.
 */
#include "base/record_file.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "base/errors.h"
#include "support/scratch_dir.h"

namespace quilto {
namespace {

using test::FileExists;
using test::ReadFileBytes;
using test::WriteFileBytes;
using namespace std::string_literals;

// Each test gets a fresh scratch folder and its own RecordFiles, so numbers and files never carry
// over between tests.
class RecordFileTest : public ::testing::Test {
 protected:
  // Every name in the scratch folder, hidden ones included.
  std::vector<std::string> FolderNames() const {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(dir_.path())) {
      names.push_back(entry.path().filename().string());
    }
    // Sorted so the comparisons with fixed name lists do not depend on the order the folder lists
    // its entries.
    std::sort(names.begin(), names.end());
    return names;
  }

  // Returns the QuiltoError code the operation throws, or 0 when it throws nothing; any other
  // exception passes through.
  int ErrorOf(const std::function<void()>& operation) {
    try {
      operation();
    } catch (const QuiltoError& e) {
      return e.code();
    }
    return 0;
  }

  // Declared before io_, so io_ is destroyed first and handles its open files while the folder
  // still exists.
  test::ScratchDir dir_;
  RecordFiles io_;
};

// A number item is a sign position ('-' or a blank), the digits, then one blank: 14 gives " 14 "
// and -3 gives "-3 ", over the whole 16-bit range.
TEST(NumberItem, SignPositionDigitsAndOneBlank) {
  const std::pair<int, const char*> cases[] = {
      {-32768, "-32768 "}, {-3, "-3 "}, {0, " 0 "}, {14, " 14 "}, {32767, " 32767 "},
  };
  for (const auto& [value, text] : cases) EXPECT_EQ(NumberItem(value), text) << value;
}

TEST_F(RecordFileTest, SettingsLineFillsZonesOfFourteen) {
  io_.OpenOutput("quilto.ini", 1);
  const int values[] = {14, 15, 1, 15, 4};
  for (int i = 0; i < 5; ++i) {
    io_.WriteItem(1, values[i], i == 4 ? Separator::kLineEnd : Separator::kZone);
  }
  io_.CloseFile(1);

  // With kZone each item is padded to the next multiple of fourteen columns: " 14 " is 4 bytes
  // plus 10 blanks, " 1 " is 3 plus 11. The last item ends with CR LF instead, so the total is 4 ×
  // 14 + 3 = 59 bytes plus 2.
  const std::string expected = " 14 " + std::string(10, ' ') + " 15 " + std::string(10, ' ') +
                               " 1 " + std::string(11, ' ') + " 15 " + std::string(10, ' ') +
                               " 4 \r\n";
  // Checks the hand-built expectation itself before comparing it with the file.
  ASSERT_EQ(expected.size(), 59u + 2u);
  EXPECT_EQ(ReadFileBytes("quilto.ini"), expected);

  io_.OpenInput("quilto.ini", 1);
  // Reading the numbers back skips the padding blanks between zones.
  for (int value : values) EXPECT_EQ(io_.ReadItemInt(1), value);
  EXPECT_TRUE(io_.AtEnd(1));
  io_.CloseFile(1);
}

TEST_F(RecordFileTest, ZoneCountsOnlyVisibleBytesSinceTheLastCarriageReturn) {
  struct Write {
    Item item;
    Separator separator;
  };
  struct Case {
    const char* what;
    std::vector<Write> writes;
    std::string expected;
  };
  // After kZone, blanks run to the next fourteen-column boundary, counted since the last CR. A
  // text of 13 bytes gets one blank, and a full 14 gets another whole zone. The control bytes 0x18
  // and 0x19 take no column, so they are followed by 14 blanks. Items written with kNone share the
  // zone of the item after them.
  const Case cases[] = {
      {"empty item at line start", {{std::string(), Separator::kZone}}, std::string(14, ' ')},
      {"items without separator share a zone",
       {{std::string("abc"), Separator::kNone}, {std::string("d"), Separator::kZone}},
       "abcd" + std::string(10, ' ')},
      {"thirteen bytes leave one blank",
       {{std::string("1234567890123"), Separator::kZone}},
       "1234567890123 "},
      {"a full zone moves on to the next one",
       {{std::string(14, 'x'), Separator::kZone}},
       std::string(14, 'x') + std::string(14, ' ')},
      {"line end inside a text restarts the count",
       {{std::string("long text\r\nab"), Separator::kZone}},
       "long text\r\nab" + std::string(12, ' ')},
      {"control bytes take no column",
       {{std::string("\x18\x19"), Separator::kZone}},
       "\x18\x19" + std::string(14, ' ')},
      {"line end separator restarts the count",
       {{7, Separator::kLineEnd}, {std::string("ab"), Separator::kZone}},
       " 7 \r\nab" + std::string(12, ' ')},
  };
  for (const Case& c : cases) {
    // Each OpenOutput of the same name starts the file and its column count afresh.
    io_.OpenOutput("zones.txt", 1);
    for (const Write& w : c.writes) io_.WriteItem(1, w.item, w.separator);
    io_.CloseFile(1);
    EXPECT_EQ(ReadFileBytes("zones.txt"), c.expected) << c.what;
  }
}

TEST_F(RecordFileTest, QuotedWriterFormsAndReadsBack) {
  struct Case {
    std::vector<Item> items;
    std::string expected;
  };
  // WriteQuoted writes integers bare, texts inside double quotes, commas between items and CR LF
  // after the last one. An empty list gives only CR LF.
  const Case cases[] = {
      {{1}, "1\r\n"},
      {{std::string("Smith, John")}, "\"Smith, John\"\r\n"},
      {{-5, std::string("a b"), 0, std::string()}, "-5,\"a b\",0,\"\"\r\n"},
      {{}, "\r\n"},
  };
  for (const Case& c : cases) {
    io_.OpenOutput("book.cal", 1);
    io_.WriteQuoted(1, c.items);
    io_.CloseFile(1);
    EXPECT_EQ(ReadFileBytes("book.cal"), c.expected);
  }

  // Written under number 2 and read back under number 1 once closed, so a number is not bound to a
  // file after CloseFile.
  io_.OpenOutput("book.cal", 2);
  io_.WriteQuoted(2, {3, std::string("Smith, John"), std::string("  padded  ")});
  io_.WriteQuoted(2, {-12});
  io_.CloseFile(2);
  io_.OpenInput("book.cal", 1);
  EXPECT_EQ(io_.ReadItemInt(1), 3);
  EXPECT_EQ(io_.ReadItemText(1), "Smith, John");
  // Quoting keeps the outer blanks that an unquoted text item would lose.
  EXPECT_EQ(io_.ReadItemText(1), "  padded  ");
  EXPECT_EQ(io_.ReadItemInt(1), -12);
  EXPECT_TRUE(io_.AtEnd(1));
}

// One read of a table case: 'T' text item, 'I' integer item, 'L' line, 'E' at end (1 or 0).
struct Read {
  char kind;
  std::string expected;  // the value, or empty when an error is expected
  // The QuiltoError code the read should throw, or 0 when it should succeed.
  int error = 0;
};

TEST_F(RecordFileTest, ReadersSplitTrickyInputs) {
  struct Case {
    const char* what;
    std::string content;
    std::vector<Read> reads;
  };
  // Unquoted texts end at a comma or any line end (CR LF, LF or CR), with leading blanks and tabs
  // skipped and trailing blanks dropped. Quoted texts run to the closing quote, even across line
  // ends. Ctrl+Z ends the file for every reader. A byte-order mark counts only at the very start,
  // and NUL bytes are never kept. Integers stop at the first non-digit and are clamped to 16 bits:
  // "99999" reads 32767, "1.9" reads 1, "abc" reads 0.
  const Case cases[] = {
      {"quoted text runs across line ends",
       "\"first\r\nsecond\",next\r\n",
       {{'T', "first\r\nsecond"}, {'T', "next"}, {'E', "1"}}},
      {"comma ends an unquoted text and the blank is skipped",
       "a, b\r\n",
       {{'T', "a"}, {'T', "b"}, {'E', "1"}}},
      {"blanks-only and empty lines read as empty texts",
       "   \r\n\r\nz",
       {{'T', ""}, {'T', ""}, {'T', "z"}, {'E', "1"}, {'T', "", kInputPastEnd}}},
      {"blanks-only line reads as zero", "   \r\n7\r\n", {{'I', "0"}, {'I', "7"}}},
      {"trailing blanks go, inner ones stay",
       "  two  words   \r\nx",
       {{'T', "two  words"}, {'T', "x"}}},
      {"blanks and comma after a quoted text are consumed",
       "\"ab\"  ,  \"cd\" \r\nz",
       {{'T', "ab"}, {'T', "cd"}, {'T', "z"}}},
      {"bytes after a closing quote stay for the next item",
       "\"ab\"cd\r\n",
       {{'T', "ab"}, {'T', "cd"}, {'E', "1"}}},
      {"unterminated quote ends with the file", "\"abc", {{'T', "abc"}, {'E', "1"}}},
      {"LF alone ends an unquoted text", "one\ntwo\n", {{'T', "one"}, {'T', "two"}, {'E', "1"}}},
      {"LF alone ends a line",
       "one\ntwo\n\nthree",
       {{'L', "one"}, {'L', "two"}, {'L', ""}, {'L', "three"}, {'L', "", kInputPastEnd}}},
      {"CR LF, LF and CR mixed in one file",
       "a\r\nb\nc\rd\n\r\ne",
       {{'L', "a"}, {'L', "b"}, {'L', "c"}, {'L', "d"}, {'L', ""}, {'L', "e"}, {'E', "1"}}},
      {"byte-order mark at the start is skipped",
       "\xEF\xBB\xBF"
       "first\r\nsecond",
       {{'L', "first"}, {'L', "second"}, {'E', "1"}}},
      {"byte-order mark before the first item", "\xEF\xBB\xBF 14 \r\n", {{'I', "14"}}},
      {"byte-order mark elsewhere is text",
       "a\r\n\xEF\xBB\xBF"
       "b",
       {{'L', "a"},
        {'L',
         "\xEF\xBB\xBF"
         "b"}}},
      {"byte-order mark alone is an empty file", "\xEF\xBB\xBF", {{'E', "1"}}},
      {"byte-order mark then Ctrl+Z",
       "\xEF\xBB\xBF\x1A"
       "x",
       {{'E', "1"}}},
      {"line keeps blanks, commas and quotes",
       " a, \"b\" \r\nlast",
       {{'L', " a, \"b\" "}, {'L', "last"}, {'E', "1"}}},
      {"lone CR ends a line", "a\rb", {{'L', "a"}, {'L', "b"}}},
      {"text item then the rest as a line",
       "a,b,c\r\nline two\r\n",
       {{'T', "a"}, {'L', "b,c"}, {'L', "line two"}, {'E', "1"}}},
      {"Ctrl+Z ends the file for every reader",
       "ab\r\ncd\x1A"
       "ef\r\n",
       {{'L', "ab"}, {'E', "0"}, {'T', "cd"}, {'E', "1"}, {'L', "", kInputPastEnd}}},
      {"Ctrl+Z inside quotes ends the text too",
       "\"ab\x1A"
       "cd\"",
       {{'T', "ab"}, {'E', "1"}}},
      {"NUL bytes are never collected",
       "a\0b\r\n\"x\0y\"\r\n1\0"
       "2\r\nl\0ine"s,
       {{'T', "ab"}, {'T', "xy"}, {'I', "12"}, {'L', "line"}}},
      {"integers end at blank, comma, CR or LF",
       "1,2 ,  3\r\n4",
       {{'I', "1"}, {'I', "2"}, {'I', "3"}, {'I', "4"}, {'E', "1"}}},
      {"integer then text on one line", " 14  hello\r\n", {{'I', "14"}, {'T', "hello"}}},
      {"integer text that is not a plain number",
       "abc 12x -7y +5 - 99999 -99999 1.9 007 -123456789012345678901234567890\r\n",
       {{'I', "0"},
        {'I', "12"},
        {'I', "-7"},
        {'I', "5"},
        {'I', "0"},
        {'I', "32767"},
        {'I', "-32768"},
        {'I', "1"},
        {'I', "7"},
        {'I', "-32768"},
        {'E', "1"}}},
      {"integers on LF-only lines",
       "4 \n 14\n15\n",
       {{'I', "4"}, {'I', "14"}, {'I', "15"}, {'E', "1"}}},
      {"leading tabs and blanks are not part of a text, trailing tabs are",
       " \t \tab\t ,\t\"quoted, too\"\r\n\t\r\nz",
       {{'T', "ab\t"}, {'T', "quoted, too"}, {'T', ""}, {'T', "z"}, {'E', "1"}}},
      {"a line keeps its tabs", "\tab\r\n", {{'L', "\tab"}}},
      {"empty file", "", {{'E', "1"}, {'T', "", kInputPastEnd}}},
      {"blanks only before the end", "    ", {{'I', "", kInputPastEnd}}},
      {"empty file has no line", "", {{'L', "", kInputPastEnd}}},
  };
  for (const Case& c : cases) {
    // Each case rewrites the same file and reopens it under number 1.
    WriteFileBytes("data.txt", c.content);
    io_.OpenInput("data.txt", 1);
    for (std::size_t i = 0; i < c.reads.size(); ++i) {
      const Read& r = c.reads[i];
      std::string got;
      int error = 0;
      // got stays empty when a read throws, which is why error rows expect an empty value.
      try {
        switch (r.kind) {
          case 'T':
            got = io_.ReadItemText(1);
            break;
          case 'I':
            // Integers are compared as decimal text, so one string field serves every kind of
            // read.
            got = std::to_string(io_.ReadItemInt(1));
            break;
          case 'L':
            got = io_.ReadLine(1);
            break;
          case 'E':
            got = io_.AtEnd(1) ? "1" : "0";
            break;
        }
      } catch (const QuiltoError& e) {
        error = e.code();
      }
      EXPECT_EQ(error, r.error) << c.what << ", read " << i + 1;
      EXPECT_EQ(got, r.expected) << c.what << ", read " << i + 1;
    }
    // Frees number 1 for the next case; opening it again while still open would throw
    // kFileAlreadyOpen.
    io_.CloseFile(1);
  }
}

// LinesLeft must equal the number of ReadLine calls that succeed before AtEnd turns true.
TEST_F(RecordFileTest, LinesLeftCountsWhatReadLineWouldStillReturn) {
  const std::string cases[] = {
      "",         "a",        "a\r\n",      "a\r\nb", "a\nb\n",    "\r\n\r\n",
      "a\rb\r\n", "a\r\r\nb", "x\x1ay\r\n", "\n",     "a\r\n\n\r", ",\r\n,\r\n",
  };
  std::vector<std::string> all(std::begin(cases), std::end(cases));
  // Longer files are counted eight bytes at a time: CR LF pairs across those words, and a
  // mixture of every kind of line end.
  all.push_back("1234567\r\n89");
  all.push_back("123456\r\n\r\n\n\r\r\nabc\n\n\n\n\n\n\n\n\r");
  // The fixed seed makes the pseudo-random files the same on every run.
  std::uint32_t seed = 12345;
  for (int n = 0; n < 20; ++n) {
    std::string bytes;
    // Lengths grow from 40 to 173 bytes, so the files span many eight-byte words and end at
    // different offsets within one.
    for (int i = 0; i < 40 + n * 7; ++i) {
      seed = seed * 1103515245 + 12345;
      // Each byte is one of a, b, blank, CR, LF, CR, LF (index 0 to 6), so line ends come often,
      // both alone and paired.
      bytes += "ab \r\n\r\n"[(seed >> 16) % 7];
    }
    all.push_back(bytes);
  }
  for (const std::string& bytes : all) {
    SCOPED_TRACE(::testing::PrintToString(bytes));
    WriteFileBytes("lines.cal", bytes);
    RecordFiles files;
    files.OpenInput("lines.cal", 1);
    // Counted right after opening, before any line is read.
    const int counted = files.LinesLeft(1);
    int read = 0;
    while (!files.AtEnd(1)) {
      files.ReadLine(1);
      ++read;
    }
    EXPECT_EQ(counted, read);
    files.CloseFile(1);
  }
}

// ReadItemTexts fills every slot of the given vector with the next text items. Reading them one by
// one with ReadItemText must give the same texts.
TEST_F(RecordFileTest, ReadingItemsInPlaceGivesWhatReadingThemOneByOneGives) {
  // The second string is built with an explicit length of 11 so its NUL bytes stay in it.
  const std::string bytes = std::string("\r\na\r\n b \r\nc\rd\n\"q,r\"\r\nx,y\r\n\tz\r\n,\r\n") +
                            std::string("n\0\r\n\0\r\nlast", 11);
  WriteFileBytes("items.cal", bytes);
  RecordFiles one_by_one;
  one_by_one.OpenInput("items.cal", 1);
  std::vector<std::string> expected;
  while (!one_by_one.AtEnd(1)) expected.push_back(one_by_one.ReadItemText(1));
  ASSERT_EQ(expected.size(), 14u);
  EXPECT_EQ(expected[1], "a");
  EXPECT_EQ(expected[5], "q,r");

  RecordFiles in_place;
  in_place.OpenInput("items.cal", 1);
  // Each slot starts with a longer stale text, so any text that is not fully replaced makes the
  // comparison fail.
  std::vector<std::string> got(expected.size(), "stale text longer than the small buffer");
  in_place.ReadItemTexts(1, got);
  EXPECT_EQ(got, expected);
  // Reading exactly as many items as the file holds leaves it at end.
  EXPECT_TRUE(in_place.AtEnd(1));
}

// Reading a file's lines as cell characters gives what reading its items does, or declines
// (reading nothing) where a line is not one item of at most one character.
TEST_F(RecordFileTest, LineCharactersAreTheItemsFirstCharactersOrNothing) {
  // Runs of empty and of filled lines, as the program writes them, long and short and ending
  // anywhere.
  const auto repeat = [](const char* line, int lines) {
    std::string bytes;
    for (int i = 0; i < lines; ++i) bytes += line;
    return bytes;
  };
  // Empty lines are bare CR LF pairs; filled lines each hold the one character y.
  const auto empty = [&](int lines) { return repeat("\r\n", lines); };
  const auto filled = [&](int lines) { return repeat("y\r\n", lines); };
  // taken is true when every line is empty or holds exactly one character, so each line reads as
  // one item of at most one character. A blank line counts too, since it reads as an empty item
  // and so as a blank.
  const struct {
    std::string bytes;
    bool taken;
  } cases[] = {
      {"\r\na\r\n \r\n\x8e\r\nz", true},  // empty, a letter, a blank, a high byte, no end
      {"a\rb\nc\r\n\n", true},            // CR or LF alone end a line too
      {"", true},
      {"ab\r\n", false},  // two characters
      {" b\r\n", false},  // a blank before the item
      {"a,b\r\n", false},
      {"\"q\"\r\n", false},
      {"\tz\r\n", false},
      {"a\r\n ", false},  // a last blank without a line end is past the end to the items
      {std::string("n\0\r\n", 4), false},
      {empty(16), true},
      {empty(48) + "x", true},
      {empty(5) + "a\r\n" + empty(20) + "b\r\n" + empty(3) + "c\r\n" + empty(17), true},
      {"\n" + empty(33) + "\r" + empty(9) + "\r\r\n\n" + empty(30), true},
      {empty(5000) + "x\r\n" + empty(7), true},  // more lines than are gathered at a time
      {empty(5000) + "ab\r\n" + empty(7), false},
      {empty(40) + "\tz\r\n", false},
      {filled(5000) + empty(3) + filled(2) + "z", true},
      {filled(10) + "a\r" + filled(3) + "b\n" + filled(1) + "\r" + empty(20) + "c", true},
      {filled(30) + "\"\r\n" + filled(3), false},
      {filled(30) + ",\r\n" + filled(3), false},
      {filled(30) + "\t\r\n" + filled(3), false},
      {filled(30) + "yy\r\n", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::PrintToString(c.bytes));
    WriteFileBytes("cells.cal", c.bytes);
    // A declined file need not even read as items line by line (an unclosed quote).
    std::string expected = "kept";
    // For accepted files the expected string reads one item per line, as many as LinesLeft counts,
    // using its first byte or a blank for an empty item.
    if (c.taken) {
      RecordFiles items;
      items.OpenInput("cells.cal", 1);
      for (int n = items.LinesLeft(1); n > 0; --n) {
        const std::string item = items.ReadItemText(1);
        expected += item.empty() ? ' ' : item[0];
      }
    }
    RecordFiles chars;
    chars.OpenInput("cells.cal", 1);
    // got starts as "kept" on both sides, so ReadLineChars appends to the string. When it
    // declines, the string is left untouched.
    std::string got = "kept";
    EXPECT_EQ(chars.ReadLineChars(1, got), c.taken);
    EXPECT_EQ(got, c.taken ? expected : "kept");
    // AtEnd only when accepted: a declined call reads nothing, so the file stays at its start.
    EXPECT_EQ(chars.AtEnd(1), c.taken);
  }
}

TEST_F(RecordFileTest, LengthCountsBytesBeyondCtrlZ) {
  WriteFileBytes("doc.txt",
                 "ab\x1A"
                 "cd");
  io_.OpenInput("doc.txt", 1);
  // FileLength counts every byte, including those past Ctrl+Z, and does not change as the readers
  // move through the file.
  EXPECT_EQ(io_.FileLength(1), 5);
  EXPECT_FALSE(io_.AtEnd(1));
  EXPECT_EQ(io_.ReadLine(1), "ab");
  EXPECT_TRUE(io_.AtEnd(1));
  EXPECT_EQ(io_.FileLength(1), 5);

  io_.OpenOutput("out.txt", 2);
  io_.WriteItem(2, std::string("xyz"), Separator::kLineEnd);
  // For an output it counts the bytes written so far, before close: "xyz" plus CR LF is 5.
  EXPECT_EQ(io_.FileLength(2), 5);
}

TEST_F(RecordFileTest, ErrorCodes) {
  WriteFileBytes("present.txt", "x\r\n");
  std::filesystem::create_directory("folder");
  const struct {
    const char* what;
    std::function<void()> operation;
    int code;
  } cases[] = {
      {"opening a missing file", [&] { io_.OpenInput("missing.txt", 1); }, kFileNotFound},
      {"deleting a missing file", [&] { io_.DeleteFile("missing.txt"); }, kFileNotFound},
      {"reading a number never opened", [&] { io_.ReadLine(3); }, kBadFileNumber},
      {"writing a number never opened", [&] { io_.WriteItem(3, 1, Separator::kNone); },
       kBadFileNumber},
      {"file number 0", [&] { io_.OpenInput("present.txt", 0); }, kBadFileNumber},
      {"file number 256", [&] { io_.OpenOutput("new.txt", 256); }, kBadFileNumber},
      {"reading after close",
       [&] {
         io_.OpenInput("present.txt", 1);
         io_.CloseFile(1);
         io_.ReadLine(1);
       },
       kBadFileNumber},
      {"number already open for input",
       [&] {
         io_.OpenInput("present.txt", 1);
         io_.OpenInput("present.txt", 1);
       },
       kFileAlreadyOpen},
      {"number already open, other file",
       [&] {
         io_.OpenInput("present.txt", 1);
         io_.OpenOutput("new.txt", 1);
       },
       kFileAlreadyOpen},
      {"one file written under two numbers",
       [&] {
         io_.OpenOutput("new.txt", 1);
         // "./new.txt" names the same file as "new.txt", and the clash is still found under the
         // other spelling.
         io_.OpenOutput("./new.txt", 2);
       },
       kFileAlreadyOpen},
      {"reading a file being written",
       [&] {
         io_.OpenOutput("new.txt", 1);
         io_.OpenInput("new.txt", 2);
       },
       kFileAlreadyOpen},
      {"deleting a file being written",
       [&] {
         io_.OpenOutput("present.txt", 1);
         // A file being written cannot be deleted until its number is closed.
         io_.DeleteFile("present.txt");
       },
       kFileAlreadyOpen},
      {"reading an output file",
       [&] {
         io_.OpenOutput("new.txt", 1);
         io_.ReadItemText(1);
       },
       kBadFileMode},
      {"end test on an output file",
       [&] {
         io_.OpenOutput("new.txt", 1);
         io_.AtEnd(1);
       },
       kBadFileMode},
      {"writing an input file",
       [&] {
         io_.OpenInput("present.txt", 1);
         io_.WriteQuoted(1, {1});
       },
       kBadFileMode},
      {"empty name", [&] { io_.OpenOutput("", 1); }, kBadFileName},
      {"name with a NUL byte", [&] { io_.OpenOutput("new.txt\0.bak"s, 1); }, kBadFileName},
      {"writing over a folder", [&] { io_.OpenOutput("folder", 1); }, kPathFileAccessError},
      {"reading a folder", [&] { io_.OpenInput("folder", 1); }, kPathFileAccessError},
      {"writing into a missing folder", [&] { io_.OpenOutput("nowhere/new.txt", 1); },
       kPathNotFound},
      {"writing below a plain file", [&] { io_.OpenOutput("present.txt/new.txt", 1); },
       kPathNotFound},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(ErrorOf(c.operation), c.code) << c.what;
    // Clears every number after each case, so outputs left open are thrown away and the next case
    // starts with none in use.
    io_.AbandonAll();
  }
  // None of the failures changed the existing file, and the abandoned outputs left no file or
  // temporary behind.
  EXPECT_EQ(ReadFileBytes("present.txt"), "x\r\n");
  EXPECT_FALSE(FileExists("new.txt"));
  EXPECT_EQ(FolderNames(), (std::vector<std::string>{"folder", "present.txt"}));
}

TEST_F(RecordFileTest, NextFileNumberIsTheLowestFree) {
  WriteFileBytes("a.txt", "a");
  // NextFileNumber returns the lowest number not in use, counting from 1. Gaps are filled first,
  // so 2 comes before 4 even while 3 is open.
  EXPECT_EQ(io_.NextFileNumber(), 1);
  io_.OpenInput("a.txt", 1);
  EXPECT_EQ(io_.NextFileNumber(), 2);
  io_.OpenOutput("b.txt", 3);
  EXPECT_EQ(io_.NextFileNumber(), 2);
  io_.OpenInput("a.txt", 2);
  EXPECT_EQ(io_.NextFileNumber(), 4);
  io_.CloseFile(1);
  EXPECT_EQ(io_.NextFileNumber(), 1);
  // Closing a number that is not open is harmless.
  io_.CloseFile(1);
  // CloseAll completes the outputs it closes, so b.txt exists afterwards.
  io_.CloseAll();
  EXPECT_EQ(io_.NextFileNumber(), 1);
  EXPECT_TRUE(FileExists("b.txt"));
}

TEST_F(RecordFileTest, OldFileStaysWholeUntilTheNewOneIsClosed) {
  WriteFileBytes("notes.cal", "old notes\r\n");
  io_.OpenOutput("notes.cal", 1);
  io_.WriteItem(1, std::string("new notes"), Separator::kLineEnd);
  // Until CloseFile, the target still holds its old bytes.
  EXPECT_EQ(ReadFileBytes("notes.cal"), "old notes\r\n");
  // The new text waits in one temporary file beside the old one.
  EXPECT_EQ(FolderNames().size(), 2u);
  io_.CloseFile(1);
  EXPECT_EQ(ReadFileBytes("notes.cal"), "new notes\r\n");
  // On close the temporary takes the target's name, so only that one name remains.
  EXPECT_EQ(FolderNames(), std::vector<std::string>{"notes.cal"});
}

TEST_F(RecordFileTest, AbandonLeavesOldFilesAndNoTemporaries) {
  WriteFileBytes("week.cal", "old week\r\n");
  WriteFileBytes("input.txt", "in\r\n");
  io_.OpenOutput("week.cal", 1);
  io_.WriteItem(1, std::string("half"), Separator::kNone);
  io_.OpenOutput("fresh.cal", 2);
  io_.WriteItem(2, 5, Separator::kLineEnd);
  io_.OpenInput("input.txt", 3);
  // AbandonAll throws away every output and closes the input. An existing target keeps its old
  // text, a new file never appears, no temporary stays behind and every number is free again.
  io_.AbandonAll();
  EXPECT_EQ(ReadFileBytes("week.cal"), "old week\r\n");
  EXPECT_EQ(FolderNames(), (std::vector<std::string>{"input.txt", "week.cal"}));
  EXPECT_EQ(io_.NextFileNumber(), 1);
  EXPECT_EQ(ErrorOf([&] { io_.ReadLine(3); }), kBadFileNumber);
}

TEST_F(RecordFileTest, CloseAllWritesEveryOutput) {
  io_.OpenOutput("one.cal", 1);
  io_.OpenOutput("two.cal", 2);
  io_.WriteItem(1, 1, Separator::kLineEnd);
  io_.WriteItem(2, 2, Separator::kLineEnd);
  // CloseAll completes each output, just as CloseFile would, and leaves no temporaries.
  io_.CloseAll();
  EXPECT_EQ(ReadFileBytes("one.cal"), " 1 \r\n");
  EXPECT_EQ(ReadFileBytes("two.cal"), " 2 \r\n");
  EXPECT_EQ(FolderNames(), (std::vector<std::string>{"one.cal", "two.cal"}));
}

TEST_F(RecordFileTest, RewriteKeepsTheOldModeAndNewFilesFollowUmask) {
  WriteFileBytes("private.cal", "secret\r\n");
  ::chmod("private.cal", 0600);
  // Rewriting an existing file gives the new file the old one's permission bits (0600 here).
  io_.OpenOutput("private.cal", 1);
  io_.CloseFile(1);
  struct stat info {};
  ASSERT_EQ(::stat("private.cal", &info), 0);
  EXPECT_EQ(info.st_mode & 07777, 0600u);

  // umask returns the previous mask, which is put back after the open. A new file gets 0666 with
  // 022 masked off, giving 0644.
  const mode_t mask = ::umask(022);
  io_.OpenOutput("fresh.cal", 1);
  io_.CloseFile(1);
  ::umask(mask);
  ASSERT_EQ(::stat("fresh.cal", &info), 0);
  EXPECT_EQ(info.st_mode & 07777, 0644u);
}

TEST_F(RecordFileTest, WritingThroughALinkReplacesTheFileItNames) {
  std::filesystem::create_directory("real");
  WriteFileBytes("real/data.cal", "old\r\n");
  std::filesystem::create_symlink("real/data.cal", "link.cal");
  // Writing through a link replaces the file the link names, and the link itself stays a link.
  io_.OpenOutput("link.cal", 1);
  io_.WriteItem(1, std::string("new"), Separator::kLineEnd);
  io_.CloseFile(1);
  EXPECT_TRUE(std::filesystem::is_symlink("link.cal"));
  EXPECT_EQ(ReadFileBytes("real/data.cal"), "new\r\n");
}

TEST_F(RecordFileTest, DeleteRemovesTheFile) {
  WriteFileBytes("MAR97.cal", "x");
  io_.DeleteFile("MAR97.cal");
  EXPECT_FALSE(FileExists("MAR97.cal"));
  // Deleting a file that is already gone reports kFileNotFound.
  EXPECT_EQ(ErrorOf([&] { io_.DeleteFile("MAR97.cal"); }), kFileNotFound);
}

// A file size limit makes the system refuse the write the way a full disk does.
TEST_F(RecordFileTest, FailedWriteReportsDiskFullAndKeepsTheOldFile) {
  WriteFileBytes("ADDRESS.CAL", "old book\r\n");
  const std::string block(4096, 'x');

  rlimit old_limit{};
  ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &old_limit), 0);
  // SIGXFSZ is ignored, so going over the size limit makes the write fail with an error instead of
  // ending the test process.
  auto old_handler = ::signal(SIGXFSZ, SIG_IGN);
  rlimit small = old_limit;
  // A 1000-byte limit is well below the 4096-byte item, so the save cannot fit.
  small.rlim_cur = 1000;
  ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &small), 0);

  int code = 0;
  // The failure may show at the write or only at close, if the bytes are buffered, so all three
  // calls share one try.
  try {
    io_.OpenOutput("ADDRESS.CAL", 1);
    io_.WriteItem(1, block, Separator::kLineEnd);
    io_.CloseFile(1);
  } catch (const QuiltoError& e) {
    code = e.code();
  }
  ::setrlimit(RLIMIT_FSIZE, &old_limit);
  ::signal(SIGXFSZ, old_handler);

  EXPECT_EQ(code, kDiskFull);
  EXPECT_EQ(ReadFileBytes("ADDRESS.CAL"), "old book\r\n");
  // After the failure no temporary is left and number 1 is free again.
  EXPECT_EQ(FolderNames(), std::vector<std::string>{"ADDRESS.CAL"});
  EXPECT_EQ(io_.NextFileNumber(), 1);
}

// What a save syncs, in the order it syncs it, with the file that carries the target's name at
// that moment.
struct Synced {
  // True when the synced descriptor is a folder.
  bool folder;
  ino_t inode;
  // Inode that ADDRESS.CAL names at the moment of the sync, or 0 when that name does not exist.
  ino_t target_inode;
};
// A plain function pointer cannot capture anything, so the recorder writes to this global, which
// the test clears first.
std::vector<Synced> synced;

// Records what is synced, then does the real fsync so the save still works and its result is
// passed back.
int RecordingSync(int fd) {
  struct stat what {};
  struct stat target {};
  ::fstat(fd, &what);
  const ino_t target_inode = ::stat("ADDRESS.CAL", &target) == 0 ? target.st_ino : 0;
  synced.push_back({S_ISDIR(what.st_mode), what.st_ino, target_inode});
  return ::fsync(fd);
}

// A power cut after a save must find either the old file or the whole new one: the new file
// reaches the disk before it takes the name, and the folder (with the new name) after.
TEST_F(RecordFileTest, ASaveSyncsTheNewFileBeforeTheRenameAndTheFolderAfter) {
  WriteFileBytes("ADDRESS.CAL", "old\r\n");
  synced.clear();
  struct Restore {
    // ReplaceSyncCall returns the call it replaces; the destructor puts that call back even when
    // an assertion ends the test early.
    SyncCall old = ReplaceSyncCall(&RecordingSync);
    ~Restore() { ReplaceSyncCall(old); }
  } restore;
  io_.OpenOutput("ADDRESS.CAL", 1);
  io_.WriteItem(1, std::string("new"), Separator::kLineEnd);
  io_.CloseFile(1);
  struct stat file {};
  struct stat folder {};
  ASSERT_EQ(::stat("ADDRESS.CAL", &file), 0);
  ASSERT_EQ(::stat(".", &folder), 0);
  // Exactly two syncs: the new file while the old one still holds the name, then the folder once
  // the name points to the new file.
  ASSERT_EQ(synced.size(), 2u);
  EXPECT_FALSE(synced[0].folder);
  EXPECT_EQ(synced[0].inode, file.st_ino) << "the new file is synced";
  EXPECT_NE(synced[0].target_inode, file.st_ino) << "before it takes the name";
  EXPECT_TRUE(synced[1].folder);
  EXPECT_EQ(synced[1].inode, folder.st_ino) << "then its folder";
  EXPECT_EQ(synced[1].target_inode, file.st_ino) << "once the name is the new file's";
}

// A FIFO in a data file's place has no writer: opening it must not wait for one. The helper
// thread opens the other end late, so a blocking open ends too, only late.
TEST_F(RecordFileTest, AFifoInPlaceOfADataFileIsRefusedAtOnce) {
  ASSERT_EQ(::mkfifo("DEC26.cal", 0644), 0);
  // The helper opens the writing end after 1.5 s. If RecordFiles opened the FIFO blocking, that
  // open would end only then, and the one-second check below catches it.
  std::thread writer([] {
    std::this_thread::sleep_for(std::chrono::milliseconds(1500));
    const int fd = ::open("DEC26.cal", O_WRONLY | O_NONBLOCK);
    if (fd >= 0) ::close(fd);
  });
  const auto start = std::chrono::steady_clock::now();
  EXPECT_EQ(ErrorOf([&] { io_.OpenInput("DEC26.cal", 1); }), kPathFileAccessError);
  // Must return well before the helper thread's open.
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(1));
  // Writing over the FIFO is refused as well.
  EXPECT_EQ(ErrorOf([&] { io_.OpenOutput("DEC26.cal", 2); }), kPathFileAccessError);
  writer.join();
}

TEST_F(RecordFileTest, UnwritableFolderOrFileIsPermissionDenied) {
  // The superuser ignores permission bits, so the refusals below would not happen.
  if (::geteuid() == 0) GTEST_SKIP() << "permissions do not bind the superuser";
  std::filesystem::create_directory("locked");
  WriteFileBytes("locked/data.cal", "old\r\n");
  WriteFileBytes("readonly.cal", "old\r\n");
  ::chmod("readonly.cal", 0444);
  ::chmod("locked", 0555);
  // A read-only folder refuses both new files and rewrites of files already inside it.
  EXPECT_EQ(ErrorOf([&] { io_.OpenOutput("locked/new.cal", 1); }), kPermissionDenied);
  EXPECT_EQ(ErrorOf([&] { io_.OpenOutput("locked/data.cal", 1); }), kPermissionDenied);
  // A read-only file is refused even though its folder is writable.
  EXPECT_EQ(ErrorOf([&] { io_.OpenOutput("readonly.cal", 1); }), kPermissionDenied);
  ::chmod("locked", 0755);
  EXPECT_EQ(ReadFileBytes("locked/data.cal"), "old\r\n");
  EXPECT_EQ(ReadFileBytes("readonly.cal"), "old\r\n");
}

TEST(ErrorCodeFromErrno, MapsSystemErrorsToFileErrors) {
  // Several system errors fold into one file error, for example EACCES, EPERM and EROFS all become
  // kPermissionDenied.
  const std::pair<int, int> cases[] = {
      {ENOENT, kFileNotFound},
      {EACCES, kPermissionDenied},
      {EPERM, kPermissionDenied},
      {EROFS, kPermissionDenied},
      {ENOSPC, kDiskFull},
      {EDQUOT, kDiskFull},
      {EIO, kDiskMediaError},
      {ENOTDIR, kPathNotFound},
      {ENAMETOOLONG, kBadFileName},
      {EINVAL, kBadFileName},
      {EMFILE, kTooManyFiles},
      {ENFILE, kTooManyFiles},
      {EISDIR, kPathFileAccessError},
      {EBUSY, kPathFileAccessError},
      {ETXTBSY, kPathFileAccessError},
      {EPIPE, kPathFileAccessError},
  };
  for (const auto& [err, code] : cases) EXPECT_EQ(ErrorCodeFromErrno(err), code) << err;
}

}  // namespace
}  // namespace quilto
