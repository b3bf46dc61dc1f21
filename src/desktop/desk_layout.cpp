/*
 * Chooses between the two desktop layouts: only the kind "E" gets the 640x350 values, and any
 * other string, including an empty one, keeps Layout's 640x480 member defaults. DeskColors passes
 * the scheme's background colour only on the 640x350 screen.
 */
#include "desktop/desk_layout.h"

#include "program/program.h"

namespace quilto::desk {

Layout LayoutFor(const std::string& display_kind) {
  Layout layout;
  if (display_kind != "E") return layout;
  layout.ega = true;
  layout.bottom = 25;
  layout.title_row = 8;
  layout.address_row = 18;
  layout.day_rows_first = 11;
  layout.day_rows_last = 17;
  layout.pick_scale = 43;
  layout.clock_x = 200;
  layout.clock_y = 174;
  layout.aspect = 0.73;
  layout.logo_x = 245;
  layout.logo_y = 25;
  layout.menu = {40, 42};
  layout.address = {30, 31};
  layout.clock = {11, 32};
  layout.title = {12, 15};
  layout.header = {16, 17};
  layout.days = {17, 26};
  return layout;
}

void DeskColors(Program& prog, const Layout& layout, int color) {
  Console& con = prog.con();
  if (layout.ega) {
    con.SetColors(color, prog.colors.BackColor);
  } else {
    con.SetColors(color);
  }
}

}  // namespace quilto::desk
