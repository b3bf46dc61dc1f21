// DrawMonth: the month frame with its title, weekday header, week rows and day numbers, drawn
// on the screen and kept line by line in ScreenLines as the print image.
#include <string>

#include "calendar/calendar_math.h"
#include "console/box_glyphs.h"
#include "calendar/month_view.h"
#include "console/pointer.h"
#include "shell/state.h"

namespace quilto {

namespace {

// A 76-character rule with `junction` under each cell border and `fill` elsewhere.
std::string Rule(char fill, char junction) {
  std::string rule;
  for (int i = 1; i <= 76; ++i) rule += (i % app.CellWidth == 0) ? junction : fill;
  return rule;
}

std::string Framed(char left, const std::string& middle, char right) {
  return std::string(" ") + left + middle + right;
}

std::string TitleLine() {
  int length = static_cast<int>(app.MonthTitle.size());
  int p = FloorDiv(app.GridWidth - length, 2);
  int after = app.GridWidth - length - p - 2;
  return Framed(
      glyph::kDoubleVertical,
      std::string(p > 0 ? p : 0, ' ') + app.MonthTitle + std::string(after > 0 ? after : 0, ' '),
      glyph::kDoubleVertical);
}

std::string WeekdayHeader() {
  std::string header = std::string(" ") + glyph::kDoubleVertical + "   ";
  header += app.WeekdayNames[1].substr(0, 3) + "    *";
  for (int d = 2; d <= 7; ++d) header += "   " + app.WeekdayNames[d].substr(0, 3) + "    *";
  return header.substr(0, 78) + glyph::kDoubleVertical;
}

// The 10-character text of one day cell on line k of its week row.
std::string CellText(int day, int k) {
  if (day == 0 || k != app.CellHeight) return std::string(10, ' ');
  return std::string(day < 10 ? 8 : 7, ' ') + " " + std::to_string(day);
}

struct Today {
  int month, day, year;
};

Today ReadToday(const std::string& date_text) {
  std::string_view text = date_text;
  return {LeadingNumber(text.substr(0, 2)),
          LeadingNumber(text.size() >= 5 ? text.substr(3, 2) : ""),
          LeadingNumber(text.size() >= 4 ? text.substr(text.size() - 4) : "")};
}

class MonthPainter {
 public:
  MonthPainter(Console& con) : con_(con) {}

  // The next line from row GridTop down, on screen with one extra blank (80 columns).
  void Line(const std::string& text) {
    ++entry_;
    app.ScreenLines[entry_] = text;
    con_.PlaceCursor(app.GridTop + entry_ - 1, 1, 0);
    con_.WriteText(text + " ");
  }
  int Row() const { return app.GridTop + entry_; }  // screen row of the next line

 private:
  Console& con_;
  int entry_ = 0;
};

}  // namespace

void DrawMonth(Console& con, CellDayTable& cell_day) {
  SetScreenRows(con, app.ScreenRows);
  con.SetTextWindow(1, app.ScreenRows);
  con.SetColors(app.colors.FrameColor, app.colors.BackColor);
  con.ClearScreen();
  con.PlaceCursor(app.GridTop, 1, 0);

  const std::string plain = Rule(glyph::kDoubleHorizontal, glyph::kDoubleHorizontal);
  const std::string heading = Rule(glyph::kDoubleHorizontal, glyph::kDownTee);
  const std::string week = Rule(glyph::kSingleHorizontal, glyph::kSingleCross);
  const std::string bottom = Rule(glyph::kDoubleHorizontal, glyph::kUpTee);

  MonthPainter paint(con);
  paint.Line(Framed(glyph::kDoubleTopLeft, plain, glyph::kDoubleTopRight));
  paint.Line(TitleLine());
  paint.Line(Framed(glyph::kDoubleTeeLeft, plain, glyph::kDoubleTeeRight));
  paint.Line(WeekdayHeader());
  paint.Line(Framed(glyph::kDoubleTeeLeft, heading, glyph::kDoubleTeeRight));

  const Today today = ReadToday(con.DateText());
  for (int w = 1; w <= app.WeekCount; ++w) {
    for (int k = 1; k <= app.CellHeight; ++k) {
      const int row = paint.Row();
      std::string line = std::string(" ") + glyph::kDoubleVertical;
      int marked_col = 0;  // the column where today's number (with its blank) starts
      for (int c = 1; c <= 7; ++c) {
        const int day = app.DayGrid[7 * (w - 1) + c];
        std::string cell = CellText(day, k);
        if (day != 0 && k == app.CellHeight) {
          cell_day[w][c] = day;
          if (app.ViewMonth == today.month && app.ViewYear == today.year && day == today.day) {
            marked_col = static_cast<int>(line.size()) + (day < 10 ? 9 : 8);
            app.PlannerDayName = app.WeekdayNames[c];
          }
        }
        line += cell;
        if (c < 7) line += glyph::kSingleVertical;
      }
      line += glyph::kDoubleVertical;
      paint.Line(line);
      if (marked_col != 0) {
        const int width = today.day < 10 ? 2 : 3;
        con.SetColors(app.colors.MarkColor, app.colors.MarkBackColor);
        con.PlaceCursor(row, marked_col, 0);
        con.WriteText(line.substr(marked_col - 1, width));
        con.SetColors(app.colors.FrameColor, app.colors.BackColor);
      }
    }
    if (w < app.WeekCount) {
      paint.Line(Framed(glyph::kSingleTeeLeft, week, glyph::kSingleTeeRight));
    } else {
      paint.Line(Framed(glyph::kDoubleBottomLeft, bottom, glyph::kDoubleBottomRight));
    }
  }
}

std::string MonthFileName() {
  return app.MonthTitle.substr(0, 3) + LastChars(app.MonthTitle, 2) + ".cal";
}

}  // namespace quilto
