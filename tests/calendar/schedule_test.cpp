/*
 * Tests for the weekly schedule sheet. Each case prepares the program for one screen height ("V",
 * whose sheet ends at row 48, or "E"), scripts keys and mouse events through a SheetSession, runs
 * WeeklySchedule, then checks the console cells, the printer bytes and week.cal. Every case runs
 * in its own ScratchDir, so no file carries over from one case to the next.
 */
#include "calendar/schedule.h"

#include <gtest/gtest.h>

#include <optional>

#include "calendar/sheet_script.h"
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

// An empty result means the script ran out while the schedule was still waiting for input
// (ScriptEnd). Otherwise the result is where the schedule went on leaving.
std::optional<Next> RunSchedule(Program& prog, bool at_draw = false) {
  try {
    return WeeklySchedule(prog, at_draw);
  } catch (const ScriptEnd&) {
    return std::nullopt;
  }
}

class ScheduleTest : public test::ProgramTest {
 protected:
  void Prepare(const std::string& display_kind) { test::PrepareSheetGlobals(prog, display_kind); }
  // A fixture-wide scratch directory; cases that loop open their own ScratchDir for each pass.
  ScratchDir dir_;
};

TEST_F(ScheduleTest, FormsOnBothHeights) {
  struct Case {
    const char* display_kind;
    bool typed;  // text over a day column, a divider and a separator
    const char* golden;
  };
  // The goldens hold the screen text followed by its colours, one for each height.
  const Case cases[] = {{"V", true, "schedule/typed_50.txt"},
                        {"E", false, "schedule/empty_43.txt"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.golden);
    ScratchDir dir;
    Prepare(c.display_kind);
    if (c.typed) {
      WriteFileBytes("week.cal",
                     SheetFile(prog.SheetBottomRow,
                               {{{6, 24}, "G"}, {{6, 25}, "y"}, {{6, 37}, "m"}, {{14, 51}, "*"}}));
    }
    SheetSession s(prog);
    EXPECT_FALSE(RunSchedule(prog).has_value());
    test::ExpectGolden(c.golden, test::DumpText(s.con.Screen()) + test::DumpColors(s.con.Screen()));
  }
}

TEST_F(ScheduleTest, TypingOverADividerReplacesItOnScreenInPrintAndFile) {
  Prepare("V");
  SheetSession s(prog);
  s.backend.Enter();
  MoveEditorTo(prog, s.backend, 6, 23);
  // Enter starts editing, Esc ends it and saves, and P prints the redrawn sheet.
  s.backend.Keys("!").Esc().Keys("P");
  EXPECT_FALSE(RunSchedule(prog).has_value());

  EXPECT_EQ(s.con.Screen().At(6, 23).ch, '!');
  EXPECT_EQ(s.con.Screen().At(6, 23).fg, prog.colors.TextColor);
  EXPECT_EQ(s.con.Screen().At(6, 37).ch, 0xB3) << "the next divider stays";

  const std::vector<std::string> printed = CrLfLines(s.backend.Printed());
  ASSERT_EQ(printed.size(), 51u);
  EXPECT_EQ(printed[5].substr(0, 23), " \xBA 8:00 \xBA             !");

  const std::vector<std::string> lines = CrLfLines(ReadFileBytes("week.cal"));
  ASSERT_EQ(lines.size(), 3312u);
  EXPECT_EQ(SheetLine(6, 23), 359);
  EXPECT_EQ(lines[358], "!");
}

TEST_F(ScheduleTest, PrintoutHasEveryScreenRowThenAFormFeed) {
  for (const char* display_kind : {"V", "E"}) {
    SCOPED_TRACE(display_kind);
    ScratchDir dir;
    Prepare(display_kind);
    SheetSession s(prog);
    s.backend.Keys("p");
    EXPECT_FALSE(RunSchedule(prog).has_value());
    const std::vector<std::string> printed = CrLfLines(s.backend.Printed());
    // One printed line for each screen row, plus a last line holding only the form feed.
    ASSERT_EQ(printed.size(), static_cast<std::size_t>(prog.ScreenRows) + 1);
    EXPECT_EQ(printed[0], "         WEEKLY SCHEDULE" + std::string(55, ' '));
    EXPECT_EQ(printed[2],
              "        \xBA     MON     \xB3     TUE     \xB3     WED     \xB3     THU     \xB3"
              "     FRI     \xBA");
    EXPECT_EQ(printed.back(), "\x0c");
  }
}

TEST_F(ScheduleTest, BlankedWeekKeepsItsFileUntilSavedAgain) {
  Prepare("V");
  WriteFileBytes("week.cal", SheetFile(48, {{{6, 23}, "!"}}));
  SheetSession s(prog);
  s.backend.Enter();
  MoveEditorTo(prog, s.backend, 6, 23);
  // Del blanks the cell. The save writes it as a single space, so the file survives this first
  // save.
  s.backend.Ext(keys::kDel).Esc();
  EXPECT_FALSE(RunSchedule(prog).has_value());
  // A blanked cell still counts as text when saved.
  const std::vector<std::string> lines = CrLfLines(ReadFileBytes("week.cal"));
  ASSERT_EQ(lines.size(), 3312u);
  EXPECT_EQ(lines[358], " ");

  // Saving again with nothing typed: the blank read back as empty, so nothing counts as text and
  // the file is removed.
  SheetSession again(prog);
  again.backend.Enter().Esc();
  EXPECT_FALSE(RunSchedule(prog).has_value());
  EXPECT_FALSE(FileExists("week.cal"));
}

TEST_F(ScheduleTest, WithoutFileTheEmptyWeekIsShownAndLeavingCreatesNoFile) {
  Prepare("V");
  SheetSession s(prog);
  s.backend.Esc();
  EXPECT_EQ(RunSchedule(prog), Next::kDesktop);
  // A missing week file makes no tone and no message; only the error tag is left set.
  EXPECT_EQ(prog.ErrorTag, TrapTag::kDate2);
  EXPECT_TRUE(s.backend.Tones().empty());
  EXPECT_FALSE(FileExists("week.cal"));
}

TEST_F(ScheduleTest, LeavingAlwaysGoesToTheDesktop) {
  struct Case {
    const char* name;
    void (*script)(ScriptedBackend&);
  };
  // Rows 49 and 50 lie below the 48-row sheet, so a click or Enter there leaves instead of
  // editing.
  const Case cases[] = {
      {"Up arrow", [](ScriptedBackend& b) { b.Ext(keys::kUp); }},
      {"Esc", [](ScriptedBackend& b) { b.Esc(); }},
      {"right click", [](ScriptedBackend& b) { b.RightClick(40, 20); }},
      {"left click below the sheet", [](ScriptedBackend& b) { b.Click(40, 50); }},
      {"left click on the bottom line", [](ScriptedBackend& b) { b.Click(40, 49); }},
      {"Enter below the sheet", [](ScriptedBackend& b) { b.Move(40, 49).Enter(); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ScratchDir dir;
    Prepare("V");
    // The schedule neither uses nor clears this flag; the check below shows it is kept.
    prog.ReturnToMonth = 1;  // only the planner goes back to the month view
    SheetSession s(prog, true);
    c.script(s.backend);
    EXPECT_EQ(RunSchedule(prog), Next::kDesktop);
    EXPECT_EQ(prog.ReturnToMonth, 1);
    EXPECT_FALSE(FileExists("week.cal"));
  }
}

TEST_F(ScheduleTest, ShortFileIsReportedAndLeftAlone) {
  Prepare("V");
  // The short file is neither shown nor rewritten; its bytes must match exactly after leaving.
  const std::string short_file = SheetFile(41, {{{6, 23}, "!"}});  // fits neither height
  WriteFileBytes("week.cal", short_file);
  SheetSession s(prog);
  s.backend.Esc();
  EXPECT_EQ(RunSchedule(prog), Next::kDesktop);
  // The error message is drawn from column 28 of row 12.
  EXPECT_EQ(RowBytes(s.con.Screen(), 12, 28, 17), "Error 62 occured!");
  EXPECT_EQ(ReadFileBytes("week.cal"), short_file);
}

// The 43-row screen shows the heading (the date row with it) a row lower and each band's rows
// beside its own hours; a file written on the 50-row screen keeps that height.
TEST_F(ScheduleTest, TallScreenFileOnTheShortScreenShowsEveryRowItHas) {
  Prepare("E");
  // The file is written for the 50-row screen. The 43-row screen shows row 1 at row 2, row 3 at
  // row 4, and row 6 unmoved, yet saves the file at 48 rows.
  WriteFileBytes("week.cal", SheetFile(48, {{{1, 30}, "T"}, {{3, 30}, "D"}, {{6, 23}, "!"}}));
  SheetSession s(prog);
  s.backend.Enter().Esc();
  EXPECT_FALSE(RunSchedule(prog).has_value());
  EXPECT_EQ(s.con.Screen().At(2, 30).ch, 'T');
  EXPECT_EQ(s.con.Screen().At(4, 30).ch, 'D') << "the date row";
  EXPECT_EQ(s.con.Screen().At(6, 23).ch, '!');
  const std::vector<std::string> saved = CrLfLines(ReadFileBytes("week.cal"));
  ASSERT_EQ(saved.size(), 3312u) << "written for the height it was made on";
  EXPECT_EQ(saved[SheetLine(1, 30) - 1], "T");
  EXPECT_EQ(saved[SheetLine(3, 30) - 1], "D");
}

}  // namespace
}  // namespace quilto
