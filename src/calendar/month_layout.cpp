// The month's shape from plain integer arithmetic, counting weekdays from Sunday 1 January 1899.
#include "calendar/month_layout.h"

#include "calendar/calendar_math.h"

namespace quilto {

namespace {

constexpr std::array<const char*, 13> kMonthNames = {
    "",     "JANUARY", "FEBRUARY",  "MARCH",   "APRIL",    "MAY",     "JUNE",
    "JULY", "AUGUST",  "SEPTEMBER", "OCTOBER", "NOVEMBER", "DECEMBER"};
constexpr std::array<int, 13> kMonthLengths = {0, 31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
constexpr std::array<const char*, 8> kWeekdayNames = {
    "", "SUNDAY", "MONDAY", "TUESDAY", "WEDNESDAY", "THURSDAY", "FRIDAY", "SATURDAY"};

}  // namespace

std::string MonthName(int month) { return month >= 1 && month <= 12 ? kMonthNames[month] : ""; }

std::string WeekdayName(int weekday) {
  return weekday >= 1 && weekday <= 7 ? kWeekdayNames[weekday] : "";
}

MonthLayout LayOutMonth(int month, int year, int screen_rows) {
  MonthLayout m;
  m.MonthTitle = MonthName(month) + " " + YearText(year);

  // Each year moves the weekday on by its length modulo 7: one day, two after a leap year.
  int sum = 0;
  for (int y = 1899; y <= year - 1; ++y) sum += IsLeapYear(y) ? 2 : 1;
  for (int k = 1; k <= month - 1; ++k) sum += kMonthLengths[k];
  m.MonthDays = kMonthLengths[month];
  if (IsLeapYear(year)) {
    if (month > 2) sum += 1;
    if (month == 2) m.MonthDays += 1;
  }
  m.FirstWeekday = sum % 7;
  for (int d = 1; d <= m.MonthDays; ++d) m.DayGrid[d + m.FirstWeekday] = d;

  m.GridWidth = 7 * m.CellWidth + 1;
  m.WeekCount = -FloorDiv(-(m.FirstWeekday + m.MonthDays), 7);
  // The same grid as the month view draws.
  const MonthGrid grid = MonthGridFor(screen_rows, m.WeekCount);
  m.CellHeight = grid.CellHeight;
  m.GridTop = grid.GridTop;
  m.NoteTop = grid.NoteTop;
  m.NoteBottom = grid.NoteBottom;
  return m;
}

}  // namespace quilto
