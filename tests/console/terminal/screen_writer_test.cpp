#include "console/terminal/screen_writer.h"

#include <gtest/gtest.h>

#include <random>
#include <string>

#include "console/cp437.h"
#include "console/terminal/mini_terminal.h"

namespace quilto::terminal {
namespace {

using test::MiniTerminal;

ScreenModel TextScreen(int rows) {
  ScreenModel s;
  s.mode = kTextMode;
  s.rows = rows;
  s.window_bottom = rows;
  s.cells.assign(static_cast<std::size_t>(rows) * ScreenModel::kColumns, Cell{' ', 7, 0});
  return s;
}

ScreenModel GraphicsScreen(int mode) {
  ScreenModel s;
  s.mode = mode;
  s.rows = mode == kGraphics640x480 ? 30 : 25;
  s.window_bottom = s.rows;
  s.cells.assign(static_cast<std::size_t>(s.rows) * ScreenModel::kColumns, Cell{' ', 15, 0});
  s.pixel_width = 640;
  s.pixel_height = mode == kGraphics640x480 ? 480 : 350;
  s.pixels.assign(static_cast<std::size_t>(s.pixel_width) * s.pixel_height, 0);
  return s;
}

// What a PC colour looks like on the terminal in each mode (written out, not computed, so a
// wrong table in the writer shows).
struct ColorCase {
  int pc;
  const char* ansi_fg;
  const char* ansi_bg;
  const char* rgb;
};
constexpr ColorCase kColors[] = {
    {0, "30", "40", "0;0;0"},        {1, "34", "44", "0;0;170"},
    {2, "32", "42", "0;170;0"},      {3, "36", "46", "0;170;170"},
    {4, "31", "41", "170;0;0"},      {5, "35", "45", "170;0;170"},
    {6, "33", "43", "170;85;0"},     {7, "37", "47", "170;170;170"},
    {8, "90", "100", "85;85;85"},    {9, "94", "104", "85;85;255"},
    {10, "92", "102", "85;255;85"},  {11, "96", "106", "85;255;255"},
    {12, "91", "101", "255;85;85"},  {13, "95", "105", "255;85;255"},
    {14, "93", "103", "255;255;85"}, {15, "97", "107", "255;255;255"},
};

std::string Fg(ColorMode mode, int pc) {
  return mode == ColorMode::kTrueColor ? std::string("38;2;") + kColors[pc].rgb
                                       : kColors[pc].ansi_fg;
}
std::string Bg(ColorMode mode, int pc) {
  return mode == ColorMode::kTrueColor ? std::string("48;2;") + kColors[pc].rgb
                                       : kColors[pc].ansi_bg;
}

// Every cell of the terminal shows the model's cell: glyph, and colours (the foreground only
// where something is visible).
void ExpectShows(const MiniTerminal& term, const ScreenModel& s, ColorMode mode, int rows = 0,
                 int cols = ScreenModel::kColumns) {
  if (rows == 0) rows = s.rows;
  ASSERT_TRUE(term.errors.empty()) << term.errors.front();
  for (int r = 1; r <= rows; ++r) {
    for (int c = 1; c <= cols; ++c) {
      const Cell& cell = s.At(r, c);
      const bool blank = cell.ch == 0 || cell.ch == ' ' || cell.ch == 255;
      const MiniTerminal::Cell& shown = term.At(r, c);
      ASSERT_EQ(shown.glyph, blank ? U' ' : Cp437ToUnicode(cell.ch)) << "row " << r << " col " << c;
      ASSERT_EQ(shown.bg, Bg(mode, cell.bg)) << "row " << r << " col " << c;
      if (!blank) {
        ASSERT_EQ(shown.fg, Fg(mode, cell.fg)) << "row " << r << " col " << c;
      }
    }
  }
}

class ScreenWriterModes : public ::testing::TestWithParam<ColorMode> {};

TEST_P(ScreenWriterModes, TerminalFollowsTheModelThroughRandomChanges) {
  const ColorMode mode = GetParam();
  std::mt19937 rng(1234);
  const std::string glyphs = std::string("AZaz09 .\xc9\xcd\xbb\xba\xc8\xbc\xc4\xb3\xc5\x18\x19") +
                             std::string(1, '\0') + "\xff";
  auto random_cell = [&] {
    return Cell{static_cast<std::uint8_t>(glyphs[rng() % glyphs.size()]),
                static_cast<std::uint8_t>(rng() % 16), static_cast<std::uint8_t>(rng() % 8)};
  };
  ScreenModel s = TextScreen(50);
  for (Cell& c : s.cells) c = random_cell();
  ScreenWriter writer(mode);
  writer.SetTerminalSize(80, 50);
  MiniTerminal term(80, 50);
  term.Feed(writer.Render(s));
  ExpectShows(term, s, mode);
  for (int round = 0; round < 150; ++round) {
    const int changes = 1 + static_cast<int>(rng() % 30);
    for (int k = 0; k < changes; ++k) s.cells[rng() % s.cells.size()] = random_cell();
    s.cursor_shown = rng() % 2;
    s.cursor_row = 1 + static_cast<int>(rng() % 50);
    s.cursor_col = 1 + static_cast<int>(rng() % 80);
    term.Feed(writer.Render(s));
    ExpectShows(term, s, mode);
    ASSERT_EQ(term.cursor_visible, s.cursor_shown);
    if (s.cursor_shown) {
      ASSERT_EQ(term.cursor_row(), s.cursor_row);
      ASSERT_EQ(term.cursor_col(), s.cursor_col);
    }
  }
}

TEST_P(ScreenWriterModes, OneCellChangeSendsAHandfulOfBytes) {
  const ColorMode mode = GetParam();
  ScreenModel s = TextScreen(50);
  for (int c = 1; c <= 80; ++c) s.At(10, c) = Cell{0xcd, 14, 1};
  ScreenWriter writer(mode);
  const std::string first = writer.Render(s);
  EXPECT_GT(first.size(), 4000u);

  EXPECT_EQ(writer.Render(s), "") << "an unchanged screen sends nothing";

  s.At(10, 40).ch = 'X';  // same colours as the neighbours
  const std::string one = writer.Render(s);
  EXPECT_EQ(one.rfind("\x1b[10;40H", 0), 0u) << "moves straight to the cell";
  EXPECT_EQ(one.back(), 'X');
  EXPECT_LE(one.size(), 40u);
  MiniTerminal term(80, 50);
  term.Feed(first);
  term.Feed(one);
  ExpectShows(term, s, mode);

  // Two nearby changes are one run: the cell between them is rewritten rather than skipped.
  s.At(10, 41).ch = 'Y';
  s.At(10, 43).ch = 'Z';
  const std::string run = writer.Render(s);
  EXPECT_EQ(run.find("\x1b[10;43H"), std::string::npos) << "no second cursor move";
  term.Feed(run);
  ExpectShows(term, s, mode);
}

TEST_P(ScreenWriterModes, ColoursFollowThePcOrder) {
  const ColorMode mode = GetParam();
  for (const ColorCase& color : kColors) {
    ScreenModel s = TextScreen(25);
    s.At(3, 5) =
        Cell{'A', static_cast<std::uint8_t>(color.pc), static_cast<std::uint8_t>(color.pc & 7)};
    ScreenWriter writer(mode);
    MiniTerminal term(80, 25);
    term.Feed(writer.Render(s));
    ASSERT_TRUE(term.errors.empty());
    EXPECT_EQ(term.At(3, 5).fg, Fg(mode, color.pc)) << "colour " << color.pc;
    EXPECT_EQ(term.At(3, 5).bg, Bg(mode, color.pc & 7)) << "colour " << color.pc;
  }
}

TEST_P(ScreenWriterModes, SmallTerminalIsClippedAndRedrawnWhenItGrows) {
  const ColorMode mode = GetParam();
  ScreenModel s = TextScreen(50);
  for (int r = 1; r <= 50; ++r) {
    for (int c = 1; c <= 80; ++c)
      s.At(r, c) = Cell{static_cast<std::uint8_t>('A' + (r + c) % 26), 15, 1};
  }
  s.cursor_shown = true;
  s.cursor_row = 45;  // outside the small terminal: not shown there
  s.cursor_col = 10;
  ScreenWriter writer(mode);
  writer.SetTerminalSize(60, 20);
  MiniTerminal small(60, 20);
  small.Feed(writer.Render(s));
  ExpectShows(small, s, mode, 20, 60);
  EXPECT_FALSE(small.cursor_visible);

  writer.SetTerminalSize(80, 50);
  MiniTerminal big(80, 50);
  big.Feed(writer.Redraw());
  ExpectShows(big, s, mode);
  EXPECT_TRUE(big.cursor_visible);
  EXPECT_EQ(big.cursor_row(), 45);
}

INSTANTIATE_TEST_SUITE_P(BothColorModes, ScreenWriterModes,
                         ::testing::Values(ColorMode::kAnsi16, ColorMode::kTrueColor));

TEST(ScreenWriterTest, CursorShapeAndVisibilityFollowTheModel) {
  ScreenModel s = TextScreen(25);
  ScreenWriter writer(ColorMode::kAnsi16);
  MiniTerminal term(80, 25);
  term.Feed(writer.Render(s));
  EXPECT_FALSE(term.cursor_visible);

  s.cursor_shown = true;
  s.cursor_row = 5;
  s.cursor_col = 10;
  s.cursor_first_line = 1;  // the editor's block
  s.cursor_last_line = 7;
  term.Feed(writer.Render(s));
  EXPECT_TRUE(term.cursor_visible);
  EXPECT_EQ(term.cursor_shape, 1);
  EXPECT_EQ(term.cursor_row(), 5);
  EXPECT_EQ(term.cursor_col(), 10);

  s.cursor_first_line = 6;  // the normal underline
  term.Feed(writer.Render(s));
  EXPECT_EQ(term.cursor_shape, 3);

  s.cursor_shown = false;
  term.Feed(writer.Render(s));
  EXPECT_FALSE(term.cursor_visible);
  EXPECT_TRUE(term.errors.empty());
}

TEST(ScreenWriterTest, GraphicsCellsShowPixelsAsBrailleDotsAndTextAsText) {
  ScreenModel s = GraphicsScreen(kGraphics640x480);
  s.palette0 = 0x3f0000;  // bright blue background
  auto pixel = [&](int x, int y) -> std::uint8_t& { return s.pixels[y * 640 + x]; };
  // Cell (1,1): top-left dot, left dot of the second band, bottom-right dot.
  pixel(0, 0) = 14;
  pixel(1, 5) = 4;
  pixel(7, 15) = 14;
  // Cell (1,2): text wins over the drawing under it.
  s.At(1, 2) = Cell{'A', 15, 0};
  pixel(9, 1) = 12;
  // Cell (2,1): all 32 blocks set in one colour.
  for (int y = 16; y < 32; ++y)
    for (int x = 0; x < 8; ++x) pixel(x, y) = 10;

  const struct {
    ColorMode mode;
    std::string bg;
  } cases[] = {{ColorMode::kTrueColor, "48;2;0;0;255"}, {ColorMode::kAnsi16, "44"}};
  for (const auto& c : cases) {
    ScreenWriter writer(c.mode);
    MiniTerminal term(80, 50);
    term.Feed(writer.Render(s));
    ASSERT_TRUE(term.errors.empty());
    EXPECT_EQ(term.At(1, 1).glyph, U'\u2883');
    EXPECT_EQ(term.At(1, 1).fg, Fg(c.mode, 14)) << "the most frequent drawing colour";
    EXPECT_EQ(term.At(1, 1).bg, c.bg);
    EXPECT_EQ(term.At(1, 2).glyph, U'A');
    EXPECT_EQ(term.At(1, 2).fg, Fg(c.mode, 15));
    EXPECT_EQ(term.At(2, 1).glyph, U'\u28ff');
    EXPECT_EQ(term.At(2, 1).fg, Fg(c.mode, 10));
    EXPECT_EQ(term.At(3, 3).glyph, U'\u2800') << "an empty dot cell";
    EXPECT_EQ(term.At(3, 3).bg, c.bg);
  }
}

TEST(ScreenWriterTest, DotsFollowPixelChangesBetweenFrames) {
  ScreenModel s = GraphicsScreen(kGraphics640x480);
  auto pixel = [&](int x, int y) -> std::uint8_t& { return s.pixels[y * 640 + x]; };
  pixel(80, 80) = 11;  // cell (6,11), top-left dot
  s.At(8, 20).ch = 'T';
  ScreenWriter writer(ColorMode::kAnsi16);
  MiniTerminal term(80, 50);
  term.Feed(writer.Render(s));
  ASSERT_EQ(term.At(6, 11).glyph, U'\u2801');

  // A moving hand: one dot leaves, another appears; only those cells are sent.
  pixel(80, 80) = 0;
  pixel(84, 81) = 15;  // same cell, right column
  pixel(0, 0) = 12;    // cell (1,1)
  const std::string step = writer.Render(s);
  EXPECT_LT(step.size(), 40u);
  term.Feed(step);
  EXPECT_EQ(term.At(6, 11).glyph, U'\u2808');
  EXPECT_EQ(term.At(6, 11).fg, "97");
  EXPECT_EQ(term.At(1, 1).glyph, U'\u2801');

  // Drawing under text is shown once the text is gone.
  pixel(19 * 8 + 4, 7 * 16 + 12) = 14;  // cell (8,20), bottom-right dot
  term.Feed(writer.Render(s));
  EXPECT_EQ(term.At(8, 20).glyph, U'T');
  s.At(8, 20).ch = ' ';
  term.Feed(writer.Render(s));
  EXPECT_EQ(term.At(8, 20).glyph, U'\u2880');
  EXPECT_TRUE(term.errors.empty());
}

TEST(ScreenWriterTest, SpacesBetweenWordsOnAGraphicsScreenStaySpaces) {
  ScreenModel s = GraphicsScreen(kGraphics640x480);
  auto put = [&](int row, int col, std::string_view text) {
    for (char c : text) s.At(row, col++).ch = static_cast<std::uint8_t>(c);
  };
  put(2, 60, "VERSION 6.4");
  put(3, 10, "SU MO   TU    WE");
  put(4, 10, "A");
  s.pixels[(3 * 16) * 640 + 10 * 8] = 9;  // a dot in the cell right after the A
  put(4, 13, "B");
  ScreenWriter writer(ColorMode::kAnsi16);
  MiniTerminal term(80, 50);
  term.Feed(writer.Render(s));
  ASSERT_TRUE(term.errors.empty());
  auto row_text = [&](int row, int col, int len) {
    std::u32string text;
    for (int c = col; c < col + len; ++c) text += term.At(row, c).glyph;
    return text;
  };
  EXPECT_EQ(row_text(2, 59, 13), U"\u2800VERSION 6.4\u2800");
  EXPECT_EQ(row_text(3, 10, 16), U"SU MO   TU\u2800\u2800\u2800\u2800WE")
      << "a wider gap is drawing area";
  EXPECT_EQ(row_text(4, 10, 4), U"A\u2801\u2800B") << "dots between letters are not text";
}

TEST(ScreenWriterTest, EgaGraphicsCellsAreFourteenPixelsOnTheirBackground) {
  ScreenModel s = GraphicsScreen(kGraphics640x350);
  for (Cell& c : s.cells) c.bg = 1;
  std::fill(s.pixels.begin(), s.pixels.end(), 1);  // cleared to the background colour
  s.pixels[13 * 640 + 0] = 15;                     // last pixel row of cell (1,1): bottom-left dot
  s.pixels[14 * 640 + 0] = 15;                     // first pixel row of cell (2,1): top-left dot
  ScreenWriter writer(ColorMode::kAnsi16);
  MiniTerminal term(80, 25);
  term.Feed(writer.Render(s));
  ASSERT_TRUE(term.errors.empty());
  EXPECT_EQ(term.At(1, 1).glyph, U'\u2840');
  EXPECT_EQ(term.At(2, 1).glyph, U'\u2801');
  EXPECT_EQ(term.At(2, 1).fg, "97");
  EXPECT_EQ(term.At(1, 2).glyph, U'\u2800') << "background pixels are not dots";
  EXPECT_EQ(term.At(1, 2).bg, "44");
}

TEST(ScreenWriterTest, PaletteValuesScaleSixBitsToEight) {
  EXPECT_EQ(PaletteRgb(0), 0x000000u);
  EXPECT_EQ(PaletteRgb(0x3f3f3f), 0xffffffu);
  EXPECT_EQ(PaletteRgb(0x00002a), 0xaa0000u);  // red 42 -> AA
  EXPECT_EQ(PaletteRgb(0x150000), 0x000055u);  // blue 21 -> 55
  EXPECT_EQ(ColorModeFromEnv("truecolor"), ColorMode::kTrueColor);
  EXPECT_EQ(ColorModeFromEnv("24bit"), ColorMode::kTrueColor);
  EXPECT_EQ(ColorModeFromEnv(nullptr), ColorMode::kAnsi16);
  EXPECT_EQ(ColorModeFromEnv(""), ColorMode::kAnsi16);
}

}  // namespace
}  // namespace quilto::terminal
