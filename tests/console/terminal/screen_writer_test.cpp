/*
 * Checks ScreenWriter by rendering ScreenModel frames, feeding the bytes to a MiniTerminal and
 * comparing each terminal cell with the model. Expected colours come from a written-out table for
 * each of the three colour modes. Byte budgets check that the writer sends only differences:
 * nothing for an unchanged frame, one short run for nearby changes, and shared rows moved through
 * a scroll region. A second writer with line moves disabled measures what cell differences alone
 * would cost. Further tests cover the notice on a terminal that is too small, cursor shape and
 * visibility, graphics pixels drawn as braille dots, and six-bit palette scaling.
 */
#include "console/terminal/screen_writer.h"

#include <gtest/gtest.h>

#include <random>
#include <string>

#include "base/cp437.h"
#include "console/terminal/mini_terminal.h"

namespace quilto::terminal {
namespace {

using test::MiniTerminal;

// A text-mode frame of `rows` rows in which every cell is a space in colour 7 on background 0.
ScreenModel TextScreen(int rows) {
  ScreenModel s;
  s.mode = kTextMode;
  s.rows = rows;
  s.window_bottom = rows;
  s.cells.assign(static_cast<std::size_t>(rows) * ScreenModel::kColumns, Cell{' ', 7, 0});
  return s;
}

// The cell grid follows the pixel height: 480/16 gives 30 rows, 350/14 gives 25. All pixels start
// at colour 0 and all cells are spaces in colour 15 on background 0.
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
// On 256-colour terminals: the nearest fixed palette entry (brown is 130, not olive).
struct ColorCase {
  // PC colour number 0 to 15. The entries must sit in kColors at index pc, because Fg and Bg read
  // kColors[pc].
  int pc;
  // Foreground and background parameters for 16-colour terminals; bright colours 8 to 15 use the
  // 90 and 100 ranges.
  const char* ansi_fg;
  const char* ansi_bg;
  // Red;green;blue for true colour, with 170 and 85 as the two intensity levels; `index` is the
  // 256-colour palette entry.
  const char* rgb;
  int index;
};
constexpr ColorCase kColors[] = {
    {0, "30", "40", "0;0;0", 16},         {1, "34", "44", "0;0;170", 19},
    {2, "32", "42", "0;170;0", 34},       {3, "36", "46", "0;170;170", 37},
    {4, "31", "41", "170;0;0", 124},      {5, "35", "45", "170;0;170", 127},
    {6, "33", "43", "170;85;0", 130},     {7, "37", "47", "170;170;170", 248},
    {8, "90", "100", "85;85;85", 240},    {9, "94", "104", "85;85;255", 63},
    {10, "92", "102", "85;255;85", 83},   {11, "96", "106", "85;255;255", 87},
    {12, "91", "101", "255;85;85", 203},  {13, "95", "105", "255;85;255", 207},
    {14, "93", "103", "255;255;85", 227}, {15, "97", "107", "255;255;255", 231},
};

// Produces the foreground parameters in the form MiniTerminal records them. For PC colour 4 this
// is "31" in 16-colour mode, "38;5;124" in 256-colour mode and "38;2;170;0;0" in true colour.
std::string Fg(ColorMode mode, int pc) {
  if (mode == ColorMode::kAnsi256) return "38;5;" + std::to_string(kColors[pc].index);
  return mode == ColorMode::kTrueColor ? std::string("38;2;") + kColors[pc].rgb
                                       : kColors[pc].ansi_fg;
}
std::string Bg(ColorMode mode, int pc) {
  if (mode == ColorMode::kAnsi256) return "48;5;" + std::to_string(kColors[pc].index);
  return mode == ColorMode::kTrueColor ? std::string("48;2;") + kColors[pc].rgb
                                       : kColors[pc].ansi_bg;
}

// Every cell of the terminal shows the model's cell: glyph, and colours (the foreground only
// where something is visible).
void ExpectShows(const MiniTerminal& term, const ScreenModel& s, ColorMode mode, int rows = 0,
                 int cols = ScreenModel::kColumns) {
  // A rows value of 0 means the whole model. A smaller count checks only the rows a terminal can
  // hold.
  if (rows == 0) rows = s.rows;
  ASSERT_TRUE(term.errors.empty()) << term.errors.front();
  for (int r = 1; r <= rows; ++r) {
    for (int c = 1; c <= cols; ++c) {
      const Cell& cell = s.At(r, c);
      // Bytes 0, 32 and 255 all appear as a space. The foreground of a blank is invisible, so it
      // is not compared.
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
  // The NUL byte is appended separately, because an embedded NUL would end the literal at the
  // std::string constructor. With 0xff it checks that both odd blanks show as spaces.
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
  // Each of the 150 rounds changes 1 to 30 random cells and the cursor, then checks every cell. A
  // change the diff failed to send would show up in that round.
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
  // A row of double lines in colour 14 on background 1 gives the first frame a colour change. The
  // full 50x80 frame exceeds 4000 bytes, so the later small budgets show that only the change was
  // sent.
  for (int c = 1; c <= 80; ++c) s.At(10, c) = Cell{0xcd, 14, 1};
  ScreenWriter writer(mode);
  const std::string first = writer.Render(s);
  EXPECT_GT(first.size(), 4000u);

  EXPECT_EQ(writer.Render(s), "") << "an unchanged screen sends nothing";

  s.At(10, 40).ch = 'X';  // same colours as the neighbours
  const std::string one = writer.Render(s);
  // rfind with position 0 tests for a prefix: the update opens with a direct move to row 10,
  // column 40.
  EXPECT_EQ(one.rfind("\x1b[10;40H", 0), 0u) << "moves straight to the cell";
  EXPECT_EQ(one.back(), 'X');
  EXPECT_LE(one.size(), 40u);
  MiniTerminal term(80, 50);
  term.Feed(first);
  term.Feed(one);
  ExpectShows(term, s, mode);

  // Two nearby changes are one run: the cell between them is rewritten rather than skipped.
  s.At(10, 41).ch = 'Y';
  // Column 42 lies between the two changes. It is resent as part of the run, so the output
  // contains no separate move to column 43.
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
    // Backgrounds take only colours 0 to 7, so colour 12 is paired with background 4: its fg must
    // be "91" and its bg "41" in 16-colour mode.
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

TEST_P(ScreenWriterModes, SmallTerminalShowsANoticeUntilItGrows) {
  const ColorMode mode = GetParam();
  ScreenModel s = TextScreen(50);
  for (int r = 1; r <= 50; ++r) {
    for (int c = 1; c <= 80; ++c)
      s.At(r, c) = Cell{static_cast<std::uint8_t>('A' + (r + c) % 26), 15, 1};
  }
  s.cursor_shown = true;
  s.cursor_row = 45;
  s.cursor_col = 10;
  ScreenWriter writer(mode);
  // A 60x20 terminal cannot hold the 80x50 frame. The writer must report TooSmall, print the
  // notice on row 1, show nothing of the screen and hide the cursor, even though the model's
  // cursor is shown.
  writer.SetTerminalSize(60, 20);
  MiniTerminal small(60, 20);
  small.Feed(writer.Render(s));
  EXPECT_TRUE(writer.TooSmall());
  std::u32string line;
  for (int c = 1; c <= 60; ++c) line += small.At(1, c).glyph;
  EXPECT_EQ(line.substr(0, 47), U"The terminal is too small: Quilto needs 80 x 50");
  EXPECT_EQ(small.At(2, 1).glyph, U' ') << "nothing of the screen shows";
  EXPECT_FALSE(small.cursor_visible);
  s.At(1, 1).ch = '#';
  // While the terminal is still too small, a changed model produces no bytes at all.
  EXPECT_EQ(writer.Render(s), "") << "the notice is sent once";

  writer.SetTerminalSize(80, 50);
  MiniTerminal big(80, 50);
  // The new terminal starts empty, so Redraw must send the whole frame, including the change made
  // while the terminal was too small, and put the cursor back at row 45.
  big.Feed(writer.Redraw());
  EXPECT_FALSE(writer.TooSmall());
  ExpectShows(big, s, mode);
  EXPECT_TRUE(big.cursor_visible);
  EXPECT_EQ(big.cursor_row(), 45);
}

// Lines a frame shares with the last one at another position are moved by the terminal.

// A framed window of text lines like the document viewer's: rows 2..24 framed, text on rows
// 3..23 from document line `first` on.
ScreenModel DocumentScreen(const std::vector<std::string>& lines, int first) {
  // Rows 1, 2 and 24 and the side borders stay the same for every `first`; only rows 3 to 23
  // differ between two scroll positions. The modulo wraps the document, so any `first` is valid.
  ScreenModel s = TextScreen(50);
  for (int c = 1; c <= 80; ++c) {
    s.At(1, c) = Cell{' ', 0, 7};
    s.At(2, c) = Cell{0xcd, 14, 1};
    s.At(24, c) = Cell{0xcd, 14, 1};
  }
  for (int r = 3; r <= 23; ++r) {
    s.At(r, 1) = s.At(r, 80) = Cell{0xba, 14, 1};
    const std::string& text = lines[static_cast<std::size_t>(first + r - 3) % lines.size()];
    for (int c = 2; c <= 79; ++c) {
      const std::size_t i = static_cast<std::size_t>(c - 2);
      s.At(r, c) = Cell{static_cast<std::uint8_t>(i < text.size() ? text[i] : ' '), 0, 7};
    }
  }
  return s;
}

// Each line holds up to 11 words, each a single letter repeated 1 to 8 times. Cutting lines to 76
// characters keeps them inside columns 2 to 79.
std::vector<std::string> SampleLines(std::mt19937& rng, int count) {
  std::vector<std::string> lines;
  for (int i = 0; i < count; ++i) {
    std::string line;
    const int words = static_cast<int>(rng() % 12);
    for (int w = 0; w < words; ++w) {
      line += std::string(1 + rng() % 8, static_cast<char>('a' + rng() % 26));
      line += ' ';
    }
    lines.push_back(line.substr(0, 76));
  }
  return lines;
}

// What the cell diff alone sends from one frame to the next.
std::size_t CellDiffBytes(ColorMode mode, const ScreenModel& from, const ScreenModel& to) {
  // The first Render primes the writer with `from`, so the second returns only the cost of cell
  // differences, with line moves disabled.
  ScreenWriter plain(mode);
  plain.AllowLineMoves(false);
  plain.Render(from);
  return plain.Render(to).size();
}

TEST_P(ScreenWriterModes, ScrollingATextWindowMovesItsLines) {
  const ColorMode mode = GetParam();
  std::mt19937 rng(7);
  const std::vector<std::string> lines = SampleLines(rng, 200);
  struct Case {
    int from, to;
    const char* what;
  };
  const Case cases[] = {
      {40, 41, "one line down"},
      {41, 40, "one line up"},
      {10, 13, "three lines down"},
      {30, 25, "five lines up"},
  };
  for (const Case& c : cases) {
    const ScreenModel before = DocumentScreen(lines, c.from);
    const ScreenModel after = DocumentScreen(lines, c.to);
    ScreenWriter writer(mode);
    MiniTerminal term(80, 50);
    term.Feed(writer.Render(before));
    const std::string moved = writer.Render(after);
    term.Feed(moved);
    ExpectShows(term, after, mode);
    // After a move, the scroll region must be the full 1..50 again, or later output would be
    // confined to a band.
    EXPECT_EQ(term.scroll_top(), 1) << c.what << ": the scroll region is reset";
    EXPECT_EQ(term.scroll_bottom(), 50) << c.what;
    const std::size_t plain = CellDiffBytes(mode, before, after);
    // Over 1000 bytes of cell differences shows that the scroll really changes most text rows, so
    // the lower budget below means something.
    EXPECT_GT(plain, 1000u) << c.what;
    // The lines that come into view are sent, and a little for the move itself.
    const std::size_t new_lines = static_cast<std::size_t>(std::abs(c.to - c.from));
    // The allowance is 60 bytes for the move plus a cost per incoming line. Three lines down in
    // 16-colour mode may take at most 60 + 3*130 = 450 bytes.
    const std::size_t per_line = mode == ColorMode::kTrueColor ? 160 : 130;
    EXPECT_LT(moved.size(), 60 + new_lines * per_line)
        << c.what << " (cell diff alone: " << plain << ")";
  }
}

// A month-like grid whose weeks change height: a title, weekday names, and `weeks` rows of
// boxes with the day number in each box's corner, filling rows 4..49.
ScreenModel MonthLikeScreen(int weeks, int first_weekday, int days) {
  // The screen is first cleared to spaces in colour 15 on background 1. Grid characters are then
  // drawn in colour 14.
  ScreenModel s = TextScreen(50);
  auto put = [&](int r, int c, std::uint8_t ch) { s.At(r, c) = Cell{ch, 14, 1}; };
  for (Cell& cell : s.cells) cell = Cell{' ', 15, 1};
  const std::string title = "MONTH " + std::to_string(weeks) + "/" + std::to_string(days);
  for (std::size_t i = 0; i < title.size(); ++i) put(1, 35 + static_cast<int>(i), title[i]);
  for (int d = 0; d < 7; ++d) put(3, 6 + d * 11, static_cast<std::uint8_t>('A' + d));
  // Five weeks give height 9, with separators on rows 4, 13, ..., 49. Six weeks give height 7,
  // ending at row 46; four weeks give height 11, ending at row 48. A change in week count
  // therefore shifts most separator rows.
  const int height = 46 / weeks;  // lines per week, the separator included
  for (int w = 0; w <= weeks; ++w) {
    const int top = 4 + w * height;
    // The columns where (c-2) is a multiple of 11 (2, 13, ..., 68, plus 79 below) get crossings;
    // the vertical bars below are drawn only at 2 to 68.
    for (int c = 2; c <= 78; ++c) put(top, c, (c - 2) % 11 == 0 ? 0xc5 : 0xc4);
    if (w == weeks) break;
    for (int r = top + 1; r < top + height; ++r) {
      for (int c = 2; c <= 78; c += 11) put(r, c, 0xb3);
    }
    for (int d = 0; d < 7; ++d) {
      // With first_weekday 2, week 0's first box gives day -1 and is left empty; the third box (d
      // = 2) holds day 1.
      const int day = w * 7 + d - first_weekday + 1;
      if (day < 1 || day > days) continue;
      const std::string text = std::to_string(day);
      for (std::size_t i = 0; i < text.size(); ++i)
        put(top + 1, 4 + d * 11 + static_cast<int>(i), text[i]);
    }
  }
  return s;
}

TEST_P(ScreenWriterModes, MonthGridChangingItsWeekCountEndsIdentical) {
  const ColorMode mode = GetParam();
  struct Case {
    int weeks_before, first_before, days_before;
    int weeks_after, first_after, days_after;
  };
  const Case cases[] = {
      {5, 2, 31, 6, 5, 30},  // five weeks to six
      {6, 5, 30, 5, 0, 31},  // six to five
      {4, 0, 28, 5, 0, 31},  // four to five
      {5, 3, 31, 5, 6, 30},  // same shape: nothing to move
  };
  for (const Case& c : cases) {
    const ScreenModel before = MonthLikeScreen(c.weeks_before, c.first_before, c.days_before);
    const ScreenModel after = MonthLikeScreen(c.weeks_after, c.first_after, c.days_after);
    ScreenWriter writer(mode);
    MiniTerminal term(80, 50);
    term.Feed(writer.Render(before));
    const std::string bytes = writer.Render(after);
    term.Feed(bytes);
    ExpectShows(term, after, mode);
    EXPECT_EQ(term.scroll_top(), 1);
    EXPECT_EQ(term.scroll_bottom(), 50);
    const std::size_t plain = CellDiffBytes(mode, before, after);
    // Line moves must never cost more than plain cell differences. When the week count changes,
    // bytes*3 < plain*2 requires a saving of more than a third.
    EXPECT_LE(bytes.size(), plain) << c.weeks_before << " to " << c.weeks_after << " weeks";
    if (c.weeks_before != c.weeks_after) {
      // The separators move to their new rows instead of being drawn again: a third saved.
      EXPECT_LT(bytes.size() * 3, plain * 2)
          << c.weeks_before << " to " << c.weeks_after << " weeks";
    }
  }
}

// Random frames where bands of rows move by random amounts, some cells change and some rows
// are new; the terminal must end up showing every frame exactly, on terminals of the frame's
// size (a larger one shows it centred, a smaller one a notice: see placement_test.cpp).
TEST_P(ScreenWriterModes, TerminalFollowsFramesWithMovingBands) {
  const ColorMode mode = GetParam();
  struct Size {
    int frame_rows, term_rows;
  };
  // The terminal height always equals the frame height here, so shown_rows covers the whole frame.
  const Size sizes[] = {{50, 50}, {25, 25}, {43, 43}};
  for (const Size& size : sizes) {
    std::mt19937 rng(4321);
    const std::string glyphs = "AZaz09 .\xcd\xba\xc4\xb3\xc5";
    // One background is chosen per row, so rows differ visibly and a row moved to the wrong place
    // fails the comparison.
    auto random_row = [&](ScreenModel& s, int r) {
      const std::uint8_t bg = static_cast<std::uint8_t>(rng() % 8);
      for (int c = 1; c <= 80; ++c) {
        s.At(r, c) = Cell{static_cast<std::uint8_t>(glyphs[rng() % glyphs.size()]),
                          static_cast<std::uint8_t>(rng() % 16), bg};
      }
    };
    ScreenModel s = TextScreen(size.frame_rows);
    for (int r = 1; r <= s.rows; ++r) random_row(s, r);
    ScreenWriter writer(mode);
    writer.SetTerminalSize(80, size.term_rows);
    MiniTerminal term(80, size.term_rows);
    const int shown_rows = std::min(size.frame_rows, size.term_rows);
    term.Feed(writer.Render(s));
    ExpectShows(term, s, mode, shown_rows);
    int scrolls = 0;
    for (int round = 0; round < 120; ++round) {
      const int bands = 1 + static_cast<int>(rng() % 3);
      for (int b = 0; b < bands; ++b) {
        const int top = 1 + static_cast<int>(rng() % s.rows);
        // The band runs from `top` to a random `bottom` no lower than the last row.
        const int bottom = top + static_cast<int>(rng() % (s.rows - top + 1));
        // Shift ranges from -5 to 5. Rows whose source falls inside the band copy it; the rest get
        // new random rows. For example, with band 10..20 and shift 3, rows 13 to 20 take old rows
        // 10 to 17, and rows 10 to 12 are new.
        const int shift = static_cast<int>(rng() % 11) - 5;
        // The copy keeps the rows as they were before the shift, so copying top to bottom never
        // reads a row that was already overwritten.
        const ScreenModel old = s;
        for (int r = top; r <= bottom; ++r) {
          const int from = r - shift;
          if (from >= top && from <= bottom) {
            for (int c = 1; c <= 80; ++c) s.At(r, c) = old.At(from, c);
          } else {
            random_row(s, r);
          }
        }
      }
      const int changes = static_cast<int>(rng() % 10);
      for (int k = 0; k < changes; ++k) {
        s.cells[rng() % s.cells.size()] =
            Cell{static_cast<std::uint8_t>(glyphs[rng() % glyphs.size()]),
                 static_cast<std::uint8_t>(rng() % 16), static_cast<std::uint8_t>(rng() % 8)};
      }
      s.cursor_shown = rng() % 2;
      // The cursor stays within the rows the terminal shows.
      s.cursor_row = 1 + static_cast<int>(rng() % shown_rows);
      s.cursor_col = 1 + static_cast<int>(rng() % 80);
      const std::string bytes = writer.Render(s);
      if (bytes.find("r\x1b[") != std::string::npos) ++scrolls;
      term.Feed(bytes);
      ExpectShows(term, s, mode, shown_rows);
      ASSERT_EQ(term.scroll_top(), 1);
      ASSERT_EQ(term.scroll_bottom(), size.term_rows);
      ASSERT_EQ(term.cursor_visible, s.cursor_shown);
      if (s.cursor_shown) {
        ASSERT_EQ(term.cursor_row(), s.cursor_row);
        ASSERT_EQ(term.cursor_col(), s.cursor_col);
      }
    }
    // Without at least one scroll-region frame, the run would have tested only cell differences.
    EXPECT_GT(scrolls, 0) << "the moving bands were moved by the terminal at least once";
  }
}

// Every text row of a graphics frame moves up by one. The writer must still send no scroll region,
// and each cell must end up showing the new row.
TEST(ScreenWriterTest, GraphicsScreensAreNeverScrolled) {
  ScreenModel s = GraphicsScreen(kGraphics640x480);
  for (int r = 1; r <= s.rows; ++r) {
    for (int c = 1; c <= 80; ++c) s.At(r, c).ch = static_cast<std::uint8_t>('A' + (r * 7 + c) % 26);
  }
  ScreenWriter writer(ColorMode::kAnsi16);
  MiniTerminal term(80, 50);
  term.Feed(writer.Render(s));
  // Every row moves up by one.
  ScreenModel next = s;
  for (int r = 1; r < s.rows; ++r) {
    for (int c = 1; c <= 80; ++c) next.At(r, c) = s.At(r + 1, c);
  }
  const std::string bytes = writer.Render(next);
  EXPECT_EQ(bytes.find("r\x1b["), std::string::npos) << "no scroll region";
  term.Feed(bytes);
  ASSERT_TRUE(term.errors.empty());
  for (int r = 1; r <= s.rows; ++r) {
    for (int c = 1; c <= 80; ++c) ASSERT_EQ(term.At(r, c).glyph, Cp437ToUnicode(next.At(r, c).ch));
  }
}

// Runs each parameterised test once for each of the three colour modes.
INSTANTIATE_TEST_SUITE_P(EveryColorMode, ScreenWriterModes,
                         ::testing::Values(ColorMode::kAnsi16, ColorMode::kAnsi256,
                                           ColorMode::kTrueColor));

TEST(ScreenWriterTest, CursorShapeAndVisibilityFollowTheModel) {
  ScreenModel s = TextScreen(25);
  ScreenWriter writer(ColorMode::kAnsi16);
  MiniTerminal term(80, 25);
  // The first frame leaves the cursor hidden, and the terminal must show no cursor.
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
  // In PaletteRgb's scaling the top byte is blue, so 0x3f becomes 255 blue. That is "48;2;0;0;255"
  // in true colour, entry 21 in 256 colours and "44" in 16 colours.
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
  } cases[] = {{ColorMode::kTrueColor, "48;2;0;0;255"},
               {ColorMode::kAnsi256, "48;5;21"},
               {ColorMode::kAnsi16, "44"}};
  for (const auto& c : cases) {
    ScreenWriter writer(c.mode);
    MiniTerminal term(80, 50);
    term.Feed(writer.Render(s));
    ASSERT_TRUE(term.errors.empty());
    EXPECT_EQ(term.At(1, 1).glyph, U'\u2883');
    EXPECT_EQ(term.At(1, 1).fg, Fg(c.mode, 14)) << "without a draw order: the most frequent";
    EXPECT_EQ(term.At(1, 1).bg, c.bg);
    EXPECT_EQ(term.At(1, 2).glyph, U'A');
    EXPECT_EQ(term.At(1, 2).fg, Fg(c.mode, 15));
    // A cell whose 128 pixels are all set shows every dot, U+28FF.
    EXPECT_EQ(term.At(2, 1).glyph, U'\u28ff');
    EXPECT_EQ(term.At(2, 1).fg, Fg(c.mode, 10));
    EXPECT_EQ(term.At(3, 3).glyph, U' ') << "a cell without dots is a plain blank";
    EXPECT_EQ(term.At(3, 3).bg, c.bg);
  }
}

TEST(ScreenWriterTest, DotsFollowPixelChangesBetweenFrames) {
  ScreenModel s = GraphicsScreen(kGraphics640x480);
  auto pixel = [&](int x, int y) -> std::uint8_t& { return s.pixels[y * 640 + x]; };
  // x 80 / 8 = 10 and y 80 / 16 = 5, so the pixel falls in cell (6,11) at offset (0,0), dot 0x01.
  pixel(80, 80) = 11;  // cell (6,11), top-left dot
  s.At(8, 20).ch = 'T';
  ScreenWriter writer(ColorMode::kAnsi16);
  MiniTerminal term(80, 50);
  term.Feed(writer.Render(s));
  ASSERT_EQ(term.At(6, 11).glyph, U'\u2801');

  // A moving hand: one dot leaves, another appears; only those cells are sent.
  pixel(80, 80) = 0;
  // At offset (4,1) the pixel falls in the right column of the first band, dot 0x08, so the cell
  // must become U+2808 in colour 15 ("97").
  pixel(84, 81) = 15;  // same cell, right column
  pixel(0, 0) = 12;    // cell (1,1)
  const std::string step = writer.Render(s);
  // Only cells (6,11) and (1,1) change, so the update must stay under 40 bytes.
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
  // Pixel (80,48) is the top-left dot of cell (4,11), between the A at column 10 and the B at
  // column 13. Column 12, which has no pixels, must stay a space.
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
  // Columns 59 and 71, on either side of the text, have no pixels and must show as spaces.
  EXPECT_EQ(row_text(2, 59, 13), U" VERSION 6.4 ");
  EXPECT_EQ(row_text(3, 10, 16), U"SU MO   TU    WE");
  EXPECT_EQ(row_text(4, 10, 4), U"A\u2801 B");
}

// EGA cells are 14 pixels tall. Pixel row 13 is the bottom band of cell row 1 (dot 0x40, U+2840),
// and pixel row 14 is the top of cell row 2 (dot 0x01).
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
  // Pixels equal to the cell's background colour 1 make no dots, so the cell stays a blank on
  // "44".
  EXPECT_EQ(term.At(1, 2).glyph, U' ') << "background pixels are not dots";
  EXPECT_EQ(term.At(1, 2).bg, "44");
}

TEST(ScreenWriterTest, PaletteValuesScaleSixBitsToEight) {
  // Each six-bit component v becomes v*255/63 (42 gives 170, 21 gives 85, 63 gives 255). The low
  // input byte, red, moves to the high output byte, and blue moves to the low byte.
  EXPECT_EQ(PaletteRgb(0), 0x000000u);
  EXPECT_EQ(PaletteRgb(0x3f3f3f), 0xffffffu);
  EXPECT_EQ(PaletteRgb(0x00002a), 0xaa0000u);  // red 42 -> AA
  EXPECT_EQ(PaletteRgb(0x150000), 0x000055u);  // blue 21 -> 55
}

}  // namespace
}  // namespace quilto::terminal
