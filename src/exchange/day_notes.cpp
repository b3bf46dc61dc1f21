// Reading month notes and planner sheets into per-day text.
#include "exchange/day_notes.h"

#include <algorithm>
#include <cstdlib>
#include <map>
#include <optional>
#include <string_view>

#include "base/record_file.h"
#include "exchange/exchange_error.h"
#include "store/calendar_names.h"
#include "store/hour_sheet.h"
#include "store/month_layout.h"
#include "store/month_notes.h"
#include "store/settings_file.h"

namespace quilto::exchange {

namespace {

constexpr int kFile = 1;

// A cell as one character: its first, or a blank when it is empty. One byte per cell keeps a
// week's files in a few small pages.

std::string TrimEnd(std::string text) {
  while (!text.empty() && text.back() == ' ') text.pop_back();
  return text;
}

std::string Trim(std::string_view text) {
  std::size_t first = 0;
  std::size_t last = text.size();
  while (first < last && text[first] == ' ') ++first;
  while (last > first && text[last - 1] == ' ') --last;
  return std::string(text.substr(first, last - first));
}

// Drops empty lines and the indentation all the remaining lines share.
std::vector<std::string> Tidy(const std::vector<std::string>& lines) {
  std::vector<std::string> kept;
  std::size_t indent = std::string::npos;
  for (const std::string& line : lines) {
    std::string text = TrimEnd(line);
    if (text.empty()) continue;
    indent = std::min(indent, text.find_first_not_of(' '));
    kept.push_back(std::move(text));
  }
  for (std::string& line : kept) line.erase(0, indent);
  return kept;
}

// Splits one note row of a week into the days it belongs to: each run of text is the day's
// where it starts.
void SplitNoteRow(std::string_view row, const MonthLayout& layout, int week, DayLines& out) {
  const int first_cell = 7 * (week - 1);
  for (int cell = 1; cell <= 7;) {
    const NoteRun run = NoteRunFrom(row, cell);
    cell = run.last_cell + 1;
    const std::string_view text = row.substr(run.left, run.width);
    const int day = layout.DayGrid[first_cell + run.first_cell];
    // A blank line of a cell says nothing; the day's lines are tidied of them anyway.
    if (day != 0 && text.find_first_not_of(' ') != std::string_view::npos) {
      out[day].emplace_back(text);
    }
  }
}

std::optional<DayLines> ReadMonthNotes(RecordFiles& files, int month, int year) {
  const std::string name = MonthNotesFileName(month, year);
  const MonthLayout layout = LayOutMonth(month, year, 50);
  MonthNotesText file;
  if (!Reading(name, [&] {
        return ReadMonthNotesTextIfPresent(files, kFile, name, layout.WeekCount, file);
      })) {
    return std::nullopt;
  }
  if (file.month != month) {
    throw ExchangeError(name, 1,
                        "holds the notes of month " + std::to_string(file.month) +
                            ", not of month " + std::to_string(month));
  }
  // The name carries only two digits of the year: another century's notes are not these.
  if (file.year != year) return std::nullopt;
  std::vector<std::string_view> rows;
  for (int r = 0; r * kNoteColumns < static_cast<int>(file.cells.size()); ++r) {
    rows.push_back(file.Row(r));
  }
  return NoteAreaDays(LayOutMonth(month, year, file.rows), rows);
}

// Adds the planner file's text to a day: rows above the hours as notes, the rest by hour row.
// `sheet` is the caller's, so that its cells keep their storage from day to day.
void ReadPlanner(RecordFiles& files, DayNotes& day, HourSheetText& sheet) {
  const std::string name = PlannerFileName(day.date);
  if (!Reading(name, [&] { return ReadHourSheetTextIfPresent(files, kFile, name, sheet); })) {
    return;
  }
  std::array<std::string_view, kTallFileRows> rows;
  for (int row = 1; row <= sheet.rows; ++row) rows[row - 1] = sheet.Row(row);
  const auto by_hour = SheetHourLines(std::span(rows).first(static_cast<std::size_t>(sheet.rows)));
  const std::vector<std::string>& heading = by_hour[0];
  day.notes.insert(day.notes.end(), heading.begin(), heading.end());
  for (int h = 1; h <= kHourRows; ++h) {
    if (!by_hour[h].empty()) day.hours.push_back(HourNote{h, by_hour[h]});
  }
}

PlannerHours HoursOf(const std::array<int, 19>& hours) {
  PlannerHours p;
  p.hours = hours;
  // A planner from 8 to 5 is written 8..12, 1..5: once a 12-hour clock goes round, the
  // hours are afternoon. A 24-hour clock going past midnight stays as written.
  bool afternoon = false;
  int previous = -1;
  for (int row = 1; row <= kHourRows; ++row) {
    const int h = hours[row];
    p.labels[row] = PlannerHourLabel(h);
    if (h < previous && previous <= 12) afternoon = true;
    const int h24 = afternoon && h < 12 ? h + 12 : h;
    p.hour24[row] = h24 >= 0 && h24 <= 23 ? h24 : -1;
    previous = h;
  }
  return p;
}

}  // namespace

constexpr char kBlankRow[] =
    "                                                                                ";

DayLines NoteAreaDays(const MonthLayout& shape, std::span<const std::string_view> rows) {
  DayLines notes;
  for (std::size_t r = 0; r < rows.size(); ++r) {
    SplitNoteRow(rows[r], shape, static_cast<int>(r) / (shape.CellHeight + 1) + 1, notes);
  }
  return notes;
}

std::array<std::vector<std::string>, 19> SheetHourLines(std::span<const std::string_view> rows) {
  std::array<std::vector<std::string>, kHourRows + 1> by_hour;
  const int count = static_cast<int>(rows.size());
  const std::string_view blank_row = kBlankRow;
  for (int row = 1; row <= count; ++row) {
    const std::string_view text = rows[row - 1];
    // Most rows of a day hold nothing: compared whole rather than searched.
    if (text.size() <= blank_row.size() && text == blank_row.substr(0, text.size())) continue;
    std::string trimmed = Trim(text);
    if (!trimmed.empty()) by_hour[HourRowOf(count, row)].push_back(std::move(trimmed));
  }
  return by_hour;
}

WeekRows ScheduleHourLines(std::span<const std::string_view> rows) {
  WeekRows week;
  const int count = static_cast<int>(rows.size());
  for (int weekday = 1; weekday <= 5; ++weekday) {
    std::array<std::vector<std::string>, kHourRows + 1> by_hour;
    for (int row = 1; row <= count; ++row) {
      const int owner = HourRowOf(count, row);
      if (owner == 0) continue;  // the header above the hours names the days
      std::string trimmed =
          Trim(rows[row - 1].substr(ScheduleDayOffset(weekday), kScheduleDayColumns));
      if (!trimmed.empty()) by_hour[owner].push_back(std::move(trimmed));
    }
    for (int h = 1; h <= kHourRows; ++h) {
      if (!by_hour[h].empty()) week[weekday].push_back(HourNote{h, by_hour[h]});
    }
  }
  return week;
}

WeekRows ReadWeekSchedule() {
  RecordFiles files;
  HourSheetText sheet;
  WeekRows week;
  if (!Reading(kScheduleFileName, [&] {
        return ReadHourSheetTextIfPresent(files, kFile, kScheduleFileName, sheet);
      })) {
    return week;
  }
  std::array<std::string_view, kTallFileRows> rows;
  for (int row = 1; row <= sheet.rows; ++row) rows[row - 1] = sheet.Row(row);
  return ScheduleHourLines(std::span(rows).first(static_cast<std::size_t>(sheet.rows)));
}

PlannerHours DefaultPlannerHours() { return HoursOf(kDefaultPlannerHours); }

PlannerHours ReadPlannerHours(const std::string& settings_file) {
  RecordFiles files;
  Settings settings;
  Reading(settings_file,
          [&] { return ReadSettingsIfPresent(files, kFile, settings_file, settings); });
  return HoursOf(settings.PlannerHours);
}

namespace {

// Whether `date` is the date of the range nearest `today` among those with its planner file
// name (the same weekday, month and day in another year).
bool NearestWithItsName(const Date& date, const Date& from, const Date& to, const Date& today) {
  const int distance = std::abs(DayNumber(date) - DayNumber(today));
  for (int year = from.year; year <= to.year; ++year) {
    if (year == date.year) continue;
    const Date other{year, date.month, date.day};
    if (date.month == 2 && date.day == 29 && IsLeapYear(year) == 0) continue;
    const int n = DayNumber(other);
    if (n < DayNumber(from) || n > DayNumber(to) || Weekday(other) != Weekday(date)) continue;
    const int other_distance = std::abs(n - DayNumber(today));
    // On a tie, the later date: the one still ahead.
    if (other_distance < distance || (other_distance == distance && n > DayNumber(date))) {
      return false;
    }
  }
  return true;
}

}  // namespace

void AddWeekSchedule(std::vector<DayNotes>& days, const WeekRows& week, const Date& from,
                     const Date& to) {
  if (std::all_of(week.begin(), week.end(), [](const auto& rows) { return rows.empty(); })) return;
  std::vector<DayNotes> merged;
  std::size_t next = 0;
  for (int n = DayNumber(from); n <= DayNumber(to); ++n) {
    DayNotes day;
    day.date = DateOfDayNumber(n);
    if (next < days.size() && days[next].date == day.date) day = std::move(days[next++]);
    const int weekday = Weekday(day.date) - 1;  // 1 Monday .. 5 Friday
    if (weekday >= 1 && weekday <= 5) day.weekly = week[weekday];
    if (!day.Empty()) merged.push_back(std::move(day));
  }
  days = std::move(merged);
}

std::vector<DayNotes> CollectDays(const Date& from, const Date& to, std::optional<Date> today) {
  RecordFiles files;
  std::vector<DayNotes> days;
  std::optional<DayLines> month_notes;
  HourSheetText sheet;
  int loaded_month = 0;
  int loaded_year = 0;
  for (int n = DayNumber(from); n <= DayNumber(to); ++n) {
    DayNotes day;
    day.date = DateOfDayNumber(n);
    if (day.date.month != loaded_month || day.date.year != loaded_year) {
      month_notes = ReadMonthNotes(files, day.date.month, day.date.year);
      loaded_month = day.date.month;
      loaded_year = day.date.year;
    }
    if (month_notes) {
      const auto it = month_notes->find(day.date.day);
      if (it != month_notes->end()) day.notes = Tidy(it->second);
    }
    if (!today || NearestWithItsName(day.date, from, to, *today)) ReadPlanner(files, day, sheet);
    if (!day.Empty()) days.push_back(std::move(day));
  }
  return days;
}

}  // namespace quilto::exchange
