#include <gtest/gtest.h>

#include <string>

#include "desktop_fixture.h"
#include "support/screen_dump.h"

namespace quilto::test {
namespace {

constexpr int kFrame = 14;    // FrameColor of preset 1
constexpr int kSeconds = 15;  // SecondsColor of preset 1

class ClockTest : public DesktopTest {
 protected:
  // The seconds dot is a circle of radius 3: its leftmost and rightmost pixels are on its row.
  void ExpectDotAt(int x, int y, int color) {
    EXPECT_EQ(Pixel(x - 3, y), color) << "dot at " << x << "," << y;
    EXPECT_EQ(Pixel(x + 3, y), color) << "dot at " << x << "," << y;
  }
};

TEST_F(ClockTest, HandsAndDotFollowTheTimeOnBothScreens) {
  const struct {
    const char* kind;
    int hour, minute, second;
    int dot_x, dot_y;
    int minute_x, minute_y;  // hand tips
    int hour_x, hour_y;
  } cases[] = {
      // 640x480, centre (201, 232): both hands straight up, the dot at the top.
      {"V", 12, 0, 0, 201, 107, 201, 142, 201, 166},
      {"V", 0, 0, 0, 201, 107, 201, 142, 201, 166},
      // 3:30: the hour hand between 3 and 4, the minute hand straight down.
      {"V", 3, 30, 15, 326, 232, 201, 322, 265, 249},
      {"V", 15, 30, 15, 326, 232, 201, 322, 265, 249},
      // 640x350, centre (200, 174), vertical offsets scaled by 0.73.
      {"E", 12, 0, 0, 200, 83, 200, 108, 200, 126},
      {"E", 3, 30, 15, 325, 174, 200, 240, 264, 186},
      {"E", 15, 30, 45, 75, 174, 200, 240, 264, 186},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.kind) + " " + std::to_string(c.hour) + ":" +
                 std::to_string(c.minute) + ":" + std::to_string(c.second));
    Start(c.kind, {2026, 12, 13, c.hour, c.minute, c.second, 0.0});
    EXPECT_EQ(Run(), "");
    ExpectDotAt(c.dot_x, c.dot_y, kSeconds);
    EXPECT_EQ(Pixel(c.minute_x, c.minute_y), kFrame);
    EXPECT_EQ(Pixel(c.hour_x, c.hour_y), kFrame);
  }
}

TEST_F(ClockTest, MinuteHandEndsAtItsTip) {
  Start("V", {2026, 12, 13, 12, 0, 0, 0.0});
  Run();
  EXPECT_EQ(Pixel(201, 142), kFrame);
  EXPECT_NE(Pixel(201, 141), kFrame);
  EXPECT_EQ(Pixel(201, 232 - 6), kFrame) << "the centre disc";
}

TEST_F(ClockTest, FaceHasRingsAndHourMarks) {
  Start();
  Run();
  EXPECT_EQ(Pixel(201 + 130, 232), kFrame);
  EXPECT_EQ(Pixel(201 - 120, 232), kFrame);
  EXPECT_EQ(Pixel(201, 232 - 130), kFrame);
  EXPECT_EQ(Pixel(201, 232 - 120), kFrame);
  // 12 o'clock mark: the box from (199, 117) to (203, 132), in ClockColor 11.
  EXPECT_EQ(Pixel(199, 117), 11);
  EXPECT_EQ(Pixel(203, 132), 11);
  // 1 o'clock dot centred at (256, 137), radius 3.
  EXPECT_EQ(Pixel(253, 137), 11);
  EXPECT_EQ(Pixel(259, 137), 11);
}

TEST_F(ClockTest, HourMarksAndDotsOnBothScreens) {
  // Only the vertical offsets are scaled on 640x350: 120 x 0.73 = 87.6, 95.26 x 0.73 = 69.54,
  // 55 x 0.73 = 40.15, each rounded after adding to the centre.
  const struct {
    const char* kind;
    int x, y;  // a pixel on a mark's outline or at the left or right edge of an hour dot
  } cases[] = {
      {"V", 199, 117}, {"V", 203, 132},  // 12 o'clock mark
      {"V", 199, 347}, {"V", 203, 332},  // 6
      {"V", 86, 230},  {"V", 101, 234},  // 9
      {"V", 316, 230}, {"V", 301, 234},  // 3
      {"V", 143, 327}, {"V", 149, 327},  // 7 o'clock dot at (146, 327)
      {"V", 293, 177}, {"V", 299, 177},  // 2 o'clock dot at (296, 177)
      {"V", 103, 287}, {"V", 109, 287},  // 8 o'clock dot at (106, 287)
      {"E", 198, 91},  {"E", 202, 106},  // 12 o'clock mark
      {"E", 198, 257}, {"E", 202, 242},  // 6
      {"E", 85, 172},  {"E", 100, 176},  // 9
      {"E", 315, 172}, {"E", 300, 176},  // 3
      {"E", 252, 104}, {"E", 258, 104},  // 1 o'clock dot at (255, 104)
      {"E", 142, 244}, {"E", 148, 244},  // 7 o'clock dot at (145, 244)
      {"E", 292, 134}, {"E", 298, 134},  // 2 o'clock dot at (295, 134)
      {"E", 102, 214}, {"E", 108, 214},  // 8 o'clock dot at (105, 214)
  };
  for (const char* kind : {"V", "E"}) {
    Start(kind);
    Run();
    for (const auto& c : cases) {
      if (std::string(c.kind) != kind) continue;
      EXPECT_EQ(Pixel(c.x, c.y), 11) << kind << " " << c.x << "," << c.y;
    }
  }
}

TEST_F(ClockTest, SecondsDotMovesOnceASecond) {
  Start().Advance(1);
  EXPECT_EQ(Run(), "");
  ExpectDotAt(214, 108, kSeconds);  // 10:00:01
  ExpectDotAt(201, 107, 1);         // erased in BackColor
}

TEST_F(ClockTest, ErasingOnBrownUsesBlack) {
  prog.colors.BackColor = 6;
  Start().Advance(1);
  Run();
  ExpectDotAt(201, 107, 0);
  ExpectDotAt(214, 108, kSeconds);
}

TEST_F(ClockTest, HourHandIsAThinTriangleFromBesideTheCentre) {
  // 3:00: the hour hand points right; its base corners lie 5 pixels above and below the centre
  // (5.5 rounds down, the angle being a hair short of a right angle), inside the centre disc.
  Start("V", {2026, 12, 13, 3, 0, 0, 0.0});
  Run();
  EXPECT_EQ(Pixel(201, 227), kFrame);
  EXPECT_EQ(Pixel(201, 237), kFrame);
  EXPECT_EQ(Pixel(267, 232), kFrame) << "the tip, 0.55 of 120 from the centre";
  EXPECT_NE(Pixel(268, 232), kFrame);
  EXPECT_NE(Pixel(201, 229), kFrame) << "the triangle is not filled";
}

TEST_F(ClockTest, HandsAreErasedInBlackOnBrown) {
  prog.colors.BackColor = 6;
  Start().Advance(60);
  Run();
  EXPECT_EQ(Pixel(201, 142), 0) << "the old minute tip, erased in colour 0, not 6";
  EXPECT_EQ(Pixel(210, 142), kFrame);
}

TEST_F(ClockTest, HandsMoveWhenTheMinuteChanges) {
  Start().Advance(60);
  Run();
  EXPECT_EQ(Pixel(201, 142), 1) << "the old minute tip is erased";
  EXPECT_EQ(Pixel(210, 142), kFrame) << "10:01";
  ExpectDotAt(201, 107, kSeconds);
}

TEST_F(ClockTest, DeskWaitsForTheNextSecondWhenIdle) {
  // Each idle pass waits once; three clock steps give three ticks of the dot.
  Start().Advance(1).Advance(1).Advance(1);
  Run();
  EXPECT_TRUE(backend_->Exhausted());
  ExpectDotAt(201 + 39, 232 - 119, kSeconds);  // 10:00:03, 18 degrees past 12
}

TEST_F(ClockTest, LogoIsStrokedFiveTimesInLogoColour) {
  prog.colors.LogoColor = 12;
  Start();
  Run();
  // The top stroke of the Q runs from x 256 to 265 at y 30, and again one pixel lower and
  // further right each time.
  for (int shift = 0; shift <= 4; ++shift) {
    EXPECT_EQ(Pixel(256 + shift, 30 + shift), 12) << shift;
  }
  EXPECT_NE(Pixel(256, 29), 12);
}

TEST_F(ClockTest, DesktopTextLayerOn640x480) {
  Start();
  Run();
  const ScreenModel& screen = con_->Screen();
  EXPECT_EQ(screen.mode, kGraphics640x480);
  EXPECT_EQ(screen.rows, 30);
  EXPECT_EQ(screen.palette0, 42u * 65536) << "blue background";
  ExpectGolden("desktop/dec2026_640x480.txt", DumpText(screen) + DumpColors(screen));
}

TEST_F(ClockTest, DesktopTextLayerOn640x350) {
  Start("E");
  Run();
  const ScreenModel& screen = con_->Screen();
  EXPECT_EQ(screen.mode, kGraphics640x350);
  EXPECT_EQ(screen.rows, 25);
  ExpectGolden("desktop/dec2026_640x350.txt", DumpText(screen) + DumpColors(screen));
}

}  // namespace
}  // namespace quilto::test
