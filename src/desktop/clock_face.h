#pragma once
// The analogue clock of the desktop: two rings, hour marks and dots, a seconds dot that jumps
// once a second along a circle between the rings, and two thin triangular hands that move once
// a minute. Remembers what it drew last so that an update erases exactly that.
#include <string>

#include "desktop/desk_layout.h"
#include "program/program.h"

namespace quilto::desk {

class ClockFace {
 public:
  ClockFace(Program& prog, const Layout& layout) : prog_(prog), con_(prog.con()), layout_(layout) {}

  // Draws the whole face and both hands for the time now, over what is on the screen.
  void DrawFace();
  // Moves the seconds dot and the hands when the time text has moved on.
  void Update();

  // Where the seconds dot is drawn, relative to the centre.
  int DotX() const { return layout_.clock_x + dx_; }
  int DotY() const { return layout_.clock_y + dy_; }

 private:
  void TakeSeconds(const std::string& time);
  void TakeMinutes(const std::string& time);
  void DrawHands(int color);
  void DrawHand(double degrees, double factor, int color);
  int EraseColor() const;

  Program& prog_;
  Console& con_;
  const Layout& layout_;
  std::string ss_, mm_;
  double hour_angle_ = 0, minute_angle_ = 0;
  int dx_ = 0, dy_ = 0;
};

// The logo "Quilto", stroked in the current colour five times, each a pixel further right and
// down.
void DrawLogo(Program& prog, const Layout& layout, int color);

}  // namespace quilto::desk
