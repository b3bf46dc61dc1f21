#pragma once
// The calendar's name tables and the rules that name the data files after a month or a day:
// one table of month names and lengths, one of weekday names, for every layer that needs them.
#include <cstddef>
#include <string>
#include <string_view>

#include "store/date.h"

namespace quilto {

// Upper-case names: month 1..12 ("JANUARY"), weekday 1..7 ("SUNDAY"); "" outside the range.
std::string_view MonthName(int month);
std::string_view WeekdayName(int weekday);
// Days of a month in a common year (February 28); 0 outside 1..12.
int CommonMonthLength(int month);
// Days of a month of a given year.
int MonthLength(int month, int year);
int IsLeapYear(int year);  // -1 true, 0 false

// Exact numerator / denominator rounded to the nearest integer, halves to the even neighbour.
int RoundHalfEven(int numerator, int denominator);
// Quotient rounded towards minus infinity.
int FloorDiv(int numerator, int denominator);
// "MM" / "DD" two-digit text with a leading 0 below 10.
std::string TwoDigits(int value);
// The last `count` characters of a text (all of it when shorter).
std::string LastChars(const std::string& text, std::size_t count);
// The last four characters of a year's decimal text.
std::string YearText(int year);

// The files the data lives in.
inline constexpr const char* kSettingsFileName = "quilto.ini";
inline constexpr const char* kScheduleFileName = "week.cal";
inline constexpr const char* kAddressFileName = "ADDRESS.CAL";
inline constexpr const char* kLabelFileName = "ADDRESS.BGR";
// A month's notes: the first three letters of its name and the last two digits of its year,
// "MAR97.cal" for March 1997 (and for March 2097: the name does not tell the century).
std::string MonthNotesFileName(int month, int year);
// The same from a month's title ("MARCH 1997"): its first three and last two characters.
std::string MonthNotesFileName(const std::string& month_title);
// A day's planner sheet: weekday, month and day, "WED0312.cal" for Wednesday 12 March of any
// year (the name carries no year).
std::string PlannerFileName(std::string_view weekday_name, int month, int day);
std::string PlannerFileName(const Date& date);

}  // namespace quilto
