// Where the screen goes on a terminal larger than it: centred, with the margins left blank,
// through every way the writer changes the terminal (cells, colours, moved lines, the cursor).
#include <gtest/gtest.h>

#include <random>
#include <string>

#include "base/cp437.h"
#include "console/terminal/mini_terminal.h"
#include "console/terminal/screen_writer.h"

namespace quilto::terminal {
namespace {

using test::MiniTerminal;

// Builds an 80-column text model of `rows` rows in which every cell is a space with colour 7 on
// background 1, and the text window reaches the last row; ExpectCentred relies on that background
// showing as "44".
ScreenModel TextScreen(int rows) {
  ScreenModel s;
  s.rows = rows;
  s.window_bottom = rows;
  s.cells.assign(static_cast<std::size_t>(rows) * ScreenModel::kColumns, Cell{' ', 7, 1});
  return s;
}

// A document window whose lines scroll by `first`, so frames share lines at other rows.
void FillDocument(ScreenModel& s, int first) {
  // Only rows 3 to rows-2 are filled, columns 2 to 79. Raising `first` by one puts each document
  // line one row higher, so successive frames share lines at shifted rows, which the writer can
  // send as terminal line moves.
  for (int r = 3; r <= s.rows - 2; ++r) {
    const std::string text = "line " + std::to_string(first + r) + " of the document";
    for (int c = 2; c <= 79; ++c) {
      const std::size_t i = static_cast<std::size_t>(c - 2);
      s.At(r, c) = Cell{static_cast<std::uint8_t>(i < text.size() ? text[i] : ' '), 15, 1};
    }
  }
}

void ExpectCentred(const MiniTerminal& term, const ScreenModel& s, int cols, int rows) {
  ASSERT_TRUE(term.errors.empty()) << term.errors.front();
  // For a 120x60 terminal and a 50-row screen, top = (60-50)/2 = 5 and left = (120-80)/2 = 20, so
  // screen cell (1,1) sits at terminal (6,21). For 81x51 both are 0: integer division leaves the
  // odd spare row and column at the bottom and right.
  const int top = (rows - s.rows) / 2, left = (cols - 80) / 2;
  for (int r = 1; r <= rows; ++r) {
    for (int c = 1; c <= cols; ++c) {
      const auto& shown = term.At(r, c);
      const int sr = r - top, sc = c - left;
      // Anything outside the offset screen is margin and must stay a blank on the terminal's
      // default background, through every frame.
      if (sr < 1 || sr > s.rows || sc < 1 || sc > 80) {
        ASSERT_EQ(shown.glyph, U' ') << "margin " << r << "," << c;
        ASSERT_EQ(shown.bg, "default") << "margin " << r << "," << c;
        continue;
      }
      const Cell& cell = s.At(sr, sc);
      const char32_t want = cell.ch == ' ' ? U' ' : Cp437ToUnicode(cell.ch);
      ASSERT_EQ(shown.glyph, want) << "screen " << sr << "," << sc;
      ASSERT_EQ(shown.bg, "44") << "screen " << sr << "," << sc;
    }
  }
}

TEST(PlacementTest, LargerTerminalShowsTheScreenCentredThroughScrollsAndChanges) {
  const struct {
    int cols, rows, screen_rows;
  } cases[] = {{120, 60, 50}, {81, 51, 50}, {100, 30, 25}, {80, 50, 25}};
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.cols) + "x" + std::to_string(c.rows));
    ScreenModel s = TextScreen(c.screen_rows);
    ScreenWriter writer(ColorMode::kAnsi16);
    writer.SetTerminalSize(c.cols, c.rows);
    MiniTerminal term(c.cols, c.rows);
    FillDocument(s, 0);
    term.Feed(writer.Render(s));
    ExpectCentred(term, s, c.cols, c.rows);
    std::mt19937 rng(7);
    int moves = 0;
    for (int step = 1; step <= 12; ++step) {
      // Steps 3, 6, 9 and 12 use step-5, so the document jumps back up (step 3 gives -2), which
      // tests moves in both directions.
      FillDocument(s, step % 3 == 0 ? step - 5 : step);  // down, and now and then back up
      s.At(1 + static_cast<int>(rng() % c.screen_rows), 1 + static_cast<int>(rng() % 80)).ch = '*';
      s.cursor_shown = true;
      s.cursor_row = 1 + static_cast<int>(rng() % c.screen_rows);
      s.cursor_col = 1 + static_cast<int>(rng() % 80);
      const std::string bytes = writer.Render(s);
      // The text "r\x1b[" appears where a scroll-region setting is followed by another escape
      // sequence, so it counts frames in which lines were moved.
      if (bytes.find("r\x1b[") != std::string::npos) ++moves;
      term.Feed(bytes);
      ExpectCentred(term, s, c.cols, c.rows);
      // The terminal cursor must be the model cursor shifted by the same offsets as the cells.
      ASSERT_EQ(term.cursor_row(), s.cursor_row + writer.RowOffset());
      ASSERT_EQ(term.cursor_col(), s.cursor_col + writer.ColOffset());
    }
    EXPECT_GT(moves, 0) << "scrolled lines were moved by the terminal";
    EXPECT_EQ(writer.RowOffset(), (c.rows - c.screen_rows) / 2);
    EXPECT_EQ(writer.ColOffset(), (c.cols - 80) / 2);
  }
}

// The first frame is rendered for 80x25 into a terminal that is already 120x60, so it lands at the
// top left. After the new size is set, Redraw must blank that spot and paint the screen centred at
// offsets 17 and 20.
TEST(PlacementTest, ResizingMovesTheScreenAndClearsWhereItWas) {
  ScreenModel s = TextScreen(25);
  FillDocument(s, 3);
  ScreenWriter writer(ColorMode::kAnsi16);
  writer.SetTerminalSize(80, 25);
  MiniTerminal term(120, 60);  // the window grew; the program was told afterwards
  term.Feed(writer.Render(s));
  writer.SetTerminalSize(120, 60);
  term.Feed(writer.Redraw());
  ExpectCentred(term, s, 120, 60);
}

}  // namespace
}  // namespace quilto::terminal
