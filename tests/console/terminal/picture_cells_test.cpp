// The desktop's pictures on the terminal: drawn through the console as the clock draws them,
// then shown by the screen writer.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "console/console.h"
#include "console/script/scripted_backend.h"
#include "console/terminal/mini_terminal.h"
#include "console/terminal/screen_writer.h"

namespace quilto::terminal {
namespace {

using test::MiniTerminal;

constexpr int kCentreX = 320, kCentreY = 240;
constexpr int kFace = 14, kMarks = 11, kSeconds = 15, kHands = 14;
constexpr int kErase = 1;                  // the background colour number...
constexpr std::uint32_t kBlue = 0x2a0000;  // ...and palette entry 0 set to show the same

int Round(double v) { return static_cast<int>(std::lround(v)); }

struct Clock {
  Console& con;
  int dot_x = 0, dot_y = 0;
  int minute = 0;

  void Dot(int second, int color) {
    const double angle = (6 * second - 90) * M_PI / 180;
    dot_x = kCentreX + Round(125 * std::cos(angle));
    dot_y = kCentreY + Round(125 * std::sin(angle));
    con.DrawCircle(dot_x, dot_y, 3, color);
  }
  void Hands(int color) {
    const double angle = (6 * minute - 90) * M_PI / 180;
    con.DrawLine(kCentreX, kCentreY, kCentreX + Round(90 * std::cos(angle)),
                 kCentreY + Round(90 * std::sin(angle)), color);
    con.DrawCircle(kCentreX, kCentreY, 6, kHands);
  }
  // A face drawn fresh at `second` seconds past the hour.
  void Fresh(int second) {
    con.SetScreenMode(kGraphics640x480);
    con.SetPalette(0, kBlue);
    con.DrawCircle(kCentreX, kCentreY, 130, kFace);
    con.DrawCircle(kCentreX, kCentreY, 120, kFace);
    for (int k = 0; k < 12; ++k) {
      const double angle = k * 30 * M_PI / 180;
      con.DrawCircle(kCentreX + Round(110 * std::cos(angle)),
                     kCentreY + Round(110 * std::sin(angle)), 3, kMarks);
    }
    minute = second / 60;
    Dot(second, kSeconds);
    Hands(kHands);
  }
  // One tick: the old dot (and at a new minute the old hands) erased in the background colour.
  void Tick(int second) {
    Dot(second - 1, kErase);
    Dot(second, kSeconds);
    if (second / 60 != minute) {
      Hands(kErase);
      minute = second / 60;
      Hands(kHands);
    }
  }
};

void ExpectSameCells(const MiniTerminal& a, const MiniTerminal& b, int rows) {
  for (int r = 1; r <= rows; ++r) {
    for (int c = 1; c <= 80; ++c) {
      const auto &x = a.At(r, c), &y = b.At(r, c);
      ASSERT_EQ(x.glyph, y.glyph) << "row " << r << " col " << c;
      ASSERT_EQ(x.bg, y.bg) << "row " << r << " col " << c;
      if (x.glyph != U' ') {
        ASSERT_EQ(x.fg, y.fg) << "row " << r << " col " << c;
      }
    }
  }
}

class ClockPictures : public ::testing::TestWithParam<std::tuple<ColorMode, PictureGlyphs>> {};

TEST_P(ClockPictures, TickedClockLooksExactlyLikeOneDrawnFresh) {
  const auto [mode, glyphs] = GetParam();
  ScriptedBackend backend;
  Console ticking(backend, backend, "");
  Clock clock{ticking};
  clock.Fresh(0);
  ScreenWriter writer(mode, glyphs);
  MiniTerminal shown(80, 50);
  shown.Feed(writer.Render(ticking.Screen()));
  constexpr int kSecondsRun = 150;  // past two minute changes
  for (int second = 1; second <= kSecondsRun; ++second) {
    clock.Tick(second);
    shown.Feed(writer.Render(ticking.Screen()));
  }
  ASSERT_TRUE(shown.errors.empty()) << shown.errors.front();

  Console fresh_con(backend, backend, "");
  Clock fresh{fresh_con};
  fresh.Fresh(kSecondsRun);
  ScreenWriter fresh_writer(mode, glyphs);
  MiniTerminal expected(80, 50);
  expected.Feed(fresh_writer.Render(fresh_con.Screen()));
  ExpectSameCells(shown, expected, 30);

  // Every cell the seconds dot touches shows it in its own colour, though the rings in those
  // cells were there first.
  ScreenWriter probe(ColorMode::kAnsi16, glyphs);
  MiniTerminal probe_term(80, 50);
  probe_term.Feed(probe.Render(fresh_con.Screen()));
  for (int y = fresh.dot_y - 3; y <= fresh.dot_y + 3; ++y) {
    for (int x = fresh.dot_x - 3; x <= fresh.dot_x + 3; ++x) {
      if (fresh_con.Screen().pixels[static_cast<std::size_t>(y) * 640 + x] != kSeconds) continue;
      EXPECT_EQ(probe_term.At(y / 16 + 1, x / 8 + 1).fg, "97") << x << "," << y;
    }
  }
}

INSTANTIATE_TEST_SUITE_P(
    EveryForm, ClockPictures,
    ::testing::Combine(::testing::Values(ColorMode::kAnsi16, ColorMode::kAnsi256,
                                         ColorMode::kTrueColor),
                       ::testing::Values(PictureGlyphs::kBraille, PictureGlyphs::kHalfBlocks)));

TEST(PictureCellsTest, HalfBlocksShowWhichHalvesHoldDrawing) {
  ScriptedBackend backend;
  Console con(backend, backend, "");
  con.SetScreenMode(kGraphics640x480);
  con.DrawLine(0, 2, 7, 2, 12);    // cell (1,1): upper half
  con.DrawLine(8, 12, 8, 12, 10);  // cell (1,2): lower half
  con.DrawLine(16, 0, 16, 15, 9);  // cell (1,3): both
  ScreenWriter writer(ColorMode::kAnsi16, PictureGlyphs::kHalfBlocks);
  MiniTerminal term(80, 50);
  term.Feed(writer.Render(con.Screen()));
  ASSERT_TRUE(term.errors.empty());
  EXPECT_EQ(term.At(1, 1).glyph, U'\u2580');
  EXPECT_EQ(term.At(1, 1).fg, "91");
  EXPECT_EQ(term.At(1, 2).glyph, U'\u2584');
  EXPECT_EQ(term.At(1, 3).glyph, U'\u2588');
  EXPECT_EQ(term.At(1, 4).glyph, U' ');
}

}  // namespace
}  // namespace quilto::terminal
