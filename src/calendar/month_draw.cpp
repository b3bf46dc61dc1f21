// DrawMonth: the month frame with its title, weekday header, week rows and day numbers, drawn
// on the screen and kept line by line in ScreenLines as the print image.
#include <string>

#include "calendar/calendar_math.h"
#include "calendar/month_view.h"
#include "console/box_glyphs.h"
#include "console/pointer.h"
#include "program/program.h"

namespace quilto {

namespace {

// A 76-character rule with `junction` under each cell border and `fill` elsewhere.
std::string Rule(int cell_width, char fill, char junction) {
  // With cell width 11 the junction falls at positions 11, 22, .. 66 of 76, six inner borders;
  // Framed adds a blank and two corners for 79 characters, and Line's extra blank makes 80.
  std::string rule;
  for (int i = 1; i <= 76; ++i) rule += (i % cell_width == 0) ? junction : fill;
  return rule;
}

std::string Framed(char left, const std::string& middle, char right) {
  return std::string(" ") + left + middle + right;
}

std::string TitleLine(const Program& prog) {
  int length = static_cast<int>(prog.month.MonthTitle.size());
  // Centres the title: for GridWidth 78 and "MARCH 1997" (10 characters), p = 34 and after = 32,
  // so the middle is 76 characters like the rules; negative paddings from a long title become 0.
  int p = FloorDiv(prog.month.GridWidth - length, 2);
  int after = prog.month.GridWidth - length - p - 2;
  return Framed(glyph::kDoubleVertical,
                std::string(p > 0 ? p : 0, ' ') + prog.month.MonthTitle +
                    std::string(after > 0 ? after : 0, ' '),
                glyph::kDoubleVertical);
}

std::string WeekdayHeader(const Program& prog) {
  // Each weekday adds 11 characters, putting its '*' at index 12, 23, .. 78 under the border
  // junctions; the cut at 78 drops the seventh '*' so the closing double bar takes its place.
  std::string header = std::string(" ") + glyph::kDoubleVertical + "   ";
  header += prog.WeekdayNames[1].substr(0, 3) + "    *";
  for (int d = 2; d <= 7; ++d) header += "   " + prog.WeekdayNames[d].substr(0, 3) + "    *";
  return header.substr(0, 78) + glyph::kDoubleVertical;
}

// The 10-character text of one day cell on line k of its week row, added to `line`.
void AddCellText(std::string& line, int day, int k, int cell_height) {
  // Numbers go only on the last line of a cell, right-aligned in 10 characters; with the single
  // bar after it each cell is 11 wide.
  if (day == 0 || k != cell_height) {
    line.append(10, ' ');
    return;
  }
  line.append(day < 10 ? 9 : 8, ' ');
  if (day >= 10) line += static_cast<char>('0' + day / 10);
  line += static_cast<char>('0' + day % 10);
}

struct TodayParts {
  int month, day, year;
};

TodayParts ReadToday(const std::string& date_text) {
  std::string_view text = date_text;
  return {LeadingNumber(text.substr(0, 2)),
          LeadingNumber(text.size() >= 5 ? text.substr(3, 2) : ""),
          LeadingNumber(text.size() >= 4 ? text.substr(text.size() - 4) : "")};
}

class MonthPainter {
 public:
  explicit MonthPainter(Program& prog) : prog_(prog) {}

  // The next line from row GridTop down, on screen with one extra blank (80 columns).
  void Line(const std::string& text) {
    // entry_ grows first, so ScreenLines starts at index 1 and the first line lands on row
    // GridTop.
    ++entry_;
    prog_.ScreenLines[entry_] = text;
    prog_.con().PlaceCursor(prog_.month.GridTop + entry_ - 1, 1, 0);
    prog_.con().WriteText(text);
    prog_.con().WriteText(" ");
  }
  int Row() const { return prog_.month.GridTop + entry_; }  // screen row of the next line

 private:
  Program& prog_;
  int entry_ = 0;
};

}  // namespace

void DrawMonth(Program& prog, CellDayTable& cell_day) {
  Console& con = prog.con();
  SetScreenRows(con, prog.ScreenRows);
  con.SetTextWindow(1, prog.ScreenRows);
  con.SetColors(prog.colors.FrameColor, prog.colors.BackColor);
  con.ClearScreen();
  con.PlaceCursor(prog.month.GridTop, 1, 0);

  const std::string plain =
      Rule(prog.month.CellWidth, glyph::kDoubleHorizontal, glyph::kDoubleHorizontal);
  const std::string heading = Rule(prog.month.CellWidth, glyph::kDoubleHorizontal, glyph::kDownTee);
  const std::string week =
      Rule(prog.month.CellWidth, glyph::kSingleHorizontal, glyph::kSingleCross);
  const std::string bottom = Rule(prog.month.CellWidth, glyph::kDoubleHorizontal, glyph::kUpTee);

  MonthPainter paint(prog);
  paint.Line(Framed(glyph::kDoubleTopLeft, plain, glyph::kDoubleTopRight));
  paint.Line(TitleLine(prog));
  paint.Line(Framed(glyph::kDoubleTeeLeft, plain, glyph::kDoubleTeeRight));
  paint.Line(WeekdayHeader(prog));
  paint.Line(Framed(glyph::kDoubleTeeLeft, heading, glyph::kDoubleTeeRight));

  const TodayParts today = ReadToday(con.DateText());
  std::string line;  // one buffer for every week line
  for (int w = 1; w <= prog.month.WeekCount; ++w) {
    for (int k = 1; k <= prog.month.CellHeight; ++k) {
      // Taken before Line advances entry_, so it is the row this week line is drawn on.
      const int row = paint.Row();
      line.assign(1, ' ');
      line += glyph::kDoubleVertical;
      int marked_col = 0;  // the column where today's number (with its blank) starts
      for (int c = 1; c <= 7; ++c) {
        const int day = prog.month.DayGrid[7 * (w - 1) + c];
        if (day != 0 && k == prog.month.CellHeight) {
          // Only days with numbers are written; cells of blank days keep whatever cell_day held.
          cell_day[w][c] = day;
          if (prog.ViewMonth == today.month && prog.ViewYear == today.year && day == today.day) {
            // line.size() is the count before this cell, so for Sunday (" ║" so far) and day 5
            // marked_col is 11, the blank just before the digit at column 12.
            marked_col = static_cast<int>(line.size()) + (day < 10 ? 9 : 8);
            // Drawing also sets PlannerDayName to today's weekday whenever today's month and year
            // are on view.
            prog.PlannerDayName = prog.WeekdayNames[c];
          }
        }
        AddCellText(line, day, k, prog.month.CellHeight);
        if (c < 7) line += glyph::kSingleVertical;
      }
      line += glyph::kDoubleVertical;
      paint.Line(line);
      if (marked_col != 0) {
        const int width = today.day < 10 ? 2 : 3;
        con.SetColors(prog.colors.MarkColor, prog.colors.MarkBackColor);
        con.PlaceCursor(row, marked_col, 0);
        // Rewrites the blank and the digits, 2 or 3 characters, in the mark colours, then restores
        // the frame colours for the next line.
        con.WriteText(line.substr(marked_col - 1, width));
        con.SetColors(prog.colors.FrameColor, prog.colors.BackColor);
      }
    }
    if (w < prog.month.WeekCount) {
      paint.Line(Framed(glyph::kSingleTeeLeft, week, glyph::kSingleTeeRight));
    } else {
      paint.Line(Framed(glyph::kDoubleBottomLeft, bottom, glyph::kDoubleBottomRight));
    }
  }
}

// The notes file name is derived from MonthTitle alone.
std::string MonthFileName(const Program& prog) { return MonthNotesFileName(prog.month.MonthTitle); }

}  // namespace quilto
