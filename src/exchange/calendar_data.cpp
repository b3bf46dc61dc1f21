// Slots over the cells of the month notes and planner files.
#include "exchange/calendar_data.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <set>
#include <string_view>

#include "exchange/exchange_error.h"
#include "exchange/vdir.h"
#include "store/calendar_names.h"
#include "store/hour_sheet.h"
#include "store/month_layout.h"
#include "store/month_notes.h"

namespace quilto::exchange {

namespace {

// Row count of a sheet or schedule that is not on disk; new sheets are built with this many blank
// rows.
constexpr int kTallRows = kTallFileRows;

// Only blanks are trimmed; an all-blank line gives an empty string.
std::string Trim(const std::string& text) {
  const auto first = text.find_first_not_of(' ');
  if (first == std::string::npos) return std::string();
  return text.substr(first, text.find_last_not_of(' ') - first + 1);
}

// Where a day's cell lies in the note area: its week row's first line and its cell (1..7).
struct Cell {
  int top = 0;
  int column = 0;
};
// Each week row takes CellHeight lines plus one rule line: with CellHeight 5, grid index 9 gives
// top 6 and column 2. A day not in the grid gives {0, 0}.
Cell CellOf(const MonthLayout& layout, int day) {
  for (int index = 1; index <= 42; ++index) {
    if (layout.DayGrid[index] == day) {
      return Cell{((index - 1) / 7) * (layout.CellHeight + 1), (index - 1) % 7 + 1};
    }
  }
  return Cell{};
}

// The text of one note row that belongs to the day in `column`: the run that starts there.
// With `clear`, the run is blanked in `*cleared`.
std::string RunFrom(const std::string& row, int column, bool clear, std::string* cleared) {
  // The text is taken from the unmodified row; with clear, *cleared must be a separate copy of it
  // to blank.
  const NoteRun run = NoteRunFrom(row, column);
  if (clear) cleared->replace(run.left, run.width, run.width, ' ');
  return row.substr(run.left, run.width);
}

// The views point into rows, so rows must outlive them and must not be resized while they are
// used.
std::vector<std::string_view> RowViews(const std::vector<std::string>& rows) {
  return std::vector<std::string_view>(rows.begin(), rows.end());
}

}  // namespace

// Loads on first use and caches by (year, month); an empty result from a missing or foreign file
// is cached too, so each file is read once. References into a std::map stay valid across later
// insertions.
const std::optional<CalendarCells::NoteArea>& CalendarCells::Month(int month, int year) const {
  const auto key = std::make_pair(year, month);
  auto it = months_.find(key);
  if (it == months_.end()) {
    it = months_.emplace(key, const_cast<CalendarCells*>(this)->LoadMonth(month, year)).first;
  }
  return it->second;
}

const std::optional<CalendarCells::SheetArea>& CalendarCells::Sheet(const Date& date) const {
  auto it = sheets_.find(DayNumber(date));
  if (it == sheets_.end()) {
    it = sheets_.emplace(DayNumber(date), const_cast<CalendarCells*>(this)->LoadSheet(date)).first;
  }
  return it->second;
}

// The outer optional marks whether the schedule has been loaded, and the inner one whether a file
// exists.
const std::optional<CalendarCells::SheetArea>& CalendarCells::Schedule() const {
  if (!schedule_) schedule_ = const_cast<CalendarCells*>(this)->LoadSchedule();
  return *schedule_;
}

// Searches hour rows 1..18 and returns 0 when no row has that hour.
int CalendarCells::RowOfHour(int hour) const {
  for (int row = 1; row <= 18; ++row) {
    if (hours_.hour24[row] == hour) return row;
  }
  return 0;
}

int CalendarCells::HourOfRow(int row) const { return hours_.hour24[row]; }

// A negative day is a weekday of the weekly schedule, row 0 is a month note cell, and any other
// row is an hour row of a day's sheet.
int CalendarCells::Columns(const Slot& slot) const {
  if (slot.day < 0) return kScheduleDayColumns;
  return slot.row == 0 ? kNoteCellColumns : kSheetColumns;
}

int CalendarCells::Lines(const Slot& slot) const {
  if (slot.day < 0) {
    const std::optional<SheetArea>& week = Schedule();
    const int rows = week ? static_cast<int>(week->rows.size()) : kTallRows;
    return static_cast<int>(LinesOfHourRow(rows, slot.row).text_rows.size());
  }
  const Date date = DateOfDayNumber(slot.day);
  if (slot.row == 0) {
    const std::optional<NoteArea>& area = Month(date.month, date.year);
    const MonthLayout layout = LayOutMonth(date.month, date.year, area ? area->screen_rows : 50);
    // Example: with CellHeight 5 and one row of the cell carrying a run from the left, the day
    // gets 4 lines. Without a file the layout of 50 screen rows is used and nothing is subtracted.
    int lines = layout.CellHeight;
    // Rows a run typed on from the cell to the left goes through are not this day's.
    const Cell cell = CellOf(layout, date.day);
    for (int r = cell.top; area && r < cell.top + layout.CellHeight; ++r) {
      if (r < static_cast<int>(area->rows.size()) && ContinuesRun(area->rows[r], cell.column)) {
        --lines;
      }
    }
    return lines;
  }
  const std::optional<SheetArea>& sheet = Sheet(date);
  const int rows = sheet ? static_cast<int>(sheet->rows.size()) : kTallRows;
  return static_cast<int>(LinesOfHourRow(rows, slot.row).text_rows.size());
}

SlotTexts CalendarCells::Read(const Date& from, const Date& to) {
  // The files' text by day as the agenda and the export read it, laid in slots.
  SlotTexts slots;
  if (const std::optional<SheetArea>& week = Schedule()) {
    const WeekRows days = ScheduleHourLines(RowViews(week->rows));
    for (int weekday = 1; weekday <= 5; ++weekday) {
      // Weekdays 1..5 are keyed as Slot{-weekday, row}.
      for (const HourNote& hour : days[weekday]) slots[Slot{-weekday, hour.row}] = hour.lines;
    }
  }
  // 0 is never a month, so the first day always loads its month.
  int loaded_month = 0, loaded_year = 0;
  DayLines month_days;
  for (int n = DayNumber(from); n <= DayNumber(to); ++n) {
    const Date date = DateOfDayNumber(n);
    if (date.month != loaded_month || date.year != loaded_year) {
      const std::optional<NoteArea>& area = Month(date.month, date.year);
      loaded_month = date.month;
      loaded_year = date.year;
      month_days = area ? NoteAreaDays(LayOutMonth(date.month, date.year, area->screen_rows),
                                       RowViews(area->rows))
                        : DayLines();
    }
    if (const auto day = month_days.find(date.day); day != month_days.end()) {
      // Compared line by line as the cell shows them; text typed on across the border is the
      // day's, all of it.
      std::vector<std::string> lines;
      for (const std::string& line : day->second) {
        std::string text = Trim(line);
        if (!text.empty()) lines.push_back(std::move(text));
      }
      // A day whose lines are all blank gets no slot.
      if (!lines.empty()) slots[Slot{n, 0}] = std::move(lines);
    }
    // The rows above the first hour are no hour row: the agenda and the export show them with
    // the day's notes, the sync leaves them where they are.
    if (const std::optional<SheetArea>& sheet = Sheet(date)) {
      const auto by_hour = SheetHourLines(RowViews(sheet->rows));
      // Only hour rows with text get a slot.
      for (int hour_row = 1; hour_row <= kHourRows; ++hour_row) {
        if (!by_hour[hour_row].empty()) slots[Slot{n, hour_row}] = by_hour[hour_row];
      }
    }
  }
  return slots;
}

void CalendarCells::Write(const SlotTexts& slots) {
  // One read and one write per file, whatever the number of slots in it.
  std::map<std::pair<int, int>, std::vector<std::pair<int, std::vector<std::string>>>> months;
  std::map<int, std::vector<std::pair<int, std::vector<std::string>>>> sheets;
  std::vector<std::pair<Slot, std::vector<std::string>>> week_slots;
  for (const auto& [slot, lines] : slots) {
    if (slot.day < 0) {
      week_slots.push_back({slot, lines});
      continue;
    }
    const Date date = DateOfDayNumber(slot.day);
    if (slot.row == 0) {
      // Keyed (year, month), so months are written in date order.
      months[{date.year, date.month}].push_back({date.day, lines});
    } else {
      sheets[slot.day].push_back({slot.row, lines});
    }
  }
  for (const auto& [key, days] : months) {
    const auto [year, month] = key;
    NoteArea area;
    if (const std::optional<NoteArea>& loaded = Month(month, year)) area = *loaded;
    const MonthLayout layout = LayOutMonth(month, year, area.screen_rows);
    // Fits the area to the layout's note rows, adding blank rows of kNoteColumns where the file
    // had fewer.
    area.rows.resize(layout.NoteBottom - layout.NoteTop + 1, std::string(kNoteColumns, ' '));
    for (const auto& [day, lines] : days) {
      const Cell cell = CellOf(layout, day);
      // The cell's rows this day may write on: not those a run from the left goes through.
      // A line longer than the cell is one typed on across the border; where its row still
      // holds it, it stays as typed; anywhere else only what fits in the cell is written, so
      // that the neighbours' text is never written over.
      std::vector<int> free_rows;
      std::size_t next = 0;
      for (int r = cell.top; r < cell.top + layout.CellHeight; ++r) {
        if (r >= static_cast<int>(area.rows.size())) break;
        std::string& row = area.rows[r];
        if (ContinuesRun(row, cell.column)) continue;
        free_rows.push_back(r);
        // next counts the free rows, so the i-th line pairs with the i-th free row, the same
        // pairing the writing loop below uses.
        const bool kept = next < lines.size() && lines[next].size() > kNoteCellColumns &&
                          Trim(RunFrom(row, cell.column, false, nullptr)) == lines[next];
        ++next;
        if (kept) continue;
        std::string cleared = row;
        RunFrom(row, cell.column, true, &cleared);
        row = cleared;
      }
      // The rule under the cell, which the screen lets one type on too, is cleared.
      const int rule = cell.top + layout.CellHeight;
      if (rule < static_cast<int>(area.rows.size()) &&
          !ContinuesRun(area.rows[rule], cell.column)) {
        std::string cleared = area.rows[rule];
        RunFrom(area.rows[rule], cell.column, true, &cleared);
        area.rows[rule] = cleared;
      }
      // Lines beyond the free rows are dropped; each one is cut to kNoteCellColumns and written at
      // the cell's start, kNoteCellPitch x (column - 1).
      for (std::size_t i = 0; i < lines.size() && i < free_rows.size(); ++i) {
        std::string& row = area.rows[free_rows[i]];
        if (lines[i].size() > kNoteCellColumns &&
            Trim(RunFrom(row, cell.column, false, nullptr)) == lines[i]) {
          continue;
        }
        const std::string text = lines[i].substr(0, kNoteCellColumns);
        row.replace(kNoteCellPitch * (cell.column - 1), text.size(), text);
      }
    }
    SaveMonth(month, year, area);
    // Updating the cache lets later reads through this object see what was just saved.
    months_[{year, month}] = area;
  }
  for (const auto& [day, rows] : sheets) {
    const Date date = DateOfDayNumber(day);
    SheetArea sheet;
    if (const std::optional<SheetArea>& loaded = Sheet(date)) sheet = *loaded;
    if (sheet.rows.empty()) sheet.rows.assign(kTallRows, std::string(kSheetColumns, ' '));
    const int count = static_cast<int>(sheet.rows.size());
    for (const auto& [hour_row, lines] : rows) {
      const HourRowLines owned = LinesOfHourRow(count, hour_row);
      // text_rows and rule are 1-based. Every owned row is blanked first, so fewer lines than
      // before leave the rest blank, and lines beyond the owned rows are dropped.
      for (int r : owned.text_rows) sheet.rows[r - 1].assign(kSheetColumns, ' ');
      if (owned.rule) sheet.rows[owned.rule - 1].assign(kSheetColumns, ' ');
      for (std::size_t i = 0; i < lines.size() && i < owned.text_rows.size(); ++i) {
        const std::string text = lines[i].substr(0, kSheetColumns);
        sheet.rows[owned.text_rows[i] - 1].replace(0, text.size(), text);
      }
    }
    SaveSheet(date, sheet);
    sheets_[day] = sheet;
  }
  if (!week_slots.empty()) {
    SheetArea week;
    if (const std::optional<SheetArea>& loaded = Schedule()) week = *loaded;
    if (week.rows.empty()) week.rows.assign(kTallRows, std::string(kSheetColumns, ' '));
    const int count = static_cast<int>(week.rows.size());
    for (const auto& [slot, lines] : week_slots) {
      // Only this weekday's band of kScheduleDayColumns from its offset is blanked and written, so
      // the other weekdays' text on the same rows stays. Slot day -3 is weekday 3.
      const int left = ScheduleDayOffset(-slot.day);
      HourRowLines owned = LinesOfHourRow(count, slot.row);
      std::vector<int> all = owned.text_rows;
      if (owned.rule) all.push_back(owned.rule);
      for (int r : all)
        week.rows[r - 1].replace(left, kScheduleDayColumns, kScheduleDayColumns, ' ');
      for (std::size_t i = 0; i < lines.size() && i < owned.text_rows.size(); ++i) {
        const std::string text = lines[i].substr(0, kScheduleDayColumns);
        week.rows[owned.text_rows[i] - 1].replace(left, text.size(), text);
      }
    }
    SaveSchedule(week);
    schedule_ = week;
  }
}

}  // namespace quilto::exchange

namespace quilto::exchange {

namespace {

constexpr int kFile = 1;

// A blank becomes an empty cell and any other character a one-character cell.
std::string CellOf(char c) { return c == ' ' ? std::string() : std::string(1, c); }

}  // namespace

std::optional<CalendarCells::NoteArea> CalendarFiles::LoadMonth(int month, int year) {
  const std::string name = MonthNotesFileName(month, year);
  // The file is read with the week count of the 50-row layout.
  const MonthLayout layout = LayOutMonth(month, year, 50);
  RecordFiles files;
  MonthNotesText file;
  if (!Reading(name, [&] {
        return ReadMonthNotesTextIfPresent(files, kFile, name, layout.WeekCount, file);
      })) {
    return std::nullopt;
  }
  if (file.month != month || file.year != year) {
    // insert().second is true only the first time, so the warning appears once per month. The
    // entry in foreign_ also stops SaveMonth from writing over the other month's file.
    if (foreign_.insert({year, month}).second) {
      err_ << "quilto: " << name << " holds the notes of " << file.month << "/" << file.year
           << ", not of " << month << "/" << year << "; that month is left out\n";
    }
    return std::nullopt;
  }
  NoteArea area;
  area.screen_rows = file.rows;
  // A partly filled last row of kNoteColumns cells still becomes a row.
  for (int r = 0; r * kNoteColumns < static_cast<int>(file.cells.size()); ++r) {
    area.rows.emplace_back(file.Row(r));
  }
  return area;
}

void CalendarFiles::SaveMonth(int month, int year, const NoteArea& area) {
  if (foreign_.count({year, month})) return;
  MonthNotes file;
  file.month = month;
  file.year = year;
  file.rows = area.screen_rows;
  for (const std::string& row : area.rows) {
    for (char c : row) file.cells.push_back(CellOf(c));
  }
  const std::string name = MonthNotesFileName(month, year);
  Writing(name, [&](RecordFiles& files) { WriteMonthNotes(files, kFile, name, file); });
}

std::optional<CalendarCells::SheetArea> CalendarFiles::LoadSheetFile(const std::string& name) {
  RecordFiles files;
  HourSheetText sheet;
  if (!Reading(name, [&] { return ReadHourSheetTextIfPresent(files, kFile, name, sheet); })) {
    return std::nullopt;
  }
  SheetArea area;
  for (int row = 1; row <= sheet.rows; ++row) area.rows.emplace_back(sheet.Row(row));
  return area;
}

std::string CalendarFiles::Fingerprint() const {
  std::vector<VdirEntry> files = Vdir(".", ".cal").List();
  // 64-bit FNV-1a over name, size and modification time of each .cal file in the current
  // directory, so adding, removing, resizing or touching one changes the result.
  std::uint64_t hash = 14695981039346656037ull;  // FNV-1a
  const auto mix = [&hash](const std::string& text) {
    for (unsigned char c : text) hash = (hash ^ c) * 1099511628211ull;
  };
  for (const VdirEntry& f : files) {
    mix(f.name + ":" + std::to_string(f.size) + ":" + std::to_string(f.mtime_ns) + ";");
  }
  // 16 hexadecimal digits plus the terminating NUL.
  char text[17];
  std::snprintf(text, sizeof text, "%016llx", static_cast<unsigned long long>(hash));
  return text;
}

std::optional<CalendarCells::SheetArea> CalendarFiles::LoadSchedule() {
  return LoadSheetFile(kScheduleFileName);
}

void CalendarFiles::SaveSchedule(const SheetArea& area) { SaveSheetFile(kScheduleFileName, area); }

void CalendarFiles::SaveSheet(const Date& date, const SheetArea& area) {
  SaveSheetFile(PlannerFileName(date), area);
}

std::optional<CalendarCells::SheetArea> CalendarFiles::LoadSheet(const Date& date) {
  return LoadSheetFile(PlannerFileName(date));
}

void CalendarFiles::SaveSheetFile(const std::string& name, const SheetArea& area) {
  HourSheet sheet = EmptyHourSheet(static_cast<int>(area.rows.size()));
  // Each area row must hold at least kSheetColumns characters; they are copied into the sheet
  // starting at kSheetLeftCol.
  for (int row = 1; row <= sheet.rows; ++row) {
    for (int col = 0; col < kSheetColumns; ++col) {
      sheet.At(row, kSheetLeftCol + col) = CellOf(area.rows[row - 1][col]);
    }
  }
  Writing(name, [&](RecordFiles& files) { WriteHourSheet(files, kFile, name, sheet); });
}

}  // namespace quilto::exchange
