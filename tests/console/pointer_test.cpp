// The pointer wrappers: presence, balanced show and hide, text cells, buttons, the release
// test and the screen height with its pointer range.
#include "console/pointer.h"

#include <gtest/gtest.h>

#include "base/errors.h"
#include "console/script/scripted_backend.h"

namespace quilto {
namespace {

class PointerTest : public ::testing::Test {
 protected:
  // Builds a backend that reports no pointer driver.
  static ScriptedBackend::Options NoPointer() {
    ScriptedBackend::Options options;
    options.pointer = false;
    return options;
  }
};

TEST_F(PointerTest, WithoutADriverEveryWrapperIsHarmless) {
  ScriptedBackend backend(NoPointer());
  Console con(backend, backend, "");
  ResetMouse(con);
  EXPECT_EQ(con.pointer_flags().MousePresent, 0);

  ShowMouse(con);
  EXPECT_EQ(con.pointer_flags().MouseShown, 0);
  EXPECT_FALSE(con.Screen().pointer_shown);
  HideMouse(con);
  EXPECT_EQ(con.pointer_flags().MouseShown, 0);

  int col = 33, row = 44, buttons = 9;
  // ReadMouseCell leaves col and row as the caller set them and only zeroes the buttons, while
  // MouseTextState below zeroes all three.
  ReadMouseCell(con, col, row, buttons);
  EXPECT_EQ(buttons, 0);
  EXPECT_EQ(col, 33);
  EXPECT_EQ(row, 44);
  // With no driver no button can be down, so the release test reports kTrue.
  EXPECT_EQ(MouseButtonsUp(con, kLeftButtonNumber), kTrue);

  MouseTextState(con, col, row, buttons);
  EXPECT_EQ(col, 0);
  EXPECT_EQ(row, 0);
  EXPECT_EQ(buttons, 0);

  SetScreenRows(con, 50);  // only the mode is set
  EXPECT_EQ(con.Screen().rows, 50);
  WaitButtonsUp(con, kLeftButtonNumber);  // returns at once: nothing in the script to wait for
}

TEST_F(PointerTest, ShowAndHideAreBalancedByTheFlag) {
  ScriptedBackend backend;
  Console con(backend, backend, "");
  ResetMouse(con);
  ASSERT_EQ(con.pointer_flags().MousePresent, kTrue);
  ShowMouse(con);
  // Two shows then one hide leave the pointer hidden, because MouseShown is a flag and not a
  // count.
  ShowMouse(con);
  EXPECT_TRUE(con.Screen().pointer_shown);
  HideMouse(con);
  EXPECT_EQ(con.pointer_flags().MouseShown, kFalse);
  EXPECT_FALSE(con.Screen().pointer_shown);
  HideMouse(con);
  ShowMouse(con);  // one show undoes any number of hides
  EXPECT_EQ(con.pointer_flags().MouseShown, kTrue);
  EXPECT_TRUE(con.Screen().pointer_shown);
}

struct CellCase {
  int screen_rows;
  int x, y;      // where the pointer is asked to go
  int col, row;  // the text cell it ends in
};

TEST_F(PointerTest, ReadMouseCellGivesTheTextCellWithinTheScreensRange) {
  // Text cells are 8 by 8 pixels, numbered from 1, so pixel 7, 15 is column 1, row 2 and pixel 8,
  // 16 is column 2, row 3. Pixels outside the range are clamped: y 999 ends on the last of 50, 43
  // or 25 rows, x 319 is column 40, x 100 is column 13, and negative pixels give 1, 1.
  const CellCase cases[] = {
      {50, 639, 392, 80, 50}, {50, 0, 0, 1, 1},       {50, 7, 15, 1, 2},      {50, 8, 16, 2, 3},
      {50, 639, 999, 80, 50}, {43, 319, 999, 40, 43}, {25, 100, 999, 13, 25}, {25, -20, -20, 1, 1},
  };
  for (const CellCase& c : cases) {
    SCOPED_TRACE(std::to_string(c.screen_rows) + " rows, pixel " + std::to_string(c.x) + "," +
                 std::to_string(c.y));
    ScriptedBackend backend;
    Console con(backend, backend, "");
    ResetMouse(con);
    SetScreenRows(con, c.screen_rows);
    SetMousePixel(con, c.x, c.y);
    int col = 0, row = 0, buttons = -1;
    ReadMouseCell(con, col, row, buttons);
    EXPECT_EQ(col, c.col);
    EXPECT_EQ(row, c.row);
    EXPECT_EQ(buttons, 0);
    int state_col = 0, state_row = 0;
    // Once a driver is present, MouseTextState must agree with ReadMouseCell.
    MouseTextState(con, state_col, state_row, buttons);
    EXPECT_EQ(state_col, c.col);
    EXPECT_EQ(state_row, c.row);
  }
}

TEST_F(PointerTest, SetScreenRowsLimitsThePointerToTheRowsInUse) {
  // max_y is the top pixel of the last row, (rows - 1) times 8: 42 times 8 is 336, 49 times 8 is
  // 392, and 24 times 8 is 192.
  const struct { int rows, max_y; } cases[] = {{43, 336}, {50, 392}, {25, 192}};
  for (const auto& c : cases) {
    ScriptedBackend backend;
    Console con(backend, backend, "");
    ResetMouse(con);
    SetScreenRows(con, c.rows);
    EXPECT_EQ(con.Screen().rows, c.rows);
    EXPECT_EQ(con.DriverStatus().min_y, 0);
    EXPECT_EQ(con.DriverStatus().max_y, c.max_y) << c.rows << " rows";
  }
}

// Each redraw passes through the 25-row text screen (and the desktop through graphics); the
// pointer must come back to where the mouse last was, not stay where a smaller range put it.
TEST_F(PointerTest, RangeChangesKeepTheLastReportedPosition) {
  ScriptedBackend backend;
  // The move is queued before the console is built and is taken by WaitInput, which makes column
  // 30, row 40 the last reported position.
  backend.Move(30, 40);
  Console con(backend, backend, "");
  ResetMouse(con);
  SetScreenRows(con, 50);
  con.WaitInput();
  const struct {
    const char* step;
    int mode;  // kTextMode then a number of rows
    int rows;
    int row;  // the row ReadMouseCell gives afterwards (8-pixel rows)
  } steps[] = {
      {"25-row text screen", kTextMode, 25, 25},
      {"back to 50 rows", kTextMode, 50, 40},
      {"640x480 desktop", kGraphics640x480, 0, 60},  // cell row 40 of 16 pixels, clamped to 479
      {"25 then 43 rows", kTextMode, 43, 40},
  };
  // The 25-row screen clamps row 40 to 25, yet going back to 50 rows restores 40; 43 rows after
  // the desktop also gives 40, and the column stays 30 throughout.
  for (const auto& step : steps) {
    con.SetScreenMode(step.mode);
    if (step.mode == kTextMode) SetScreenRows(con, step.rows);
    int col = 0, row = 0, buttons = 0;
    ReadMouseCell(con, col, row, buttons);
    EXPECT_EQ(row, step.row) << step.step;
    EXPECT_EQ(col, 30) << step.step;
  }
}

TEST_F(PointerTest, SetScreenRowsRefusedKeepsScreenAndRange) {
  ScriptedBackend::Options options;
  options.max_text_rows = 43;
  ScriptedBackend backend(options);
  Console con(backend, backend, "");
  ResetMouse(con);
  SetScreenRows(con, 43);
  try {
    // This backend allows at most 43 text rows, so 50 must fail.
    SetScreenRows(con, 50);
    ADD_FAILURE() << "no error";
  } catch (const QuiltoError& e) {
    EXPECT_EQ(e.code(), kIllegalFunctionCall);
  }
  // The refusal leaves the 43-row screen and its 336-pixel range in place.
  EXPECT_EQ(con.Screen().rows, 43);
  EXPECT_EQ(con.DriverStatus().max_y, 336);
}

TEST_F(PointerTest, ButtonBitsAreReportedWholeAndAnyButtonHoldsTheReleaseTest) {
  // The values cover single buttons and combinations; ReadMouseCell passes each value through
  // unchanged.
  const struct { int buttons; } cases[] = {{1}, {2}, {3}, {4}, {7}};
  for (const auto& c : cases) {
    ScriptedBackend backend;
    backend.Press(10, 5, c.buttons);
    Console con(backend, backend, "");
    ResetMouse(con);
    SetScreenRows(con, 50);
    con.WaitInput();
    int col = 0, row = 0, buttons = 0;
    ReadMouseCell(con, col, row, buttons);
    EXPECT_EQ(buttons, c.buttons);
    EXPECT_EQ(col, 10);
    EXPECT_EQ(row, 5);
    // While any button is down, the release test fails for either button number.
    EXPECT_EQ(MouseButtonsUp(con, kLeftButtonNumber), kFalse) << "buttons " << c.buttons;
    EXPECT_EQ(MouseButtonsUp(con, kRightButtonNumber), kFalse) << "buttons " << c.buttons;
  }
}

TEST_F(PointerTest, WaitButtonsUpTakesInputUntilReleaseAndHidesThePointer) {
  ScriptedBackend backend;
  // The script holds a press, a move, a release at column 12, then a key.
  backend.Press(10, 5, 1).Move(11, 5).Release(12, 5).Key("z");
  Console con(backend, backend, "");
  ResetMouse(con);
  con.WaitInput();  // the press
  ShowMouse(con);
  WaitButtonsUp(con, kLeftButtonNumber);
  EXPECT_EQ(MouseButtonsUp(con, kLeftButtonNumber), kTrue);
  EXPECT_EQ(con.pointer_flags().MouseShown, kFalse);
  // WaitButtonsUp stops at the release and leaves the key queued, so the console has no key yet.
  EXPECT_FALSE(backend.Exhausted()) << "the key after the release is left for later";
  EXPECT_EQ(con.PollKey(), "");
  int col = 0, row = 0, buttons = 0;
  ReadMouseCell(con, col, row, buttons);
  // The position comes from the release event, column 12.
  EXPECT_EQ(col, 12);
}

TEST_F(PointerTest, WaitButtonsUpWithNoButtonDownReturnsAtOnce) {
  ScriptedBackend backend;
  backend.Key("z");
  Console con(backend, backend, "");
  ResetMouse(con);
  // No button is down, so the wait returns without reading the queued key.
  WaitButtonsUp(con, kRightButtonNumber);
  EXPECT_FALSE(backend.Exhausted());
}

TEST_F(PointerTest, WaitButtonsUpEndsWithScriptEndWhenTheButtonIsNeverReleased) {
  ScriptedBackend backend;
  backend.Press(10, 5, 2);
  Console con(backend, backend, "");
  ResetMouse(con);
  con.WaitInput();
  // The button is never released, so the wait keeps asking for input until the end of the script
  // surfaces as ScriptEnd.
  EXPECT_THROW(WaitButtonsUp(con, kRightButtonNumber), ScriptEnd);
}

TEST_F(PointerTest, ResetCentresThePointerOnTheTextScreen) {
  ScriptedBackend backend;
  Console con(backend, backend, "");
  ResetMouse(con);
  int col = 0, row = 0, buttons = 0;
  ReadMouseCell(con, col, row, buttons);
  // The reset pointer sits at column 41, row 13; the month start case in the grid tests relies on
  // this.
  EXPECT_EQ(col, 41);
  EXPECT_EQ(row, 13);
}

}  // namespace
}  // namespace quilto
