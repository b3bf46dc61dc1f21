/*
 * Draws the desktop's analogue clock and keeps it moving. DrawFace paints the rings, marks and
 * dots, reads the console's time text once and passes it to TakeSeconds and TakeMinutes, which
 * cache the seconds and minutes text with the dot offset and hand angles derived from them. Update
 * compares fresh time text with that cache and, for each part that changed, redraws the old dot or
 * hands in EraseColor before recomputing and drawing the new ones, so the cached values must
 * always match what is on screen.
 */
#include "desktop/clock_face.h"

#include <cmath>

#include "console/pointer.h"
#include "program/program.h"

namespace quilto::desk {
namespace {

constexpr double kRadiansPerDegree = 0.0174533;
constexpr double kRightAngle = 1.571;
constexpr int kOuterRing = 130;
constexpr int kInnerRing = 120;
constexpr int kDotOrbit = 125;
constexpr int kDotRadius = 3;
constexpr int kCentreRadius = 6;
constexpr double kHalfWidth = 5.5;
constexpr double kMinuteHand = 0.75;
constexpr double kHourHand = 0.55;
constexpr double kNear = 55;    // 110 x sin 30
constexpr double kFar = 95.26;  // 110 x cos 30

// std::stoi throws when the text has no leading digits.
int Number(const std::string& text) { return std::stoi(text); }

}  // namespace

int ClockFace::EraseColor() const {
  return prog_.colors.BackColor == 6 ? 0 : prog_.colors.BackColor;
}

void ClockFace::TakeSeconds(const std::string& time) {
  // Seconds come from characters 6-7, six degrees each, less 90 so that second 0 points up: second
  // 15 gives angle 0 and offset (125, 0); second 0 gives -90 degrees and offset (0, -125 x
  // aspect), upward because screen y grows downward.
  ss_ = time.substr(6, 2);
  const double angle = (6 * Number(ss_) - 90) * kRadiansPerDegree;
  dx_ = RoundEven(kDotOrbit * std::cos(angle));
  dy_ = RoundEven(kDotOrbit * std::sin(angle) * layout_.aspect);
}

void ClockFace::TakeMinutes(const std::string& time) {
  mm_ = time.substr(3, 2);
  const int hour = Number(time.substr(0, 2));
  const int minute = Number(mm_);
  // 450 is 90 + 360, so 12 o'clock sits at 90 degrees and angles fall clockwise: 3:00 gives 360,
  // pointing right, and 12:30 gives 450 - 375 = 75; an hour of 15 gives 0, the same direction as
  // 360.
  hour_angle_ = 450 - (30 * hour + minute / 2.0);
  minute_angle_ = 450 - 6 * minute;
}

void ClockFace::DrawFace() {
  const ColorScheme& c = prog_.colors;
  const int x = layout_.clock_x, y = layout_.clock_y;
  const double a = layout_.aspect;
  DeskColors(prog_, layout_, c.FrameColor);
  con_.DrawCircle(x, y, kOuterRing, c.FrameColor);
  con_.DrawCircle(x, y, kInnerRing, c.FrameColor);

  // Hour marks at 12, 6, 9 and 3 o'clock.
  const int top = RoundEven(y - 120 * a + 5), top_end = RoundEven(y - 120 * a + 20);
  const int foot = RoundEven(y + 120 * a - 5), foot_end = RoundEven(y + 120 * a - 20);
  con_.DrawLine(x - 2, top, x + 2, top_end, c.ClockColor, LineShape::kBox);
  con_.DrawLine(x - 2, foot, x + 2, foot_end, c.ClockColor, LineShape::kBox);
  con_.DrawLine(x - 115, y - 2, x - 100, y + 2, c.ClockColor, LineShape::kBox);
  con_.DrawLine(x + 115, y - 2, x + 100, y + 2, c.ClockColor, LineShape::kBox);

  // The other eight hours: 1, 7, 11, 5, 2, 8, 10 and 4 o'clock.
  const struct {
    double dx, dy;
  } dots[] = {{kNear, -kFar}, {-kNear, kFar}, {-kNear, -kFar}, {kNear, kFar},
              {kFar, -kNear}, {-kFar, kNear}, {-kFar, -kNear}, {kFar, kNear}};
  for (const auto& dot : dots) {
    con_.DrawCircle(RoundEven(x + dot.dx), RoundEven(y + dot.dy * a), kDotRadius, c.ClockColor);
  }

  const std::string time = con_.TimeText();
  TakeSeconds(time);
  TakeMinutes(time);
  con_.DrawCircle(DotX(), DotY(), kDotRadius, c.SecondsColor);
  DeskColors(prog_, layout_, c.FrameColor);
  DrawHands(c.FrameColor);
}

// Each hand is a thin triangle: two lines from points kHalfWidth either side of the centre,
// perpendicular to the hand, meet at a tip factor x 120 pixels out, so the minute hand at 12 has
// its tip at (x, y - 90 x aspect).
void ClockFace::DrawHand(double degrees, double factor, int color) {
  const int x = layout_.clock_x, y = layout_.clock_y;
  const double angle = degrees * kRadiansPerDegree;
  const int side_x = RoundEven(std::cos(angle + kRightAngle) * kHalfWidth);
  const int side_y = RoundEven(std::sin(angle + kRightAngle) * kHalfWidth);
  const int tip_x = x + RoundEven(kInnerRing * std::cos(angle) * factor);
  const int tip_y = y - RoundEven(kInnerRing * std::sin(angle) * layout_.aspect * factor);
  con_.DrawLine(x + side_x, y - side_y, tip_x, tip_y, color);
  con_.DrawLine(x - side_x, y + side_y, tip_x, tip_y, color);
}

void ClockFace::DrawHands(int color) {
  DrawHand(minute_angle_, kMinuteHand, color);
  DrawHand(hour_angle_, kHourHand, color);
  // The centre disc is always drawn in the frame colour, even when the hands are drawn in the
  // erase colour.
  con_.DrawCircle(layout_.clock_x, layout_.clock_y, kCentreRadius, prog_.colors.FrameColor);
}

void ClockFace::Update() {
  ShowMouse(con_);
  const std::string time = con_.TimeText();
  if (time.substr(6, 2) != ss_) {
    HideMouse(con_);
    // The old dot is erased at the offset cached by the last TakeSeconds, before that offset is
    // overwritten.
    con_.DrawCircle(DotX(), DotY(), kDotRadius, EraseColor());
    ShowMouse(con_);
    TakeSeconds(time);
    HideMouse(con_);
    con_.DrawCircle(DotX(), DotY(), kDotRadius, prog_.colors.SecondsColor);
  }
  if (time.substr(3, 2) != mm_) {
    HideMouse(con_);
    // The hands are erased by redrawing them at their old angles, so TakeMinutes must come after
    // this and before the redraw.
    DeskColors(prog_, layout_, EraseColor());
    DrawHands(EraseColor());
    TakeMinutes(time);
    DeskColors(prog_, layout_, prog_.colors.FrameColor);
    DrawHands(prog_.colors.FrameColor);
  }
}

}  // namespace quilto::desk
