#pragma once
// What the user wrote for each day, read from the program's own files in the current folder:
// the month notes (the lines typed inside the day's cell of the month view) and the daily
// planner's sheet (text per hour row). Files written on the 50-row or the 43-row screen are both
// understood; which one a file was written on is told by its number of lines.
#include <array>
#include <map>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "store/date.h"
#include "store/month_layout.h"

namespace quilto::exchange {

// The planner's 18 hour rows as quilto.ini sets them. hour24 is the hour on a 24-hour clock
// (once the hours of a 12-hour clock go round they are afternoon: 8..12 then 1..5 are 8..17),
// -1 when the row's hour is not a time of day.
struct PlannerHours {
  std::array<int, 19> hours{};         // 1..18, as in the file
  std::array<std::string, 19> labels;  // 1..18, " 8:00", "13:00"
  std::array<int, 19> hour24{};        // 1..18
};
PlannerHours DefaultPlannerHours();
// Reads the hours of a settings file; the defaults when it does not exist. Throws
// ExchangeError for a file that ends early or cannot be read.
PlannerHours ReadPlannerHours(const std::string& settings_file);

// One filled hour row of the planner, with the lines typed on it and on the lines that belong
// to it on the form (the half line below it, the rule under the group).
struct HourNote {
  int row = 0;  // 1..18
  std::vector<std::string> lines;
};

// Invariant: lines hold no empty line; each is trimmed at the end.
struct DayNotes {
  Date date;
  std::vector<std::string> notes;  // month notes, then planner text above the first hour row
  std::vector<HourNote> hours;     // in row order
  std::vector<HourNote> weekly;    // the weekly schedule's filled hours of this weekday
  bool Empty() const { return notes.empty() && hours.empty() && weekly.empty(); }
};

// The standing weekly schedule (week.cal) by weekday: [1] Monday .. [5] Friday, each the filled
// hour rows of its column; all empty when there is no schedule. Throws ExchangeError for a
// damaged file.
using WeekRows = std::array<std::vector<HourNote>, 6>;
WeekRows ReadWeekSchedule();

// Each file's text by day, read the same way for the agenda, the export, the import and the
// sync: from the rows of a file, already read.
//
// A month's note area (rows of 76 characters in file order, laid out as `shape`): each day of
// the month with text, its lines as typed (blank ones left out), in screen order. A run of text
// typed over a cell's border is the day's where it starts; the rule under a week row is read
// with the week above it.
using DayLines = std::map<int, std::vector<std::string>>;
DayLines NoteAreaDays(const MonthLayout& shape, std::span<const std::string_view> rows);
// A planner sheet's rows (48 or 40, of 69 characters): the lines of each hour row (1..18) with
// its half lines and rule, and at [0] those above the first hour; each line trimmed, blank ones
// left out.
std::array<std::vector<std::string>, 19> SheetHourLines(std::span<const std::string_view> rows);
// The weekly schedule's sheet rows: its day columns' filled hour rows by weekday.
WeekRows ScheduleHourLines(std::span<const std::string_view> rows);

// Every day from `from` to `to` (inclusive) that has something written, in date order.
// Planner file names carry no year: given `today`, a planner file's hours go to the one date
// of the range with its name that is nearest today; without it, to every such date. Throws
// ExchangeError naming the file and line of a damaged file.
std::vector<DayNotes> CollectDays(const Date& from, const Date& to,
                                  std::optional<Date> today = std::nullopt);

// Adds the schedule's hours to each Monday..Friday from `from` to `to`, as `weekly`.
void AddWeekSchedule(std::vector<DayNotes>& days, const WeekRows& week, const Date& from,
                     const Date& to);

}  // namespace quilto::exchange
