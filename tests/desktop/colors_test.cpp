/*
 * Tests the colour settings: arrow keys that step one colour field and wrap, the preset cycle
 * driven by SchemeNumber, the palette value of each background colour, and how desktop input
 * applies and stores a change. Each table case calls prog.ResetState() before setting its starting
 * value, so an earlier case's change cannot carry into the next. The desktop tests go through
 * Start and Run from DesktopTest. They then call ResetState and ReadSettings to show that the new
 * value came back from the settings file, not from memory.
 */
#include <gtest/gtest.h>

#include <string>

#include "console/keys.h"
#include "desktop/color_settings.h"
#include "desktop_fixture.h"
#include "program/settings.h"

namespace quilto::test {
namespace {

using ColorsTest = DesktopTest;

// The colour values as the preset table lists them, in its column order.
std::array<int, 15> Columns(const ColorScheme& c) {
  // The order must match the columns of the Presets table, so that an array comparison pairs each
  // expected number with the right field.
  return {c.FrameColor,        c.TextColor,    c.BackColor,       c.MarkColor,
          c.MarkBackColor,     c.ViewerColor,  c.ViewerBackColor, c.AddressRuleColor,
          c.AddressLabelColor, c.MenuColor,    c.ClockColor,      c.LogoColor,
          c.HotKeyColor,       c.SecondsColor, c.InfoColor};
}

// Wrapping differs by field: FrameColor, TextColor and MenuColor go from 15 back to 0, while
// BackColor goes from 7 back to 0. An out-of-range 20 also wraps to 0, but -4 only steps up to -3
// and is not clamped.
TEST_F(ColorsTest, ArrowKeysStepTheirColourAndWrap) {
  const struct {
    char scan;
    // A pointer to member lets one table drive four different fields through prog.colors.*field.
    int ColorScheme::*field;
    int before, after;
  } cases[] = {
      {keys::kUp, &ColorScheme::FrameColor, 3, 4},   {keys::kUp, &ColorScheme::FrameColor, 15, 0},
      {keys::kUp, &ColorScheme::FrameColor, 20, 0},  {keys::kUp, &ColorScheme::FrameColor, -4, -3},
      {keys::kDown, &ColorScheme::BackColor, 2, 3},  {keys::kDown, &ColorScheme::BackColor, 7, 0},
      {keys::kLeft, &ColorScheme::TextColor, 0, 1},  {keys::kLeft, &ColorScheme::TextColor, 15, 0},
      {keys::kRight, &ColorScheme::MenuColor, 4, 5}, {keys::kRight, &ColorScheme::MenuColor, 15, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.scan) + " from " + std::to_string(c.before));
    // Clears the previous case's result before the starting value is written.
    prog.ResetState();
    prog.colors.*c.field = c.before;
    EXPECT_TRUE(ApplyColorKey(prog, c.scan));
    EXPECT_EQ(prog.colors.*c.field, c.after);
  }
  // PgUp is not a colour key, so ApplyColorKey reports it as unhandled and returns false.
  EXPECT_FALSE(ApplyColorKey(prog, keys::kPgUp));
}

// AddressLabelColor ends at 10, the new MenuColor (9 plus 1), not at its own 2 plus 1.
TEST_F(ColorsTest, RightAlsoSetsTheCardLabelColour) {
  prog.colors.MenuColor = 9;
  prog.colors.AddressLabelColor = 2;
  ApplyColorKey(prog, keys::kRight);
  EXPECT_EQ(prog.colors.AddressLabelColor, 10);
}

// `from` is the scheme before the step, and `colors` holds the 15 columns of the preset reached
// from it. Stepping from 5 gives preset 6, which differs on 640x350 in MenuColor, LogoColor,
// HotKeyColor, SecondsColor and InfoColor. Stepping from 6 gives the same preset on both screens.
TEST_F(ColorsTest, Presets) {
  const struct {
    int from;
    bool ega;
    std::array<int, 15> colors;
  } cases[] = {
      {8, false, {14, 15, 1, 15, 4, 0, 7, 11, 14, 14, 11, 11, 11, 15, 7}},
      {1, false, {8, 0, 2, 15, 4, 8, 7, 11, 1, 1, 11, 1, 11, 14, 8}},
      {2, false, {8, 0, 3, 15, 4, 4, 7, 14, 1, 4, 14, 4, 15, 11, 8}},
      {3, false, {14, 15, 4, 15, 1, 0, 7, 11, 14, 14, 11, 14, 11, 15, 3}},
      {4, false, {10, 15, 5, 15, 2, 0, 7, 10, 14, 10, 14, 10, 14, 11, 7}},
      {5, false, {15, 14, 6, 15, 1, 0, 7, 11, 2, 10, 11, 11, 15, 10, 3}},
      {5, true, {15, 14, 6, 15, 1, 0, 7, 11, 2, 1, 11, 1, 11, 4, 8}},
      {6, false, {11, 15, 0, 15, 4, 4, 7, 11, 14, 15, 15, 15, 14, 14, 3}},
      {6, true, {11, 15, 0, 15, 4, 4, 7, 11, 14, 15, 15, 15, 14, 14, 3}},
      {7, false, {1, 0, 7, 15, 4, 4, 7, 11, 1, 4, 11, 1, 11, 14, 8}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.from) + (c.ega ? " on 640x350" : ""));
    prog.ResetState();
    prog.colors.SchemeNumber = c.from;
    EXPECT_TRUE(ApplyNextPreset(prog, c.ega));
    // The cycle wraps from 8 back to 1, and the row for 8 is preset 1.
    EXPECT_EQ(prog.colors.SchemeNumber, c.from == 8 ? 1 : c.from + 1);
    EXPECT_EQ(Columns(prog.colors), c.colors);
  }
}

// From -1, the first call only counts up to 0 and returns false, leaving the colours alone. From
// 0, the second call reaches 1 and applies preset 1, whose FrameColor is 14.
TEST_F(ColorsTest, SchemeNumberBelowOneOnlyCountsUp) {
  prog.colors.SchemeNumber = -1;
  prog.colors.FrameColor = 5;
  EXPECT_FALSE(ApplyNextPreset(prog, false));
  EXPECT_EQ(prog.colors.SchemeNumber, 0);
  EXPECT_EQ(prog.colors.FrameColor, 5);
  EXPECT_TRUE(ApplyNextPreset(prog, false));
  EXPECT_EQ(prog.colors.SchemeNumber, 1);
  EXPECT_EQ(prog.colors.FrameColor, 14);
}

// The value 20 is outside the 0-15 range, yet one Up still lands on 0. Cell (1, 2) shows that the
// frame was redrawn at once. The value read back after ResetState shows that the change was saved.
TEST_F(ColorsTest, ArrowKeyOnTheDesktopSavesAndRedraws) {
  prog.colors.FrameColor = 20;  // as a hand-edited file may hold
  Start().Ext(keys::kUp);
  EXPECT_EQ(Run(), "");
  EXPECT_EQ(prog.colors.FrameColor, 0);
  EXPECT_EQ(con_->Screen().At(1, 2).fg, 0) << "the frame is drawn in the new colour";
  prog.ResetState();
  ReadSettings(prog);
  EXPECT_EQ(prog.colors.FrameColor, 0);
}

TEST_F(ColorsTest, ColorsItemAppliesTheNextPresetAndSaves) {
  Start();
  // The click on the menu and the "c" key each step the preset once. From the reset scheme, this
  // reaches 3, whose BackColor 3 gives the palette value of colour 3.
  ClickPointerCell(15, 56);
  backend_->Key("c");
  EXPECT_EQ(Run(), "");
  EXPECT_EQ(prog.colors.SchemeNumber, 3) << "one preset per click, one per key";
  EXPECT_EQ(prog.colors.BackColor, 3);
  EXPECT_EQ(con_->Screen().palette0, 42u * 65536 + 42u * 256) << "cyan background";
  prog.ResetState();
  ReadSettings(prog);
  EXPECT_EQ(prog.colors.SchemeNumber, 3);
  EXPECT_EQ(prog.colors.MenuColor, 4);
}

// Two presses take -3 to -1. Both steps stay below 1, so the colours keep their reset values and
// no settings file is created.
TEST_F(ColorsTest, ColorsItemBelowPresetOneWritesNothing) {
  prog.colors.SchemeNumber = -3;
  Start().Key("C").Key("C");
  EXPECT_EQ(Run(), "");
  EXPECT_EQ(prog.colors.SchemeNumber, -1);
  EXPECT_EQ(prog.colors.FrameColor, 14);
  EXPECT_FALSE(FileExists(kSettingsFileName));
}

// Day numbers with TextColor 0 are drawn in 8 instead. Cell (15, 52) holds the 13th, today, which
// is drawn in HotKeyColor 11.
TEST_F(ColorsTest, TextColourZeroDrawsTheCalendarInDarkGrey) {
  prog.colors.TextColor = 0;
  Start();
  EXPECT_EQ(Run(), "");
  // 13 December is today (HotKeyColor); 14 December is an ordinary day at row 15, column 55.
  EXPECT_EQ(con_->Screen().At(15, 55).fg, 8);
  EXPECT_EQ(con_->Screen().At(15, 52).fg, 11);
  EXPECT_EQ(con_->Screen().At(10, 56).fg, 8);
}

// Colour 1 sets only the highest byte, 2 the middle byte and 4 the lowest byte, each to 42, and 3,
// 5 and 7 combine them. Colour 6 takes 21 in the middle byte instead of 42. Values outside 0-7,
// such as 8 and -1, give 0.
TEST(PaletteValueTest, BackgroundColours) {
  const struct {
    int color;
    std::uint32_t value;
  } cases[] = {{0, 0},
               {1, 42u * 65536},
               {2, 42u * 256},
               {3, 42u * 65536 + 42u * 256},
               {4, 42},
               {5, 42u * 65536 + 42},
               {6, 21u * 256 + 42},
               {7, 42u * 65536 + 42u * 256 + 42},
               {8, 0},
               {-1, 0}};
  for (const auto& c : cases) EXPECT_EQ(PaletteValue(c.color), c.value) << c.color;
}

}  // namespace
}  // namespace quilto::test
