// Calendar arithmetic on plain integers, counting weekdays from Sunday 1 January 1899.
#include "calendar/calendar_math.h"

#include <array>
#include <cstddef>
#include <string_view>
#include <vector>

#include "shell/state.h"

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

void FillNameTables() {
  std::vector<std::string> items = NameItems();
  app.MonthNames[0] = "";
  app.MonthLengths[0] = 0;
  std::size_t next = 0;
  for (int m = 1; m <= 12; ++m) {
    app.MonthNames[m] = items[next++];
    app.MonthLengths[m] = LeadingNumber(items[next++]);
  }
  for (int d = 1; d <= 7; ++d) app.WeekdayNames[d] = items[next++];
}

void PrepareMonth(const std::string& today) {
  app.MonthTitle = app.MonthNames[app.ViewMonth] + " " + YearText(app.ViewYear);
  app.DayGrid.fill(0);

  int sum = 0;
  for (int y = 1899; y <= app.ViewYear - 1; ++y) sum += IsLeapYear(y) ? 2 : 1;
  for (int m = 1; m <= app.ViewMonth - 1; ++m) sum += app.MonthLengths[m];
  app.MonthDays = app.MonthLengths[app.ViewMonth];
  if (IsLeapYear(app.ViewYear)) {
    if (app.ViewMonth > 2) sum += 1;
    if (app.ViewMonth == 2) app.MonthDays += 1;
  }
  app.FirstWeekday = sum % 7;

  // Only the day of the month is compared with today, not its month or year.
  int today_day = LeadingNumber(today.size() >= 5 ? std::string_view(today).substr(3, 2) : "");
  for (int d = 1; d <= app.MonthDays; ++d) {
    app.DayGrid[d + app.FirstWeekday] = d;
    if (d == today_day) app.PlannerDayName = app.WeekdayNames[((d + app.FirstWeekday - 1) % 7) + 1];
  }

  app.CellWidth = 11;
  app.GridWidth = 7 * app.CellWidth + 1;
  app.WeekCount = -FloorDiv(-(app.FirstWeekday + app.MonthDays), 7);
  // (rows - 2w - 6) / w + 1 and (rows - h*w - 6) / 2 - 2, each rounded halves to even.
  app.CellHeight =
      RoundHalfEven(app.ScreenRows - 2 * app.WeekCount - 6 + app.WeekCount, app.WeekCount);
  app.GridTop = RoundHalfEven(app.ScreenRows - app.CellHeight * app.WeekCount - 6 - 4, 2);
  if (app.CellHeight == 9 || app.GridTop < 1) app.GridTop = 1;
  app.NoteBottom = (app.CellHeight + 1) * app.WeekCount + app.GridTop + 3;
  app.NoteTop = app.GridTop + 5;
}

std::string TwoDigits(int value) {
  std::string digits = std::to_string(value);
  return value >= 0 && value < 10 ? "0" + digits : digits;
}

void SelectDay(const std::string& weekday_name, int month, int day, int year) {
  std::string month_text = TwoDigits(month);
  std::string day_text = TwoDigits(day);
  app.PlannerDayName = weekday_name;
  app.PlannerFileName = weekday_name.substr(0, 3) + month_text + day_text + ".cal";
  app.PlannerDateText = month_text + "-" + day_text + "-" + YearText(year);
}

void PrepareToday(const std::string& today) {
  app.ViewMonth = std::stoi(today.substr(0, 2));
  app.ViewYear = std::stoi(today.substr(6, 4));
  PrepareMonth(today);  // also sets PlannerDayName to today's weekday
  app.PlannerDateText = today;
  app.PlannerFileName =
      app.PlannerDayName.substr(0, 3) + today.substr(0, 2) + today.substr(3, 2) + ".cal";
}

}  // namespace quilto
