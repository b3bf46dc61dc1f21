/*
 * Drives the program's start-up through a scripted display and keyboard. Each test builds a
 * backend, sometimes with a row count or clock, then a Console over it and a Program, and runs
 * RunQuilto. The run either ends with the script's own quit key and gives an exit status, or runs
 * under RunUntilScriptEnd when the desktop is left waiting for keys. Results are read from the
 * Program's fields, the console's screen model, the backend's tones and the settings file in the
 * current folder. Some tests call SetAddressFileNames, SetLayoutFor or DispatchFor directly on the
 * fixture's prog without running the program.
 */
#include "shell/startup.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "base/errors.h"
#include "console/keys.h"
#include "console/script/scripted_backend.h"
#include "program/settings.h"
#include "support/program_fixture.h"
#include "support/run.h"
#include "support/screen_dump.h"

namespace quilto::test {
namespace {

using StartupTest = ProgramTest;

// Changes only the most text rows the scripted terminal offers; the tests use 25 to be refused, 43
// for the short layout and 50 for the tall one.
ScriptedBackend::Options Display(int max_rows) {
  ScriptedBackend::Options options;
  options.max_text_rows = max_rows;
  return options;
}

TEST_F(StartupTest, FirstStartWritesTheDefaultSettingsAndQuitLeavesAPlainScreen) {
  ScriptedBackend backend;
  backend.Key("q");
  Console con(backend, backend, "");
  Program prog(con);
  EXPECT_EQ(RunQuilto(prog), 0);

  // No settings file existed, so this compares what start-up wrote against the defaults byte for
  // byte; the field checks that follow are the values those defaults give.
  EXPECT_EQ(ReadFileBytes(kSettingsFileName), DefaultSettingsBytes());
  EXPECT_EQ(prog.colors.FrameColor, 14);
  EXPECT_EQ(prog.colors.SchemeNumber, 1);
  EXPECT_EQ(prog.PlannerHourLabels[1], " 8:00");
  EXPECT_EQ(prog.PlannerHourLabels[9], "12:00");
  EXPECT_EQ(prog.DisplayKind, "V");
  EXPECT_EQ(prog.ScreenRows, 50);
  EXPECT_EQ(prog.ErrorTag, TrapTag::kScreen);
  EXPECT_EQ(prog.DesktopChoice, "Q");

  const ScreenModel& screen = con.Screen();
  EXPECT_EQ(screen.mode, kTextMode);
  EXPECT_EQ(screen.rows, 25);
  // On quit the screen returns to plain 80 by 25 text. ASSERT, not EXPECT, makes one wrong cell
  // end the test instead of reporting up to 2000 failures.
  for (int row = 1; row <= 25; ++row) {
    for (int col = 1; col <= 80; ++col) {
      ASSERT_EQ(screen.At(row, col), (Cell{' ', 7, 0})) << row << "," << col;
    }
  }
  EXPECT_TRUE(screen.cursor_shown);
  EXPECT_EQ(screen.cursor_first_line, 6);
  EXPECT_EQ(screen.cursor_last_line, 7);
}

TEST_F(StartupTest, ASecondStartReadsTheFileWithoutRewritingIt) {
  std::string settings = DefaultSettingsBytes();
  // Replacing two characters keeps the file's length and layout, so only one field differs from
  // the defaults; the byte comparison below then shows the file was read but not rewritten.
  settings.replace(1, 2, " 3");  // FrameColor 3
  WriteFileBytes(kSettingsFileName, settings);
  ScriptedBackend backend;
  // Esc on the desktop also ends the program with status 0.
  backend.Esc();
  Console con(backend, backend, "");
  Program prog(con);
  EXPECT_EQ(RunQuilto(prog), 0);
  EXPECT_EQ(prog.colors.FrameColor, 3);
  EXPECT_EQ(ReadFileBytes(kSettingsFileName), settings);
}

TEST_F(StartupTest, DesktopShowsWithTheColoursRead) {
  std::string settings = DefaultSettingsBytes();
  settings.replace(1, 2, " 2");  // FrameColor 2
  WriteFileBytes(kSettingsFileName, settings);
  ScriptedBackend backend;
  Console con(backend, backend, "");
  Program prog(con);
  // No key is scripted, so the run is left to end with the script once the desktop is drawn.
  EXPECT_TRUE(RunUntilScriptEnd([&] { RunQuilto(prog); }));
  const ScreenModel& screen = con.Screen();
  EXPECT_EQ(screen.mode, kGraphics640x480);
  // The frame cell at row 1, column 2 takes its foreground from the frame colour just read.
  EXPECT_EQ(screen.At(1, 2).ch, 0xC9);
  EXPECT_EQ(screen.At(1, 2).fg, 2);
}

// 43 rows is fewer than the tall layout needs but enough for the desktop, so start-up takes kind E
// and moves the sheet down one row and up eight.
TEST_F(StartupTest, DisplayWithOnly43Rows) {
  ScriptedBackend backend(Display(43));
  Console con(backend, backend, "");
  Program prog(con);
  EXPECT_TRUE(RunUntilScriptEnd([&] { RunQuilto(prog); }));
  EXPECT_EQ(prog.DisplayKind, "E");
  EXPECT_EQ(prog.ScreenRows, 43);
  EXPECT_EQ(prog.SheetTopRow, 2);
  EXPECT_EQ(prog.SheetBottomRow, 40);
  EXPECT_EQ(con.Screen().mode, kGraphics640x350) << "the desktop uses the 640x350 layout";
}

TEST_F(StartupTest, DisplayWith50RowsTakesTheTallLayout) {
  ScriptedBackend backend(Display(50));
  Console con(backend, backend, "");
  Program prog(con);
  EXPECT_TRUE(RunUntilScriptEnd([&] { RunQuilto(prog); }));
  // The tall layout starts the sheet on row 1 and leaves column margins for the month notes and
  // the sheet.
  EXPECT_EQ(prog.SheetTopRow, 1);
  EXPECT_EQ(prog.SheetBottomRow, 48);
  EXPECT_EQ(prog.month.NoteLeft, 3);
  EXPECT_EQ(prog.month.NoteRight, 78);
  EXPECT_EQ(prog.SheetLeftCol, 10);
  EXPECT_EQ(prog.SheetRightCol, 78);
}

TEST_F(StartupTest, DisplayWithoutTallTextIsRefused) {
  ScriptedBackend backend(Display(25));
  backend.Key("q");  // never read
  Console con(backend, backend, "");
  Program prog(con);
  // The refusal comes before any key is read, which the unread q confirms below, and no display
  // kind is set.
  EXPECT_EQ(RunQuilto(prog), kRefusedExitStatus);
  EXPECT_EQ(prog.DisplayKind, "");
  const ScreenModel& screen = con.Screen();
  EXPECT_EQ(screen.mode, kTextMode);
  EXPECT_EQ(screen.rows, 25);
  const std::string message =
      "Sorry, Quilto requires an EGA or VGA monitor. Try 80x43 or more, or --window.";
  // The message is padded with blanks to the 80-column width, so the whole first row is compared.
  EXPECT_EQ(RowText(screen, 1), message + std::string(80 - message.size(), ' '));
  // Only the one line; the terminal's own explanation goes to the error stream instead.
  for (int row = 2; row <= 25; ++row) EXPECT_EQ(RowText(screen, row), std::string(80, ' ')) << row;
  EXPECT_EQ(screen.cursor_row, 2) << "the message ends with a line end";
  EXPECT_EQ(screen.At(1, 1), (Cell{'S', 7, 0}));
  EXPECT_EQ(screen.At(25, 80).bg, 0);
  EXPECT_FALSE(backend.Exhausted());
}

TEST_F(StartupTest, TruncatedSettingsShowError62ThenTheDesktopIsStillComplete) {
  // The file holds only its first three values, so reading it fails partway.
  WriteFileBytes(kSettingsFileName, " 14            15            1 \r\n");
  ScriptedBackend backend;
  backend.Key("x");  // ends the message
  Console con(backend, backend, "family");
  Program prog(con);
  EXPECT_TRUE(RunUntilScriptEnd([&] { RunQuilto(prog); }));
  // One tone of 500 for 3 marks the general message; the scripted x dismisses it, and start-up
  // then still sets the display, hour labels and address book name from the tail.
  ASSERT_EQ(backend.Tones().size(), 1u) << "the general message, once";
  EXPECT_EQ(backend.Tones().front(), std::make_pair(500, 3));
  // The desktop follows, with everything start-up would have set.
  EXPECT_EQ(con.Screen().mode, kGraphics640x480);
  EXPECT_EQ(prog.DisplayKind, "V");
  EXPECT_EQ(prog.ScreenRows, 50);
  EXPECT_EQ(prog.PlannerHourLabels[1], " 8:00");
  EXPECT_EQ(prog.AddressFileName, "FAMILY.CAL");
  EXPECT_EQ(con.pointer_flags().MousePresent, -1);
  // The short file is left as it was: a failed read does not write the defaults over it.
  EXPECT_EQ(ReadFileBytes(kSettingsFileName), " 14            15            1 \r\n");
}

TEST_F(StartupTest, TruncatedSettingsMessageText) {
  WriteFileBytes(kSettingsFileName, " 14 15 1\r\n");
  ScriptedBackend backend;
  Console con(backend, backend, "");
  Program prog(con);
  EXPECT_TRUE(RunUntilScriptEnd([&] { RunQuilto(prog); }));
  // Reads the 17 characters of row 12 starting at column 28, the length of the expected text.
  EXPECT_EQ(RowBytes(con.Screen(), 12, 28, 17), "Error 62 occured!");
}

TEST_F(StartupTest, CommandTailGivesTheAddressBookNames) {
  // The tail's name part runs up to its first dot and is upper-cased. With no dot it is cut to 8
  // characters (LONGADDRESSBOOK gives LONGADDR), but before a dot it is kept whole. A drive
  // letter, either slash or a parent reference falls back to ADDRESS. A leading dot leaves an
  // empty name, so ".HIDDEN" gives ".CAL".
  const struct {
    const char* tail;
    const char* book;
    const char* labels;
  } cases[] = {
      {"", "ADDRESS.CAL", "ADDRESS.BGR"},
      {"FAMILY", "FAMILY.CAL", "FAMILY.BGR"},
      {"family", "FAMILY.CAL", "FAMILY.BGR"},
      {"WORK.TXT", "WORK.CAL", "WORK.BGR"},
      {"LONGADDRESSBOOK", "LONGADDR.CAL", "LONGADDR.BGR"},
      {"LONGADDRESSBOOK.X", "LONGADDRESSBOOK.CAL", "LONGADDRESSBOOK.BGR"},
      {"C:FAMILY", "ADDRESS.CAL", "ADDRESS.BGR"},
      {"\\BOOKS\\FAMILY", "ADDRESS.CAL", "ADDRESS.BGR"},
      {"BOOKS/FAMILY", "ADDRESS.CAL", "ADDRESS.BGR"},
      {"../FAMILY", "ADDRESS.CAL", "ADDRESS.BGR"},
      {".HIDDEN", ".CAL", ".BGR"},
      {"A.B.C", "A.CAL", "A.BGR"},
      {"MY BOOK", "MY BOOK.CAL", "MY BOOK.BGR"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.tail);
    // Called on the fixture's prog without a run, so each case checks only the naming rule; every
    // case sets both names, so nothing carries over.
    SetAddressFileNames(prog, c.tail);
    EXPECT_EQ(prog.AddressFileName, c.book);
    EXPECT_EQ(prog.LabelFileName, c.labels);
  }
}

TEST_F(StartupTest, StartUpTakesTheNamesFromTheConsolesCommandTail) {
  ScriptedBackend backend;
  backend.Key("Q");
  // Here the tail reaches start-up through the Console's third argument, with an upper-case Q to
  // quit.
  Console con(backend, backend, "WORK.TXT");
  Program prog(con);
  RunQuilto(prog);
  EXPECT_EQ(prog.AddressFileName, "WORK.CAL");
  EXPECT_EQ(prog.LabelFileName, "WORK.BGR");
}

TEST_F(StartupTest, ScreenHeightsSetTheSheetAndNoteRows) {
  const struct {
    const char* kind;
    int rows, sheet_top, sheet_bottom, note_top, note_bottom;
  } cases[] = {{"V", 50, 1, 48, 6, 46}, {"E", 43, 2, 40, 7, 40}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.kind);
    // Resetting between cases keeps values set for V from showing through in the E case.
    prog.ResetState();
    prog.SetLayoutFor(c.kind);
    EXPECT_EQ(prog.ScreenRows, c.rows);
    EXPECT_EQ(prog.SheetTopRow, c.sheet_top);
    EXPECT_EQ(prog.SheetBottomRow, c.sheet_bottom);
    EXPECT_EQ(prog.month.NoteTop, c.note_top);
    EXPECT_EQ(prog.month.NoteBottom, c.note_bottom);
  }
}

TEST(DispatchTest, LettersLeadToTheirViews) {
  const struct {
    const char* choice;
    Next next;
  } cases[] = {{"M", Next::kMonth},   {"W", Next::kSchedule}, {"D", Next::kPlanner},
               {"Y", Next::kYear},    {"A", Next::kAddress},  {"H", Next::kHelp},
               {"Q", Next::kQuit},    {"X", Next::kDesktop},  {"", Next::kDesktop},
               {"m", Next::kDesktop}, {"MQ", Next::kDesktop}};
  // Only a single upper-case letter selects a view; lower case, empty, unknown or longer choices
  // all lead back to the desktop, and W opens the schedule while D opens the planner.
  for (const auto& c : cases) EXPECT_EQ(DispatchFor(c.choice), c.next) << c.choice;
}

TEST_F(StartupTest, DesktopIsPreparedForToday) {
  ScriptedBackend::Options options;
  options.clock = {2024, 3, 6, 9, 30, 0, 0.0};  // Wednesday 6 March 2024
  ScriptedBackend backend(options);
  Console con(backend, backend, "");
  Program prog(con);
  EXPECT_TRUE(RunUntilScriptEnd([&] { RunQuilto(prog); }));
  EXPECT_EQ(prog.ViewMonth, 3);
  EXPECT_EQ(prog.ViewYear, 2024);
  EXPECT_EQ(prog.month.MonthTitle, "MARCH 2024");
  EXPECT_EQ(prog.PlannerDayName, "WEDNESDAY");
  EXPECT_EQ(prog.PlannerDateText, "03-06-2024");
  // The planner file is the weekday's three letters plus month and day: Wednesday 6 March gives
  // WED and 0306.
  EXPECT_EQ(prog.PlannerFileName, "WED0306.cal");
  EXPECT_EQ(prog.ScreenLines.size(), 51u);
}

TEST_F(StartupTest, LeavingAViewShowsTheDesktopAgain) {
  ScriptedBackend backend;
  // Help without a manual: the message, then the desktop; then quit.
  backend.Key("h").Key("x").Key("q");
  Console con(backend, backend, "");
  Program prog(con);
  EXPECT_EQ(RunQuilto(prog), 0);
  EXPECT_TRUE(backend.Exhausted());
  EXPECT_EQ(backend.Tones().size(), 1u);
  EXPECT_EQ(prog.DesktopChoice, "Q");
}

TEST_F(StartupTest, AfterTheAddressBookTheScreenHeightIsBack) {
  ScriptedBackend backend(Display(43));
  backend.Key("a").Esc();
  Console con(backend, backend, "");
  Program prog(con);
  EXPECT_TRUE(RunUntilScriptEnd([&] { RunQuilto(prog); }));
  // After Esc leaves the address book, the desktop is back with 43 rows, the 640x350 mode and no
  // error tag; the visit has made the book's file.
  EXPECT_EQ(prog.DesktopChoice, "A");
  EXPECT_EQ(prog.ScreenRows, 43);
  EXPECT_EQ(prog.ErrorTag, TrapTag::kNone);
  EXPECT_EQ(con.Screen().mode, kGraphics640x350) << "the desktop again";
  EXPECT_TRUE(FileExists("ADDRESS.CAL"));
}

TEST_F(StartupTest, FailureEscapingTheDesktopShowsTheMessageAndTheDesktopAgain) {
  // A folder where the settings file belongs: reading it fails at start-up, and so does
  // saving a colour change on the desktop.
  std::filesystem::create_directory(kSettingsFileName);
  ScriptedBackend backend;
  // Keys in order: x ends the start-up read failure's message, Up changes the frame colour, x ends
  // the failed save's message, and q quits. That gives two tones and status 0.
  backend.Key("x").Ext(keys::kUp).Key("x").Key("q");
  Console con(backend, backend, "");
  Program prog(con);
  EXPECT_EQ(RunQuilto(prog), 0);
  EXPECT_TRUE(backend.Exhausted());
  EXPECT_EQ(backend.Tones().size(), 2u);
  EXPECT_EQ(prog.colors.FrameColor, 15) << "the colours in memory keep the change";
  EXPECT_EQ(prog.DisplayKind, "V");
}

TEST_F(StartupTest, PlannerFromTheDesktopReturnsThereAfterAnEarlierPlannerFailed) {
  // A planner opened from the month view ends through the general message (the printer
  // fails); the next planner, opened from the desktop, must leave to the desktop again.
  ScriptedBackend backend;
  backend.SetPrintError(kDeviceFault);
  // m opens the month view, 1 and Enter open a planner, and p prints, which fails. x ends the
  // message, d opens a planner from the desktop, Esc leaves it, and q quits; Q as the last choice
  // shows that planner returned to the desktop.
  backend.Key("m").Key("1").Enter().Key("p").Key("x").Key("d").Esc().Key("q");
  Console con(backend, backend, "");
  Program prog(con);
  EXPECT_EQ(RunQuilto(prog), 0);
  EXPECT_TRUE(backend.Exhausted());
  EXPECT_EQ(prog.DesktopChoice, "Q");
}

}  // namespace
}  // namespace quilto::test
