#include "calendar/month_view.h"

#include <gtest/gtest.h>
#include <sys/resource.h>

#include <csignal>
#include <filesystem>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "base/record_file.h"
#include "calendar/calendar_math.h"
#include "console/keys.h"
#include "console/pointer.h"
#include "console/script/scripted_backend.h"
#include "program/program.h"
#include "support/program_fixture.h"
#include "support/run.h"
#include "support/scratch_dir.h"
#include "support/screen_dump.h"

namespace quilto {
namespace {

using test::FileExists;
using test::ReadFileBytes;
using test::WriteFileBytes;

ScriptedBackend::Options Today(int year, int month, int day, bool with_pointer = true) {
  ScriptedBackend::Options options;
  options.clock = ClockReading{year, month, day, 10, 0, 0, 0.0};
  options.pointer = with_pointer;
  return options;
}

std::vector<std::string> Lines(const std::string& bytes) {
  std::vector<std::string> lines;
  std::size_t start = 0;
  for (std::size_t end; (end = bytes.find("\r\n", start)) != std::string::npos; start = end + 2)
    lines.push_back(bytes.substr(start, end - start));
  if (start < bytes.size()) lines.push_back(bytes.substr(start));
  return lines;
}

// A notes file as the view writes it, for the note area rows top..bottom, with the given
// characters at (row, column).
std::string NotesFile(const std::string& first_line, int top, int bottom,
                      const std::map<std::pair<int, int>, char>& notes = {}) {
  std::string bytes = first_line + "\r\n";
  for (int row = top; row <= bottom; ++row) {
    for (int col = 3; col <= 78; ++col) {
      auto it = notes.find({row, col});
      if (it != notes.end()) bytes += it->second;
      bytes += "\r\n";
    }
  }
  return bytes;
}

std::string FirstLine(int month, int year) {
  std::string month_field = " " + std::to_string(month) + " ";
  return month_field + std::string(14 - month_field.size(), ' ') + " " + std::to_string(year) + " ";
}

bool EditorOpen(const ScreenModel& screen) {
  return screen.cursor_shown && screen.cursor_first_line == 1;
}

class MonthViewTest : public test::ProgramTest {
 protected:
  void SetUp() override {
    prog.ResetState();
    prog.files.AbandonAll();
  }
  void TearDown() override { prog.files.AbandonAll(); }

  void Use(const std::string& kind, int month, int year) {
    prog.SetLayoutFor(kind);
    prog.DisplayKind = kind;
    FillNameTables(prog);
    prog.ViewMonth = month;
    prog.ViewYear = year;
  }

  // Runs the view on a fresh console; the result is empty when the view was still waiting
  // for input when the script ran out.
  std::optional<Next> Run(ScriptedBackend& backend, Next entry = Next::kMonth) {
    console_.emplace(backend, backend, "");
    prog.UseConsole(*console_);
    ResetMouse(*console_);
    std::optional<Next> result;
    test::RunUntilScriptEnd([&] { result = MonthView(prog, entry); });
    return result;
  }
  const ScreenModel& Screen() const { return console_->Screen(); }
  std::string Row(int row) const { return test::RowText(Screen(), row); }

  test::ScratchDir dir_;
  std::optional<Console> console_;
};

// Frame position of every month shape on both screen heights.
TEST_F(MonthViewTest, FrameFitsEachMonthShape) {
  struct Case {
    const char* kind;
    int month, year;
    int top_row, last_row, first_number_row;
  };
  const Case cases[] = {
      {"V", 2, 1998, 1, 49, 15},  // 4 week rows
      {"V", 1, 1899, 1, 50, 13},  // 5 week rows
      {"V", 3, 1997, 2, 48, 12},  // 6 week rows
      {"E", 2, 1998, 1, 41, 13}, {"E", 1, 1899, 2, 41, 12}, {"E", 3, 1997, 2, 42, 11},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.kind << " " << c.month << "/" << c.year);
    Use(c.kind, c.month, c.year);
    ScriptedBackend backend(Today(2026, 12, 13));
    EXPECT_FALSE(Run(backend).has_value());
    EXPECT_TRUE(backend.Tones().empty());  // no notes file is no error
    const int rows = c.kind == std::string("V") ? 50 : 43;
    EXPECT_EQ(Screen().rows, rows);
    EXPECT_EQ(test::RowBytes(Screen(), c.top_row, 1, 3), " \xC9\xCD");
    EXPECT_EQ(test::RowBytes(Screen(), c.top_row + 4, 13, 1), "\xD1");
    EXPECT_EQ(test::RowBytes(Screen(), c.last_row, 1, 3), " \xC8\xCD");
    EXPECT_EQ(test::RowBytes(Screen(), c.last_row, 79, 1), "\xBC");
    if (c.top_row > 1) {
      EXPECT_EQ(test::RowBytes(Screen(), c.top_row - 1), std::string(80, ' '));
    }
    if (c.last_row < rows) {
      EXPECT_EQ(test::RowBytes(Screen(), c.last_row + 1), std::string(80, ' '));
    }
    // Day 1 sits right-aligned in its cell on the last line of week row 1.
    const int first_cell_end = 12 + 11 * prog.month.FirstWeekday;
    EXPECT_EQ(test::RowBytes(Screen(), c.first_number_row, first_cell_end - 1, 2), " 1");
    EXPECT_EQ(test::RowBytes(Screen(), c.first_number_row - 1, first_cell_end - 1, 2), "  ");
  }
}

TEST_F(MonthViewTest, FiveWeekMonthWithTodayMarked) {
  Use("V", 5, 2005);
  ScriptedBackend backend(Today(2005, 5, 13));
  EXPECT_FALSE(Run(backend).has_value());
  test::ExpectGolden("month/may2005_50.txt", test::DumpText(Screen()) + test::DumpColors(Screen()));
  EXPECT_EQ(prog.PlannerDayName, "FRIDAY");
}

TEST_F(MonthViewTest, SixWeekMonthWithNotesOn43Rows) {
  Use("E", 3, 1997);
  WriteFileBytes(
      "MAR97.cal",
      NotesFile(FirstLine(3, 1997), 7, 41,
                {{{8, 4}, 'N'}, {{8, 5}, 'O'}, {{8, 6}, 'T'}, {{8, 7}, 'E'}, {{11, 77}, 'X'}}));
  ScriptedBackend backend(Today(1997, 3, 12));
  EXPECT_FALSE(Run(backend).has_value());
  test::ExpectGolden("month/mar1997_43.txt", test::DumpText(Screen()) + test::DumpColors(Screen()));
}

TEST_F(MonthViewTest, TitleAndWeekdayHeaderPositions) {
  Use("V", 3, 1997);
  ScriptedBackend backend(Today(2026, 12, 13));
  Run(backend);
  EXPECT_EQ(test::RowBytes(Screen(), 3, 37, 10), "MARCH 1997");
  EXPECT_EQ(test::RowBytes(Screen(), 3, 36, 1), " ");
  const int header = 5;
  const char* names[] = {"SUN", "MON", "TUE", "WED", "THU", "FRI", "SAT"};
  for (int d = 0; d < 7; ++d) EXPECT_EQ(test::RowBytes(Screen(), header, 6 + 11 * d, 3), names[d]);
  for (int col : {13, 24, 35, 46, 57, 68}) EXPECT_EQ(test::RowBytes(Screen(), header, col, 1), "*");
  EXPECT_EQ(test::RowBytes(Screen(), header, 79, 2), "\xBA ");
}

TEST_F(MonthViewTest, TypedNoteIsSavedAndShownAgain) {
  Use("V", 5, 2005);  // five week rows: note rows 6..49
  {
    ScriptedBackend backend(Today(2026, 12, 13, false));
    backend.Enter().Keys("Hi").Esc();
    EXPECT_FALSE(Run(backend).has_value());
  }
  const std::vector<std::string> lines = Lines(ReadFileBytes("MAY05.cal"));
  ASSERT_EQ(lines.size(), 1u + 44 * 76);
  EXPECT_EQ(lines[0], FirstLine(5, 2005));
  EXPECT_EQ(lines[0].size(), 20u);
  // Without a pointer the editor starts at row 25, column 40: line 2 + (25-6)*76 + (40-3).
  const std::size_t cell = 1 + (25 - 6) * 76 + (40 - 3);
  EXPECT_EQ(lines[cell], "H");
  EXPECT_EQ(lines[cell + 1], "i");
  EXPECT_EQ(lines[cell - 37], " ");      // column 3 of the typed row was blanked
  EXPECT_EQ(lines[cell - 37 + 73], "");  // column 76 was not
  EXPECT_EQ(lines[cell - 76], "");       // the row above is untouched

  // Opened again, the characters are in place; the blanks read back as empty cells, so the
  // cell borders of that row show through.
  ScriptedBackend again(Today(2026, 12, 13, false));
  EXPECT_FALSE(Run(again).has_value());
  EXPECT_EQ(test::RowBytes(Screen(), 25, 40, 2), "Hi");
  EXPECT_EQ(Screen().At(25, 40).fg, 15);
  EXPECT_EQ(Screen().At(25, 40).bg, 1);
  EXPECT_EQ(test::RowBytes(Screen(), 25, 13, 1), "\xB3");
  EXPECT_EQ(prog.ScreenLines[25].substr(39, 2), "Hi");
}

TEST_F(MonthViewTest, BlankedCellKeepsTheFileUntilTheNextSave) {
  Use("V", 5, 2005);
  {
    ScriptedBackend backend(Today(2026, 12, 13, false));
    backend.Enter().Keys("x").Key(keys::Ordinary(keys::kBackspace)).Esc();
    Run(backend);
  }
  ASSERT_TRUE(FileExists("MAY05.cal"));
  const std::string bytes = ReadFileBytes("MAY05.cal");
  EXPECT_EQ(bytes.find('x'), std::string::npos);
  {
    ScriptedBackend backend(Today(2026, 12, 13, false));
    backend.Enter().Esc();
    Run(backend);
  }
  EXPECT_FALSE(FileExists("MAY05.cal"));
}

// The file holds one line per cell of the note area, whose height depends on the month's
// shape and the screen height.
TEST_F(MonthViewTest, NotesFileCoversTheNoteAreaOfEachShape) {
  struct Case {
    const char* kind;
    int month, year;
    const char* file_name;
    int note_rows;
  };
  const Case cases[] = {
      {"V", 2, 1998, "FEB98.cal", 43}, {"V", 5, 2005, "MAY05.cal", 44},
      {"V", 3, 1997, "MAR97.cal", 41}, {"E", 2, 1998, "FEB98.cal", 35},
      {"E", 1, 1899, "JAN99.cal", 34}, {"E", 8, 1998, "AUG98.cal", 35},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.kind << " " << c.file_name);
    Use(c.kind, c.month, c.year);
    ScriptedBackend backend(Today(2026, 12, 13, false));
    backend.Enter().Keys("a").Esc();
    Run(backend);
    const std::vector<std::string> lines = Lines(ReadFileBytes(c.file_name));
    EXPECT_EQ(lines.size(), 1u + c.note_rows * 76);
    EXPECT_EQ(lines[0], FirstLine(c.month, c.year));
    std::filesystem::remove(c.file_name);
  }
}

TEST_F(MonthViewTest, AFileThatFitsNeitherScreenHeightIsReportedAndLeftAlone) {
  Use("V", 5, 2005);
  const std::string bytes[] = {
      NotesFile(FirstLine(5, 2005), 6, 49, {{{6, 3}, 'A'}}) + "Z\r\nZ\r\n",  // lines past it
      NotesFile(FirstLine(5, 2005), 6, 30),                                  // cut short
      NotesFile(FirstLine(5, 2205), 6, 49),                                  // no such year
  };
  for (const std::string& file : bytes) {
    WriteFileBytes("MAY05.cal", file);
    ScriptedBackend backend(Today(2026, 12, 13));
    backend.Key("x");
    Run(backend);
    EXPECT_EQ(backend.Tones().size(), 1u);
    EXPECT_EQ(ReadFileBytes("MAY05.cal"), file);
    EXPECT_FALSE(FileExists("MAY 0.cal"));
  }
}

TEST_F(MonthViewTest, NotesStayWithTheirDayOnTheOtherScreenHeight) {
  // May 2005 has five weeks: cells of 8 lines from row 6 on 50 rows, of 6 lines from row 7 on
  // 43 rows. Written on the 50-row screen: line 1 of week 1 (A), line 7 of week 1, which the
  // smaller cell cannot show (K), line 1 of week 2 (B), and a cell of two characters (M).
  WriteFileBytes("MAY05.cal", NotesFile(FirstLine(5, 2005), 6, 49,
                                        {{{6, 5}, 'A'}, {{12, 5}, 'K'}, {{15, 5}, 'B'}}));
  std::string with_long_cell = ReadFileBytes("MAY05.cal");
  const std::size_t at = with_long_cell.find("\r\nA\r\n");
  ASSERT_NE(at, std::string::npos);
  with_long_cell.replace(at, 5, "\r\nAM\r\n");
  WriteFileBytes("MAY05.cal", with_long_cell);
  Use("E", 5, 2005);
  {
    ScriptedBackend backend(Today(2026, 12, 13, false));
    backend.Enter().Keys("C").Esc();  // the editor starts at row 21, column 40
    EXPECT_FALSE(Run(backend).has_value());
    EXPECT_EQ(test::RowBytes(Screen(), 7, 5, 2), "A ") << "one character of a long cell";
    EXPECT_EQ(test::RowBytes(Screen(), 14, 5, 1), "B");
    EXPECT_EQ(test::RowBytes(Screen(), 21, 40, 1), "C");
  }
  const std::vector<std::string> lines = Lines(ReadFileBytes("MAY05.cal"));
  ASSERT_EQ(lines.size(), 1u + 44 * 76) << "still written for the 50-row screen";
  auto cell = [&](int row, int col) { return lines[1 + (row - 6) * 76 + (col - 3)]; };
  EXPECT_EQ(cell(6, 5), "AM") << "an untouched long cell is kept whole";
  EXPECT_EQ(cell(12, 5), "K");
  EXPECT_EQ(cell(15, 5), "B");
  EXPECT_EQ(cell(24, 40), "C") << "row 21 of the 43-row screen is line 1 of week 3";

  Use("V", 5, 2005);
  ScriptedBackend again(Today(2026, 12, 13, false));
  EXPECT_FALSE(Run(again).has_value());
  EXPECT_EQ(test::RowBytes(Screen(), 12, 5, 1), "K");
  EXPECT_EQ(test::RowBytes(Screen(), 24, 40, 1), "C");
}

TEST_F(MonthViewTest, TodayIsMarkedOnlyInItsOwnMonthAndYear) {
  struct Case {
    int year, month, day;  // today
    int marked_col;        // first marked column on the number line of 13 May 2005, or 0
  };
  const Case cases[] = {{2005, 5, 13, 65}, {2006, 5, 13, 0}, {2005, 6, 13, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.month << "/" << c.day << "/" << c.year);
    Use("V", 5, 2005);
    ScriptedBackend backend(Today(c.year, c.month, c.day));
    Run(backend);
    int first_marked = 0;
    for (int col = 80; col >= 1; --col)
      if (Screen().At(22, col).bg == 4) first_marked = col;
    EXPECT_EQ(first_marked, c.marked_col);
  }
}

TEST_F(MonthViewTest, SavingAnUntouchedMonthLeavesNoFile) {
  Use("V", 6, 2010);
  ScriptedBackend backend(Today(2026, 12, 13, false));
  backend.Enter().Esc();
  EXPECT_FALSE(Run(backend).has_value());
  EXPECT_FALSE(FileExists("JUN10.cal"));
  EXPECT_TRUE(std::filesystem::is_empty(dir_.path()));
}

// The file's own month and year replace the ones in force; the screen still shows the month
// that was asked for.
TEST_F(MonthViewTest, NotesFileOfAnotherCenturySetsTheYear) {
  Use("V", 5, 2005);
  WriteFileBytes("MAY05.cal", NotesFile(FirstLine(5, 1905), 6, 49, {{{20, 30}, 'Q'}}));
  {
    ScriptedBackend backend(Today(2026, 12, 13));
    Run(backend);
  }
  EXPECT_EQ(prog.ViewYear, 1905);
  EXPECT_NE(Row(2).find("MAY 2005"), std::string::npos);
  EXPECT_EQ(test::RowBytes(Screen(), 20, 30, 1), "Q");

  Use("V", 5, 2005);
  ScriptedBackend backend(Today(2026, 12, 13));
  backend.Ext(keys::kPgDn);
  Run(backend);
  EXPECT_NE(Row(2).find("JUNE 1905"), std::string::npos);
}

TEST_F(MonthViewTest, MonthChanges) {
  struct Case {
    int month, year;
    std::function<void(ScriptedBackend&)> input;
    std::optional<Next> result;
    const char* title;  // shown afterwards when the view stays
  };
  const Case cases[] = {
      {1, 1899, [](ScriptedBackend& b) { b.Ext(keys::kPgUp); }, Next::kDesktop, ""},
      {12, 2099, [](ScriptedBackend& b) { b.Ext(keys::kPgDn); }, Next::kDesktop, ""},
      {1, 1899, [](ScriptedBackend& b) { b.Click(40, 1); }, Next::kDesktop, ""},
      {12, 2099, [](ScriptedBackend& b) { b.Click(40, 50); }, Next::kDesktop, ""},
      {1, 2000, [](ScriptedBackend& b) { b.Ext(keys::kPgUp); }, std::nullopt, "DECEMBER 1999"},
      {12, 1999, [](ScriptedBackend& b) { b.Ext(keys::kPgDn); }, std::nullopt, "JANUARY 2000"},
      // Row 50 lies below a six-week frame and still means the next month.
      {3, 1997, [](ScriptedBackend& b) { b.Click(40, 1); }, std::nullopt, "FEBRUARY 1997"},
      {3, 1997, [](ScriptedBackend& b) { b.Click(40, 50); }, std::nullopt, "APRIL 1997"},
      {3, 1997, [](ScriptedBackend& b) { b.RightClick(40, 1); }, Next::kDesktop, ""},
      {3, 1997, [](ScriptedBackend& b) { b.Esc(); }, Next::kDesktop, ""},
      {3, 1997, [](ScriptedBackend& b) { b.Keys("x"); }, Next::kDesktop, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.month << "/" << c.year << " -> " << c.title);
    Use("V", c.month, c.year);
    ScriptedBackend backend(Today(2026, 12, 13));
    c.input(backend);
    EXPECT_EQ(Run(backend), c.result);
    if (!c.result) {
      EXPECT_EQ(prog.month.MonthTitle, c.title);
      EXPECT_NE(Row(prog.month.GridTop + 1).find(c.title), std::string::npos);
    }
  }
}

TEST_F(MonthViewTest, TypedDaySelection) {
  struct Case {
    int month;  // of 1997
    std::function<void(ScriptedBackend&)> input;
    const char* file_name;  // "" when the month is shown again
    const char* date_text;
    const char* day_name;
  };
  const Case cases[] = {
      {3, [](ScriptedBackend& b) { b.Keys("1").Enter(); }, "SAT0301.cal", "03-01-1997", "SATURDAY"},
      {3, [](ScriptedBackend& b) { b.Keys("12"); }, "WED0312.cal", "03-12-1997", "WEDNESDAY"},
      {3, [](ScriptedBackend& b) { b.Keys("31"); }, "MON0331.cal", "03-31-1997", "MONDAY"},
      {3, [](ScriptedBackend& b) { b.Keys("2").Click(5, 30); }, "SUN0302.cal", "03-02-1997",
       "SUNDAY"},
      // A leading zero is part of the number; a second key that cannot continue it ends it.
      {3, [](ScriptedBackend& b) { b.Keys("05"); }, "WED0305.cal", "03-05-1997", "WEDNESDAY"},
      {3, [](ScriptedBackend& b) { b.Keys("3."); }, "MON0303.cal", "03-03-1997", "MONDAY"},
      {3, [](ScriptedBackend& b) { b.Keys("2x"); }, "SUN0302.cal", "03-02-1997", "SUNDAY"},
      {3, [](ScriptedBackend& b) { b.Keys("1").Ext(keys::kPgDn); }, "SAT0301.cal", "03-01-1997",
       "SATURDAY"},
      {3, [](ScriptedBackend& b) { b.Keys("35"); }, "", "", ""},
      {3, [](ScriptedBackend& b) { b.Keys("32"); }, "", "", ""},
      {3, [](ScriptedBackend& b) { b.Keys("2").Esc(); }, "", "", ""},
      {3, [](ScriptedBackend& b) { b.Keys("1").RightClick(5, 30); }, "", "", ""},
      {3, [](ScriptedBackend& b) { b.Keys("0").Enter(); }, "", "", ""},
      {3, [](ScriptedBackend& b) { b.Keys("00"); }, "", "", ""},
      {4, [](ScriptedBackend& b) { b.Keys("31"); }, "", "", ""},  // April has 30 days
      {4, [](ScriptedBackend& b) { b.Keys("30"); }, "WED0430.cal", "04-30-1997", "WEDNESDAY"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.month << " " << c.file_name);
    Use("V", c.month, 1997);
    prog.PlannerFileName = "unchanged";
    prog.ReturnToMonth = 0;
    ScriptedBackend backend(Today(2026, 12, 13));
    c.input(backend);
    std::optional<Next> result = Run(backend);
    if (*c.file_name != '\0') {
      EXPECT_EQ(result, Next::kPlanner);
      EXPECT_EQ(prog.PlannerFileName, c.file_name);
      EXPECT_EQ(prog.PlannerDateText, c.date_text);
      EXPECT_EQ(prog.PlannerDayName, c.day_name);
      EXPECT_EQ(prog.ReturnToMonth, 1);
    } else {
      EXPECT_FALSE(result.has_value());
      EXPECT_FALSE(EditorOpen(Screen()));
      EXPECT_EQ(prog.PlannerFileName, "unchanged");
      EXPECT_EQ(prog.ReturnToMonth, 0);
    }
  }
}

// The number lines move with the cell height and the frame's top row of each month shape.
TEST_F(MonthViewTest, ClickedDayFollowsTheMonthShape) {
  struct Case {
    const char* kind;
    int month, year;
    int col, row;
    const char* file_name;  // "" when the editor opens instead
    const char* date_text;
  };
  const Case cases[] = {
      // 43 rows, four week rows: number lines at rows 13, 22, 31, 40.
      {"E", 2, 1998, 11, 13, "SUN0201.cal", "02-01-1998"},
      {"E", 2, 1998, 78, 40, "SAT0228.cal", "02-28-1998"},
      {"E", 2, 1998, 78, 41, "", ""},
      // 43 rows, five week rows: number lines at rows 12, 19, 26, 33, 40.
      {"E", 1, 1899, 12, 12, "SUN0101.cal", "01-01-1899"},
      {"E", 1, 1899, 34, 40, "TUE0131.cal", "01-31-1899"},
      {"E", 1, 1899, 34, 41, "", ""},
      // 50 rows, five week rows: the last number line is row 49, just above the next-month row.
      {"V", 5, 2005, 33, 49, "TUE0531.cal", "05-31-2005"},
      {"V", 5, 2005, 12, 14, "", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.kind << " " << c.month << "/" << c.year << " column "
                                    << c.col << " row " << c.row);
    Use(c.kind, c.month, c.year);
    prog.ReturnToMonth = 0;
    ScriptedBackend backend(Today(2026, 12, 13));
    backend.Click(c.col, c.row);
    std::optional<Next> result = Run(backend);
    if (*c.file_name != '\0') {
      EXPECT_EQ(result, Next::kPlanner);
      EXPECT_EQ(prog.PlannerFileName, c.file_name);
      EXPECT_EQ(prog.PlannerDateText, c.date_text);
      EXPECT_EQ(prog.ReturnToMonth, 1);
    } else {
      EXPECT_FALSE(result.has_value());
      EXPECT_TRUE(EditorOpen(Screen()));
    }
  }
}

// March 1997 on 50 rows: six week rows, number lines at rows 12, 19, 26, 33, 40 and 47.
TEST_F(MonthViewTest, ClickedDaySelection) {
  enum class Then { kPlanner, kShownAgain, kEditor };
  struct Case {
    int col, row;
    Then then;
    const char* file_name;
    const char* date_text;
  };
  const Case cases[] = {
      {77, 12, Then::kPlanner, "SAT0301.cal", "03-01-1997"},
      {78, 12, Then::kPlanner, "SAT0301.cal", "03-01-1997"},
      {11, 19, Then::kPlanner, "SUN0302.cal", "03-02-1997"},
      {23, 47, Then::kPlanner, "MON0331.cal", "03-31-1997"},
      {12, 47, Then::kPlanner, "SUN0330.cal", "03-30-1997"},
      {34, 47, Then::kShownAgain, "", ""},  // a cell without a day
      {11, 12, Then::kShownAgain, "", ""},
      {77, 5, Then::kShownAgain, "", ""},  // the weekday header
      {76, 12, Then::kEditor, "", ""},     // left of the number
      {77, 11, Then::kEditor, "", ""},     // above it
      {40, 49, Then::kEditor, "", ""},     // below the frame
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "column " << c.col << " row " << c.row);
    Use("V", 3, 1997);
    prog.ReturnToMonth = 0;
    ScriptedBackend backend(Today(2026, 12, 13));
    backend.Click(c.col, c.row);
    std::optional<Next> result = Run(backend);
    switch (c.then) {
      case Then::kPlanner:
        EXPECT_EQ(result, Next::kPlanner);
        EXPECT_EQ(prog.PlannerFileName, c.file_name);
        EXPECT_EQ(prog.PlannerDateText, c.date_text);
        EXPECT_EQ(prog.ReturnToMonth, 1);
        break;
      case Then::kShownAgain:
        EXPECT_FALSE(result.has_value());
        EXPECT_FALSE(EditorOpen(Screen()));
        EXPECT_EQ(prog.ReturnToMonth, 0);
        break;
      case Then::kEditor:
        EXPECT_FALSE(result.has_value());
        EXPECT_TRUE(EditorOpen(Screen()));
        break;
    }
  }
}

TEST_F(MonthViewTest, ShortNotesFileShowsTheGeneralMessage) {
  Use("V", 3, 1997);
  WriteFileBytes("MAR97.cal", NotesFile(FirstLine(3, 1997), 7, 9));
  ScriptedBackend backend(Today(2026, 12, 13));
  backend.Keys("x");  // acknowledges the message
  EXPECT_EQ(Run(backend), Next::kDesktop);
  EXPECT_EQ(Screen().rows, 25);
  EXPECT_EQ(test::RowBytes(Screen(), 12, 28, 17), "Error 62 occured!");
  ASSERT_EQ(backend.Tones().size(), 1u);
  EXPECT_EQ(backend.Tones()[0], std::make_pair(500, 3));
}

// A damaged first line naming no month is reported instead of being used as a month number.
TEST_F(MonthViewTest, NotesFileNamingNoMonthIsReported) {
  for (int month : {0, 13}) {
    SCOPED_TRACE(month);
    Use("V", 3, 1997);
    WriteFileBytes("MAR97.cal", NotesFile(FirstLine(month, 1997), 7, 47));
    ScriptedBackend backend(Today(2026, 12, 13));
    backend.Keys("x");
    EXPECT_EQ(Run(backend), Next::kDesktop);
    EXPECT_EQ(test::RowBytes(Screen(), 12, 28, 16), "Error 9 occured!");
    EXPECT_EQ(prog.ViewMonth, 3);
  }
}

TEST_F(MonthViewTest, ShowEntryStartsWithoutNotes) {
  Use("V", 3, 1997);
  WriteFileBytes("MAR97.cal", NotesFile(FirstLine(3, 1997), 7, 47, {{{10, 10}, 'Z'}}));
  ScriptedBackend backend(Today(2026, 12, 13));
  EXPECT_FALSE(Run(backend, Next::kMonthShow).has_value());
  EXPECT_NE(Row(3).find("MARCH 1997"), std::string::npos);
  EXPECT_EQ(test::RowBytes(Screen(), 10, 10, 1), " ");
}

TEST_F(MonthViewTest, PrintedPageOn43Rows) {
  Use("E", 3, 1997);  // frame on rows 2..42
  WriteFileBytes("MAR97.cal", NotesFile(FirstLine(3, 1997), 7, 41, {{{10, 4}, 'N'}}));
  ScriptedBackend backend(Today(2026, 12, 13));
  backend.Keys("p");
  EXPECT_FALSE(Run(backend).has_value());
  const std::vector<std::string> lines = Lines(backend.Printed());
  ASSERT_EQ(lines.size(), 44u);
  EXPECT_EQ(lines[0].substr(0, 3), " \xC9\xCD");  // the frame's top, not screen row 1
  EXPECT_EQ(lines[0].size(), 79u);
  EXPECT_EQ(lines[8][3], 'N');                 // screen row 10
  EXPECT_EQ(lines[40].substr(0, 2), " \xC8");  // screen row 42
  EXPECT_EQ(lines[41], "");
  EXPECT_EQ(lines[42], "");
  EXPECT_EQ(lines[43], "\x0c");
  EXPECT_EQ(backend.Printed().substr(backend.Printed().size() - 3), "\x0c\r\n");
}

TEST_F(MonthViewTest, PrinterFaultReachesTheGeneralMessage) {
  Use("V", 3, 1997);
  ScriptedBackend backend(Today(2026, 12, 13));
  backend.SetPrintError(25);
  backend.Keys("P").Keys("x");
  EXPECT_EQ(Run(backend), Next::kDesktop);
  EXPECT_EQ(test::RowBytes(Screen(), 12, 31, 13), "Device fault!");
}

TEST_F(MonthViewTest, AHangUpWhileEditingSavesTheNotes) {
  Use("V", 5, 2005);
  ScriptedBackend backend(Today(2026, 12, 13, false));
  backend.Enter().Keys("Hi").Close();
  console_.emplace(backend, backend, "");
  prog.UseConsole(*console_);
  ResetMouse(*console_);
  EXPECT_THROW(MonthView(prog, Next::kMonth), DisplayClosed);
  const std::vector<std::string> lines = Lines(ReadFileBytes("MAY05.cal"));
  ASSERT_EQ(lines.size(), 1u + 44 * 76);
  EXPECT_EQ(lines[1 + (25 - 6) * 76 + (40 - 3)], "H");
}

// A write that fails part way is reported, the notes saved before stay whole, and the typing
// stays on screen until the user gives it up.
TEST_F(MonthViewTest, FailedSaveKeepsThePreviousFile) {
  Use("V", 5, 2005);
  const std::string old_notes = NotesFile(FirstLine(5, 2005), 6, 49, {{{30, 30}, 'K'}});
  WriteFileBytes("MAY05.cal", old_notes);

  ScriptedBackend backend(Today(2026, 12, 13, false));
  backend.Enter().Keys("new").Esc().Keys("x");  // the save fails; past the message
  backend.Esc().Keys("x").Keys("y");            // leaving fails again; give the notes up
  console_.emplace(backend, backend, "");
  prog.UseConsole(*console_);
  ResetMouse(*console_);

  // Files may grow to 100 bytes only while the view runs.
  rlimit old_limit{};
  ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &old_limit), 0);
  auto old_handler = std::signal(SIGXFSZ, SIG_IGN);
  rlimit small = old_limit;
  small.rlim_cur = 100;
  ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
  std::optional<Next> result;
  const bool ran_out = test::RunUntilScriptEnd([&] { result = MonthView(prog, Next::kMonth); });
  setrlimit(RLIMIT_FSIZE, &old_limit);
  std::signal(SIGXFSZ, old_handler);

  EXPECT_FALSE(ran_out);
  EXPECT_EQ(result, Next::kDesktop);
  EXPECT_EQ(console_->Screen().rows, 25);
  EXPECT_EQ(backend.Tones().size(), 2u);
  EXPECT_EQ(test::RowBytes(Screen(), 12, 20, 38), "Not saved! Leave without saving (Y/N)?");
  EXPECT_EQ(ReadFileBytes("MAY05.cal"), old_notes);
  int entries = 0;
  for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator(dir_.path()))
    ++entries;
  EXPECT_EQ(entries, 1);  // no temporary file left behind
}

}  // namespace
}  // namespace quilto
