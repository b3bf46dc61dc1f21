#pragma once
// Calendar arithmetic and the name tables: leap years, PrepareMonth and the selected-day
// strings, on the Gregorian calendar from 1899 to 2099.
#include <cstddef>
#include <string>
#include <string_view>

#include "program/program.h"

namespace quilto {

int IsLeapYear(int year);  // -1 true, 0 false
// Fills MonthNames, MonthLengths and WeekdayNames from the built-in list.
void FillNameTables(Program& prog);
// Turns ViewMonth and ViewYear into the day grid, title and month-view geometry (reads
// ScreenRows and today's date from `today`, "MM-DD-YYYY").
void PrepareMonth(Program& prog, const std::string& today);
// The month view's grid on a screen of `screen_rows` rows for a month of `week_count` weeks:
// each week row is CellHeight lines and a rule; notes cover rows NoteTop..NoteBottom.
struct MonthGrid {
  int CellHeight = 8, GridTop = 1, NoteTop = 6, NoteBottom = 46;
};
MonthGrid MonthGridFor(int screen_rows, int week_count);

// "MM" / "DD" two-digit text with a leading 0 below 10.
std::string TwoDigits(int value);
// Sets PlannerDayName, PlannerFileName and PlannerDateText for a day of a month and year.
void SelectDay(Program& prog, const std::string& weekday_name, int month, int day, int year);
// Points the calendar at today's month and selects today (`today` is the date text
// "MM-DD-YYYY"): ViewMonth, ViewYear, PrepareMonth and the three planner strings.
void PrepareToday(Program& prog, const std::string& today);

// Exact numerator / denominator rounded to the nearest integer, halves to the even neighbour.
int RoundHalfEven(int numerator, int denominator);
// Quotient rounded towards minus infinity.
int FloorDiv(int numerator, int denominator);
// The decimal number at the start of a text (leading blanks and a sign allowed), 0 when none:
// how date digits and typed day numbers are read.
int LeadingNumber(std::string_view text);
// The last `count` characters of a text (all of it when shorter).
std::string LastChars(const std::string& text, std::size_t count);
// The last four characters of a year's decimal text.
std::string YearText(int year);

}  // namespace quilto
