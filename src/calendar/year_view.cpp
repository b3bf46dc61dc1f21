// The year view: the twelve months of ViewYear as small boxes inside a frame that fills the
// screen. PgUp/PgDn step through the years, P prints the screen, a click on a month opens it.
#include "calendar/year_view.h"

#include <cctype>
#include <string>

#include "calendar/calendar_math.h"
#include "console/box_glyphs.h"
#include "console/errors.h"
#include "console/input.h"
#include "console/keys.h"
#include "console/pointer.h"
#include "shell/state.h"
#include "shell/trap.h"

namespace quilto {

namespace {

// Title rows of the four box rows, on the 43-row and the 50-row screen.
constexpr int kBoxRows43[4] = {3, 13, 23, 33};
constexpr int kBoxRows50[4] = {5, 16, 27, 38};

void DrawFrame(Console& con) {
  const int rows = app.ScreenRows;
  const std::string rule(76, glyph::kDoubleHorizontal);
  con.PlaceCursor(1, 2, 0);
  con.WriteText(glyph::kDoubleTopLeft + rule + glyph::kDoubleTopRight);
  const std::string side = glyph::kDoubleVertical + std::string(76, ' ') + glyph::kDoubleVertical;
  for (int row = 2; row <= rows - 1; ++row) {
    con.PlaceCursor(row, 2, 0);
    con.WriteText(side);
  }
  con.PlaceCursor(rows, 2, 0);
  con.WriteText(glyph::kDoubleBottomLeft + rule + glyph::kDoubleBottomRight);
}

// One month box: title centred over 20 columns, weekday header, week lines.
void DrawMonthBox(Console& con, int month) {
  app.ViewMonth = month;
  PrepareMonth(con.DateText());
  app.BoxCol = (month % 3 == 1) ? 6 : app.BoxCol + 25;
  const int band = (month - 1) / 3;
  app.BoxRow = app.DisplayKind == "E" ? kBoxRows43[band] : kBoxRows50[band];

  const int length = static_cast<int>(app.MonthTitle.size());
  con.PlaceCursor(app.BoxRow, RoundHalfEven(2 * app.BoxCol + 20 - length, 2), 0);
  con.WriteText(app.MonthTitle);

  app.BoxRow += 2;
  con.PlaceCursor(app.BoxRow, app.BoxCol);
  std::string header;
  for (int d = 1; d <= 7; ++d) header += app.WeekdayNames[d].substr(0, 2) + " ";
  con.WriteText(header);

  app.BoxRow += 1;
  con.PlaceCursor(app.BoxRow, app.BoxCol);
  for (int i = 1; i <= app.FirstWeekday + app.MonthDays; ++i) {
    const int day = app.DayGrid[i];
    std::string text = day == 0 ? "  " : (day < 10 ? " " : "") + std::to_string(day);
    con.WriteText(text + " ");
    if (i % 7 == 0) {
      app.BoxRow += 1;
      con.PlaceCursor(app.BoxRow, app.BoxCol);
    }
  }
}

void Draw(Console& con) {
  app.ScreenLines.assign(51, std::string());
  SetScreenRows(con, app.ScreenRows);
  con.SetTextWindow(1, app.ScreenRows);
  con.SetColors(app.colors.FrameColor, app.colors.BackColor);
  con.ClearScreen();
  DrawFrame(con);
  con.SetColors(app.colors.TextColor, app.colors.BackColor);
  const int remembered = app.ViewMonth;
  for (int m = 1; m <= 12; ++m) DrawMonthBox(con, m);
  app.ViewMonth = remembered;
  PrepareMonth(con.DateText());
}

// The screen read back: a blank and columns 2..79 of every row, then a form feed.
void PrintYear(Console& con) {
  for (int row = 1; row <= app.ScreenRows; ++row) {
    std::string line = " ";
    for (int col = 2; col <= 79; ++col) line += static_cast<char>(con.ReadScreenChar(row, col));
    con.PrinterWrite(line, true);
  }
  con.PrinterWrite("\x0c", true);
}

// The month whose band holds a clicked cell, or 0. The bands are the same on both heights.
int MonthInBand(int row, int col) {
  int band_row;
  if (row >= 3 && row <= 12)
    band_row = 0;
  else if (row >= 13 && row <= 22)
    band_row = 1;
  else if (row >= 23 && row <= 32)
    band_row = 2;
  else if (row >= 33 && row <= 43)
    band_row = 3;
  else
    return 0;
  int band_col;
  if (col >= 3 && col <= 29)
    band_col = 1;
  else if (col >= 30 && col <= 56)
    band_col = 2;
  else if (col >= 57)
    band_col = 3;
  else
    return 0;
  return 3 * band_row + band_col;
}

}  // namespace

Next YearView(Console& con) {
  for (;;) {
    std::string click_char, key;
    int click_col = 0, esc_flag = 0;
    try {
      Draw(con);
      ShowMouse(con);
      app.BoxRow = 0;
      WaitKeyOrClick(con, click_char, key, app.BoxRow, click_col, esc_flag);
      const bool click = key.empty() && esc_flag == 0;
      const char scan = keys::IsExtended(key) ? keys::Scan(key) : 0;
      if (key.size() == 1 && std::toupper(static_cast<unsigned char>(key[0])) == 'P') {
        PrintYear(con);
        continue;
      }
      if (scan == keys::kPgUp || (click && (app.BoxRow == 1 || app.BoxRow == 2))) {
        if (--app.ViewYear < 1899) return Next::kDesktop;
        continue;
      }
      if (scan == keys::kPgDn ||
          (click && (app.BoxRow == app.ScreenRows - 1 || app.BoxRow == app.ScreenRows))) {
        if (++app.ViewYear > 2099) return Next::kDesktop;
        continue;
      }
      if (click) {
        if (int month = MonthInBand(app.BoxRow, click_col); month != 0) {
          app.ViewMonth = month;
          return Next::kMonth;
        }
      }
      return Next::kDesktop;
    } catch (const QuiltoError& e) {
      return NextFor(ErrorTrap(con, e.code()));
    }
  }
}

}  // namespace quilto
