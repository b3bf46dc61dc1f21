#pragma once
// Calendar arithmetic and the name tables: leap years, PrepareMonth and the selected-day
// strings, on the Gregorian calendar from 1899 to 2099.
#include <string>

namespace quilto {

int IsLeapYear(int year);  // -1 true, 0 false
// Fills MonthNames, MonthLengths and WeekdayNames from the built-in list.
void FillNameTables();
// Turns ViewMonth and ViewYear into the day grid, title and month-view geometry (reads
// ScreenRows and today's date from `today`, "MM-DD-YYYY").
void PrepareMonth(const std::string& today);
// "MM" / "DD" two-digit text with a leading 0 below 10.
std::string TwoDigits(int value);
// Sets PlannerDayName, PlannerFileName and PlannerDateText for a day of a month and year.
void SelectDay(const std::string& weekday_name, int month, int day, int year);

}  // namespace quilto
