/*
 * Runs the graphics desktop until an item is chosen. DesktopRun builds the layout from
 * DisplayKind, and Run does a FullRedraw and then polls. Each pass updates the clock and reads the
 * mouse cell and an uppercased key. With no input it takes background news and waits until the
 * next whole second; otherwise Act turns the key or click into a letter, or changes colours and
 * redraws. DrawCalendar fills cell_index_ and column_day_, and PickDay reads them to turn a click
 * into a day. On leaving, Run sets DesktopChoice, clears the notice and waits for the left button
 * to come up.
 */
#include "desktop/desktop.h"

#include <array>
#include <cmath>
#include <optional>

#include "calendar/calendar_math.h"
#include "console/box_glyphs.h"
#include "console/keys.h"
#include "console/pointer.h"
#include "desktop/clock_face.h"
#include "desktop/color_settings.h"
#include "desktop/desk_layout.h"
#include "program/program.h"
#include "program/settings.h"

namespace quilto {
namespace {

using desk::DeskColors;
using desk::PointerRows;
using desk::RoundEven;

// Seven cells of three columns start at 52, the last at 70, and its two digits end at 72.
constexpr int kCalendarCol = 52;
constexpr int kCalendarLastCol = 72;

class DesktopRun {
 public:
  // layout_ is declared before clock_, so it is built first; clock_ keeps a reference to it.
  explicit DesktopRun(Program& prog)
      : prog_(prog),
        con_(prog.con()),
        layout_(desk::LayoutFor(prog.DisplayKind)),
        clock_(prog, layout_) {}
  void Run();

 private:
  void FullRedraw();
  void DrawFrame();
  void DrawCalendar();
  void DrawMenu();
  // The notice row, just above the menu: what the background work last reported.
  void DrawNotice();
  void TakeNews();
  void WriteAt(int row, int col, const std::string& text, int color);
  // One pass's input: the letter chosen, or nothing when the desktop goes on.
  std::optional<char> Act(const std::string& key, int buttons);
  bool LeftOn(int buttons, int first_col, int last_col, PointerRows rows) const;
  void PickDay();
  int MillisecondsToNextSecond();

  Program& prog_;
  Console& con_;
  const desk::Layout layout_;
  desk::ClockFace clock_;
  // Indexed [text row][column]; each day cell's two digit columns hold its grid index 1..42, and
  // every other column holds 0. column_day_ holds a weekday name only at each cell's first column.
  std::array<std::array<int, 81>, 51> cell_index_{};  // DeskCellIndex
  std::array<std::string, 81> column_day_;            // DeskColumnDay
  int title_col_ = 0, year_col_ = 0;
  // Set by ReadMouseCell: a text column and a pointer row of 8 pixels.
  int pointer_col_ = 0, pointer_row_ = 0;
};

// Only ASCII a-z change; other bytes, such as an extended key's, pass through unchanged.
std::string UpperKey(std::string key) {
  for (char& c : key) {
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  }
  return key;
}

void DesktopRun::WriteAt(int row, int col, const std::string& text, int color) {
  DeskColors(prog_, layout_, color);
  con_.PlaceCursor(row, col);
  con_.WriteText(text);
}

// The frame runs from column 2 to 79; the inner rows are rewritten with blanks, which also wipes
// older text inside the frame.
void DesktopRun::DrawFrame() {
  const std::string rule(76, glyph::kDoubleHorizontal);
  WriteAt(1, 2, glyph::kDoubleTopLeft + rule + glyph::kDoubleTopRight, prog_.colors.FrameColor);
  for (int row = 2; row < layout_.bottom; ++row) {
    WriteAt(row, 2, glyph::kDoubleVertical + std::string(76, ' ') + glyph::kDoubleVertical,
            prog_.colors.FrameColor);
  }
  WriteAt(layout_.bottom, 2, glyph::kDoubleBottomLeft + rule + glyph::kDoubleBottomRight,
          prog_.colors.FrameColor);
}

void DesktopRun::DrawCalendar() {
  const ColorScheme& c = prog_.colors;
  const int day_color = c.TextColor == 0 ? 8 : c.TextColor;
  const int title_row = layout_.title_row;
  title_col_ = DeskTitleCol(prog_.month.MonthTitle);
  year_col_ = DeskYearCol(prog_.month.MonthTitle);
  WriteAt(title_row, title_col_, prog_.month.MonthTitle, day_color);

  std::string header;
  for (int d = 1; d <= 7; ++d) {
    // Two letters and a blank give each weekday the same three-column pitch as the grid below.
    header += prog_.WeekdayNames[d].substr(0, 2) + " ";
    column_day_[kCalendarCol + 3 * (d - 1)] = prog_.WeekdayNames[d];
  }
  WriteAt(title_row + 2, kCalendarCol, header, day_color);

  // Characters 3-4 of the date text give the day number used for the highlight; stoi throws if
  // they are not digits.
  const int today = std::stoi(con_.DateText().substr(3, 2));
  // The grid runs to FirstWeekday + MonthDays, capped at six weeks: with 3 and 31 it stops at g =
  // 34, and g = 9 falls at row title_row + 4, column 55.
  for (int g = 1; g <= prog_.month.FirstWeekday + prog_.month.MonthDays && g <= 42; ++g) {
    const int row = title_row + 3 + (g - 1) / 7;
    const int col = kCalendarCol + 3 * ((g - 1) % 7);
    cell_index_[row][col] = g;
    cell_index_[row][col + 1] = g;
    const int day = prog_.month.DayGrid[g];
    if (day == 0) {
      WriteAt(row, col, "  ", day_color);
    } else {
      const std::string number = (day < 10 ? " " : "") + std::to_string(day);
      WriteAt(row, col, number, day == today ? c.HotKeyColor : day_color);
    }
    WriteAt(row, col + 2, " ", day_color);
  }
}

void DesktopRun::DrawMenu() {
  const ColorScheme& c = prog_.colors;
  struct Item {
    int col;
    const char* hot;
    const char* rest;
  };
  // The menu sits one row above the frame's bottom and the notice two rows above it.
  const int menu_row = layout_.bottom - 1;
  WriteAt(layout_.address_row, 56, "A", c.HotKeyColor);
  WriteAt(layout_.address_row, 57, "DDRESS BOOK", c.MenuColor);
  const Item items[] = {{4, "H", "ELP"},   {15, "C", "OLORS"}, {29, "D", "AY"}, {39, "W", "EEK"},
                        {51, "M", "ONTH"}, {63, "Y", "EAR"},   {74, "Q", "UIT"}};
  for (const Item& item : items) {
    WriteAt(menu_row, item.col, item.hot, c.HotKeyColor);
    WriteAt(menu_row, item.col + 1, item.rest, c.MenuColor);
  }
  WriteAt(2, 67, "VERSION 6.4", c.InfoColor);
}

// Palette entry 0 carries the background on the 640x480 screen, while on the 640x350 screen
// DeskColors passes it. The hit tables are reset before DrawCalendar refills them, so cells of an
// earlier month cannot be picked. The mouse is left hidden until the next clock_.Update.
void DesktopRun::FullRedraw() {
  if (layout_.ega) {
    con_.SetScreenMode(kGraphics640x350);
    con_.SetTextWindow(1, 25);
  } else {
    con_.SetScreenMode(kGraphics640x480);
    con_.SetPalette(0, PaletteValue(prog_.colors.BackColor));
  }
  HideMouse(con_);
  DeskColors(prog_, layout_, prog_.colors.FrameColor);
  con_.ClearScreen();
  cell_index_ = {};
  column_day_ = {};

  DrawFrame();
  DrawCalendar();
  DeskColors(prog_, layout_, prog_.colors.LogoColor);
  desk::DrawLogo(prog_, layout_, prog_.colors.LogoColor);
  DrawMenu();
  DrawNotice();
  clock_.DrawFace();
}

void DesktopRun::DrawNotice() {
  if (prog_.DesktopNotice.empty()) return;
  constexpr int kFirstCol = 4, kWidth = 74;
  std::string line = prog_.DesktopNotice.substr(0, kWidth);
  // Cut or padded to exactly 74 columns (4..77), so a short notice fully covers a longer one drawn
  // before it.
  line.resize(kWidth, ' ');
  WriteAt(layout_.bottom - 2, kFirstCol, line, prog_.colors.InfoColor);
}

void DesktopRun::TakeNews() {
  if (!prog_.BackgroundNews) return;
  std::string news = prog_.BackgroundNews();
  // A missing callback, empty news or a repeat of the current notice draws nothing.
  if (news.empty() || news == prog_.DesktopNotice) return;
  prog_.DesktopNotice = std::move(news);
  HideMouse(con_);
  DrawNotice();
  ShowMouse(con_);
}

bool DesktopRun::LeftOn(int buttons, int first_col, int last_col, PointerRows rows) const {
  return buttons == kLeftButton && pointer_col_ >= first_col && pointer_col_ <= last_col &&
         rows.Contains(pointer_row_);
}

void DesktopRun::PickDay() {
  // The text row under the pointer, from pointer rows of 8 pixels, rounded halves to even.
  const long scale = layout_.pick_scale;
  // Example at scale 50: pointer row 26 gives 675000 / 50000 = 13 remainder 25000, an exact half
  // with 13 odd, so text row 14; pointer row 25 gives exactly 13.
  const long numerator = pointer_row_ * 25000L + 500L * scale;
  const long denominator = 1000L * scale;
  long text_row = numerator / denominator;
  const long twice_rest = 2 * (numerator % denominator);
  if (twice_rest > denominator || (twice_rest == denominator && text_row % 2 != 0)) ++text_row;

  for (int r = layout_.day_rows_first; r <= layout_.day_rows_last; ++r) {
    for (int c = kCalendarCol; c <= kCalendarLastCol + 1; ++c) {
      // The pointer's column or the one to its left, and the text row or the row above it, are
      // searched. Only a cell's first column passes the column_day_ test, so either digit of a day
      // picks it. When both rows hold a day, text_row is checked last and wins.
      if (c != pointer_col_ && c + 1 != pointer_col_) continue;
      if (r != text_row && r + 1 != text_row) continue;
      const int index = cell_index_[r][c];
      if (column_day_[c].empty() || index == 0 || prog_.month.DayGrid[index] == 0) continue;
      // A later match overwrites an earlier one.
      SelectDay(prog_, column_day_[c], prog_.ViewMonth, prog_.month.DayGrid[index], prog_.ViewYear);
    }
  }
}

// Tests run in a fixed order: quit comes first, then arrow-key colour changes, then the first item
// whose key or left-click area matches. Enter counts as M, and a right click quits from anywhere.
// Input matching nothing, including C when no preset applies, ends by redrawing the clock face.
std::optional<char> DesktopRun::Act(const std::string& key, int buttons) {
  const PointerRows menu = layout_.menu;
  const bool enter = key == std::string(1, keys::kEnter);
  if (key == "Q" || key == std::string(1, keys::kEsc) || buttons == kRightButton) return 'Q';
  // A scan code that ApplyColorKey rejects falls through to the letter tests.
  if (keys::Scan(key) != 0 && ApplyColorKey(prog_, keys::Scan(key))) {
    SaveSettings(prog_);
    FullRedraw();
    return std::nullopt;
  }
  if (key == "H" || LeftOn(buttons, 3, 8, menu)) return 'H';
  if (key == "Q" || LeftOn(buttons, 73, 78, menu)) return 'Q';
  // A click on the title's year gives Y, and a click from the column before the title up to the
  // column before the year gives M.
  if (key == "Y" || LeftOn(buttons, year_col_, year_col_ + 4, layout_.title)) return 'Y';
  if (key == "Y" || LeftOn(buttons, 63, 66, menu)) return 'Y';
  if (key == "M" || enter || LeftOn(buttons, title_col_ - 1, year_col_ - 1, layout_.title))
    return 'M';
  if (key == "M" || enter || LeftOn(buttons, 51, 55, menu)) return 'M';
  if (key == "A" || LeftOn(buttons, 56, 69, layout_.address)) return 'A';
  if (key == "W" || LeftOn(buttons, kCalendarCol, kCalendarLastCol, layout_.header)) return 'W';
  if (key == "W" || LeftOn(buttons, 39, 42, menu)) return 'W';
  if (key == "D" || LeftOn(buttons, 10, 42, layout_.clock)) return 'D';
  if (key == "D" || LeftOn(buttons, 29, 31, menu)) return 'D';
  if (key == "C" || LeftOn(buttons, 15, 20, menu)) {
    if (ApplyNextPreset(prog_, layout_.ega)) {
      SaveSettings(prog_);
      FullRedraw();
      // A held button would step through every preset on the following passes.
      if (buttons != 0) WaitButtonsUp(con_, kLeftButtonNumber);
      return std::nullopt;
    }
  } else if (LeftOn(buttons, kCalendarCol, kCalendarLastCol, layout_.days)) {
    PickDay();
    return 'D';
  }
  clock_.DrawFace();
  // A button held on no item: wait for it to change rather than redraw the face at full speed.
  if (buttons != 0) con_.WaitInput(MillisecondsToNextSecond());
  return std::nullopt;
}

int DesktopRun::MillisecondsToNextSecond() {
  const double now = con_.SecondsToday();
  // Example: at 100.25 seconds the wait is 750 ms, and at exactly 100.0 it is 1000; the result is
  // kept at 1 or more, so the wait is never zero.
  const int ms = static_cast<int>(std::ceil((std::floor(now) + 1 - now) * 1000));
  return ms < 1 ? 1 : ms;
}

void DesktopRun::Run() {
  FullRedraw();
  for (;;) {
    clock_.Update();
    int buttons = 0;
    ReadMouseCell(con_, pointer_col_, pointer_row_, buttons);
    const std::string key = UpperKey(con_.PollKey());
    if (buttons == 0 && key.empty()) {
      TakeNews();
      // The wait is timed to end at the next whole second, when the clock's seconds text can
      // change.
      con_.WaitInput(MillisecondsToNextSecond());
      continue;
    }
    if (const std::optional<char> choice = Act(key, buttons)) {
      prog_.DesktopChoice = std::string(1, *choice);
      prog_.DesktopNotice.clear();  // seen
      // The chosen view then starts with the left button already up.
      WaitButtonsUp(con_, kLeftButtonNumber);
      return;
    }
  }
}

}  // namespace

std::uint32_t PaletteValue(int color) {
  static constexpr std::array<std::array<std::uint32_t, 3>, 8> kRgb = {{{0, 0, 0},
                                                                        {0, 0, 42},
                                                                        {0, 42, 0},
                                                                        {0, 42, 42},
                                                                        {42, 0, 0},
                                                                        {42, 0, 42},
                                                                        {42, 21, 0},
                                                                        {42, 42, 42}}};
  if (color < 0 || color > 7) return 0;
  const auto& rgb = kRgb[color];
  // The third entry goes to the top byte and the first to the bottom byte, so {a, b, c} gives c x
  // 65536 + b x 256 + a.
  return rgb[2] * 65536 + rgb[1] * 256 + rgb[0];
}

int DeskTitleCol(const std::string& title) {
  const double length = static_cast<double>(title.size());
  // Centres the title over the 20-column calendar: a length of 14 gives 55, and 13 gives 55.5,
  // which rounds to 56. Titles longer than 20 start left of column 52.
  return RoundEven(kCalendarCol + (20 - length) / 2);
}

int DeskYearCol(const std::string& title) {
  const double length = static_cast<double>(title.size());
  const auto blank = title.find(' ');
  // A title without a blank puts the year column on the title column.
  const int position = blank == std::string::npos ? 0 : static_cast<int>(blank) + 1;
  return RoundEven(kCalendarCol + (20 - length) / 2 + position);
}

void Desktop(Program& prog) {
  DesktopRun run(prog);
  run.Run();
}

}  // namespace quilto
