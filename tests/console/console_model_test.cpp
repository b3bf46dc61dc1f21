// The console's screen model: writing, wrapping and scrolling, clearing, colours, screen
// sizes, drawing, the pointer driver and the wait for input.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "base/errors.h"
#include "console/console.h"
#include "console/script/scripted_backend.h"
#include "support/run.h"
#include "support/screen_dump.h"

namespace quilto {
namespace {

using test::RowBytes;

// Marks every row with its own letter so that a scroll shows as a shifted letter.
void MarkRows(Console& con) {
  // Rows get A to Z and then start again at A, so rows 27 onward on a 50-row screen repeat the
  // letters.
  for (int row = 1; row <= con.Screen().rows; ++row) {
    con.PlaceCursor(row, 1);
    con.WriteText(std::string(1, static_cast<char>('A' + (row - 1) % 26)));
  }
}

// window_bottom is the last row of the text window, whose top is always row 1 here; line_end asks
// WriteText to end the line after the text.
struct WriteCase {
  const char* name;
  int window_bottom;
  int row, col;
  std::string text;
  bool line_end;
  int expect_row, expect_col;
  bool scrolled;  // the window moved up by one row
};

class WriteTextTest : public ::testing::TestWithParam<WriteCase> {};

// Row 1 shows a scroll: it holds 'A' unless the window moved up, which brings row 2's 'B' to it.
TEST_P(WriteTextTest, MovesCursorAndScrollsOnlyWhenDue) {
  const WriteCase& c = GetParam();
  ScriptedBackend backend;
  Console con(backend, backend, "");
  MarkRows(con);
  con.SetTextWindow(1, c.window_bottom);
  con.PlaceCursor(c.row, c.col);
  con.WriteText(c.text, c.line_end);

  const ScreenModel& s = con.Screen();
  EXPECT_EQ(s.cursor_row, c.expect_row);
  EXPECT_EQ(s.cursor_col, c.expect_col);
  EXPECT_EQ(s.At(1, 1).ch, c.scrolled ? 'B' : 'A');
  // Rows below the window never move.
  if (c.window_bottom < s.rows) {
    // For example, a window ending at row 10 leaves row 11 holding 'A' + 10, which is 'K'.
    EXPECT_EQ(s.At(c.window_bottom + 1, 1).ch, 'A' + c.window_bottom % 26);
  }
}

// Filling column 80 leaves the cursor at column 80; only the next character wraps. For example,
// "ab" written from column 80 of row 25 puts 'a' in column 80, and 'b' wraps past the bottom,
// scrolls once and ends at column 2. A line end after a row filled to column 80 moves down one row
// only, not two.
INSTANTIATE_TEST_SUITE_P(
    Cases, WriteTextTest,
    ::testing::Values(
        WriteCase{"PlainText", 25, 5, 1, "abc", false, 5, 4, false},
        WriteCase{"FillingColumn80StaysOnBottomRow", 25, 25, 78, "xyz", false, 25, 80, false},
        WriteCase{"NextCharacterWrapsAndScrolls", 25, 25, 80, "ab", false, 25, 2, true},
        WriteCase{"WrapAboveBottomRowJustMovesDown", 25, 3, 80, "ab", false, 4, 2, false},
        WriteCase{"LineEndOnWindowBottomScrollsWindow", 10, 10, 5, "x", true, 10, 1, true},
        WriteCase{"LineEndAboveWindowBottom", 10, 9, 5, "x", true, 10, 1, false},
        WriteCase{"LineEndAfterFullRowMovesOneRow", 25, 3, 71, "0123456789", true, 4, 1, false},
        WriteCase{"FullLastRowWithLineEndScrollsOnce", 10, 10, 71, "0123456789", true, 10, 1, true},
        WriteCase{"WrapPastWindowBottomScrollsWindow", 10, 10, 80, "ab", false, 10, 2, true},
        WriteCase{"EmptyTextWithLineEnd", 25, 7, 40, "", true, 8, 1, false}),
    [](const auto& info) { return std::string(info.param.name); });

// 'x' goes to column 79, 'y' to column 80, and 'z' wraps to column 1 of row 4.
TEST(WriteText, WrappedCharacterLandsInColumnOneOfNextRow) {
  ScriptedBackend backend;
  Console con(backend, backend, "");
  con.PlaceCursor(3, 79);
  con.WriteText("xyz");
  EXPECT_EQ(RowBytes(con.Screen(), 3, 79, 2), "xy");
  EXPECT_EQ(con.Screen().At(4, 1).ch, 'z');
}

// The blank row the scroll leaves is filled with the colours set by SetColors, 14 on 1, while row
// 9 now holds row 10's 'J'.
TEST(WriteText, ScrollBlanksTheWindowsLastRowInCurrentColours) {
  ScriptedBackend backend;
  Console con(backend, backend, "");
  MarkRows(con);
  con.SetTextWindow(1, 10);
  con.SetColors(14, 1);
  con.PlaceCursor(10, 1);
  con.WriteText("", true);
  EXPECT_EQ(RowBytes(con.Screen(), 10), std::string(80, ' '));
  EXPECT_EQ(con.Screen().At(10, 1), (Cell{' ', 14, 1}));
  EXPECT_EQ(con.Screen().At(9, 1).ch, 'J');  // row 10's letter moved up
}

// In a one-row window the wrap scrolls that row alone: 'a' is scrolled away, 'b' lands in column
// 1, and row 2 keeps its 'B'.
TEST(WriteText, OneRowWindowScrollsWithinItself) {
  ScriptedBackend backend;
  Console con(backend, backend, "");
  MarkRows(con);
  con.SetTextWindow(1, 1);
  con.PlaceCursor(1, 80);
  con.WriteText("ab");
  EXPECT_EQ(RowBytes(con.Screen(), 1), "b" + std::string(79, ' '));
  EXPECT_EQ(con.Screen().At(2, 1).ch, 'B');
  EXPECT_EQ(con.Screen().cursor_row, 1);
  EXPECT_EQ(con.Screen().cursor_col, 2);
}

// The cursor starts below the window, so the line end stops on row 25 and the window above is not
// scrolled.
TEST(WriteText, BelowTheWindowLineEndsStopAtTheLastRow) {
  ScriptedBackend backend;
  Console con(backend, backend, "");
  MarkRows(con);
  con.SetTextWindow(1, 10);
  con.PlaceCursor(25, 80);
  con.WriteText("ab", true);
  EXPECT_EQ(con.Screen().cursor_row, 25);
  EXPECT_EQ(con.Screen().At(1, 1).ch, 'A');
}

TEST(WriteText, HighAndLowBytesAreStoredAsTheyAre) {
  ScriptedBackend backend;
  Console con(backend, backend, "");
  con.PlaceCursor(1, 1);
  con.WriteText("\xC9\xCD\xBB\x18\x19");
  EXPECT_EQ(RowBytes(con.Screen(), 1, 1, 5), "\xC9\xCD\xBB\x18\x19");
  // RowText gives three bytes of text for each of these cells, so the first five cells take 15
  // bytes.
  EXPECT_EQ(test::RowText(con.Screen(), 1).substr(0, 15), "╔═╗↑↓");
}

// Only rows 1 to 10 are blanked, in background 1; row 11 keeps its 'K' on background 0, and the
// cursor goes to row 1, column 1.
TEST(ClearScreen, ClearsOnlyTheWindowInTheCurrentBackground) {
  ScriptedBackend backend;
  Console con(backend, backend, "");
  MarkRows(con);
  con.SetTextWindow(1, 10);
  con.SetColors(14, 1);
  con.PlaceCursor(7, 33);
  con.ClearScreen();
  const ScreenModel& s = con.Screen();
  for (int row = 1; row <= 10; ++row) {
    EXPECT_EQ(RowBytes(s, row), std::string(80, ' ')) << "row " << row;
    EXPECT_EQ(s.At(row, 80).bg, 1);
  }
  EXPECT_EQ(s.At(11, 1).ch, 'K');
  EXPECT_EQ(s.At(11, 1).bg, 0);
  EXPECT_EQ(s.cursor_row, 1);
  EXPECT_EQ(s.cursor_col, 1);
}

// In graphics mode the text window is ignored: every pixel and every cell is cleared, including
// row 30, which lies outside the window of rows 1 to 5.
TEST(ClearScreen, GraphicsScreenIsClearedWhole) {
  ScriptedBackend backend;
  Console con(backend, backend, "");
  con.SetScreenMode(kGraphics640x480);
  con.DrawLine(0, 0, 639, 479, 12, LineShape::kFilledBox);
  con.PlaceCursor(30, 1);
  con.WriteText("x");
  con.SetTextWindow(1, 5);
  con.ClearScreen();
  const ScreenModel& s = con.Screen();
  EXPECT_TRUE(std::all_of(s.pixels.begin(), s.pixels.end(), [](auto p) { return p == 0; }));
  EXPECT_EQ(s.At(30, 1).ch, ' ');
}

struct ColorCase {
  int fg, bg;
  int expect_fg, expect_bg;
};

// Foreground keeps its low four bits and background its low three. For example, 31 gives 15 and 9
// gives 1, -1 gives 15 and 7, and 1000001 & 15 = 1 and 65535 & 7 = 7.
TEST(SetColors, OddValuesAreMaskedLikeAnAdapter) {
  const ColorCase cases[] = {
      {15, 7, 15, 7},
      {16, 8, 0, 0},
      {31, 9, 15, 1},
      {-1, -1, 15, 7},
      {-16, -8, 0, 0},
      {1000001, 65535, 1, 7},
      {2147483647, -2147483647 - 1, 15, 0},
  };
  for (const ColorCase& c : cases) {
    ScriptedBackend backend;
    Console con(backend, backend, "");
    con.SetColors(c.fg, c.bg);
    con.PlaceCursor(1, 1);
    con.WriteText("x");
    EXPECT_EQ(con.Screen().At(1, 1), (Cell{'x', static_cast<std::uint8_t>(c.expect_fg),
                                           static_cast<std::uint8_t>(c.expect_bg)}))
        << "SetColors(" << c.fg << ", " << c.bg << ")";
  }
}

TEST(SetColors, OmittedBackgroundKeepsTheCurrentOne) {
  ScriptedBackend backend;
  Console con(backend, backend, "");
  con.SetColors(14, 4);
  con.SetColors(11);
  con.PlaceCursor(1, 1);
  con.WriteText("x");
  EXPECT_EQ(con.Screen().At(1, 1), (Cell{'x', 11, 4}));
}

// The calls show the arguments as row, column, cursor shown, first line, last line; nullopt keeps
// the row at 5. The later call clamps -4 to row 1 and 200 to column 80 and hides the cursor, and
// "ab" then puts 'a' in column 80 and wraps 'b' to row 2.
TEST(PlaceCursor, OmittedValuesKeepTheirSettingAndPositionsStayOnScreen) {
  ScriptedBackend backend;
  Console con(backend, backend, "");
  con.PlaceCursor(5, 10, 1, 1, 7);
  con.PlaceCursor(std::nullopt, 20);
  const ScreenModel& s = con.Screen();
  EXPECT_EQ(s.cursor_row, 5);
  EXPECT_EQ(s.cursor_col, 20);
  EXPECT_TRUE(s.cursor_shown);
  EXPECT_EQ(s.cursor_first_line, 1);
  EXPECT_EQ(s.cursor_last_line, 7);
  con.PlaceCursor(-4, 200, 0);
  EXPECT_EQ(s.cursor_row, 1);
  EXPECT_EQ(s.cursor_col, 80);
  EXPECT_FALSE(s.cursor_shown);
  con.WriteText("ab");  // must not write outside the screen
  EXPECT_EQ(s.At(2, 1).ch, 'b');
}

struct RowsCase {
  int max_rows;
  int request;
  bool accepted;
};

// 25 rows are always accepted, even when max_text_rows is 0, and 30 is refused even on a 50-row
// display. An accepted change blanks the screen and sets the window bottom to the new last row; a
// refused one throws code 5 and leaves the 25 rows and the "keep" text as they were.
TEST(SetTextRows, RefusesWhatTheDisplayCannotShowWithError5) {
  const RowsCase cases[] = {
      {50, 50, true},  {50, 43, true},  {50, 25, true}, {43, 50, false}, {43, 43, true},
      {25, 43, false}, {25, 50, false}, {25, 25, true}, {0, 25, true},   {50, 30, false},
  };
  for (const RowsCase& c : cases) {
    ScriptedBackend::Options options;
    options.max_text_rows = c.max_rows;
    ScriptedBackend backend(options);
    Console con(backend, backend, "");
    con.PlaceCursor(3, 3);
    con.WriteText("keep");
    SCOPED_TRACE("display " + std::to_string(c.max_rows) + " rows, asked " +
                 std::to_string(c.request));
    if (c.accepted) {
      con.SetTextRows(c.request);
      const ScreenModel& s = con.Screen();
      EXPECT_EQ(s.rows, c.request);
      EXPECT_EQ(s.window_bottom, c.request);
      EXPECT_EQ(s.cells.size(), static_cast<std::size_t>(c.request) * 80);
      EXPECT_EQ(s.mode, kTextMode);
      EXPECT_EQ(s.At(3, 3).ch, ' ');
    } else {
      try {
        con.SetTextRows(c.request);
        ADD_FAILURE() << "no error";
      } catch (const QuiltoError& e) {
        EXPECT_EQ(e.code(), 5);
      }
      EXPECT_EQ(con.Screen().rows, 25);
      EXPECT_EQ(con.Screen().At(3, 3).ch, 'k');  // the screen is left as it was
    }
  }
}

// The screen starts at 50 text rows, so text mode here shows the switch back to 25. The text cells
// of 640x350 are 14 pixels high and those of 640x480 are 16, which gives 25 and 30 rows; text mode
// has no pixel surface.
TEST(SetScreenMode, GivesTheSizesOfEachScreen) {
  struct {
    int mode, rows, width, height, cell_height;
  } const cases[] = {
      {kTextMode, 25, 0, 0, 8},
      {kGraphics640x350, 25, 640, 350, 14},
      {kGraphics640x480, 30, 640, 480, 16},
  };
  for (const auto& c : cases) {
    ScriptedBackend backend;
    Console con(backend, backend, "");
    con.SetTextRows(50);
    con.WriteText("x");
    con.SetScreenMode(c.mode);
    const ScreenModel& s = con.Screen();
    EXPECT_EQ(s.mode, c.mode);
    EXPECT_EQ(s.rows, c.rows);
    EXPECT_EQ(s.cells.size(), static_cast<std::size_t>(c.rows) * 80);
    EXPECT_EQ(s.pixel_width, c.width);
    EXPECT_EQ(s.pixels.size(), static_cast<std::size_t>(c.width) * c.height);
    EXPECT_EQ(s.CellPixelHeight(), c.cell_height);
    EXPECT_EQ(s.At(1, 1).ch, ' ');
  }
}

TEST(Graphics, TextIsWrittenIntoCellsAndReadBack) {
  ScriptedBackend backend;
  Console con(backend, backend, "");
  con.SetScreenMode(kGraphics640x480);
  con.SetColors(11);
  con.PlaceCursor(30, 75);
  con.WriteText("MENU");
  EXPECT_EQ(con.ReadScreenChar(30, 75), 'M');
  EXPECT_EQ(con.Screen().At(30, 78).fg, 11);
  // Row 31 is past the 30 rows of 640x480, and row 0 is before the first; both read as 0.
  EXPECT_EQ(con.ReadScreenChar(31, 1), 0);  // outside the screen: no crash
  EXPECT_EQ(con.ReadScreenChar(0, 0), 0);
}

TEST(Graphics, DrawingInTextModeDoesNothing) {
  ScriptedBackend backend;
  Console con(backend, backend, "");
  con.DrawLine(0, 0, 10, 10, 4);
  con.DrawCircle(5, 5, 3, 4);
  EXPECT_TRUE(con.Screen().pixels.empty());
}

// The set pixels of a surface as (x, y) pairs.
std::vector<std::pair<int, int>> SetPixels(const ScreenModel& s) {
  // Pixels are stored row by row at y * width + x; any non-zero value counts as set, and the pairs
  // come out ordered by y, then by x.
  std::vector<std::pair<int, int>> out;
  for (int y = 0; y < s.pixel_height; ++y) {
    for (int x = 0; x < s.pixel_width; ++x) {
      if (s.pixels[static_cast<std::size_t>(y) * s.pixel_width + x] != 0) out.emplace_back(x, y);
    }
  }
  return out;
}

// From (10, 10) to (14, 12) the longer axis is x, with 4 steps, so exactly 5 pixels, one in each
// column from 10 to 14.
TEST(DrawLine, BresenhamLineHasOnePixelPerStepOfTheLongerAxis) {
  ScriptedBackend backend;
  Console con(backend, backend, "");
  con.SetScreenMode(kGraphics640x480);
  con.DrawLine(10, 10, 14, 12, 20);  // colour 20 is masked to 4
  // Either rounding at the half step is a valid Bresenham line; require the endpoints, one
  // pixel per column and no step of more than one row.
  auto got = SetPixels(con.Screen());
  ASSERT_EQ(got.size(), 5u);
  // Sorting by x lets the loop check one pixel per column whatever order the rows produced them
  // in.
  std::sort(got.begin(), got.end());
  EXPECT_EQ(got.front(), (std::pair{10, 10}));
  EXPECT_EQ(got.back(), (std::pair{14, 12}));
  for (std::size_t i = 0; i < got.size(); ++i) {
    EXPECT_EQ(got[i].first, 10 + static_cast<int>(i));
    if (i > 0) {
      EXPECT_LE(got[i].second - got[i - 1].second, 1);
    }
  }
  EXPECT_EQ(con.Screen().pixels[10 * 640 + 10], 4);
}

TEST(DrawLine, BoxesAndClipping) {
  ScriptedBackend backend;
  Console con(backend, backend, "");
  con.SetScreenMode(kGraphics640x350);
  con.DrawLine(100, 100, 109, 104, 2, LineShape::kBox);
  // A 10 by 5 outline has two rows of 10 pixels and two columns of 3 pixels between them, 26 in
  // all; the filled box has 50.
  EXPECT_EQ(SetPixels(con.Screen()).size(), 2u * 10 + 2u * 3);
  con.DrawLine(100, 100, 109, 104, 3, LineShape::kFilledBox);
  EXPECT_EQ(SetPixels(con.Screen()).size(), 50u);

  // Setting the mode again clears the surface, so only the clipped line's 640 pixels on row 5 are
  // counted next.
  con.SetScreenMode(kGraphics640x350);
  con.DrawLine(-50, 5, 700, 5, 1);  // clipped to the surface, never written outside it
  EXPECT_EQ(SetPixels(con.Screen()).size(), 640u);
  // These two calls only need to stay inside the surface; the filled box clipped to the surface
  // reaches the last pixel, (639, 349).
  con.DrawLine(-100000, -100000, 100000, 100000, 1);
  con.DrawLine(600, 300, 2000, 2000, 1, LineShape::kFilledBox);
  EXPECT_EQ(con.Screen().pixels[349 * 640 + 639], 1);
}

// The start values lie beyond any pixel, so the first set pixel sets all four sides; with no set
// pixels right and bottom stay at -1.
struct Extent {
  int left = 1 << 30, right = -1, top = 1 << 30, bottom = -1;
};

Extent ExtentOf(const ScreenModel& s) {
  Extent e;
  for (auto [x, y] : SetPixels(s)) {
    e.left = std::min(e.left, x);
    e.right = std::max(e.right, x);
    e.top = std::min(e.top, y);
    e.bottom = std::max(e.bottom, y);
  }
  return e;
}

// On 640x480 the vertical reach equals the radius; on 640x350 it is shorter, 100 giving 73 and 10
// giving 7. The centre stays unset because only the outline is drawn.
TEST(DrawCircle, RoundOn640x480AndFlattenedOn640x350) {
  struct {
    int mode, cx, cy, radius, vertical;
  } const cases[] = {
      {kGraphics640x480, 320, 240, 50, 50},
      {kGraphics640x350, 320, 175, 100, 73},
      {kGraphics640x350, 200, 100, 10, 7},
  };
  for (const auto& c : cases) {
    ScriptedBackend backend;
    Console con(backend, backend, "");
    con.SetScreenMode(c.mode);
    con.DrawCircle(c.cx, c.cy, c.radius, 15);
    Extent e = ExtentOf(con.Screen());
    SCOPED_TRACE("mode " + std::to_string(c.mode) + " radius " + std::to_string(c.radius));
    EXPECT_EQ(e.left, c.cx - c.radius);
    EXPECT_EQ(e.right, c.cx + c.radius);
    EXPECT_EQ(e.top, c.cy - c.vertical);
    EXPECT_EQ(e.bottom, c.cy + c.vertical);
    const ScreenModel& s = con.Screen();
    EXPECT_EQ(s.pixels[static_cast<std::size_t>(c.cy) * 640 + c.cx], 0) << "outline only";
    EXPECT_EQ(s.pixels[static_cast<std::size_t>(c.cy - c.vertical) * 640 + c.cx], 15);
  }
}

// A circle centred on (0, 0) is clipped to the part inside the surface, from x = 0 to 100. Radius
// 0 sets only the centre pixel; the negative radius and the extreme values only need to leave the
// model intact.
TEST(DrawCircle, ClipsAndSurvivesOddArguments) {
  ScriptedBackend backend;
  Console con(backend, backend, "");
  con.SetScreenMode(kGraphics640x480);
  con.DrawCircle(0, 0, 100, 9);
  Extent e = ExtentOf(con.Screen());
  EXPECT_EQ(e.left, 0);
  EXPECT_EQ(e.right, 100);
  con.DrawCircle(320, 240, 0, 9);
  EXPECT_EQ(con.Screen().pixels[240 * 640 + 320], 9);
  con.DrawCircle(320, 240, -5, 9);
  con.DrawCircle(-2000000000, 2000000000, 2000000000, 9);
}

// Colour 0 is the background on both graphics screens: on 640x480 it is palette entry 0, on
// 640x350 the background colour given to SetColors. Erasing a drawing in colour 0 must leave
// the same pixels a clear leaves, or the erased clock hands stay visible in black.
TEST(Graphics, ColourZeroDrawsTheBackground) {
  struct {
    int mode;
    // The cleared 640x350 screen shows the background 6 given to SetColors below, and 640x480
    // shows 0.
    int background;  // pixel value of the cleared screen
  } const cases[] = {{kGraphics640x480, 0}, {kGraphics640x350, 6}};
  for (const auto& c : cases) {
    SCOPED_TRACE("mode " + std::to_string(c.mode));
    ScriptedBackend backend;
    Console con(backend, backend, "");
    con.SetScreenMode(c.mode);
    con.SetColors(15, 6);
    con.ClearScreen();
    const ScreenModel& s = con.Screen();
    EXPECT_EQ(s.pixels[5 * 640 + 200], c.background);
    con.DrawLine(10, 5, 100, 5, 12);
    con.DrawCircle(200, 100, 20, 12);
    // Redrawing the same line and circle in colour 0 must bring every pixel back to the cleared
    // value.
    con.DrawLine(10, 5, 100, 5, 0);
    con.DrawCircle(200, 100, 20, 0);
    EXPECT_TRUE(
        std::all_of(s.pixels.begin(), s.pixels.end(), [&](auto p) { return p == c.background; }));
    con.DrawLine(300, 10, 310, 20, 0, LineShape::kFilledBox);
    EXPECT_EQ(s.pixels[15 * 640 + 305], c.background);
  }
}

// Entry 0 is kept in palette0; setting entry 3 afterwards leaves it unchanged.
TEST(SetPalette, StoresEntryZero) {
  ScriptedBackend backend;
  Console con(backend, backend, "");
  con.SetScreenMode(kGraphics640x480);
  con.SetPalette(0, 42 * 65536);
  con.SetPalette(3, 7);
  EXPECT_EQ(con.Screen().palette0, 42u * 65536);
}

// Reset returns -1 when a pointer is present (0 without one, as the next test shows), puts the
// pointer at (320, 100) and leaves it hidden. Show and hide are counted, so after two hides one
// show is not enough.
TEST(PointerDriver, ResetAnswersAndCentresThePointer) {
  ScriptedBackend backend;
  Console con(backend, backend, "");
  EXPECT_EQ(con.DriverReset(), -1);
  PointerDriverState st = con.DriverStatus();
  EXPECT_EQ(st.x, 320);
  EXPECT_EQ(st.y, 100);
  EXPECT_EQ(st.buttons, 0);
  EXPECT_FALSE(con.Screen().pointer_shown);
  con.DriverShow();
  EXPECT_TRUE(con.Screen().pointer_shown);
  con.DriverHide();
  con.DriverHide();
  con.DriverShow();
  EXPECT_FALSE(con.Screen().pointer_shown) << "two hides need two shows";
}

// The queued press is never reported: without a pointer the status stays at zero whatever is
// called.
TEST(PointerDriver, WithoutAPointerEveryCallIsHarmless) {
  ScriptedBackend::Options options;
  options.pointer = false;
  ScriptedBackend backend(options);
  backend.Press(10, 10, 1);
  Console con(backend, backend, "");
  EXPECT_EQ(con.DriverReset(), 0);
  con.WaitInput();
  con.DriverShow();
  con.DriverSetPosition(5, 5);
  con.DriverSetVerticalRange(0, 392);
  PointerDriverState st = con.DriverStatus();
  EXPECT_EQ(st.x, 0);
  EXPECT_EQ(st.y, 0);
  EXPECT_EQ(st.buttons, 0);
  EXPECT_EQ(con.DriverButtonStatus(), 0);
  EXPECT_FALSE(con.Screen().pointer_shown);
}

// With in_cells, x and y are a column and a row; otherwise they are pixels.
struct PointerCase {
  const char* name;
  int mode;  // text rows 50 with range 0..392, or a graphics mode
  bool in_cells;
  int x, y;
  int expect_x, expect_y;
};

// Cells convert to the pixel at their top left corner. In text mode with 50 rows and range 0 to
// 392, cell (80, 50) gives (79 * 8, 49 * 8) = (632, 392), and (90, 60) gives (712, 472), clamped
// to (639, 392). On 640x480, cell (2, 3) gives (8, 2 * 16) = (8, 32); on 640x350 it gives (8, 2 *
// 14) = (8, 28).
TEST(PointerDriver, EventsAreConvertedToDriverPixelsAndClamped) {
  const PointerCase cases[] = {
      {"text cell", kTextMode, true, 80, 50, 632, 392},
      {"text home cell", kTextMode, true, 1, 1, 0, 0},
      {"text beyond the range", kTextMode, true, 90, 60, 639, 392},
      {"640x480 cell", kGraphics640x480, true, 2, 3, 8, 32},
      {"640x480 last cell", kGraphics640x480, true, 80, 30, 632, 464},
      {"640x350 cell", kGraphics640x350, true, 2, 3, 8, 28},
      {"pixels as they are", kGraphics640x480, false, 123, 456, 123, 456},
      {"pixels clamped", kTextMode, false, 700, -5, 639, 0},
      {"huge cell numbers", kTextMode, true, 2000000000, -2000000000, 639, 0},
  };
  for (const PointerCase& c : cases) {
    SCOPED_TRACE(c.name);
    ScriptedBackend backend;
    if (c.in_cells) {
      backend.Press(c.x, c.y, 1);
    } else {
      backend.ClickPixel(c.x, c.y);
    }
    Console con(backend, backend, "");
    if (c.mode == kTextMode) {
      con.SetTextRows(50);
    } else {
      con.SetScreenMode(c.mode);
    }
    con.DriverReset();
    if (c.mode == kTextMode) con.DriverSetVerticalRange(0, 392);
    con.WaitInput();
    PointerDriverState st = con.DriverStatus();
    EXPECT_EQ(st.x, c.expect_x);
    EXPECT_EQ(st.y, c.expect_y);
    EXPECT_EQ(st.buttons, 1);
    EXPECT_EQ(con.DriverButtonStatus(), 1);
    EXPECT_EQ(con.Screen().pointer_x, c.expect_x);
    EXPECT_EQ(con.Screen().pointer_y, c.expect_y);
  }
}

TEST(PointerDriver, VerticalRangeAndSetPositionClamp) {
  ScriptedBackend backend;
  Console con(backend, backend, "");
  con.DriverReset();
  // Row 199 lies outside the range set next, so the range pulls y down to 100.
  con.DriverSetPosition(639, 199);
  con.DriverSetVerticalRange(0, 100);
  EXPECT_EQ(con.DriverStatus().y, 100);
  // A range given high value first is stored low to high, as 50 to 300, and positions are then
  // clamped into it, so -1 becomes 0 and 1000 becomes 300.
  con.DriverSetVerticalRange(300, 50);  // given the wrong way round
  EXPECT_EQ(con.DriverStatus().min_y, 50);
  EXPECT_EQ(con.DriverStatus().max_y, 300);
  con.DriverSetPosition(-1, 1000);
  EXPECT_EQ(con.DriverStatus().x, 0);
  EXPECT_EQ(con.DriverStatus().y, 300);
}

// Each WaitInput presents the screen once and takes one event: "a", "b", then the click's press
// and its release. A key stays queued until PollKey takes it, which is why "b" is still there
// after the press. The release reports cell (3, 4) as ((3 - 1) * 8, (4 - 1) * 8) = (16, 24). Once
// the script is used up, WaitInput throws ScriptEnd.
TEST(WaitInput, PresentsThenTakesExactlyOneEvent) {
  ScriptedBackend backend;
  backend.Keys("ab").Click(3, 4);
  Console con(backend, backend, "");
  con.DriverReset();
  con.WaitInput();
  EXPECT_EQ(backend.PresentCount(), 1);
  EXPECT_EQ(con.PollKey(), "a");
  EXPECT_EQ(con.PollKey(), "");
  con.WaitInput();
  con.WaitInput();
  EXPECT_EQ(con.DriverButtonStatus(), 1);
  EXPECT_EQ(con.PollKey(), "b");
  con.WaitInput();
  EXPECT_EQ(con.DriverButtonStatus(), 0);
  EXPECT_EQ(con.DriverStatus().x, 16);
  EXPECT_EQ(con.DriverStatus().y, 24);
  EXPECT_THROW(con.WaitInput(), ScriptEnd);
}

TEST(WaitInput, KeysQueueInOrderAndExtendedKeysKeepTheirTwoBytes) {
  ScriptedBackend backend;
  // Extended key 72 is queued as the two bytes NUL and 'H' (72), and Enter is queued as CR.
  backend.Ext(72).Key("x").Enter();
  Console con(backend, backend, "");
  // The loop only ends when ScriptEnd is thrown, which RunUntilScriptEnd reports as true.
  EXPECT_TRUE(test::RunUntilScriptEnd([&] {
    for (;;) con.WaitInput();
  }));
  EXPECT_EQ(con.PollKey(), std::string("\0H", 2));
  EXPECT_EQ(con.PollKey(), "x");
  EXPECT_EQ(con.PollKey(), "\r");
  EXPECT_EQ(con.PollKey(), "");
}

// Wild arguments never leave the model inconsistent: the cursor stays on the screen, the
// window inside it, and the cell table the size of the screen.
TEST(Edges, OddArgumentsKeepTheModelConsistent) {
  ScriptedBackend backend;
  Console con(backend, backend, "");
  // Invariants checked after each step: the cursor on screen, the window bottom from row 1 to the
  // last row, the cell table holding rows * 80 cells, and the pixel table holding width * height
  // pixels.
  auto check = [&](const char* step) {
    const ScreenModel& s = con.Screen();
    SCOPED_TRACE(step);
    EXPECT_GE(s.cursor_row, 1);
    EXPECT_LE(s.cursor_row, s.rows);
    EXPECT_GE(s.cursor_col, 1);
    EXPECT_LE(s.cursor_col, 80);
    EXPECT_GE(s.window_bottom, 1);
    EXPECT_LE(s.window_bottom, s.rows);
    EXPECT_EQ(s.cells.size(), static_cast<std::size_t>(s.rows) * 80);
    EXPECT_EQ(s.pixels.size(), static_cast<std::size_t>(s.pixel_width) * s.pixel_height);
  };
  // Per the step labels, a bottom of 0 leaves a one-row window, so the 500 characters below scroll
  // within it.
  con.SetTextWindow(1, 0);
  check("window of no rows");
  con.WriteText(std::string(500, 'x'), true);
  check("long text in a one-row window");
  con.SetTextWindow(-3, 9999);
  check("window past the screen");
  con.PlaceCursor(-2147483647 - 1, 2147483647);
  con.WriteText("abc", true);
  check("cursor at the extremes");
  con.SetTextRows(50);
  con.PlaceCursor(50, 80);
  con.WriteText(std::string(200, 'y'));
  check("writing past the last row of 50");
  con.SetTextRows(25);
  check("back to 25 rows");
  con.SetScreenMode(kGraphics640x350);
  con.PlaceCursor(25, 80);
  con.WriteText("zz", true);
  con.DrawLine(-1, -1, -1, -1, -1, LineShape::kBox);
  check("graphics");
  // Mode 13 is unknown and throws QuiltoError; the check after it shows the model is left
  // consistent.
  EXPECT_THROW(con.SetScreenMode(13), QuiltoError);
  check("unknown mode refused");
}

// DateText is month-day-year and TimeText is hours:minutes:seconds, while SecondsToday keeps the
// 0.5 fraction. Sleeping 57 seconds moves 09:05:03 to 09:06:00.
TEST(Clock, DateTimeAndSecondsComeFromTheBackend) {
  ScriptedBackend::Options options;
  options.clock = ClockReading{1999, 3, 7, 9, 5, 3, 0.5};
  ScriptedBackend backend(options);
  Console con(backend, backend, "");
  EXPECT_EQ(con.DateText(), "03-07-1999");
  EXPECT_EQ(con.TimeText(), "09:05:03");
  EXPECT_DOUBLE_EQ(con.SecondsToday(), 9 * 3600 + 5 * 60 + 3.5);
  con.Sleep(57);
  EXPECT_EQ(con.TimeText(), "09:06:00");
}

// A line end appends CR LF. A failed write throws QuiltoError carrying the backend's code and adds
// nothing to the printed bytes.
TEST(Printer, LineEndIsCrLfAndFailuresCarryTheirCode) {
  ScriptedBackend backend;
  Console con(backend, backend, "");
  con.PrinterWrite("JAN", true);
  con.PrinterWrite("\x0C");
  EXPECT_EQ(backend.Printed(), "JAN\r\n\x0C");
  backend.SetPrintError(25);
  try {
    con.PrinterWrite("more", true);
    ADD_FAILURE() << "no error";
  } catch (const QuiltoError& e) {
    EXPECT_EQ(e.code(), 25);
  }
  EXPECT_EQ(backend.Printed(), "JAN\r\n\x0C");
}

TEST(Tone, IsRecorded) {
  ScriptedBackend backend;
  Console con(backend, backend, "");
  con.Tone(500, 3);
  // The tone is recorded as the pair of its two arguments.
  EXPECT_EQ(backend.Tones(), (std::vector<std::pair<int, int>>{{500, 3}}));
}

TEST(CommandTail, IsKeptAsGiven) {
  ScriptedBackend backend;
  Console con(backend, backend, "FRIENDS");
  EXPECT_EQ(con.CommandTail(), "FRIENDS");
}

TEST(CommandTail, LosesLeadingBlanksAndHasItsLettersUpperCased) {
  // Leading blanks are removed and trailing blanks kept; only a to z are upper-cased, so other
  // bytes pass through unchanged, and a tail of only blanks becomes empty.
  const std::pair<std::string, std::string> cases[] = {
      {"  friends", "FRIENDS"}, {"Book.cal extra ", "BOOK.CAL EXTRA "}, {"   ", ""}, {"", ""},
      {"\x81z9_", "\x81Z9_"},  // only a to z change
  };
  for (const auto& [given, expected] : cases) {
    ScriptedBackend backend;
    Console con(backend, backend, given);
    EXPECT_EQ(con.CommandTail(), expected) << "given \"" << given << "\"";
  }
}

}  // namespace
}  // namespace quilto
