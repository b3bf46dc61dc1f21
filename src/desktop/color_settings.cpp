/*
 * Changes prog.colors in place by two routes: an arrow key steps one colour with wraparound, and a
 * preset step copies one row of an eight-row table into every scheme field. Neither route saves or
 * redraws.
 */
#include "desktop/color_settings.h"

#include <array>

#include "console/keys.h"
#include "program/program.h"

namespace quilto {
namespace {

// The fields follow the order in which ApplyNextPreset assigns them, so each table row lists its
// values in that order; the table is indexed by SchemeNumber - 1.
struct Preset {
  int frame, text, back, mark, mark_back, viewer, viewer_back, address_rule, address_label, menu,
      clock, logo, hot_key, seconds, info;
};

constexpr std::array<Preset, 8> kPresets = {{
    {14, 15, 1, 15, 4, 0, 7, 11, 14, 14, 11, 11, 11, 15, 7},
    {8, 0, 2, 15, 4, 8, 7, 11, 1, 1, 11, 1, 11, 14, 8},
    {8, 0, 3, 15, 4, 4, 7, 14, 1, 4, 14, 4, 15, 11, 8},
    {14, 15, 4, 15, 1, 0, 7, 11, 14, 14, 11, 14, 11, 15, 3},
    {10, 15, 5, 15, 2, 0, 7, 10, 14, 10, 14, 10, 14, 11, 7},
    {15, 14, 6, 15, 1, 0, 7, 11, 2, 10, 11, 11, 15, 10, 3},
    {11, 15, 0, 15, 4, 4, 7, 11, 14, 15, 15, 15, 14, 14, 3},
    {1, 0, 7, 15, 4, 4, 7, 11, 1, 4, 11, 1, 11, 14, 8},
}};

// One step up, wrapping to 0 above the top of the range (values out of range from the file too).
void Step(int& color, int top) {
  // Example with top 7: 7 becomes 8 and wraps to 0, and 20 read from a file becomes 0 too; a
  // negative value only rises by one, so -3 becomes -2.
  color += 1;
  if (color > top) color = 0;
}

}  // namespace

bool ApplyColorKey(Program& prog, char scan) {
  ColorScheme& c = prog.colors;
  switch (scan) {
    case keys::kUp:
      Step(c.FrameColor, 15);
      return true;
    case keys::kDown:
      Step(c.BackColor, 7);
      return true;
    case keys::kLeft:
      Step(c.TextColor, 15);
      return true;
    case keys::kRight:
      Step(c.MenuColor, 15);
      // The address label colour is made to follow the menu colour.
      c.AddressLabelColor = c.MenuColor;
      return true;
    default:
      return false;
  }
}

bool ApplyNextPreset(Program& prog, bool ega) {
  ColorScheme& c = prog.colors;
  c.SchemeNumber += 1;
  // 8 wraps to 1 and so does any larger value, such as 12 becoming 13 and then 1. A value of -5
  // becomes -4 and returns false with only SchemeNumber changed, so repeated calls climb it to 1.
  if (c.SchemeNumber > 8) c.SchemeNumber = 1;
  if (c.SchemeNumber < 1) return false;
  const Preset& p = kPresets[c.SchemeNumber - 1];
  c.FrameColor = p.frame;
  c.TextColor = p.text;
  c.BackColor = p.back;
  c.MarkColor = p.mark;
  c.MarkBackColor = p.mark_back;
  c.ViewerColor = p.viewer;
  c.ViewerBackColor = p.viewer_back;
  c.AddressRuleColor = p.address_rule;
  c.AddressLabelColor = p.address_label;
  c.MenuColor = p.menu;
  c.ClockColor = p.clock;
  c.LogoColor = p.logo;
  c.HotKeyColor = p.hot_key;
  c.SecondsColor = p.seconds;
  c.InfoColor = p.info;
  // These overrides run after the table copy, so they replace the table's values for schemes 7 and
  // 6.
  if (c.SchemeNumber == 7) c.MenuColor = c.TextColor;
  if (c.SchemeNumber == 6 && ega) {
    // The 640x350 screen shows these better on brown.
    c.LogoColor = 1;
    c.HotKeyColor = 11;
    c.InfoColor = 8;
    c.SecondsColor = 4;
    c.MenuColor = 1;
  }
  return true;
}

}  // namespace quilto
