#include "calendar/planner.h"

#include <gtest/gtest.h>

#include <optional>

#include "calendar/sheet_script.h"
#include "calendar/sheet_view.h"
#include "support/program_fixture.h"
#include "support/scratch_dir.h"
#include "support/screen_dump.h"

namespace quilto {
namespace {

using test::CrLfLines;
using test::FileExists;
using test::MoveEditorTo;
using test::ReadFileBytes;
using test::RowBytes;
using test::ScratchDir;
using test::SheetFile;
using test::SheetLine;
using test::SheetSession;
using test::WriteFileBytes;

const std::string kToday = "12-13-2026";  // the scripted clock's date, a Sunday
const std::string kTodayFile = "SUN1213.cal";
const std::string kOtherFile = "MON1214.cal";

void SelectToday(Program& prog) {
  prog.PlannerDayName = "SUNDAY";
  prog.PlannerDateText = kToday;
  prog.PlannerFileName = kTodayFile;
}

void SelectMonday(Program& prog) {
  prog.PlannerDayName = "MONDAY";
  prog.PlannerDateText = "12-14-2026";
  prog.PlannerFileName = kOtherFile;
}

// Runs the planner; nothing when the script ran out while it waited, else where it went.
std::optional<Next> RunPlanner(Program& prog, bool at_draw = false) {
  try {
    return DailyPlanner(prog, at_draw);
  } catch (const ScriptEnd&) {
    return std::nullopt;
  }
}

char ScreenChar(const Console& con, int row, int col) {
  return static_cast<char>(con.Screen().At(row, col).ch);
}

class PlannerTest : public test::ProgramTest {
 protected:
  void Prepare(const std::string& display_kind) {
    test::PrepareSheetGlobals(prog, display_kind);
    SelectMonday(prog);
  }
  ScratchDir dir_;
};

TEST_F(PlannerTest, FormsOnBothHeights) {
  struct Case {
    const char* display_kind;
    bool today;
    bool typed;  // a day file with text over an hour line, a separator and the last column
    const char* golden;
  };
  const Case cases[] = {{"V", true, true, "planner/sunday_today_50.txt"},
                        {"E", false, false, "planner/monday_empty_43.txt"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.golden);
    ScratchDir dir;
    Prepare(c.display_kind);
    if (c.today) SelectToday(prog);
    if (c.typed) {
      WriteFileBytes(prog.PlannerFileName,
                     SheetFile(prog.SheetBottomRow,
                               {{{6, 10}, "D"}, {{6, 11}, "r"}, {{9, 40}, "+"}, {{12, 78}, "@"}}));
    }
    SheetSession s(prog);
    EXPECT_FALSE(RunPlanner(prog).has_value());
    test::ExpectGolden(c.golden, test::DumpText(s.con.Screen()) + test::DumpColors(s.con.Screen()));
  }
}

TEST_F(PlannerTest, DayWithoutFileShowsEmptyFormAndLeavingCreatesNoFile) {
  Prepare("V");
  SheetSession s(prog);
  s.backend.Esc();
  EXPECT_EQ(RunPlanner(prog), Next::kDesktop);
  EXPECT_EQ(prog.ErrorTag, TrapTag::kDate3);
  EXPECT_TRUE(s.backend.Tones().empty()) << "a missing day file is not reported";
  EXPECT_EQ(RowBytes(s.con.Screen(), 6, 1, 80), " \xBA 8:00 \xBA" + std::string(69, ' ') + "\xBA ");
  EXPECT_FALSE(FileExists(kOtherFile));
}

TEST_F(PlannerTest, EditingWithoutTypingDeletesTheFileWhenNothingIsLeft) {
  // Without a file, and with a file whose cells were only blanked (they read back empty): both
  // saves find nothing typed and leave no file behind.
  for (bool blank_file : {false, true}) {
    SCOPED_TRACE(blank_file ? "blanked file" : "no file");
    ScratchDir dir;
    Prepare("V");
    if (blank_file) WriteFileBytes(kOtherFile, SheetFile(48, {{{6, 10}, " "}, {{7, 20}, " "}}));
    SheetSession s(prog);
    s.backend.Enter().Esc();
    EXPECT_FALSE(RunPlanner(prog).has_value());
    EXPECT_FALSE(FileExists(kOtherFile));
  }
}

TEST_F(PlannerTest, OneTypedCharacterIsSavedOnItsLineAndReadsBack) {
  struct Case {
    const char* display_kind;
    std::size_t lines;
  };
  for (const Case& c : {Case{"V", 3312}, Case{"E", 2760}}) {
    SCOPED_TRACE(c.display_kind);
    ScratchDir dir;
    Prepare(c.display_kind);
    SheetSession s(prog);
    s.backend.Enter();
    MoveEditorTo(prog, s.backend, 6, 10);
    s.backend.Keys("x").Esc();
    EXPECT_FALSE(RunPlanner(prog).has_value());

    const std::string bytes = ReadFileBytes(kOtherFile);
    ASSERT_EQ(bytes.substr(bytes.size() - 2), "\r\n");
    const std::vector<std::string> lines = CrLfLines(bytes);
    ASSERT_EQ(lines.size(), c.lines);
    for (int n = 1; n <= static_cast<int>(lines.size()); ++n) {
      std::string expected;
      if (n == SheetLine(6, 10)) expected = "x";
      if (n > SheetLine(6, 10) && n <= SheetLine(6, 75)) expected = " ";
      ASSERT_EQ(lines[n - 1], expected) << "line " << n;
    }
    EXPECT_EQ(SheetLine(6, 10), 346);

    // The view drew the saved day again after editing.
    EXPECT_EQ(ScreenChar(s.con, 6, 10), 'x');

    Sheet cells = MakeViewSheet(prog);
    ReadSheetFile(prog, kOtherFile, cells);
    for (int row = 0; row <= prog.ScreenRows; ++row) {
      for (int col = 0; col <= 79; ++col) {
        EXPECT_EQ(cells[row][col], row == 6 && col == 10 ? "x" : "") << row << "," << col;
      }
    }
  }
}

TEST_F(PlannerTest, TypingAtTheTopRightIsDrawnAndPrintedInTheFirstLine) {
  Prepare("V");
  SheetSession s(prog);
  s.backend.Enter();
  MoveEditorTo(prog, s.backend, 1, 78);
  s.backend.Keys("#").Esc().Keys("P");
  EXPECT_FALSE(RunPlanner(prog).has_value());
  EXPECT_EQ(ScreenChar(s.con, 1, 78), '#');
  const std::vector<std::string> printed = CrLfLines(s.backend.Printed());
  ASSERT_EQ(printed.size(), 51u);
  EXPECT_EQ(printed[0], "         DAILY PLANNER" + std::string(55, ' ') + "#" + " ");
  EXPECT_EQ(printed[50], "\x0c");
}

TEST_F(PlannerTest, TypingUnderTheTitleIsHiddenOnScreenButPrinted) {
  Prepare("V");
  SelectToday(prog);
  SheetSession s(prog);
  s.backend.Enter();
  MoveEditorTo(prog, s.backend, 3, 12);
  s.backend.Keys("Z").Esc().Keys("P");
  EXPECT_FALSE(RunPlanner(prog).has_value());
  EXPECT_EQ(RowBytes(s.con.Screen(), 3, 10, 19), " SUNDAY 12-13-2026 ");
  const std::vector<std::string> printed = CrLfLines(s.backend.Printed());
  ASSERT_GE(printed.size(), 3u);
  EXPECT_EQ(printed[2].substr(9, 19), " SZNDAY 12-13-2026 ");
  EXPECT_TRUE(FileExists(kTodayFile));
}

TEST_F(PlannerTest, TitleIsMarkedMoreStronglyOnToday) {
  struct Case {
    bool today;
    int row;  // title row on the chosen height
    const char* display_kind;
  };
  for (const Case& c :
       {Case{true, 3, "V"}, Case{false, 3, "V"}, Case{true, 4, "E"}, Case{false, 4, "E"}}) {
    SCOPED_TRACE(std::string(c.display_kind) + (c.today ? " today" : " other day"));
    ScratchDir dir;
    Prepare(c.display_kind);
    if (c.today) SelectToday(prog);
    prog.colors.MarkColor = 13;
    prog.colors.MarkBackColor = 5;
    SheetSession s(prog);
    EXPECT_FALSE(RunPlanner(prog).has_value());
    const int back = c.today ? 5 : prog.colors.BackColor;
    const int title_length = static_cast<int>(prog.PlannerDayName.size()) + 13;
    for (int col = 10; col < 10 + title_length; ++col) {
      EXPECT_EQ(s.con.Screen().At(c.row, col).fg, 13) << col;
      EXPECT_EQ(s.con.Screen().At(c.row, col).bg, back) << col;
    }
    const Cell after = s.con.Screen().At(c.row, 10 + title_length);
    EXPECT_EQ(after.fg, prog.colors.FrameColor);
    EXPECT_EQ(after.bg, prog.colors.BackColor);
  }
}

TEST_F(PlannerTest, PrintingSendsEveryScreenRowThenAFormFeed) {
  struct Case {
    const char* display_kind;
    const char* key;
    std::size_t form_lines;
  };
  for (const Case& c : {Case{"E", "P", 40}, Case{"E", "p", 40}, Case{"V", "P", 49}}) {
    SCOPED_TRACE(std::string(c.display_kind) + c.key);
    ScratchDir dir;
    Prepare(c.display_kind);
    SheetSession s(prog);
    s.backend.Keys(c.key);
    EXPECT_FALSE(RunPlanner(prog).has_value());
    const std::vector<std::string> printed = CrLfLines(s.backend.Printed());
    ASSERT_EQ(printed.size(), static_cast<std::size_t>(prog.ScreenRows) + 1);
    for (std::size_t i = 0; i < printed.size() - 1; ++i) {
      EXPECT_EQ(printed[i].empty(), i >= c.form_lines) << "printed line " << i + 1;
    }
    EXPECT_EQ(printed.back(), "\x0c");
    // The first hour line, label and frame in code page 437.
    const std::size_t first_hour = prog.ScreenRows == 50 ? 5 : 4;
    EXPECT_EQ(printed[first_hour], " \xBA 8:00 \xBA" + std::string(69, ' ') + "\xBA");
  }
}

TEST_F(PlannerTest, AnyOtherInputLeaves) {
  struct Case {
    const char* name;
    void (*script)(ScriptedBackend&);
  };
  const Case cases[] = {
      {"Esc", [](ScriptedBackend& b) { b.Esc(); }},
      {"Down arrow", [](ScriptedBackend& b) { b.Ext(keys::kDown); }},
      {"Left arrow", [](ScriptedBackend& b) { b.Ext(keys::kLeft); }},
      {"letter", [](ScriptedBackend& b) { b.Keys("q"); }},
      {"right click", [](ScriptedBackend& b) { b.RightClick(30, 10); }},
      {"left click on the bottom line", [](ScriptedBackend& b) { b.Click(30, 49); }},
      {"Enter below the sheet", [](ScriptedBackend& b) { b.Move(30, 50).Enter(); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ScratchDir dir;
    Prepare("V");
    SheetSession s(prog, true);
    c.script(s.backend);
    EXPECT_EQ(RunPlanner(prog), Next::kDesktop);
    EXPECT_TRUE(s.backend.Printed().empty());
    EXPECT_FALSE(FileExists(kOtherFile));
  }
}

TEST_F(PlannerTest, LeavingReturnsToWhereThePlannerWasOpenedFrom) {
  for (int from_month : {1, 0}) {
    SCOPED_TRACE(from_month);
    ScratchDir dir;
    Prepare("V");
    prog.ReturnToMonth = from_month;
    SheetSession s(prog);
    s.backend.Esc();
    EXPECT_EQ(RunPlanner(prog), from_month ? Next::kMonth : Next::kDesktop);
    EXPECT_EQ(prog.ReturnToMonth, 0);
  }
}

TEST_F(PlannerTest, LeftClickOnTheSheetEditsFromTheClickedCell) {
  Prepare("V");
  SheetSession s(prog, true);
  s.backend.Click(20, 7).Keys("k").Esc();
  EXPECT_FALSE(RunPlanner(prog).has_value());
  const std::vector<std::string> lines = CrLfLines(ReadFileBytes(kOtherFile));
  ASSERT_EQ(lines.size(), 3312u);
  EXPECT_EQ(lines[SheetLine(7, 20) - 1], "k");
}

// Enter and a left click edit while the pointer is on the sheet's last row and leave from the
// row below it, on both screen heights.
TEST_F(PlannerTest, EnterOrClickEditsDownToTheSheetsLastRow) {
  struct Case {
    const char* display_kind;
    bool click;  // else Enter with the pointer resting there
    int row;
    bool edits;
  };
  const Case cases[] = {
      {"V", true, 48, true},   {"V", true, 49, false},  {"V", false, 48, true},
      {"V", false, 49, false}, {"E", true, 40, true},   {"E", true, 41, false},
      {"E", false, 40, true},  {"E", false, 41, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message()
                 << c.display_kind << (c.click ? " click" : " Enter") << " row " << c.row);
    ScratchDir dir;
    Prepare(c.display_kind);
    SheetSession s(prog, true);
    if (c.click) {
      s.backend.Click(20, c.row);
    } else {
      s.backend.Move(20, c.row).Enter();
    }
    s.backend.Keys("k").Esc();
    const std::optional<Next> result = RunPlanner(prog);
    if (c.edits) {
      EXPECT_FALSE(result.has_value());
      const std::vector<std::string> lines = CrLfLines(ReadFileBytes(kOtherFile));
      ASSERT_EQ(lines.size(), static_cast<std::size_t>(prog.SheetBottomRow) * 69);
      EXPECT_EQ(lines[SheetLine(c.row, 20) - 1], "k");
    } else {
      EXPECT_EQ(result, Next::kDesktop);
      EXPECT_FALSE(FileExists(kOtherFile));
    }
  }
}

// A day typed on the 50-row screen and opened on the 43-row one: each text beside its own hour
// (by hour band), none over another band's rule; the rows this screen has not (the half line
// above each band's first hour) are kept, not shown, and the file keeps its height.
TEST_F(PlannerTest, TallScreenFileOnTheShortScreenShowsEachTextAtItsHour) {
  Prepare("E");
  WriteFileBytes(kOtherFile, SheetFile(48, {{{1, 10}, "A"},
                                            {{6, 10}, "B"},
                                            {{19, 10}, "R"},
                                            {{20, 10}, "H"},
                                            {{31, 10}, "L"},
                                            {{45, 20}, "C"}}));
  SheetSession s(prog);
  s.backend.Keys("P").Enter().Esc();
  EXPECT_FALSE(RunPlanner(prog).has_value());
  EXPECT_EQ(ScreenChar(s.con, 2, 10), 'A') << "the heading is a row lower";
  EXPECT_EQ(ScreenChar(s.con, 6, 10), 'B') << "the first hour";
  EXPECT_EQ(ScreenChar(s.con, 17, 10), 'R') << "the same band's rule";
  EXPECT_EQ(ScreenChar(s.con, 26, 10), 'L') << "the 11th hour row, not the 12th";

  const std::vector<std::string> printed = CrLfLines(s.backend.Printed());
  ASSERT_EQ(printed.size(), 44u);
  EXPECT_EQ(printed[0][9], 'A');
  EXPECT_EQ(printed[4][9], 'B');  // row 6 shows print-image line 5 on this screen

  const std::vector<std::string> saved = CrLfLines(ReadFileBytes(kOtherFile));
  ASSERT_EQ(saved.size(), 3312u) << "written for the height it was made on";
  for (const auto& [row, col, text] :
       std::vector<std::tuple<int, int, std::string>>{{1, 10, "A"},
                                                      {6, 10, "B"},
                                                      {19, 10, "R"},
                                                      {20, 10, "H"},
                                                      {31, 10, "L"},
                                                      {45, 20, "C"}}) {
    EXPECT_EQ(saved[SheetLine(row, col) - 1], text) << "row " << row;
  }
}

TEST_F(PlannerTest, TextTypedOnEitherHeightSurvivesSavingOnTheOther) {
  // Typed on the first height, then at row 31 on the other: each is saved at the row of the
  // file's own height that belongs to the same hour.
  for (const char* first : {"V", "E"}) {
    SCOPED_TRACE(first);
    ScratchDir dir;
    const bool tall_first = std::string(first) == "V";
    Prepare(first);
    {
      SheetSession s(prog);
      s.backend.Enter();
      MoveEditorTo(prog, s.backend, tall_first ? 46 : 40, 12);
      s.backend.Keys("a").Esc();
      EXPECT_FALSE(RunPlanner(prog).has_value());
    }
    Prepare(tall_first ? "E" : "V");
    {
      SheetSession s(prog);
      s.backend.Enter();
      MoveEditorTo(prog, s.backend, 31, 15);
      s.backend.Keys("b").Esc();
      EXPECT_FALSE(RunPlanner(prog).has_value());
    }
    const std::vector<std::string> saved = CrLfLines(ReadFileBytes(kOtherFile));
    ASSERT_EQ(saved.size(), tall_first ? 3312u : 2760u);
    EXPECT_EQ(saved[SheetLine(tall_first ? 46 : 40, 12) - 1], "a");
    EXPECT_EQ(saved[SheetLine(tall_first ? 37 : 26, 15) - 1], "b");
  }
}

// Text typed on the 50-row screen on a row a 43-row file has none of is not lost: the file takes
// the 50-row height, its text moved to the rows of the same hours.
TEST_F(PlannerTest, TextOnARowTheFileHasNotMakesTheFileTall) {
  Prepare("V");
  WriteFileBytes(kOtherFile, SheetFile(40, {{{26, 10}, "L"}}));
  SheetSession s(prog);
  s.backend.Enter();
  MoveEditorTo(prog, s.backend, 30, 12);  // the half line above a band's first hour
  s.backend.Keys("h").Esc();
  EXPECT_FALSE(RunPlanner(prog).has_value());
  const std::vector<std::string> saved = CrLfLines(ReadFileBytes(kOtherFile));
  ASSERT_EQ(saved.size(), 3312u);
  EXPECT_EQ(saved[SheetLine(31, 10) - 1], "L");
  EXPECT_EQ(saved[SheetLine(30, 12) - 1], "h");
}

TEST_F(PlannerTest, ShortFileIsReportedAndLeftAlone) {
  Prepare("V");
  // 39 rows fit neither screen height (48 and 40 do).
  const std::string short_file = SheetFile(39, {{{6, 10}, "x"}});
  WriteFileBytes(kOtherFile, short_file);
  SheetSession s(prog);
  s.backend.Esc();
  EXPECT_EQ(RunPlanner(prog), Next::kDesktop);
  EXPECT_EQ(RowBytes(s.con.Screen(), 12, 28, 17), "Error 62 occured!");
  ASSERT_EQ(s.backend.Tones().size(), 1u);
  EXPECT_EQ(s.backend.Tones()[0], std::make_pair(500, 3));
  EXPECT_EQ(ReadFileBytes(kOtherFile), short_file);
}

TEST_F(PlannerTest, PrinterFailureReachesTheGeneralMessage) {
  Prepare("V");
  SheetSession s(prog);
  s.backend.SetPrintError(25);
  s.backend.Keys("P").Esc();
  EXPECT_EQ(RunPlanner(prog), Next::kDesktop);
  EXPECT_EQ(RowBytes(s.con.Screen(), 12, 31, 13), "Device fault!");
}

TEST_F(PlannerTest, FailedSaveKeepsTheTextUntilASaveSucceedsOrTheUserGivesItUp) {
  // The day file's folder is missing: reading shows the day empty, as for any missing file; the
  // save that cannot create the file is reported and the view shows the typing again.
  Prepare("V");
  prog.PlannerFileName = "gone/" + kOtherFile;
  {
    SheetSession s(prog);
    s.backend.Enter();
    MoveEditorTo(prog, s.backend, 6, 10);
    s.backend.Keys("x").Esc();  // the save fails: message
    s.backend.Key(" ");         // past the message: the view, with the x still there
    EXPECT_FALSE(RunPlanner(prog).has_value());
    EXPECT_EQ(ScreenChar(s.con, 6, 10), 'x');
    ASSERT_EQ(s.backend.Tones().size(), 1u);
  }
  {
    // Leaving retries the save; when that fails too, only Y gives the text up.
    SheetSession s(prog);
    s.backend.Enter();
    MoveEditorTo(prog, s.backend, 6, 10);
    s.backend.Keys("x").Esc().Key(" ");  // failed save, back in the view
    s.backend.Esc().Key(" ");            // leave: the retry fails, message
    s.backend.Key("n");                  // stay
    EXPECT_FALSE(RunPlanner(prog).has_value());
    EXPECT_EQ(ScreenChar(s.con, 6, 10), 'x');
  }
  {
    SheetSession s(prog);
    s.backend.Enter();
    MoveEditorTo(prog, s.backend, 6, 10);
    s.backend.Keys("x").Esc().Key(" ").Esc().Key(" ");
    s.backend.Key("y");
    EXPECT_EQ(RunPlanner(prog), Next::kDesktop);
    EXPECT_EQ(RowBytes(s.con.Screen(), 12, 20, 38), "Not saved! Leave without saving (Y/N)?");
  }
  EXPECT_FALSE(FileExists("gone"));
  // Once the folder is there, leaving saves what was typed.
  std::filesystem::create_directory("gone");
  SheetSession s(prog);
  s.backend.Enter();
  MoveEditorTo(prog, s.backend, 6, 10);
  s.backend.Keys("x").Esc();
  EXPECT_FALSE(RunPlanner(prog).has_value());
  EXPECT_EQ(CrLfLines(ReadFileBytes("gone/" + kOtherFile))[SheetLine(6, 10) - 1], "x");
}

TEST_F(PlannerTest, AHangUpWhileEditingSavesWhatWasTyped) {
  Prepare("V");
  SheetSession s(prog);
  s.backend.Enter();
  MoveEditorTo(prog, s.backend, 6, 10);
  s.backend.Keys("hi").Close();
  EXPECT_THROW(RunPlanner(prog), DisplayClosed);
  const std::vector<std::string> lines = CrLfLines(ReadFileBytes(kOtherFile));
  ASSERT_GE(lines.size(), static_cast<std::size_t>(SheetLine(6, 11))) << "the day was not saved";
  EXPECT_EQ(lines[SheetLine(6, 11) - 1], "i");
}

TEST_F(PlannerTest, EnteringAtTheDrawingStepShowsTheDayEmpty) {
  Prepare("V");
  WriteFileBytes(kOtherFile, SheetFile(48, {{{6, 10}, "x"}}));
  SheetSession s(prog);
  EXPECT_FALSE(RunPlanner(prog, true).has_value());
  EXPECT_EQ(ScreenChar(s.con, 6, 10), ' ');
  EXPECT_EQ(prog.ErrorTag, TrapTag::kDate3);
}

}  // namespace
}  // namespace quilto
