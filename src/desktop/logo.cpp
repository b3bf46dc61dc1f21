#include <array>
#include <vector>

#include "desktop/clock_face.h"

namespace quilto::desk {
namespace {

// One stroke of a letter: from (x1, y1) to (x2, y2), x from the left of the letter's 16-pixel
// box, y down from the top of the capitals (small letters use 12..24, the base line is 24).
struct Stroke {
  int x1, y1, x2, y2;
};

struct Letter {
  int box_offset;  // from the logo origin
  std::vector<Stroke> strokes;
};

const std::array<Letter, 6>& Letters() {
  static const std::array<Letter, 6> letters = {{
      // Q: a rounded capital with a tail across its lower right corner.
      {8,
       {{3, 0, 12, 0},
        {12, 0, 15, 3},
        {15, 3, 15, 21},
        {15, 21, 12, 24},
        {12, 24, 3, 24},
        {3, 24, 0, 21},
        {0, 21, 0, 3},
        {0, 3, 3, 0},
        {9, 17, 15, 24}}},
      // u
      {32, {{1, 12, 1, 21}, {1, 21, 4, 24}, {4, 24, 14, 24}, {14, 12, 14, 24}}},
      // i: a dot above a stem
      {64, {{7, 12, 8, 12}, {7, 16, 7, 24}, {8, 16, 8, 24}}},
      // l: a stem with a foot turning right
      {88, {{6, 12, 6, 21}, {6, 21, 9, 24}, {9, 24, 12, 24}}},
      // t: a stem, its foot and a cross bar
      {112, {{6, 12, 6, 21}, {6, 21, 9, 24}, {9, 24, 13, 24}, {2, 15, 12, 15}}},
      // o
      {136,
       {{3, 12, 12, 12},
        {12, 12, 15, 15},
        {15, 15, 15, 21},
        {15, 21, 12, 24},
        {12, 24, 3, 24},
        {3, 24, 0, 21},
        {0, 21, 0, 15},
        {0, 15, 3, 12}}},
  }};
  return letters;
}

}  // namespace

void DrawLogo(Program& prog, const Layout& layout, int color) {
  Console& con = prog.con();
  for (int shift = 0; shift <= 4; ++shift) {
    const int x0 = layout.logo_x + shift, y0 = layout.logo_y + shift;
    for (const Letter& letter : Letters()) {
      const int left = x0 + letter.box_offset;
      for (const Stroke& s : letter.strokes) {
        con.DrawLine(left + s.x1, y0 + s.y1, left + s.x2, y0 + s.y2, color);
      }
    }
  }
}

}  // namespace quilto::desk
