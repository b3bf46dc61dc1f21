// The data files' bytes: each kind written and read back through the record files, the exact
// bytes of what the program writes, and how a damaged file is reported.
#include <gtest/gtest.h>

#include <string>

#include "base/errors.h"
#include "base/record_file.h"
#include "store/address_book.h"
#include "store/calendar_names.h"
#include "store/hour_sheet.h"
#include "store/month_notes.h"
#include "store/settings_file.h"
#include "support/scratch_dir.h"

namespace quilto {
namespace {

using test::FileExists;
using test::ReadFileBytes;
using test::WriteFileBytes;

// Appends count copies of line, each ended by CRLF, so Lines(2, "a") is "a\r\na\r\n" and a count
// of 0 gives an empty string.
std::string Lines(int count, const std::string& line) {
  std::string bytes;
  for (int i = 0; i < count; ++i) bytes += line + "\r\n";
  return bytes;
}

// The line and words a damaged file is reported with.
template <typename Read>
std::string FormatFailure(Read read) {
  // Runs read and turns a FileFormatError into "line: message", also checking that its code is
  // kInputPastEnd. Any other exception type escapes to the test, and a read that succeeds returns
  // a fixed sentence, so the mismatch shows in the EXPECT_EQ.
  try {
    read();
  } catch (const FileFormatError& e) {
    EXPECT_EQ(e.code(), kInputPastEnd);
    return std::to_string(e.line()) + ": " + e.what();
  }
  return "read without failing";
}

// The tests use bare file names. By member order, dir_ is built before files_ and destroyed after
// it.
class DataFilesTest : public ::testing::Test {
 protected:
  test::ScratchDir dir_;
  RecordFiles files_;
};

// The expected first line is four 14-column zones plus " 4 \r\n": 56 + 5 = 61 bytes. The last line
// is four zones plus " 17 \r\n": 56 + 6 = 62 bytes. The 17 written into PlannerHours[18] is the
// final number.
TEST_F(DataFilesTest, SettingsAreFortyNumbersInZonesOfFourteen) {
  Settings settings;
  settings.PlannerHours[18] = 17;
  WriteSettings(files_, 1, kSettingsFileName, settings);
  const std::string bytes = ReadFileBytes(kSettingsFileName);
  // Each number with its sign place and a blank, padded to the next multiple of 14 columns.
  const auto zoned = [](const std::string& item) {
    // Every item here is shorter than 14 characters. A longer one would make the unsigned
    // subtraction wrap.
    return item + std::string(14 - item.size(), ' ');
  };
  EXPECT_EQ(bytes.substr(0, 61),
            zoned(" 14 ") + zoned(" 15 ") + zoned(" 1 ") + zoned(" 15 ") + " 4 \r\n");
  EXPECT_EQ(bytes.substr(bytes.size() - 62),
            zoned(" 3 ") + zoned(" 3 ") + zoned(" 4 ") + zoned(" 4 ") + " 17 \r\n");

  Settings read;
  // TextColor is the second number on the first line. It starts at 0 so that 15 can only have come
  // from the file, and in the two-number file below it becomes 4.
  read.colors.TextColor = 0;
  ReadSettings(files_, 1, kSettingsFileName, read);
  EXPECT_EQ(read.colors.TextColor, 15);
  EXPECT_EQ(read.PlannerHours, settings.PlannerHours);

  WriteFileBytes(kSettingsFileName, " 3            4 \r\n");
  Settings partial;
  EXPECT_EQ(FormatFailure([&] { ReadSettings(files_, 1, kSettingsFileName, partial); }),
            "1: ends early: eight lines of five numbers expected");
  EXPECT_EQ(partial.colors.TextColor, 4);  // the places before the end are read
  // A missing file gives false instead of a failure.
  EXPECT_FALSE(ReadSettingsIfPresent(files_, 1, "none.ini", partial));
}

TEST_F(DataFilesTest, MonthNotesKeepTheHeightTheyWereWrittenOn) {
  // December 2026 has five week rows: 44 note rows on 50 lines, 34 on 43.
  for (const auto& [rows, note_rows] : {std::pair{50, 44}, std::pair{43, 34}}) {
    SCOPED_TRACE(rows);
    MonthNotes notes;
    notes.month = 12;
    notes.year = 2026;
    notes.rows = rows;
    notes.cells.resize(note_rows * kNoteColumns);
    // This is the third cell (index 2) of the second note row, the only cell that is not blank.
    notes.cells[kNoteColumns + 2] = "x";
    WriteMonthNotes(files_, 1, "DEC26.cal", notes);
    const std::string bytes = ReadFileBytes("DEC26.cal");
    EXPECT_EQ(bytes.substr(0, 22), " 12 " + std::string(10, ' ') + " 2026 \r\n");
    // The header is " 12 ", ten blanks, " 2026 " and CRLF, 22 bytes. Each cell is then its own
    // line: 2 bytes when blank, plus 1 for the "x".
    EXPECT_EQ(bytes.size(), 22 + note_rows * kNoteColumns * 2 + 1);
    const MonthNotes read = ReadMonthNotes(files_, 1, "DEC26.cal", 5);
    // The height is recovered from the file's note-line count alone, so 44 rows read back as 50
    // and 34 as 43.
    EXPECT_EQ(read.rows, rows);
    EXPECT_EQ(read.cells, notes.cells);
  }
  // An all-blank month writes no file. The loop above left DEC26.cal behind, so this write also
  // removes it.
  MonthNotes empty;
  empty.cells.assign(44 * kNoteColumns, "");
  WriteMonthNotes(files_, 1, "DEC26.cal", empty);
  EXPECT_FALSE(FileExists("DEC26.cal")) << "a month without notes has no file";
  EXPECT_FALSE(ReadMonthNotesIfPresent(files_, 1, "DEC26.cal", 5, empty));
}

TEST_F(DataFilesTest, DamagedMonthNotesNameTheirLine) {
  WriteFileBytes("DEC26.cal", " 12  2026 \r\n\r\nx\r\n");
  EXPECT_EQ(FormatFailure([&] { ReadMonthNotes(files_, 1, "DEC26.cal", 5); }),
            "3: has 2 note lines, not 3344 (50 rows) or 2584 (43 rows)");
  WriteFileBytes("DEC26.cal", " 12 ");
  EXPECT_EQ(FormatFailure([&] { ReadMonthNotes(files_, 1, "DEC26.cal", 5); }),
            "1: is not a month notes file: its first line is incomplete");
}

TEST_F(DataFilesTest, HourSheetsAreOneLinePerCellOfEitherHeight) {
  for (int rows : {kTallFileRows, kShortFileRows}) {
    HourSheet sheet = EmptyHourSheet(rows);
    // "z" goes in the very last cell, so the expected bytes fix the order of cells: every earlier
    // cell is an empty line, then z.
    sheet.At(rows, kSheetRightCol) = "z";
    WriteHourSheet(files_, 1, kScheduleFileName, sheet);
    const std::string expected = Lines(rows * kSheetColumns - 1, "") + "z\r\n";
    EXPECT_EQ(ReadFileBytes(kScheduleFileName), expected);
    const HourSheet read = ReadHourSheet(files_, 1, kScheduleFileName);
    EXPECT_EQ(read.rows, rows);
    EXPECT_EQ(read.cells, sheet.cells);
  }
  WriteFileBytes(kScheduleFileName, Lines(100, ""));
  EXPECT_EQ(FormatFailure([&] { ReadHourSheet(files_, 1, kScheduleFileName); }),
            "100: has 100 lines, not 3312 (50 rows) or 2760 (43 rows)");
  // An empty sheet writes no file, which also removes the 100-line file written above.
  WriteHourSheet(files_, 1, kScheduleFileName, EmptyHourSheet(kTallFileRows));
  EXPECT_FALSE(FileExists(kScheduleFileName));
}

TEST_F(DataFilesTest, HourRowsOwnTheirHalfLinesAndTheRuleBelow) {
  struct Case {
    int rows, row, hour;
  };
  const Case cases[] = {{48, 4, 0},  {48, 5, 1},   {48, 7, 1},  {48, 8, 2},  {48, 9, 2},
                        {48, 10, 3}, {48, 48, 18}, {40, 5, 0},  {40, 6, 1},  {40, 7, 1},
                        {40, 8, 2},  {40, 9, 2},   {40, 10, 3}, {40, 40, 18}};
  // 0 marks rows above the first hour row. On 48 rows that is row 4 and earlier, on 40 rows row 5
  // and earlier. The last row of either height belongs to hour row 18.
  for (const Case& c : cases) EXPECT_EQ(HourRowOf(c.rows, c.row), c.hour) << c.rows << "/" << c.row;
  // Text goes on an hour row's own lines; the rule under a band is the second hour's, and the
  // last band's rule is the frame, outside the file.
  struct Lines {
    int rows, hour_row;
    std::vector<int> text_rows;
    int rule;
  };
  const Lines lines[] = {{48, 1, {5, 6, 7}, 0}, {48, 2, {8}, 9},    {48, 17, {45, 46, 47}, 0},
                         {48, 18, {48}, 0},     {40, 1, {6, 7}, 0}, {40, 2, {8}, 9},
                         {40, 17, {38, 39}, 0}, {40, 18, {40}, 0}};
  for (const Lines& l : lines) {
    const HourRowLines got = LinesOfHourRow(l.rows, l.hour_row);
    EXPECT_EQ(got.text_rows, l.text_rows) << l.rows << "/" << l.hour_row;
    EXPECT_EQ(got.rule, l.rule) << l.rows << "/" << l.hour_row;
  }
}

// Between the heights a row keeps its hour band and its part of it: every row of one height
// that the other has goes there and back to itself, and lands in the same hour row.
TEST_F(DataFilesTest, SheetRowsMapBetweenTheHeightsByHourBand) {
  struct Case {
    int from, row, to;
  };
  // 0 means the row has no place on the other height. For example, row 5 or row 45 of 48, or row 1
  // of 40.
  const Case cases[] = {{48, 1, 2},  {48, 4, 5},   {48, 5, 0},   {48, 6, 6},   {48, 9, 9},
                        {48, 10, 0}, {48, 31, 26}, {48, 45, 0},  {48, 48, 40}, {40, 1, 0},
                        {40, 2, 1},  {40, 6, 6},   {40, 26, 31}, {40, 40, 48}};
  for (const Case& c : cases) {
    EXPECT_EQ(SheetRowOnHeight(c.from, c.from == 48 ? 40 : 48, c.row), c.to)
        << c.from << "/" << c.row;
  }
  for (const int from : {kTallFileRows, kShortFileRows}) {
    const int to = from == kTallFileRows ? kShortFileRows : kTallFileRows;
    for (int row = 1; row <= from; ++row) {
      const int there = SheetRowOnHeight(from, to, row);
      // Only rows that have a counterpart must go there and back to themselves.
      if (there == 0) continue;
      EXPECT_EQ(SheetRowOnHeight(to, from, there), row) << from << "/" << row;
      EXPECT_EQ(HourRowOf(to, there), HourRowOf(from, row)) << from << "/" << row;
    }
  }
}

TEST_F(DataFilesTest, BookCountLineAndEntries) {
  struct Case {
    std::string bytes;
    std::string failure;  // "" when the book reads
  };
  const std::string entry = Lines(21, "line");
  const Case cases[] = {
      {"", "1: is empty: the count of entries is missing"},
      {"-1\r\n", "1: counts a negative number of entries"},
      {"two\r\n" + entry, "1: has no count of entries on its first line: \"two\""},
      {"2\r\n" + entry, "23: ends before its 2 entries are complete"},
      {"1\r\n" + entry, ""},
  };
  for (const Case& c : cases) {
    WriteFileBytes(kAddressFileName, c.bytes);
    if (c.failure.empty()) {
      const AddressBook book = ReadAddressBook(files_, 1, kAddressFileName);
      ASSERT_EQ(book.entries.size(), 1u);
      // Field 21 holds the entry's 21st line, so fields are numbered from 1.
      EXPECT_EQ(book.entries[0][21], "line");
    } else {
      EXPECT_EQ(FormatFailure([&] { ReadAddressBook(files_, 1, kAddressFileName); }), c.failure);
    }
  }
  // A count of 101 with no entry lines reads without failure. The count is kept as 101 while
  // entries stays empty.
  WriteFileBytes(kAddressFileName, "101\r\n");
  const AddressBook big = ReadAddressBook(files_, 1, kAddressFileName);
  EXPECT_EQ(big.count, 101);
  EXPECT_TRUE(big.entries.empty());
  EXPECT_TRUE(ReadAddressBookIfPresent(files_, 1, "NONE.CAL").entries.empty());
}

TEST_F(DataFilesTest, BookIsWrittenWithoutTrailingBlanks) {
  BookEntry entry;
  // Trailing blanks are cut on writing, leading ones kept. Fields 2 to 20 are empty, giving the 19
  // empty lines.
  entry[1] = "Smith, Ann  ";
  entry[21] = " note";
  WriteAddressBook(files_, 1, kAddressFileName, std::vector<BookEntry>{entry});
  EXPECT_EQ(ReadFileBytes(kAddressFileName), " 1 \r\nSmith, Ann\r\n" + Lines(19, "") + " note\r\n");
  // A new book's count line is a bare "1", unlike the " 1 " that WriteAddressBook writes. It is
  // followed by 21 lines of one blank each.
  WriteNewAddressBook(files_, 1, kAddressFileName);
  EXPECT_EQ(ReadFileBytes(kAddressFileName), "1\r\n" + Lines(21, " "));
}

TEST_F(DataFilesTest, LabelsAreQuotedItemsWithDefaultsForAMissingFile) {
  WriteDefaultCardLabels(files_, 1, kLabelFileName);
  // Two 12-byte quoted labels, each followed by CRLF, give 26 bytes.
  EXPECT_EQ(ReadFileBytes(kLabelFileName).substr(0, 26), "\"NAME    : \"\r\n\"        - \"");
  EXPECT_EQ(ReadCardLabels(files_, 1, kLabelFileName), DefaultCardLabels());
  // A missing file yields the default labels, read here by index.
  EXPECT_EQ(ReadCardLabelsIfPresent(files_, 1, "NONE.BGR")[8], "PHONE #1: ");
  WriteFileBytes(kLabelFileName, "\"A\"\r\n\"B\"\r\n");
  EXPECT_EQ(FormatFailure([&] { ReadCardLabels(files_, 1, kLabelFileName); }),
            "3: ends early: 21 labels expected");
}

TEST(BookOrder, SortsByNameIgnoringCaseAndKeepsEqualNamesInOrder) {
  std::vector<BookEntry> entries(4);
  const char* names[] = {"smith", "Adams", "Smith",
                         "\x8e"
                         "hlen"};  // Ä sorts after Z
  for (int i = 0; i < 4; ++i) {
    entries[i][1] = names[i];
    entries[i][2] = std::to_string(i);
  }
  // The names sort case-blind as Adams, smith, Smith and then the last one. The two equal names
  // keep their input order (0 before 2), so the digits read "1023".
  SortBook(entries);
  std::string order;
  for (const BookEntry& e : entries) order += e[2];
  EXPECT_EQ(order, "1023");
  // "Last, First" becomes "First Last".
  EXPECT_EQ(MailingName("Smith, Ann"), "Ann Smith");
}

TEST(FileNames, FollowTheMonthAndTheDay) {
  // Three-letter month plus the year's last two digits.
  EXPECT_EQ(MonthNotesFileName(3, 1997), "MAR97.cal");
  EXPECT_EQ(MonthNotesFileName(12, 2026), "DEC26.cal");
  // The Date overload works out the weekday itself. The string overload takes the first three
  // letters of the day name it is given, followed by MMDD.
  EXPECT_EQ(PlannerFileName(Date{1997, 3, 12}), "WED0312.cal");
  EXPECT_EQ(PlannerFileName("SUNDAY", 11, 2), "SUN1102.cal");
}

}  // namespace
}  // namespace quilto
