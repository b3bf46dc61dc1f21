// The month's shape from plain integer arithmetic, counting weekdays from Sunday 1 January 1899.
#include "store/month_layout.h"

#include "store/calendar_names.h"

namespace quilto {

MonthGrid MonthGridFor(int screen_rows, int week_count) {
  MonthGrid grid;
  // (rows - 2w - 6) / w + 1 and (rows - h*w - 6) / 2 - 2, each rounded halves to even.
  grid.CellHeight = RoundHalfEven(screen_rows - 2 * week_count - 6 + week_count, week_count);
  grid.GridTop = RoundHalfEven(screen_rows - grid.CellHeight * week_count - 6 - 4, 2);
  if (grid.CellHeight == 9 || grid.GridTop < 1) grid.GridTop = 1;
  grid.NoteBottom = (grid.CellHeight + 1) * week_count + grid.GridTop + 3;
  grid.NoteTop = grid.GridTop + 5;
  return grid;
}

int MapNoteRow(const MonthGrid& from, const MonthGrid& to, int row) {
  const int offset = row - from.NoteTop;
  const int week = offset / (from.CellHeight + 1);
  int line = offset % (from.CellHeight + 1);
  // The rule stays the rule and the day number's line (the cell's last) stays that line; the
  // lines above it that the smaller cell lacks are not shown there.
  if (line == from.CellHeight) {
    line = to.CellHeight;
  } else if (line == from.CellHeight - 1) {
    line = to.CellHeight - 1;
  } else if (line >= to.CellHeight - 1) {
    return 0;
  }
  return to.NoteTop + week * (to.CellHeight + 1) + line;
}

MonthLayout LayOutMonth(int month, int year, int screen_rows) {
  MonthLayout m;
  m.MonthTitle = std::string(MonthName(month)) + " " + YearText(year);

  // Each year moves the weekday on by its length modulo 7: one day, two after a leap year.
  int sum = 0;
  for (int y = 1899; y <= year - 1; ++y) sum += IsLeapYear(y) ? 2 : 1;
  for (int k = 1; k <= month - 1; ++k) sum += CommonMonthLength(k);
  if (IsLeapYear(year) && month > 2) sum += 1;
  m.MonthDays = MonthLength(month, year);
  m.FirstWeekday = sum % 7;
  for (int d = 1; d <= m.MonthDays; ++d) m.DayGrid[d + m.FirstWeekday] = d;

  m.GridWidth = 7 * m.CellWidth + 1;
  m.WeekCount = -FloorDiv(-(m.FirstWeekday + m.MonthDays), 7);
  const MonthGrid grid = MonthGridFor(screen_rows, m.WeekCount);
  m.CellHeight = grid.CellHeight;
  m.GridTop = grid.GridTop;
  m.NoteTop = grid.NoteTop;
  m.NoteBottom = grid.NoteBottom;
  return m;
}

}  // namespace quilto
