#pragma once
// Quilto's calendar as a two-way sync sees it: text in slots, a day's month notes or one of its
// planner hour rows, read from and written to the data files of the current folder.
#include <map>
#include <optional>
#include <ostream>
#include <set>
#include <string>
#include <vector>

#include "exchange/day_notes.h"
#include "store/date.h"

namespace quilto::exchange {

// Where Quilto shows a day's text: the day's month notes (row 0) or a planner hour row (1..18);
// or, for a negative day, an hour row of the weekly schedule's day column (-1 Monday .. -5
// Friday), which stands for every such weekday.
struct Slot {
  int day = 0;  // DayNumber of the date, or -1..-5
  int row = 0;
  friend auto operator<=>(const Slot&, const Slot&) = default;
};

using SlotTexts = std::map<Slot, std::vector<std::string>>;  // lines in code page 437

// Quilto's calendar data as the sync sees it.
class CalendarData {
 public:
  virtual ~CalendarData() = default;
  // Every slot with text from..to.
  virtual SlotTexts Read(const Date& from, const Date& to) = 0;
  // The columns of a line and the number of lines a slot can show.
  virtual int Columns(const Slot& slot) const = 0;
  virtual int Lines(const Slot& slot) const = 0;
  // The planner row of an hour of the day (0..23), 0 when the planner has none for it.
  virtual int RowOfHour(int hour) const = 0;
  // The hour (0..23) of a planner row, -1 when the row's hour is no time of day.
  virtual int HourOfRow(int row) const = 0;
  // Replaces the text of these slots (no lines: the slot is cleared).
  virtual void Write(const SlotTexts& slots) = 0;
  // A short text that changes whenever a file Read looks at changes (their names, sizes and
  // times); "" when there is no such thing, and Read is always needed.
  virtual std::string Fingerprint() const { return std::string(); }
};

// The month notes and planner files as cells, and the slots laid over them: a day's month
// notes are the lines of its cell (text typed across a border belongs to the day where it
// starts, as on the screen), a planner row the form lines it owns. Text is read trimmed, blank
// lines dropped; it is written from the first line of the slot, and never on a rule line.
class CalendarCells : public CalendarData {
 public:
  explicit CalendarCells(const PlannerHours& hours) : hours_(hours) {}
  SlotTexts Read(const Date& from, const Date& to) override;
  int Columns(const Slot& slot) const override;
  int Lines(const Slot& slot) const override;
  int RowOfHour(int hour) const override;
  int HourOfRow(int row) const override;
  void Write(const SlotTexts& slots) override;

  // A month's note area: one string of 76 characters per row (blank for an empty cell) and
  // the screen height it was written on (50 or 43).
  struct NoteArea {
    int screen_rows = 50;
    std::vector<std::string> rows;
  };
  // A planner sheet: one string of 69 characters per form row, 48 or 40 rows.
  struct SheetArea {
    std::vector<std::string> rows;
  };

 protected:
  // The files, through the store; nothing when a file does not exist.
  virtual std::optional<NoteArea> LoadMonth(int month, int year) = 0;
  virtual void SaveMonth(int month, int year, const NoteArea& area) = 0;
  virtual std::optional<SheetArea> LoadSheet(const Date& date) = 0;
  virtual void SaveSheet(const Date& date, const SheetArea& area) = 0;
  virtual std::optional<SheetArea> LoadSchedule() = 0;
  virtual void SaveSchedule(const SheetArea& area) = 0;

 private:
  // Each file is read once per sync.
  const std::optional<NoteArea>& Month(int month, int year) const;
  const std::optional<SheetArea>& Sheet(const Date& date) const;
  const std::optional<SheetArea>& Schedule() const;
  PlannerHours hours_;
  mutable std::map<std::pair<int, int>, std::optional<NoteArea>> months_;  // by year, month
  mutable std::map<int, std::optional<SheetArea>> sheets_;                 // by day number
  mutable std::optional<std::optional<SheetArea>> schedule_;
};

}  // namespace quilto::exchange

namespace quilto::exchange {

// The slots over the files of the current folder, read and written through the store. A month
// whose notes file holds another century's notes (the name has two digits of the year) is
// neither read nor written; `err` says so.
class CalendarFiles : public CalendarCells {
 public:
  CalendarFiles(const PlannerHours& hours, std::ostream& err) : CalendarCells(hours), err_(err) {}

 protected:
  std::optional<NoteArea> LoadMonth(int month, int year) override;
  void SaveMonth(int month, int year, const NoteArea& area) override;
  std::optional<SheetArea> LoadSheet(const Date& date) override;
  void SaveSheet(const Date& date, const SheetArea& area) override;
  std::optional<SheetArea> LoadSchedule() override;
  void SaveSchedule(const SheetArea& area) override;

 public:
  // The calendar files of the current folder (*.cal but the address books).
  std::string Fingerprint() const override;

 private:
  std::optional<SheetArea> LoadSheetFile(const std::string& name);
  void SaveSheetFile(const std::string& name, const SheetArea& area);
  std::ostream& err_;
  std::set<std::pair<int, int>> foreign_;  // (year, month) whose file is another century's
};

}  // namespace quilto::exchange
