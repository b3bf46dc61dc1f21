#pragma once
// Calendar days as plain values: parsing "YYYY-MM-DD", stepping day by day, and the weekday.
// Valid only for the years the calendar covers, 1899 to 2099.
#include <optional>
#include <string>

namespace quilto {

struct Date {
  int year = 2000;
  int month = 1;  // 1..12
  int day = 1;    // 1..days of the month
  friend bool operator==(const Date&, const Date&) = default;
};

// A strict "YYYY-MM-DD" of a real day from 1899-01-01 to 2099-12-31, else nothing.
std::optional<Date> ParseDate(const std::string& text);
// Days since Sunday 1 January 1899 (that day is 0).
int DayNumber(const Date& date);
Date DateOfDayNumber(int number);
Date AddDays(const Date& date, int days);
// 1 Sunday .. 7 Saturday.
int Weekday(const Date& date);
std::string IsoText(const Date& date);  // "2026-12-13"
// Today by the system's local clock.
Date Today();

}  // namespace quilto
