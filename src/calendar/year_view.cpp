// The year view: the twelve months of ViewYear as small boxes inside a frame that fills the
// screen. PgUp/PgDn step through the years, P prints the screen, a click on a month opens it.
#include "calendar/year_view.h"

#include <cctype>
#include <string>

#include "base/errors.h"
#include "calendar/calendar_math.h"
#include "console/box_glyphs.h"
#include "console/input.h"
#include "console/keys.h"
#include "console/pointer.h"
#include "program/program.h"
#include "program/trap.h"

namespace quilto {

namespace {

// Title rows of the four box rows, on the 43-row and the 50-row screen.
constexpr int kBoxRows43[4] = {3, 13, 23, 33};
constexpr int kBoxRows50[4] = {5, 16, 27, 38};

// Double-line frame from column 2 to 79 over every screen row. The rows between get a vertical at
// each end with blanks between, which also wipe the inside.
void DrawFrame(Program& prog) {
  Console& con = prog.con();
  const int rows = prog.ScreenRows;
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
void DrawMonthBox(Program& prog, int month) {
  Console& con = prog.con();
  // PrepareMonth fills prog.month for ViewMonth, so drawing a box overwrites the caller's month;
  // Draw restores it afterwards.
  prog.ViewMonth = month;
  PrepareMonth(prog, con.DateText());
  // BoxCol carries over from the previous box, so months must be drawn in order 1 to 12. Months 1,
  // 4, 7 and 10 start at column 6, and the two after each at 31 and 56.
  prog.BoxCol = (month % 3 == 1) ? 6 : prog.BoxCol + 25;
  const int band = (month - 1) / 3;
  // A DisplayKind of "E" picks the 43-row table. Month 8, for example, is band 2 and gets row 23
  // there, or 27 on 50 rows.
  prog.BoxRow = prog.DisplayKind == "E" ? kBoxRows43[band] : kBoxRows50[band];

  const int length = static_cast<int>(prog.month.MonthTitle.size());
  con.PlaceCursor(prog.BoxRow, RoundHalfEven(2 * prog.BoxCol + 20 - length, 2), 0);
  con.WriteText(prog.month.MonthTitle);

  prog.BoxRow += 2;
  con.PlaceCursor(prog.BoxRow, prog.BoxCol);
  std::string header;
  for (int d = 1; d <= 7; ++d) header += prog.WeekdayNames[d].substr(0, 2) + " ";
  con.WriteText(header);

  prog.BoxRow += 1;
  con.PlaceCursor(prog.BoxRow, prog.BoxCol);
  // DayGrid is 1-based, with zeros before day 1. After every seventh cell the row advances and the
  // cursor returns to BoxCol. With FirstWeekday 3 and 31 days, 34 cells make four full weeks and
  // six more.
  for (int i = 1; i <= prog.month.FirstWeekday + prog.month.MonthDays; ++i) {
    const int day = prog.month.DayGrid[i];
    std::string text = day == 0 ? "  " : (day < 10 ? " " : "") + std::to_string(day);
    con.WriteText(text + " ");
    if (i % 7 == 0) {
      prog.BoxRow += 1;
      con.PlaceCursor(prog.BoxRow, prog.BoxCol);
    }
  }
}

void Draw(Program& prog) {
  Console& con = prog.con();
  prog.ScreenLines.assign(51, std::string());
  SetScreenRows(con, prog.ScreenRows);
  // ClearScreen in text mode clears only the rows down to the window bottom, so the window is
  // widened to the whole screen first.
  con.SetTextWindow(1, prog.ScreenRows);
  con.SetColors(prog.colors.FrameColor, prog.colors.BackColor);
  con.ClearScreen();
  DrawFrame(prog);
  con.SetColors(prog.colors.TextColor, prog.colors.BackColor);
  const int remembered = prog.ViewMonth;
  for (int m = 1; m <= 12; ++m) DrawMonthBox(prog, m);
  prog.ViewMonth = remembered;
  // Reloads prog.month for the remembered month, since the last box left December's data there.
  PrepareMonth(prog, con.DateText());
}

// The screen read back: a blank and columns 2..79 of every row, then a form feed.
void PrintYear(Program& prog) {
  Console& con = prog.con();
  for (int row = 1; row <= prog.ScreenRows; ++row) {
    std::string line = " ";
    // ReadScreenChar gives 0 outside the screen; each printed line is one blank plus 78 bytes.
    for (int col = 2; col <= 79; ++col) line += static_cast<char>(con.ReadScreenChar(row, col));
    con.PrinterWrite(line, true);
  }
  con.PrinterWrite("\x0c", true);
}

// The month whose band holds a clicked cell, or 0. The bands are the same on both heights.
int MonthInBand(int row, int col) {
  // Rows 3 to 43 and columns from 3 up. For example, row 15, column 40 gives band_row 1 and
  // band_col 2, which is month 5.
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

Next YearView(Program& prog) {
  Console& con = prog.con();
  for (;;) {
    std::string click_char, key;
    int click_col = 0, esc_flag = 0;
    try {
      Draw(prog);
      ShowMouse(con);
      prog.BoxRow = 0;
      const KeyOrClick in = WaitKeyOrClick(con, PointerCell{prog.BoxRow, click_col});
      click_char = in.click_char;
      key = in.key;
      prog.BoxRow = in.at.row;
      click_col = in.at.col;
      esc_flag = in.esc_flag;
      const bool click = key.empty() && esc_flag == 0;
      const char scan = keys::IsExtended(key) ? keys::Scan(key) : 0;
      // P or p prints the drawn screen, then the loop draws it again.
      if (key.size() == 1 && std::toupper(static_cast<unsigned char>(key[0])) == 'P') {
        PrintYear(prog);
        continue;
      }
      if (scan == keys::kPgUp || (click && (prog.BoxRow == 1 || prog.BoxRow == 2))) {
        // The year has already changed when this test fails, so the desktop gets 1898. A click on
        // the top two rows acts as PgUp.
        if (--prog.ViewYear < 1899) return Next::kDesktop;
        continue;
      }
      if (scan == keys::kPgDn ||
          (click && (prog.BoxRow == prog.ScreenRows - 1 || prog.BoxRow == prog.ScreenRows))) {
        // Likewise 2100 is kept on the way out; the bottom two rows act as PgDn.
        if (++prog.ViewYear > 2099) return Next::kDesktop;
        continue;
      }
      if (click) {
        if (int month = MonthInBand(prog.BoxRow, click_col); month != 0) {
          prog.ViewMonth = month;
          return Next::kMonth;
        }
      }
      // Any other key, and a click outside every band, leave for the desktop.
      return Next::kDesktop;
    } catch (const QuiltoError& e) {
      // A QuiltoError from any step, such as a printer error code from PrintYear, goes to
      // ErrorTrap, whose answer picks the next view.
      return NextFor(ErrorTrap(prog, e.code()));
    }
  }
}

}  // namespace quilto
