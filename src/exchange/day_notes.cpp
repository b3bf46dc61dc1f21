// Reading month notes and planner sheets into per-day text.
#include "exchange/day_notes.h"

#include <algorithm>
#include <map>
#include <optional>

#include "base/errors.h"
#include "base/record_file.h"
#include "calendar/calendar_math.h"
#include "calendar/month_layout.h"
#include "calendar/sheet_view.h"
#include "exchange/exchange_error.h"

namespace quilto::exchange {

namespace {

constexpr int kFile = 1;
constexpr int kNoteColumns = 76;   // columns 3..78
constexpr int kSheetColumns = 69;  // columns 10..78
constexpr int kHourRows = 18;

// Every remaining item of the open file, one per line, as the cell's character (a blank for
// an empty cell). One byte per cell keeps a week's files in a few small pages.
std::string ReadCells(RecordFiles& files) {
  std::string cells;
  cells.reserve(4096);
  try {
    while (!files.AtEnd(kFile)) {
      const std::string item = files.ReadItemText(kFile);
      cells += item.empty() ? ' ' : item[0];
    }
  } catch (const QuiltoError& e) {
    if (e.code() != kInputPastEnd) throw;  // only trailing blanks were left
  }
  files.CloseFile(kFile);
  return cells;
}

std::string TrimEnd(std::string text) {
  while (!text.empty() && text.back() == ' ') text.pop_back();
  return text;
}

std::string Trim(const std::string& text) {
  const auto first = text.find_first_not_of(' ');
  return first == std::string::npos ? std::string() : TrimEnd(text.substr(first));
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

// Month notes: day of the month -> its lines in screen order.
using MonthNotes = std::map<int, std::vector<std::string>>;

// Splits one note row of a week into the days it belongs to. A cell ends at its right border
// column; when the user typed over that border, the text runs on into the next cell and the
// whole run belongs to the day where it started.
void SplitNoteRow(const std::string& row, const MonthLayout& layout, int week, MonthNotes& out) {
  const int first_cell = 7 * (week - 1);
  int cell = 1;
  while (cell <= 7) {
    const int owner = cell;
    std::string text;
    for (;;) {
      const int left = 11 * (cell - 1);  // index into the row (column 3 is index 0)
      text += row.substr(left, std::min(11, kNoteColumns - left));
      const int border = left + 10;
      if (cell == 7 || border >= kNoteColumns || row[border] == ' ') break;
      ++cell;
    }
    ++cell;
    const int day = layout.DayGrid[first_cell + owner];
    if (day != 0) out[day].push_back(text);
  }
}

std::optional<MonthNotes> ReadMonthNotes(RecordFiles& files, int month, int year) {
  const std::string name = MonthNotesFileName(month, year);
  if (!OpenIfPresent(files, name, kFile)) return std::nullopt;
  int file_month = 0;
  int file_year = 0;
  try {
    file_month = files.ReadItemInt(kFile);
    file_year = files.ReadItemInt(kFile);
  } catch (const QuiltoError&) {
    throw ExchangeError(name, 1, "is not a month notes file: its first line is incomplete");
  }
  if (file_month != month) {
    throw ExchangeError(name, 1,
                        "holds the notes of month " + std::to_string(file_month) +
                            ", not of month " + std::to_string(month));
  }
  const std::string cells = ReadCells(files);
  // The name carries only two digits of the year: another century's notes are not these.
  if (file_year != year) return std::nullopt;

  // The line count tells the screen height the file was written for; the month view itself
  // takes any other count for a damaged file.
  std::optional<MonthLayout> layout;
  std::size_t needed[2] = {0, 0};
  for (int i : {0, 1}) {
    MonthLayout candidate = LayOutMonth(month, year, i == 0 ? 50 : 43);
    needed[i] =
        static_cast<std::size_t>(candidate.NoteBottom - candidate.NoteTop + 1) * kNoteColumns;
    if (cells.size() == needed[i]) layout = candidate;
  }
  if (!layout) {
    throw ExchangeError(name, static_cast<int>(cells.size()) + 1,
                        "has " + std::to_string(cells.size()) + " note lines, not " +
                            std::to_string(needed[0]) + " (50 rows) or " +
                            std::to_string(needed[1]) + " (43 rows)");
  }
  MonthNotes notes;
  const int rows = layout->NoteBottom - layout->NoteTop + 1;
  for (int r = 0; r < rows; ++r) {
    const std::string row = cells.substr(r * kNoteColumns, kNoteColumns);
    // The rule line under a week row is read with the week above it.
    SplitNoteRow(row, *layout, r / (layout->CellHeight + 1) + 1, notes);
  }
  return notes;
}

// What each sheet row of the planner form belongs to: 0 for the heading above the hour rows,
// else the hour row 1..18 it is read with.
std::vector<int> PlannerRowOwners(bool tall) {
  const int sheet_rows = tall ? 48 : 40;
  std::vector<int> owner(sheet_rows + 1, 0);
  for (int row = 1; row <= sheet_rows; ++row) {
    if (tall) {
      // Groups of five rows from row 5: half line, hour, half line, hour, rule.
      if (row < 5) continue;
      const int group = (row - 5) / 5;
      const int offset = (row - 5) % 5;
      owner[row] = 2 * group + (offset <= 2 ? 1 : 2);
    } else {
      // Groups of four rows from row 6: hour, half line, hour, rule.
      if (row < 6) continue;
      const int group = (row - 6) / 4;
      const int offset = (row - 6) % 4;
      owner[row] = 2 * group + (offset <= 1 ? 1 : 2);
    }
  }
  return owner;
}

// Adds the planner file's text to a day: rows above the hours as notes, the rest by hour row.
void ReadPlanner(RecordFiles& files, DayNotes& day) {
  const std::string name = PlannerFileName(day.date);
  if (!OpenIfPresent(files, name, kFile)) return;
  const std::string cells = ReadCells(files);
  // The planner itself takes a count that fits neither screen height for a damaged file.
  const int rows = SheetFileRows(cells.size());
  if (rows == 0) {
    throw ExchangeError(name, static_cast<int>(cells.size()),
                        "has " + std::to_string(cells.size()) + " lines, not " +
                            std::to_string(kTallFileRows * kSheetColumns) + " (50 rows) or " +
                            std::to_string(kShortFileRows * kSheetColumns) + " (43 rows)");
  }
  const bool tall = rows == kTallFileRows;
  const std::vector<int> owner = PlannerRowOwners(tall);
  std::vector<std::string> heading;
  std::array<std::vector<std::string>, kHourRows + 1> by_hour;
  for (int row = 1; row < static_cast<int>(owner.size()); ++row) {
    const std::string text = Trim(cells.substr((row - 1) * kSheetColumns, kSheetColumns));
    if (text.empty()) continue;
    (owner[row] == 0 ? heading : by_hour[owner[row]]).push_back(text);
  }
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
    p.labels[row] = std::string(h >= 0 && h < 10 ? " " : "") + std::to_string(h) + ":00";
    if (h < previous && previous <= 12) afternoon = true;
    const int h24 = afternoon && h < 12 ? h + 12 : h;
    p.hour24[row] = h24 >= 0 && h24 <= 23 ? h24 : -1;
    previous = h;
  }
  return p;
}

}  // namespace

std::string MonthNotesFileName(int month, int year) {
  const std::string title = MonthName(month) + " " + YearText(year);
  return title.substr(0, 3) + LastChars(title, 2) + ".cal";
}

std::string PlannerFileName(const Date& date) {
  return WeekdayName(Weekday(date)).substr(0, 3) + TwoDigits(date.month) + TwoDigits(date.day) +
         ".cal";
}

PlannerHours DefaultPlannerHours() {
  static constexpr std::array<int, 19> kDefault = {0, 8, 9, 9, 10, 10, 11, 11, 12, 12,
                                                   1, 1, 2, 2, 3,  3,  4,  4,  5};
  return HoursOf(kDefault);
}

PlannerHours ReadPlannerHours(const std::string& settings_file) {
  RecordFiles files;
  if (!OpenIfPresent(files, settings_file, kFile)) return DefaultPlannerHours();
  constexpr int kItems = 40;  // eight lines of five; the hours are the last 18
  std::array<int, kItems> values{};
  for (int i = 0; i < kItems; ++i) {
    try {
      values[i] = files.ReadItemInt(kFile);
    } catch (const QuiltoError&) {
      throw ExchangeError(settings_file, i / 5 + 1,
                          "ends early: eight lines of five numbers expected");
    }
  }
  files.CloseFile(kFile);
  std::array<int, 19> hours{};
  for (int row = 1; row <= kHourRows; ++row) hours[row] = values[kItems - 19 + row];
  return HoursOf(hours);
}

std::vector<DayNotes> CollectDays(const Date& from, const Date& to) {
  RecordFiles files;
  std::vector<DayNotes> days;
  std::optional<MonthNotes> month_notes;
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
    ReadPlanner(files, day);
    if (!day.Empty()) days.push_back(std::move(day));
  }
  return days;
}

}  // namespace quilto::exchange
