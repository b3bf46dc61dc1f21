// Calendar arithmetic on plain integers, counting weekdays from Sunday 1 January 1899.
#include "calendar/calendar_math.h"

#include <array>
#include <cstddef>
#include <string_view>
#include <vector>

#include "program/program.h"

namespace quilto {

// Stops at the first character that is not a digit after optional blanks and one sign, so "07-"
// gives 7 and "ab" gives 0.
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
    // Digits past 100000 are still consumed but no longer added, which keeps the value within int:
    // "1234567" reads as 123456.
    if (value < 100000) value = value * 10 + (text[i] - '0');
    ++i;
  }
  return negative ? -value : value;
}

void FillNameTables(Program& prog) {
  prog.MonthNames[0] = "";
  prog.MonthLengths[0] = 0;
  for (int m = 1; m <= 12; ++m) {
    prog.MonthNames[m] = MonthName(m);
    prog.MonthLengths[m] = CommonMonthLength(m);
  }
  for (int d = 1; d <= 7; ++d) prog.WeekdayNames[d] = WeekdayName(d);
}

void PrepareMonth(Program& prog, const std::string& today) {
  prog.month = LayOutMonth(prog.ViewMonth, prog.ViewYear, prog.ScreenRows);
  // Only the day of the month is compared with today, not its month or year.
  const int today_day =
      LeadingNumber(today.size() >= 5 ? std::string_view(today).substr(3, 2) : "");
  // A day number outside 1..MonthDays, including the 0 from a text shorter than five characters,
  // leaves PlannerDayName as it was. Day d falls on weekday (d - 1 + FirstWeekday) mod 7, shifted
  // to 1..7: with FirstWeekday 3 (Wednesday), day 5 gives (5 + 3 - 1) % 7 + 1 = 1, SUNDAY.
  if (today_day >= 1 && today_day <= prog.month.MonthDays) {
    prog.PlannerDayName = WeekdayName(((today_day + prog.month.FirstWeekday - 1) % 7) + 1);
  }
}

void SelectDay(Program& prog, const std::string& weekday_name, int month, int day, int year) {
  std::string month_text = TwoDigits(month);
  std::string day_text = TwoDigits(day);
  prog.PlannerDayName = weekday_name;
  prog.PlannerFileName = PlannerFileName(weekday_name, month, day);
  prog.PlannerDateText = month_text + "-" + day_text + "-" + YearText(year);
}

void PrepareToday(Program& prog, const std::string& today) {
  // std::stoi throws std::invalid_argument when characters 0-1 or 6-9 hold no number, and
  // substr(6, 4) throws std::out_of_range for a text shorter than six characters.
  prog.ViewMonth = std::stoi(today.substr(0, 2));
  prog.ViewYear = std::stoi(today.substr(6, 4));
  PrepareMonth(prog, today);  // also sets PlannerDayName to today's weekday
  prog.PlannerDateText = today;
  prog.PlannerFileName = PlannerFileName(prog.PlannerDayName, prog.ViewMonth,
                                         LeadingNumber(std::string_view(today).substr(3, 2)));
}

}  // namespace quilto
