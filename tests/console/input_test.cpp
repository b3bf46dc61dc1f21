// The three input routines: the wait for a key or click, the one-line field and the grid editor.
#include "console/input.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "console/keys.h"
#include "console/pointer.h"
#include "console/script/scripted_backend.h"
#include "support/run.h"
#include "support/screen_dump.h"

namespace quilto {
namespace {

using test::RowBytes;
using test::RunUntilScriptEnd;

// One-character strings, so these keys can be queued like any other and compared with the key a
// routine returns.
const std::string kEsc(1, keys::kEsc);
const std::string kBs(1, keys::kBackspace);

// A 50-row screen with the pointer driver reset as start-up leaves it (or without a driver).
struct Rig {
  explicit Rig(bool with_pointer = true, int rows = 50) {
    ScriptedBackend::Options options;
    options.pointer = with_pointer;
    backend = std::make_unique<ScriptedBackend>(options);
    con = std::make_unique<Console>(*backend, *backend, "");
    ResetMouse(*con);
    SetScreenRows(*con, rows);
  }
  // Writes through the console, so the text lands on the screen model that the click tests later
  // read characters back from.
  void Put(int row, int col, const std::string& text) {
    con->PlaceCursor(row, col);
    con->WriteText(text);
  }
  const ScreenModel& Screen() const { return con->Screen(); }

  std::unique_ptr<ScriptedBackend> backend;
  std::unique_ptr<Console> con;
};

class InputTest : public ::testing::Test {
 protected:
};

// ---------------------------------------------------------------------------------------------
// WaitKeyOrClick

struct WaitResult {
  // Fields start at -7 so one the routine leaves untouched stands out; Wait also passes -7, -7 as
  // the starting cell, which the no-pointer test expects back.
  std::string click_char, key;
  int row = -7, col = -7, esc = 0;
};

// esc_before is the caller's escape flag going in; the result's esc is the flag coming out.
WaitResult Wait(Rig& rig, int esc_before = 0) {
  const KeyOrClick in = WaitKeyOrClick(*rig.con, PointerCell{-7, -7}, esc_before);
  return WaitResult{in.click_char, in.key, in.at.row, in.at.col, in.esc_flag};
}

struct ClickCase {
  const char* name;
  // col and row are in the order Click takes them, the reverse of Put.
  int col, row, button;
  std::string click_char, key;
  int esc;
};

TEST_F(InputTest, WaitKeyOrClickReportsClicks) {
  // The rig puts q, + and a non-letter byte at row 10, columns 12 to 14, z at row 25 and w at row
  // 30. A left click reports the character under it, upper-cased only for a to z, and a space for
  // the blank cell at column 40. A click below row 25 gives kNoClick even though w is on screen.
  // The right button gives kEsc with the flag set. Every case returns the click position.
  const ClickCase cases[] = {
      {"letter is upper-cased", 12, 10, 1, "Q", "", 0},
      {"blank cell gives a space", 40, 10, 1, " ", "", 0},
      {"punctuation as it is", 13, 10, 1, "+", "", 0},
      {"only a to z are upper-cased", 14, 10, 1, "\x82", "", 0},
      {"row 25 is still read", 12, 25, 1, "Z", "", 0},
      {"below row 25 there is no character", 12, 30, 1, kNoClick, "", 0},
      {"right button is Esc", 12, 10, 2, kNoClick, kEsc, 1},
  };
  for (const ClickCase& c : cases) {
    SCOPED_TRACE(c.name);
    Rig rig;
    rig.Put(10, 12, "q+\x82");
    rig.Put(25, 12, "z");
    rig.Put(30, 12, "w");
    rig.backend->Click(c.col, c.row, c.button);
    WaitResult r = Wait(rig);
    EXPECT_EQ(r.click_char, c.click_char);
    EXPECT_EQ(r.key, c.key);
    EXPECT_EQ(r.esc, c.esc);
    EXPECT_EQ(r.row, c.row);
    EXPECT_EQ(r.col, c.col);
    // Click queues a press and its release; the routine must also take the release before it
    // returns.
    EXPECT_TRUE(rig.backend->Exhausted()) << "the release was waited for";
    // The pointer ends hidden, both in the flag and on the screen model.
    EXPECT_EQ(rig.con->pointer_flags().MouseShown, kFalse);
    EXPECT_FALSE(rig.Screen().pointer_shown);
  }
}

TEST_F(InputTest, WaitKeyOrClickReportsKeys) {
  const struct {
    std::string key;
    int esc;
  } cases[] = {{"a", 0}, {kEsc, 1}, {keys::Extended(keys::kF1), 0}, {"\r", 0}};
  for (const auto& c : cases) {
    Rig rig;
    rig.backend->Key(c.key);
    WaitResult r = Wait(rig);
    EXPECT_EQ(r.key, c.key);
    EXPECT_EQ(r.click_char, kNoClick);
    EXPECT_EQ(r.esc, c.esc);
  }
}

TEST_F(InputTest, WaitKeyOrClickNeverClearsTheEscapeFlag) {
  Rig rig;
  rig.backend->Key("a");
  // A plain key leaves an incoming flag of 1 as it was.
  EXPECT_EQ(Wait(rig, 1).esc, 1);
}

TEST_F(InputTest, ButtonCombinationsAreNotClicks) {
  // Button values other than a lone 1 or 2 give no click: the press and release are passed over
  // and the wait goes on to the key.
  for (int buttons : {3, 4, 5}) {
    Rig rig;
    rig.Put(10, 12, "q");
    rig.backend->Press(12, 10, buttons).Release(12, 10).Key("k");
    WaitResult r = Wait(rig);
    EXPECT_EQ(r.key, "k") << "buttons " << buttons;
    EXPECT_EQ(r.click_char, kNoClick);
  }
}

TEST_F(InputTest, WaitKeyOrClickWithoutAPointerKeepsTheCallersRowAndColumn) {
  Rig rig(false);
  rig.backend->Key("x");
  // No driver means no position to report, so the caller's -7, -7 come back.
  WaitResult r = Wait(rig);
  EXPECT_EQ(r.key, "x");
  EXPECT_EQ(r.row, -7);
  EXPECT_EQ(r.col, -7);
}

TEST_F(InputTest, WaitKeyOrClickSleepsInsteadOfSpinning) {
  Rig rig;
  // The script is empty, so the wait can only end through the script running out;
  // RunUntilScriptEnd returns true for that and false when the routine returns by itself.
  EXPECT_TRUE(RunUntilScriptEnd([&] { Wait(rig); }));
  EXPECT_TRUE(rig.Screen().pointer_shown) << "the pointer is shown while waiting";
}

// ---------------------------------------------------------------------------------------------
// EditLine

struct LineResult {
  std::string result, text;
  // esc starts at 5 so a routine that never sets the flag shows up.
  int click_row = 0, click_col = 0, esc = 5;
};

// With the default row, column and prompt, the text starts at column 11, right after the six
// characters of the prompt.
LineResult Line(Rig& rig, const std::string& proposed, int max_len, int row = 3, int col = 5,
                const std::string& prompt = "Name: ") {
  const LineEdit line = EditLine(*rig.con, row, col, prompt, max_len, proposed);
  return LineResult{line.result, line.text, line.at.row, line.at.col, line.esc_flag};
}

struct LineCase {
  const char* name;
  std::string proposed;
  int max_len;
  std::vector<std::string> keys;
  std::string result, text;
  int esc;
};

TEST_F(InputTest, EditLineCases) {
  const std::string left = keys::Extended(keys::kLeft);
  const std::string f1 = keys::Extended(keys::kF1);
  // result is ".@" whenever the field ends from the keyboard. The first printable key replaces the
  // whole proposal, while Backspace or Left edits it instead, and extra rubbing out on an empty
  // field does nothing. With limit 0 the first key is the answer: Backspace comes back as text and
  // Left is skipped. With limit 2 the third character ends the field without Enter. For LONG with
  // limit 1, x replaces the proposal and y, one past the limit, ends the field.
  const LineCase cases[] = {
      {"first key replaces the proposal", "JONES", 40, {"s", "\r"}, ".@", "s", 0},
      {"backspace edits the proposal", "JONES", 40, {kBs, "S", "\r"}, ".@", "JONES", 0},
      {"left arrow rubs out too", "JONES", 40, {left, left, "\r"}, ".@", "JON", 0},
      {"rubbing out past the start", "AB", 40, {kBs, kBs, kBs, "c", "\r"}, ".@", "c", 0},
      {"typing on an empty field", "", 40, {"a", "b", "\r"}, ".@", "ab", 0},
      {"other extended keys are ignored", "", 40, {"a", f1, "b", "\r"}, ".@", "ab", 0},
      {"control characters are text", "", 40, {"\x1a", "\r"}, ".@", "\x1a", 0},
      {"esc keeps the text", "", 40, {"a", kEsc}, ".@", "a", 1},
      {"no limit zero: backspace is an answer", "", 0, {kBs}, ".@", kBs, 0},
      {"limit zero: left is ignored", "", 0, {left, "y"}, ".@", "y", 0},
      {"limit zero: enter", "", 0, {"\r"}, ".@", "", 0},
      {"limit two ends on the third", "", 2, {"a", "b", "c"}, ".@", "abc", 0},
      {"replacement is not tested against the limit", "LONG", 1, {"x", "y"}, ".@", "xy", 0},
  };
  for (const LineCase& c : cases) {
    SCOPED_TRACE(c.name);
    Rig rig;
    for (const std::string& key : c.keys) rig.backend->Key(key);
    LineResult r = Line(rig, c.proposed, c.max_len);
    EXPECT_EQ(r.result, c.result);
    EXPECT_EQ(r.text, c.text);
    EXPECT_EQ(r.esc, c.esc);
    // Every queued key was consumed, so the field did not end early.
    EXPECT_TRUE(rig.backend->Exhausted()) << "every key was used";
    EXPECT_EQ(rig.con->pointer_flags().MouseShown, kFalse)
        << "the field ends with the pointer hidden";
    EXPECT_FALSE(rig.Screen().pointer_shown);
    EXPECT_TRUE(rig.Screen().cursor_shown) << "the text cursor stays visible";
  }
}

TEST_F(InputTest, EditLineShowsPromptAndTextAndBlanksTheRowOnReplacement) {
  Rig rig;
  // Filling the row shows which cells the redraw blanks.
  rig.Put(3, 1, std::string(80, 'x'));
  rig.backend->Key("s");
  EXPECT_TRUE(RunUntilScriptEnd([&] { Line(rig, "JONES", 40); }));
  // Prompt at column 5, text at 11, blanks through column 78; 79 and 80 untouched.
  EXPECT_EQ(RowBytes(rig.Screen(), 3), "xxxxName: s" + std::string(67, ' ') + "xx");
  EXPECT_EQ(rig.Screen().cursor_row, 3);
  // The cursor sits just after the s at column 11.
  EXPECT_EQ(rig.Screen().cursor_col, 12);
  EXPECT_TRUE(rig.Screen().cursor_shown);
  EXPECT_EQ(rig.Screen().cursor_first_line, 6);
  EXPECT_EQ(rig.Screen().cursor_last_line, 7);
}

TEST_F(InputTest, EditLineBackspaceBlanksTheRubbedOutCharacter) {
  Rig rig;
  rig.backend->Key(kBs);
  EXPECT_TRUE(RunUntilScriptEnd([&] { Line(rig, "JONES", 40); }));
  // Thirteen cells from column 5: the prompt, JONE, then blanks where the S at column 15 was
  // rubbed out; the cursor stays on that column.
  EXPECT_EQ(RowBytes(rig.Screen(), 3, 5, 13), "Name: JONE   ");
  EXPECT_EQ(rig.Screen().cursor_col, 15);
}

TEST_F(InputTest, EditLineAcceptsOneCharacterPastItsLimit) {
  Rig rig;
  // Forty-one a's exceed the limit of 40 by one, so the field ends there and the b is left unread.
  rig.backend->Keys(std::string(41, 'a') + "b");
  LineResult r = Line(rig, "", 40, 3, 1, "");
  EXPECT_EQ(r.result, ".@");
  EXPECT_EQ(r.text, std::string(41, 'a'));
  EXPECT_EQ(r.esc, 0);
  EXPECT_FALSE(rig.backend->Exhausted()) << "the field ended on the 41st character";
}

TEST_F(InputTest, EditLineEndsOnClicks) {
  Rig rig;
  rig.Put(20, 30, "yes");
  // The click lands on the e of yes, which starts at column 30, so the result is E, upper-cased,
  // with the click position and the text typed so far.
  rig.backend->Keys("ab").Click(31, 20);
  LineResult r = Line(rig, "", 40);
  EXPECT_EQ(r.result, "E");
  EXPECT_EQ(r.text, "ab");
  EXPECT_EQ(r.esc, 0);
  EXPECT_EQ(r.click_row, 20);
  EXPECT_EQ(r.click_col, 31);

  Rig right;
  // A right click ends the field like Esc: a keyboard result, the flag set and the text kept.
  right.backend->Keys("ab").RightClick(31, 20);
  r = Line(right, "", 40);
  EXPECT_EQ(r.result, ".@");
  EXPECT_EQ(r.esc, 1);
  EXPECT_EQ(r.text, "ab");
}

TEST_F(InputTest, EditLineIgnoresAClickThatShowsNoCharacter) {
  Rig rig;
  // Row 30 shows no character, so the click is skipped and Backspace still counts as the first
  // key, editing the proposal.
  rig.backend->Click(10, 30).Key(kBs).Enter();
  LineResult r = Line(rig, "JONES", 40);
  EXPECT_EQ(r.result, ".@");
  EXPECT_EQ(r.text, "JONE");
  EXPECT_EQ(r.esc, 0);
  EXPECT_EQ(RowBytes(rig.Screen(), 3, 5, 10), "Name: JONE");
}

// ---------------------------------------------------------------------------------------------
// EditGrid

struct GridRun {
  // MakeSheet(rows, cols) has one extra row and column, so cells are indexed from 1.
  Sheet cells = MakeSheet(50, 80);
  bool script_ended = false;
};

GridRun Grid(Rig& rig, int top, int bottom, int left, int right, int mode, GridContext context = {},
             Sheet cells = MakeSheet(50, 80)) {
  // The cells are moved into run so that EditGrid edits the copy the test inspects; script_ended
  // separates a run cut off by the script from one that returned on its own.
  GridRun run;
  run.cells = std::move(cells);
  run.script_ended = RunUntilScriptEnd(
      [&] { EditGrid(*rig.con, top, bottom, left, right, mode, run.cells, context); });
  return run;
}

std::pair<int, int> CursorOf(const Rig& rig) {
  return {rig.Screen().cursor_row, rig.Screen().cursor_col};
}

TEST_F(InputTest, MakeSheetCoversBothEndsWithEmptyCells) {
  Sheet s = MakeSheet(25, 80);
  ASSERT_EQ(s.size(), 26u);
  ASSERT_EQ(s[25].size(), 81u);
  EXPECT_EQ(s[25][80], "");
  // A negative row count gives an empty sheet rather than failing.
  EXPECT_TRUE(MakeSheet(-3, 5).empty());
}

struct StartCase {
  const char* name;
  bool with_pointer;
  int screen_rows;
  int pointer_x, pointer_y;  // -1: leave the pointer where the reset put it
  int mode;
  int top, bottom, left, right;
  int row, col;
};

// Without a pointer, the sheet and month modes start at half the screen rows (50 gives 25, 43
// gives 21 by integer division) and column 40. Form mode always starts at the top-left corner.
// With a pointer, the start is its text cell clamped into the rectangle: pixel 240, 96 is column
// 31, row 13; pixel 0, 0 becomes 3, 10; pixel 639, 392 becomes 48, 78. The reset pointer sits at
// column 41, row 13.
TEST_F(InputTest, EditGridStartPosition) {
  const StartCase cases[] = {
      {"sheet, no pointer, 50 rows", false, 50, -1, -1, kSheetMode, 1, 48, 10, 78, 25, 40},
      {"sheet, no pointer, 43 rows", false, 43, -1, -1, kSheetMode, 1, 41, 10, 78, 21, 40},
      {"month, no pointer", false, 50, -1, -1, kMonthMode, 6, 46, 3, 78, 25, 40},
      {"form starts top left", false, 50, -1, -1, kFormMode, 5, 20, 3, 70, 5, 3},
      {"form ignores the pointer", true, 50, 0, 0, kFormMode, 5, 20, 3, 70, 5, 3},
      {"sheet at the pointer", true, 50, 240, 96, kSheetMode, 1, 48, 10, 78, 13, 31},
      {"pointer above and left", true, 50, 0, 0, kSheetMode, 3, 48, 10, 78, 3, 10},
      {"pointer below and right", true, 50, 639, 392, kSheetMode, 3, 48, 10, 78, 48, 78},
      {"month at the reset pointer", true, 50, -1, -1, kMonthMode, 6, 46, 3, 78, 13, 41},
  };
  for (const StartCase& c : cases) {
    SCOPED_TRACE(c.name);
    Rig rig(c.with_pointer, c.screen_rows);
    if (c.pointer_x >= 0) SetMousePixel(*rig.con, c.pointer_x, c.pointer_y);
    GridContext context;
    // The no-pointer start row comes from this screen height, not from the rectangle: the month
    // rectangle 6 to 46 still starts on row 25.
    context.screen_rows = c.screen_rows;
    GridRun run = Grid(rig, c.top, c.bottom, c.left, c.right, c.mode, context);
    EXPECT_TRUE(run.script_ended);
    EXPECT_EQ(CursorOf(rig), (std::pair{c.row, c.col}));
    EXPECT_TRUE(rig.Screen().cursor_shown);
    EXPECT_EQ(rig.Screen().cursor_first_line, 1);
    EXPECT_EQ(rig.Screen().cursor_last_line, 7);
  }
}

struct MoveCase {
  const char* name;
  int mode;
  std::vector<std::string> keys;
  int row, col;
};

// Keys played from (25, 40) inside rows 24..27 and columns 38..45 (month mode: columns 3..78).
TEST_F(InputTest, EditGridMovement) {
  using keys::Extended;
  const std::string left = Extended(keys::kLeft), right = Extended(keys::kRight);
  const std::string up = Extended(keys::kUp), down = Extended(keys::kDown);
  const std::string home = Extended(keys::kHome), end = Extended(keys::kEnd);
  std::vector<std::string> twenty_lefts(20, left);
  twenty_lefts.push_back("\r");
  // From (25, 40), Left twice reaches 38 and a third Left wraps to the right edge of the row
  // above. Right five times reaches 45 and a sixth wraps to the left edge of row 26. Down three
  // times passes 27 and wraps to 24. Page Up and Page Down keep the column and go to the top or
  // bottom row. In month mode twenty Lefts reach column 20, and Enter then lands on column 14 of
  // the next row rather than on the left edge.
  const MoveCase cases[] = {
      {"home", kSheetMode, {home}, 24, 38},
      {"left at the top-left stays", kSheetMode, {home, left}, 24, 38},
      {"up on the top row wraps to the bottom", kSheetMode, {home, up}, 27, 38},
      {"end", kSheetMode, {end}, 27, 45},
      {"right at the bottom-right goes to the top-left", kSheetMode, {end, right}, 24, 38},
      {"left past the left edge goes up a row", kSheetMode, {left, left, left}, 24, 45},
      {"right past the right edge goes down a row",
       kSheetMode,
       {right, right, right, right, right, right},
       26,
       38},
      {"down past the bottom wraps", kSheetMode, {down, down, down}, 24, 40},
      {"page up", kSheetMode, {Extended(keys::kPgUp)}, 24, 40},
      {"page down", kSheetMode, {Extended(keys::kPgDn)}, 27, 40},
      {"enter goes to the left edge of the next row", kSheetMode, {"\r"}, 26, 38},
      {"enter on the bottom row wraps", kSheetMode, {end, "\r"}, 24, 38},
      {"ignored keys",
       kSheetMode,
       {Extended(keys::kIns), Extended(keys::kF1), Extended(keys::kCtrlHome), "\x1a", ","},
       25,
       40},
      {"month enter goes to the start of the day cell", kMonthMode, twenty_lefts, 26, 14},
  };
  for (const MoveCase& c : cases) {
    SCOPED_TRACE(c.name);
    Rig rig(false);
    for (const std::string& key : c.keys) rig.backend->Key(key);
    // Month mode runs across columns 3 to 78, so its twenty Lefts stay on the row.
    int left_col = c.mode == kMonthMode ? 3 : 38, right_col = c.mode == kMonthMode ? 78 : 45;
    GridRun run = Grid(rig, 24, 27, left_col, right_col, c.mode);
    EXPECT_TRUE(run.script_ended);
    EXPECT_EQ(CursorOf(rig), (std::pair{c.row, c.col}));
    // Moving alone leaves every cell as MakeSheet made it.
    EXPECT_EQ(run.cells, MakeSheet(50, 80)) << "no cell changed";
  }
}

TEST_F(InputTest, EditGridFormModeHomeAndEndStayOnTheRow) {
  Rig rig(false);
  Sheet cells = MakeSheet(25, 80);
  // Row 5 is filled from column 3 to 7; row 6 has only column 3.
  for (int col = 3; col <= 7; ++col) cells[5][col] = "a";
  cells[6][3] = "b";
  rig.backend->Ext(keys::kRight).Ext(keys::kRight).Ext(keys::kEnd);
  GridRun run = Grid(rig, 5, 20, 3, 70, kFormMode, {}, cells);
  // End in form mode goes one past the last filled cell of the row, column 8, not to the right
  // edge 70.
  EXPECT_EQ(CursorOf(rig), (std::pair{5, 8}));

  Rig again(false);
  again.backend->Ext(keys::kDown).Ext(keys::kRight).Ext(keys::kRight).Ext(keys::kHome);
  Grid(again, 5, 20, 3, 70, kFormMode, {}, cells);
  // Home goes to the left edge of the current row, row 6, not to the top row.
  EXPECT_EQ(CursorOf(again), (std::pair{6, 3}));
}

TEST_F(InputTest, EditGridFormModeEndOnAFullRowStaysInsideTheCard) {
  Rig rig(false);
  Sheet cells = MakeSheet(25, 80);
  for (int col = 3; col <= 10; ++col) cells[5][col] = "a";
  rig.backend->Ext(keys::kEnd);
  Grid(rig, 5, 20, 3, 10, kFormMode, {}, cells);
  // The row is filled up to the right edge 10, so End stops on 10 rather than one past it.
  EXPECT_EQ(CursorOf(rig), (std::pair{5, 10}));
}

TEST_F(InputTest, EditGridTypingPadsTheRowUpToTheThirdColumnFromTheRight) {
  Rig rig;
  rig.Put(5, 1, std::string(80, '.'));
  // Pixel 232, 32 is cell column 30, row 5, where the x is typed.
  SetMousePixel(*rig.con, (30 - 1) * 8, (5 - 1) * 8);
  rig.backend->Key("x");
  GridContext context;
  context.text_color = 14;
  context.back_color = 4;
  GridRun run = Grid(rig, 1, 48, 10, 78, kSheetMode, context);

  // Typing fills the row with spaces from the left edge 10 to column 75, three short of the right
  // edge 78; cells outside that span stay empty, as does the row above.
  const std::vector<std::string>& row = run.cells[5];
  EXPECT_EQ(row[30], "x");
  for (int col = 10; col <= 75; ++col) {
    if (col != 30) {
      EXPECT_EQ(row[col], " ") << "column " << col;
    }
  }
  for (int col : {9, 76, 77, 78, 79}) EXPECT_EQ(row[col], "") << "column " << col;
  for (const std::string& cell : run.cells[4]) EXPECT_EQ(cell, "");
  // Only the typed character is drawn, in the typing colours; the padding is not redrawn.
  EXPECT_EQ(rig.Screen().At(5, 30), (Cell{'x', 14, 4}));
  EXPECT_EQ(rig.Screen().At(5, 29).ch, '.');
  // The cursor moves one to the right after typing.
  EXPECT_EQ(CursorOf(rig), (std::pair{5, 31}));
}

TEST_F(InputTest, EditGridTypingAtTheBottomRightGoesToTheTopLeft) {
  Rig rig(false);
  rig.backend->Ext(keys::kEnd).Keys("z");
  GridRun run = Grid(rig, 24, 27, 38, 45, kSheetMode);
  // The last cell takes the z, then the cursor wraps to the top-left.
  EXPECT_EQ(run.cells[27][45], "z");
  EXPECT_EQ(CursorOf(rig), (std::pair{24, 38}));
}

TEST_F(InputTest, EditGridCommaAndQuoteOnlyInFormMode) {
  // Comma and quote are stored only in form mode and dropped in the other two modes; a non-ASCII
  // byte is stored in sheet mode.
  const struct {
    int mode;
    std::string key;
    std::string stored;
  } cases[] = {
      {kSheetMode, ",", ""}, {kSheetMode, "\"", ""},  {kMonthMode, ",", ""},
      {kFormMode, ",", ","}, {kFormMode, "\"", "\""}, {kSheetMode, "\x82", "\x82"},
  };
  for (const auto& c : cases) {
    Rig rig(false);
    rig.backend->Key(c.key);
    GridRun run = Grid(rig, 25, 30, 40, 60, c.mode);
    EXPECT_EQ(run.cells[25][40], c.stored) << "mode " << c.mode << " key " << c.key;
  }
}

// Backspace at the top-left blanks that cell and stays put. Elsewhere it steps left and blanks the
// cell it lands on, leaving the cell it came from. Del blanks the cell under the cursor without
// moving. The screen is blanked along with the sheet.
TEST_F(InputTest, EditGridBackspaceAndDelBlankCells) {
  Sheet cells = MakeSheet(25, 80);
  cells[5][3] = "a";
  cells[5][4] = "b";
  cells[5][5] = "c";

  Rig top_left(false);
  top_left.Put(5, 3, "abc");
  top_left.backend->Key(kBs);
  GridRun run = Grid(top_left, 5, 20, 3, 70, kFormMode, {}, cells);
  EXPECT_EQ(run.cells[5][3], " ");
  EXPECT_EQ(top_left.Screen().At(5, 3).ch, ' ');
  EXPECT_EQ(CursorOf(top_left), (std::pair{5, 3}));

  Rig further(false);
  further.Put(5, 3, "abc");
  further.backend->Ext(keys::kRight).Ext(keys::kRight).Key(kBs);
  run = Grid(further, 5, 20, 3, 70, kFormMode, {}, cells);
  EXPECT_EQ(run.cells[5][4], " ");
  EXPECT_EQ(run.cells[5][5], "c");
  EXPECT_EQ(RowBytes(further.Screen(), 5, 3, 3), "a c");
  EXPECT_EQ(CursorOf(further), (std::pair{5, 4}));

  Rig del(false);
  del.Put(5, 3, "abc");
  del.backend->Ext(keys::kRight).Ext(keys::kDel);
  run = Grid(del, 5, 20, 3, 70, kFormMode, {}, cells);
  EXPECT_EQ(run.cells[5][4], " ");
  EXPECT_EQ(CursorOf(del), (std::pair{5, 4}));
}

TEST_F(InputTest, EditGridLeftClickMovesTheCursorIntoTheRectangle) {
  const struct {
    int col, row;
    int expect_row, expect_col;
  } cases[] = {{20, 10, 10, 20}, {2, 49, 48, 10}, {80, 1, 3, 78}};
  for (const auto& c : cases) {
    Rig rig;
    rig.backend->Click(c.col, c.row);
    GridRun run = Grid(rig, 3, 48, 10, 78, kSheetMode);
    EXPECT_TRUE(run.script_ended);
    EXPECT_EQ(CursorOf(rig), (std::pair{c.expect_row, c.expect_col}));
  }
}

TEST_F(InputTest, EditGridBothButtonsDoNothing) {
  Rig rig;
  // Pixel 312, 192 puts the start at (25, 40); pressing both buttons at column 20 leaves the
  // cursor there.
  SetMousePixel(*rig.con, 39 * 8, 24 * 8);
  rig.backend->Press(20, 10, 3).Release(20, 10);
  GridRun run = Grid(rig, 3, 48, 10, 78, kSheetMode);
  EXPECT_TRUE(run.script_ended);
  EXPECT_EQ(CursorOf(rig), (std::pair{25, 40}));
}

TEST_F(InputTest, EditGridEndsOnEscAndWritesBackTheCurrentCell) {
  Rig rig;
  Sheet cells = MakeSheet(50, 80);
  cells[25][40] = "q";
  SetMousePixel(*rig.con, 39 * 8, 24 * 8);
  // These console colours, 3 on 2, are what the Esc redraw must keep.
  rig.con->SetColors(3, 2);
  rig.backend->Esc();
  GridRun run = Grid(rig, 3, 48, 10, 78, kSheetMode, {}, cells);
  // EditGrid returned by itself on Esc, so the script did not run out.
  EXPECT_FALSE(run.script_ended);
  EXPECT_EQ(rig.Screen().At(25, 40), (Cell{'q', 3, 2})) << "colours unchanged when nothing typed";
  EXPECT_FALSE(rig.Screen().cursor_shown);
  EXPECT_EQ(rig.con->pointer_flags().MouseShown, kFalse);
  EXPECT_EQ(run.cells[25][40], "q");
}

// A right press ends the editor at once. The wait after it sees a right click only when the
// button is still down then: a release that arrived with the press is no held button.
TEST_F(InputTest, EditGridRightPressEndsAtOnceAndOnlyAHeldButtonReachesTheNextWait) {
  {
    Rig rig;
    // Advance puts time between the press and the release, so the release is a later event that
    // the editor does not take.
    rig.backend->Press(30, 10, 2).Advance(0.3).Release(30, 10);
    GridRun run = Grid(rig, 3, 48, 10, 78, kSheetMode);
    EXPECT_FALSE(run.script_ended);
    EXPECT_FALSE(rig.backend->Exhausted()) << "the release is still to come";
    WaitResult r = Wait(rig);
    EXPECT_EQ(r.key, kEsc) << "still held: a right click";
    EXPECT_EQ(r.esc, 1);
    EXPECT_TRUE(rig.backend->Exhausted());
  }
  {
    Rig rig;
    // Here the release is queued straight after the press, so it counts as arriving with it and
    // the next wait reads the key.
    rig.backend->Press(30, 10, 2).Release(30, 10).Keys("x");
    GridRun run = Grid(rig, 3, 48, 10, 78, kSheetMode);
    EXPECT_FALSE(run.script_ended);
    WaitResult r = Wait(rig);
    EXPECT_EQ(r.key, "x") << "the release came with the press";
    EXPECT_EQ(r.esc, 0);
  }
}

TEST_F(InputTest, EditGridTypedCellsShowWithThePointerHiddenThenShownAgain) {
  Rig rig;
  rig.backend->Keys("ab");
  GridRun run = Grid(rig, 3, 48, 10, 78, kSheetMode);
  EXPECT_TRUE(run.script_ended);
  // After each typed cell the pointer is shown again, so it is visible while the editor waits at
  // the end of the script.
  EXPECT_EQ(rig.con->pointer_flags().MouseShown, kTrue);
  EXPECT_TRUE(rig.Screen().pointer_shown);
}

}  // namespace
}  // namespace quilto
