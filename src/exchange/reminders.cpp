/*
 * Finds the planner rows whose hour starts within the next few minutes and keeps the rows already
 * reported in a small text file. DueReminders turns each row's start and the current local time
 * into minutes counted from day number zero, skips rows in the told set, and returns the rest in
 * start order. ReadToldRows and WriteToldRows load and save that set as date and row pairs, and
 * the write drops past days.
 */
#include "exchange/reminders.h"

#include <algorithm>
#include <fstream>
#include <sstream>

#include "exchange/book.h"

namespace quilto::exchange {
namespace {

constexpr int kMinutesPerDay = 24 * 60;

std::tm LocalTime(std::time_t moment) {
  std::tm local{};
  localtime_r(&moment, &local);
  return local;
}

}  // namespace

Date LocalDate(std::time_t moment) {
  const std::tm local = LocalTime(moment);
  return Date{local.tm_year + 1900, local.tm_mon + 1, local.tm_mday};
}

std::vector<Reminder> DueReminders(const std::vector<DayNotes>& days, const PlannerHours& hours,
                                   std::time_t now, int minutes, const ToldRows& told) {
  const std::tm local = LocalTime(now);
  // Minutes counted from the calendar's first day, so a row after midnight compares too.
  const long long at = static_cast<long long>(DayNumber(LocalDate(now))) * kMinutesPerDay +
                       local.tm_hour * 60 + local.tm_min;
  std::vector<std::pair<long long, Reminder>> due;
  for (const DayNotes& day : days) {
    const int number = DayNumber(day.date);
    for (const HourNote& hour : day.hours) {
      const int h = hours.hour24[hour.row];
      // A negative hour marks a row with no clock hour, so it never reminds.
      if (h < 0 || told.count({number, hour.row})) continue;
      const long long starts = static_cast<long long>(number) * kMinutesPerDay + h * 60;
      if (starts < at || starts > at + minutes) continue;
      due.push_back({starts, Reminder{day.date, hour.row, hours.labels[hour.row], hour.lines}});
    }
  }
  // Stable, so rows starting together keep their day and row order.
  std::stable_sort(due.begin(), due.end(),
                   [](const auto& a, const auto& b) { return a.first < b.first; });
  std::vector<Reminder> out;
  for (auto& [starts, reminder] : due) out.push_back(std::move(reminder));
  return out;
}

ToldRows ReadToldRows(const std::string& file) {
  ToldRows told;
  std::ifstream in(file);
  std::string date_text;
  int row = 0;
  // Lines that do not read as a date and a row are dropped: at worst a row is told again.
  while (in >> date_text >> row) {
    if (const std::optional<Date> date = ParseDate(date_text)) told.insert({DayNumber(*date), row});
  }
  return told;
}

void WriteToldRows(const std::string& file, const ToldRows& told, const Date& today) {
  std::ostringstream text;
  for (const auto& [number, row] : told) {
    // Keeping only today and later stops the file from growing without bound.
    if (number >= DayNumber(today)) text << IsoText(DateOfDayNumber(number)) << ' ' << row << '\n';
  }
  WriteWholeFile(file, text.str());
}

}  // namespace quilto::exchange
