// The picture drawn from a screen model: cells, cursor, both pointer shapes, palette, and how
// window positions become pointer driver positions.
#include "console/window/frame.h"

#include <gtest/gtest.h>

#include <functional>

#include "console/window/window_display.h"

namespace quilto::window {
namespace {

constexpr std::uint32_t kBlack = 0x000000, kBlue = 0x0000AA, kBrown = 0xAA5500, kGrey = 0xAAAAAA,
                        kYellow = 0xFFFF55, kWhite = 0xFFFFFF;

ScreenModel TextScreen(int rows) {
  ScreenModel s;
  s.rows = rows;
  s.cells.assign(static_cast<std::size_t>(rows) * ScreenModel::kColumns, Cell{' ', 7, 0});
  return s;
}

// Glyphs where 'X' lights only the leftmost column of every row, and nothing else is lit.
Glyphs LeftBarGlyphs(int height) {
  Glyphs g;
  g.height = height;
  for (int r = 0; r < height; ++r) g.rows['X' * 16 + r] = 0x80;
  return g;
}

std::uint32_t At(const Frame& f, int x, int y) { return f.pixels[y * f.width + x]; }

// Whether a part of a picture holds what the whole picture holds where it lies.
bool SameAs(const Frame& part, const Frame& whole) {
  for (int y = 0; y < part.height; ++y)
    for (int x = 0; x < part.width; ++x)
      if (At(part, x, y) != At(whole, part.x + x, part.y + y)) return false;
  return part.pixels.size() == static_cast<std::size_t>(part.width) * part.height;
}

TEST(Frame, TextCellsUseTheGlyphHeightOfTheMode) {
  const Glyphs g8 = LeftBarGlyphs(8), g16 = LeftBarGlyphs(16);
  for (auto [rows, cell_h] : {std::pair{25, 16}, {43, 8}, {50, 8}}) {
    ScreenModel s = TextScreen(rows);
    s.At(2, 3) = Cell{'X', 14, 1};
    Frame f;
    RenderFrame(s, TextFonts{&g8, &g16}, true, f);
    ASSERT_EQ(f.width, 640);
    ASSERT_EQ(f.height, rows * cell_h);
    const int x = 2 * 8, y = cell_h;  // the cell's top-left pixel
    EXPECT_EQ(At(f, x, y), kYellow);
    EXPECT_EQ(At(f, x, y + cell_h - 1), kYellow);
    EXPECT_EQ(At(f, x + 1, y), kBlue);
    EXPECT_EQ(At(f, x + 7, y + cell_h - 1), kBlue);
    EXPECT_EQ(At(f, x - 1, y), kBlack);       // the cell to its left
    EXPECT_EQ(At(f, x, y + cell_h), kBlack);  // the cell below
  }
}

TEST(Frame, CursorScanLinesBlinkAndScaleWithTheCell) {
  const Glyphs g8 = LeftBarGlyphs(8), g16 = LeftBarGlyphs(16);
  struct Case {
    int rows, first, last;
    bool lit;
    int lit_from, lit_to;  // pixel rows of the cell in the cursor colour (-1: none)
  };
  const Case cases[] = {
      {50, 6, 7, true, 6, 7},  {50, 1, 7, true, 1, 7},    {25, 6, 7, true, 12, 15},
      {25, 1, 7, true, 2, 15}, {50, 6, 7, false, -1, -1}, {50, 7, 6, true, -1, -1},
  };
  for (const Case& c : cases) {
    ScreenModel s = TextScreen(c.rows);
    s.At(3, 4) = Cell{' ', 7, 1};
    s.cursor_row = 3, s.cursor_col = 4, s.cursor_shown = true;
    s.cursor_first_line = c.first, s.cursor_last_line = c.last;
    Frame f;
    RenderFrame(s, TextFonts{&g8, &g16}, c.lit, f);
    const int h = TextCellHeight(c.rows);
    for (int r = 0; r < h; ++r) {
      const bool in = r >= c.lit_from && r <= c.lit_to;
      EXPECT_EQ(At(f, 3 * 8 + 5, 2 * h + r), in ? kGrey : kBlue)
          << c.rows << " rows, lines " << c.first << "-" << c.last << ", pixel row " << r;
    }
  }
}

TEST(Frame, TextPointerInvertsTheCellColours) {
  const Glyphs g8 = LeftBarGlyphs(8);
  ScreenModel s = TextScreen(50);
  s.At(5, 10) = Cell{'X', 15, 1};  // bright white on blue
  s.pointer_shown = true;
  s.pointer_x = 9 * 8 + 3, s.pointer_y = 4 * 8 + 7;
  Frame f;
  RenderFrame(s, TextFonts{&g8, &g8}, true, f);
  EXPECT_EQ(At(f, 9 * 8, 4 * 8), kBlack);      // ink: white loses its bright bit, then inverts
  EXPECT_EQ(At(f, 9 * 8 + 1, 4 * 8), kBrown);  // paper: blue (1) becomes brown (6)
  s.pointer_shown = false;
  RenderFrame(s, TextFonts{&g8, &g8}, true, f);
  EXPECT_EQ(At(f, 9 * 8, 4 * 8), kWhite);
}

TEST(Frame, GraphicsUsePaletteEntryZeroAndDrawTheArrow) {
  ScreenModel s;
  s.mode = kGraphics640x350;
  s.rows = 25;
  s.cells.assign(25 * 80, Cell{});
  s.pixel_width = 640, s.pixel_height = 350;
  s.pixels.assign(640 * 350, 0);
  s.pixels[10 * 640 + 20] = 14;
  s.pixels[345 * 640 + 639] = 14;
  s.palette0 = 42 * 65536 + 21 * 256 + 63;  // blue 42, green 21, red 63 (6-bit)
  s.pointer_shown = true;
  s.pointer_x = 635, s.pointer_y = 345;  // the arrow runs off both edges
  Frame f;
  RenderFrame(s, TextFonts{}, true, f);
  ASSERT_EQ(f.height, 350);
  EXPECT_EQ(At(f, 20, 10), kYellow);
  EXPECT_EQ(At(f, 0, 0), 0xFF55AAu);
  // The arrow's outline is colour 0, so it takes the palette entry too; its inside is white;
  // beside the tip the screen shows through.
  EXPECT_EQ(At(f, 635, 345), 0xFF55AAu);
  EXPECT_EQ(At(f, 636, 347), kWhite);
  EXPECT_EQ(At(f, 639, 345), kYellow);
}

// Drawing only the changed area after each change gives the same picture as drawing it whole.
TEST(Frame, RedrawingTheChangedAreaMatchesAFullDrawing) {
  const Glyphs g8 = LeftBarGlyphs(8), g16 = LeftBarGlyphs(16);
  const TextFonts fonts{&g8, &g16};
  ScreenModel text = TextScreen(50);
  ScreenModel graphics = TextScreen(30);
  graphics.mode = kGraphics640x480;
  graphics.pixel_width = 640, graphics.pixel_height = 480;
  graphics.pixels.assign(640 * 480, 1);
  using Change = std::function<void(ScreenModel&, bool&)>;
  const std::vector<std::pair<ScreenModel*, std::vector<Change>>> runs{
      {&text,
       {[](ScreenModel& s, bool&) {
          s.At(7, 9) = Cell{'X', 12, 2};
        },
        [](ScreenModel& s, bool&) { s.cursor_shown = true, s.cursor_row = 7, s.cursor_col = 9; },
        [](ScreenModel&, bool& lit) { lit = false; },  // the cursor blinks off
        [](ScreenModel&, bool& lit) { lit = true; },
        [](ScreenModel& s, bool&) { s.cursor_first_line = 1; },  // block cursor
        [](ScreenModel& s, bool&) { s.cursor_row = 50, s.cursor_col = 80; },
        [](ScreenModel& s, bool&) { s.pointer_shown = true, s.pointer_x = 70, s.pointer_y = 50; },
        [](ScreenModel& s, bool&) { s.pointer_x = 639, s.pointer_y = 399; },
        [](ScreenModel& s, bool&) { s.pointer_shown = false, s.At(1, 1).bg = 4; }}},
      {&graphics,
       {[](ScreenModel& s, bool&) { s.pixels[5 * 640 + 600] = 14; },
        // At both ends of rows and on either side of an eight-pixel boundary.
        [](ScreenModel& s, bool&) { s.pixels[20 * 640] = 3, s.pixels[21 * 640 + 639] = 4; },
        [](ScreenModel& s, bool&) { s.pixels[30 * 640 + 7] = 5, s.pixels[30 * 640 + 632] = 6; },
        [](ScreenModel& s, bool&) { s.pointer_shown = true, s.pointer_x = 598, s.pointer_y = 2; },
        [](ScreenModel& s, bool&) { s.pixels[10 * 640 + 601] = 12; },  // under the arrow
        [](ScreenModel& s, bool&) { s.pointer_x = 630, s.pointer_y = 470; },
        [](ScreenModel& s, bool&) { s.palette0 = 63; }}},
  };
  for (const auto& [start, changes] : runs) {
    ScreenModel s = *start;
    bool lit = true;
    Frame incremental, whole;
    RenderFrame(s, fonts, lit, incremental);
    for (std::size_t i = 0; i < changes.size(); ++i) {
      ScreenModel next = s;
      next.MarkAllRows();  // as the console marks the rows it writes to
      bool next_lit = lit;
      changes[i](next, next_lit);
      const Area area = TakeChanges(s, lit, next, next_lit);
      EXPECT_FALSE(area.Empty()) << "change " << i;
      // The model kept for the next comparison is the one just shown.
      EXPECT_TRUE(s.cells == next.cells && s.pixels == next.pixels) << "change " << i;
      RenderArea(next, fonts, next_lit, area, incremental);
      RenderFrame(next, fonts, next_lit, whole);
      EXPECT_TRUE(incremental.pixels == whole.pixels) << "mode " << s.mode << " change " << i;
      // Drawn on its own, the changed part holds what the whole picture holds there.
      Frame part;
      RenderPart(next, fonts, next_lit, area, part);
      EXPECT_TRUE(part.x <= area.x && part.y <= area.y && part.x + part.width >= area.x + area.w &&
                  part.y + part.height >= area.y + area.h)
          << "change " << i;
      EXPECT_TRUE(SameAs(part, whole)) << "mode " << s.mode << " change " << i;
      lit = next_lit;
    }
    EXPECT_TRUE(TakeChanges(s, lit, s, lit).Empty());
  }
}

TEST(Frame, APartDrawnAloneMatchesTheWholePicture) {
  const Glyphs g8 = LeftBarGlyphs(8), g16 = LeftBarGlyphs(16);
  const TextFonts fonts{&g8, &g16};
  ScreenModel text = TextScreen(25);
  text.At(3, 2) = Cell{'X', 14, 1};
  text.cursor_shown = true, text.cursor_row = 3, text.cursor_col = 2;
  text.pointer_shown = true, text.pointer_x = 9, text.pointer_y = 17;
  ScreenModel graphics = TextScreen(25);
  graphics.mode = kGraphics640x350;
  graphics.pixel_width = 640, graphics.pixel_height = 350;
  graphics.pixels.assign(640 * 350, 1);
  for (int i = 0; i < 640 * 350; i += 13) graphics.pixels[i] = static_cast<std::uint8_t>(i % 16);
  graphics.pointer_shown = true, graphics.pointer_x = 630, graphics.pointer_y = 340;
  // Areas off the cell grid, at the picture's edges and beyond them.
  const Area areas[] = {{5, 20, 3, 9},    {0, 0, 1, 1},  {630, 340, 40, 40},
                        {-5, -5, 20, 20}, {7, 15, 2, 2}, {0, 0, 640, 400}};
  for (const ScreenModel* s : {&text, &graphics}) {
    Frame whole;
    RenderFrame(*s, fonts, true, whole);
    for (const Area& a : areas) {
      Frame part;
      RenderPart(*s, fonts, true, a, part);
      ASSERT_FALSE(part.Bounds().Empty()) << a.x << "," << a.y;
      EXPECT_TRUE(SameAs(part, whole)) << "mode " << s->mode << " area " << a.x << "," << a.y;
      EXPECT_EQ(CoveredArea(*s, part.Bounds()), part.Bounds());
    }
  }
  Frame cell;
  RenderPart(text, fonts, true, Area{9, 17, 1, 1}, cell);  // a text cell is drawn whole
  EXPECT_EQ(cell.Bounds(), (Area{8, 16, 8, 16}));
}

TEST(Frame, WindowPositionsBecomeDriverPixels) {
  struct Case {
    int rows, mode, fx, fy, x, y;
  };
  const Case cases[] = {
      {25, kTextMode, 639, 16 * 3 + 15, 639, 3 * 8 + 7},  // 16-pixel cells scale to 8
      {25, kTextMode, 5, 399, 5, 24 * 8 + 7},
      {50, kTextMode, 100, 392, 100, 392},
      {43, kTextMode, -4, 500, 0, 343},  // clamped to the picture
      {30, kGraphics640x480, 320, 479, 320, 479},
  };
  for (const Case& c : cases) {
    ScreenModel s = TextScreen(c.rows);
    s.mode = c.mode;
    if (c.mode != kTextMode) {
      s.pixel_width = 640, s.pixel_height = 480;
      s.pixels.assign(640 * 480, 0);
    }
    int x = 0, y = 0;
    FrameToDriver(s, c.fx, c.fy, x, y);
    EXPECT_EQ(x, c.x) << c.rows << " " << c.fx;
    EXPECT_EQ(y, c.y) << c.rows << " " << c.fy;
  }
}

TEST(Frame, PictureIsScaledByWholeFactorsAndCentred) {
  struct Case {
    int ww, wh, fw, fh, scale, x, y;
  };
  const Case cases[] = {
      {640, 480, 640, 480, 1, 0, 0},       {1280, 960, 640, 400, 2, 0, 80},
      {1919, 1080, 640, 350, 2, 319, 190}, {2000, 1500, 640, 480, 3, 40, 30},
      {600, 300, 640, 480, 1, -20, -90},  // smaller than the picture: never below 1
  };
  for (const Case& c : cases) {
    const Placement p = PlaceFrame(c.ww, c.wh, c.fw, c.fh);
    EXPECT_EQ(p.scale, c.scale) << c.ww << "x" << c.wh;
    EXPECT_EQ(p.x, c.x) << c.ww << "x" << c.wh;
    EXPECT_EQ(p.y, c.y) << c.ww << "x" << c.wh;
  }
}

}  // namespace
}  // namespace quilto::window
