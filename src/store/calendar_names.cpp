/*
 * Holds the month and weekday name tables, month lengths and leap years, two integer rounding
 * helpers, and the data file names built from them. Months and weekdays outside their ranges give
 * empty names or zero lengths rather than failing.
 */
#include "store/calendar_names.h"

#include <array>

namespace quilto {

namespace {

// Element 0 is empty so that a month number indexes its name directly.
constexpr std::array<std::string_view, 13> kMonthNames = {
    "",     "JANUARY", "FEBRUARY",  "MARCH",   "APRIL",    "MAY",     "JUNE",
    "JULY", "AUGUST",  "SEPTEMBER", "OCTOBER", "NOVEMBER", "DECEMBER"};
constexpr std::array<int, 13> kMonthLengths = {0, 31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
constexpr std::array<std::string_view, 8> kWeekdayNames = {
    "", "SUNDAY", "MONDAY", "TUESDAY", "WEDNESDAY", "THURSDAY", "FRIDAY", "SATURDAY"};

}  // namespace

std::string_view MonthName(int month) {
  return month >= 1 && month <= 12 ? kMonthNames[month] : "";
}

std::string_view WeekdayName(int weekday) {
  return weekday >= 1 && weekday <= 7 ? kWeekdayNames[weekday] : "";
}

int CommonMonthLength(int month) { return month >= 1 && month <= 12 ? kMonthLengths[month] : 0; }

int MonthLength(int month, int year) {
  return CommonMonthLength(month) + (month == 2 && IsLeapYear(year) ? 1 : 0);
}

// 1900 is no leap year (divisible by 100, not by 400); 2000 is. MonthLength only tests the result
// for nonzero.
int IsLeapYear(int year) {
  const bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
  return leap ? -1 : 0;
}

// Halves go to the even side: (5,2) gives q=2 and twice_rest=2, equal to the denominator, so q
// stays 2. (7,2) gives odd q=3 and rounds up to 4. (-5,2) floors to -3 with rest 1 and becomes -2.
int RoundHalfEven(int numerator, int denominator) {
  if (denominator < 0) {
    numerator = -numerator;
    denominator = -denominator;
  }
  int q = FloorDiv(numerator, denominator);
  const int twice_rest = 2 * (numerator - q * denominator);  // 0 <= rest < denominator
  if (twice_rest > denominator || (twice_rest == denominator && q % 2 != 0)) ++q;
  return q;
}

// C++ division truncates towards zero. For (-7,2), -7/2 is -3 with a nonzero remainder and the
// signs differ, so the result is -4.
int FloorDiv(int numerator, int denominator) {
  int q = numerator / denominator;
  if ((numerator % denominator != 0) && ((numerator < 0) != (denominator < 0))) --q;
  return q;
}

std::string TwoDigits(int value) {
  std::string digits = std::to_string(value);
  // Negative values get no leading 0.
  return value >= 0 && value < 10 ? "0" + digits : digits;
}

std::string LastChars(const std::string& text, std::size_t count) {
  return text.size() <= count ? text : text.substr(text.size() - count);
}

// A five-digit year such as 12345 gives "2345"; a short year such as 97 stays "97".
std::string YearText(int year) { return LastChars(std::to_string(year), 4); }

std::string MonthNotesFileName(int month, int year) {
  return MonthNotesFileName(std::string(MonthName(month)) + " " + YearText(year));
}

std::string MonthNotesFileName(const std::string& month_title) {
  // "MARCH 1997" gives "MAR" plus "97", so "MAR97.cal".
  return month_title.substr(0, 3) + LastChars(month_title, 2) + ".cal";
}

std::string PlannerFileName(std::string_view weekday_name, int month, int day) {
  // ("WEDNESDAY", 3, 12) gives "WED0312.cal".
  return std::string(weekday_name.substr(0, 3)) + TwoDigits(month) + TwoDigits(day) + ".cal";
}

std::string PlannerFileName(const Date& date) {
  return PlannerFileName(WeekdayName(Weekday(date)), date.month, date.day);
}

}  // namespace quilto
