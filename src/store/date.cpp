/*
 * Converts between Date values and day numbers counted from 1 January 1899 by way of std::chrono's
 * days since 1970, so stepping and the weekday come from integer arithmetic. ParseDate checks the
 * 1899 to 2099 range; the other functions here take a date as given.
 */
#include "store/date.h"

#include <chrono>
#include <cstdio>
#include <ctime>

namespace quilto {

namespace {

constexpr int kFirstYear = 1899;
constexpr int kLastYear = 2099;

// Days from 1970-01-01 to a civil date (proleptic Gregorian), and back.
int DaysFromCivil(int y, int m, int d) {
  using namespace std::chrono;
  return sys_days{year{y} / month{static_cast<unsigned>(m)} / day{static_cast<unsigned>(d)}}
      .time_since_epoch()
      .count();
}

// The days from 1970 back to 1899-01-01, a negative count; subtracting it makes that day number 0.
const int kEpochOffset = DaysFromCivil(kFirstYear, 1, 1);

}  // namespace

std::optional<Date> ParseDate(const std::string& text) {
  // The length, the dashes at 4 and 7 and the digit check reject "2026-1-13" and signs before stoi
  // runs.
  if (text.size() != 10 || text[4] != '-' || text[7] != '-') return std::nullopt;
  for (int i : {0, 1, 2, 3, 5, 6, 8, 9}) {
    if (text[i] < '0' || text[i] > '9') return std::nullopt;
  }
  const Date date{std::stoi(text.substr(0, 4)), std::stoi(text.substr(5, 2)),
                  std::stoi(text.substr(8, 2))};
  if (date.year < kFirstYear || date.year > kLastYear) return std::nullopt;
  const std::chrono::year_month_day ymd{std::chrono::year{date.year},
                                        std::chrono::month{static_cast<unsigned>(date.month)},
                                        std::chrono::day{static_cast<unsigned>(date.day)}};
  // ok() rejects days the month lacks, such as "1900-02-29" or "2026-04-31".
  if (!ymd.ok()) return std::nullopt;
  return date;
}

int DayNumber(const Date& date) {
  return DaysFromCivil(date.year, date.month, date.day) - kEpochOffset;
}

Date DateOfDayNumber(int number) {
  using namespace std::chrono;
  const year_month_day ymd{sys_days{days{number + kEpochOffset}}};
  return Date{static_cast<int>(ymd.year()), static_cast<int>(static_cast<unsigned>(ymd.month())),
              static_cast<int>(static_cast<unsigned>(ymd.day()))};
}

Date AddDays(const Date& date, int days) { return DateOfDayNumber(DayNumber(date) + days); }

int Weekday(const Date& date) {
  // Day 0 is a Sunday, so day 3 gives 4 (Wednesday). Days before 1899 give a negative remainder,
  // which is moved up by 7.
  const int n = DayNumber(date) % 7;
  return (n < 0 ? n + 7 : n) + 1;
}

std::string IsoText(const Date& date) {
  char text[16];
  std::snprintf(text, sizeof text, "%04d-%02d-%02d", date.year, date.month, date.day);
  return text;
}

Date Today() {
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  // localtime_r fills a local copy, so no shared static buffer is involved.
  localtime_r(&now, &local);
  return Date{local.tm_year + 1900, local.tm_mon + 1, local.tm_mday};
}

}  // namespace quilto
