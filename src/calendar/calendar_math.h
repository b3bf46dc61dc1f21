#pragma once
// Calendar arithmetic and the name tables: leap years, PrepareMonth and the selected-day
// strings, on the Gregorian calendar from 1899 to 2099.
#include <cstddef>
#include <string>
#include <string_view>

#include "program/program.h"
#include "store/calendar_names.h"
#include "store/month_layout.h"

namespace quilto {

// Fills MonthNames, MonthLengths and WeekdayNames from the built-in list.
void FillNameTables(Program& prog);
// Lays out ViewMonth of ViewYear as prog.month for this screen (reads ScreenRows, and today's
// date from `today`, "MM-DD-YYYY", for the weekday of today's day number).
void PrepareMonth(Program& prog, const std::string& today);

// Sets PlannerDayName, PlannerFileName and PlannerDateText for a day of a month and year.
void SelectDay(Program& prog, const std::string& weekday_name, int month, int day, int year);
// Points the calendar at today's month and selects today (`today` is the date text
// "MM-DD-YYYY"): ViewMonth, ViewYear, PrepareMonth and the three planner strings.
void PrepareToday(Program& prog, const std::string& today);

// The decimal number at the start of a text (leading blanks and a sign allowed), 0 when none:
// how date digits and typed day numbers are read.
int LeadingNumber(std::string_view text);

}  // namespace quilto
