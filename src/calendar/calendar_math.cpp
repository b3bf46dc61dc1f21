// Calendar arithmetic on plain integers, counting weekdays from Sunday 1 January 1899.
#include "calendar/calendar_math.h"

#include <array>
#include <cstddef>
#include <string_view>
#include <vector>

#include "calendar/month_layout.h"
#include "program/program.h"

namespace quilto {

namespace {

// The built-in name list: twelve month name and day count pairs, then the seven weekdays.
constexpr std::array<std::string_view, 4> kNameList = {
    " JANUARY, 31, FEBRUARY, 28, MARCH, 31, APRIL, 30",
    " MAY, 31, JUNE, 30, JULY, 31, AUGUST, 31",
    " SEPTEMBER, 30, OCTOBER, 31, NOVEMBER, 30, DECEMBER, 31",
    " SUNDAY, MONDAY, TUESDAY, WEDNESDAY, THURSDAY, FRIDAY, SATURDAY",
};

std::string_view Trim(std::string_view item) {
  while (!item.empty() && item.front() == ' ') item.remove_prefix(1);
  while (!item.empty() && item.back() == ' ') item.remove_suffix(1);
  return item;
}

std::vector<std::string> NameItems() {
  std::vector<std::string> items;
  for (std::string_view line : kNameList) {
    std::size_t start = 0;
    while (start <= line.size()) {
      std::size_t comma = line.find(',', start);
      if (comma == std::string_view::npos) comma = line.size();
      items.emplace_back(Trim(line.substr(start, comma - start)));
      start = comma + 1;
    }
  }
  return items;
}

}  // namespace

int RoundHalfEven(int numerator, int denominator) {
  if (denominator < 0) {
    numerator = -numerator;
    denominator = -denominator;
  }
  int q = FloorDiv(numerator, denominator);
  int twice_rest = 2 * (numerator - q * denominator);  // 0 <= rest < denominator
  if (twice_rest > denominator || (twice_rest == denominator && q % 2 != 0)) ++q;
  return q;
}

int FloorDiv(int numerator, int denominator) {
  int q = numerator / denominator;
  if ((numerator % denominator != 0) && ((numerator < 0) != (denominator < 0))) --q;
  return q;
}

int LeadingNumber(std::string_view text) {
  std::size_t i = 0;
  while (i < text.size() && text[i] == ' ') ++i;
  bool negative = false;
  if (i < text.size() && (text[i] == '-' || text[i] == '+')) {
    negative = text[i] == '-';
    ++i;
  }
  int value = 0;
  while (i < text.size() && text[i] >= '0' && text[i] <= '9') {
    if (value < 100000) value = value * 10 + (text[i] - '0');
    ++i;
  }
  return negative ? -value : value;
}

std::string LastChars(const std::string& text, std::size_t count) {
  return text.size() <= count ? text : text.substr(text.size() - count);
}

std::string YearText(int year) { return LastChars(std::to_string(year), 4); }

int IsLeapYear(int year) {
  bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
  return leap ? -1 : 0;
}

void FillNameTables(Program& prog) {
  std::vector<std::string> items = NameItems();
  prog.MonthNames[0] = "";
  prog.MonthLengths[0] = 0;
  std::size_t next = 0;
  for (int m = 1; m <= 12; ++m) {
    prog.MonthNames[m] = items[next++];
    prog.MonthLengths[m] = LeadingNumber(items[next++]);
  }
  for (int d = 1; d <= 7; ++d) prog.WeekdayNames[d] = items[next++];
}

void PrepareMonth(Program& prog, const std::string& today) {
  const MonthLayout m = LayOutMonth(prog.ViewMonth, prog.ViewYear, prog.ScreenRows);
  prog.MonthTitle = prog.MonthNames[prog.ViewMonth] + " " + YearText(prog.ViewYear);
  prog.DayGrid = m.DayGrid;
  prog.MonthDays = m.MonthDays;
  prog.FirstWeekday = m.FirstWeekday;

  // Only the day of the month is compared with today, not its month or year.
  int today_day = LeadingNumber(today.size() >= 5 ? std::string_view(today).substr(3, 2) : "");
  if (today_day >= 1 && today_day <= prog.MonthDays) {
    prog.PlannerDayName = prog.WeekdayNames[((today_day + prog.FirstWeekday - 1) % 7) + 1];
  }

  prog.CellWidth = m.CellWidth;
  prog.GridWidth = m.GridWidth;
  prog.WeekCount = m.WeekCount;
  prog.CellHeight = m.CellHeight;
  prog.GridTop = m.GridTop;
  prog.NoteBottom = m.NoteBottom;
  prog.NoteTop = m.NoteTop;
}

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

std::string TwoDigits(int value) {
  std::string digits = std::to_string(value);
  return value >= 0 && value < 10 ? "0" + digits : digits;
}

void SelectDay(Program& prog, const std::string& weekday_name, int month, int day, int year) {
  std::string month_text = TwoDigits(month);
  std::string day_text = TwoDigits(day);
  prog.PlannerDayName = weekday_name;
  prog.PlannerFileName = weekday_name.substr(0, 3) + month_text + day_text + ".cal";
  prog.PlannerDateText = month_text + "-" + day_text + "-" + YearText(year);
}

void PrepareToday(Program& prog, const std::string& today) {
  prog.ViewMonth = std::stoi(today.substr(0, 2));
  prog.ViewYear = std::stoi(today.substr(6, 4));
  PrepareMonth(prog, today);  // also sets PlannerDayName to today's weekday
  prog.PlannerDateText = today;
  prog.PlannerFileName =
      prog.PlannerDayName.substr(0, 3) + today.substr(0, 2) + today.substr(3, 2) + ".cal";
}

}  // namespace quilto
