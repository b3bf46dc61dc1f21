#pragma once
// What the two desktop layouts differ in: the screen, the rows of the frame, calendar and menu,
// the clock centre and scale, the logo origin and the pointer rows of the hit areas.
#include <cmath>
#include <string>

#include "program/program.h"

namespace quilto::desk {

// Nearest integer, halves going to the even neighbour.
inline int RoundEven(double value) { return static_cast<int>(std::nearbyint(value)); }

struct PointerRows {
  int first = 0, last = 0;
  bool Contains(int row) const { return row >= first && row <= last; }
};

struct Layout {
  bool ega = false;         // the 640x350 screen (DisplayKind "E")
  int bottom = 30;          // frame bottom row B
  int title_row = 10;       // calendar title row T
  int address_row = 20;     // ADDRESS BOOK item row
  int day_rows_first = 13;  // text rows searched by the day pick
  int day_rows_last = 18;
  int pick_scale = 50;  // H of the day pick
  int clock_x = 201, clock_y = 232;
  double aspect = 1.0;
  int logo_x = 245, logo_y = 30;
  // Hit areas in pointer rows (8-pixel units).
  PointerRows menu{56, 58}, address{39, 39}, clock{14, 43}, title{19, 20}, header{21, 23},
      days{25, 34};
};

Layout LayoutFor(const std::string& display_kind);

// Sets the drawing colour; on the 640x350 screen the background colour goes with it.
void DeskColors(Program& prog, const Layout& layout, int color);

}  // namespace quilto::desk
