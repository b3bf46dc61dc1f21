#pragma once
// Two-way sync of the month notes and the planner with a vdir folder of iCalendar items (one
// event, or one repeating event with its overrides, per file), as vdirsyncer keeps one for a
// CalDAV server and khal reads it.
//
// Quilto shows an item as the nearest thing it has: an all-day event in the month notes of each
// of its days, a timed one in the planner row of its start hour (minutes other than :00 written
// before the text), a repeating one at each occurrence in the window around today. What it
// showed of each item is remembered in the sync state, so that a change on Quilto's side is the
// text that differs from it, and is applied to the item it came from and nothing else.
#include <ctime>
#include <map>
#include <ostream>
#include <string>
#include <vector>

#include "exchange/date.h"

namespace quilto::exchange {

// Where Quilto shows a day's text: the day's month notes (row 0) or a planner hour row (1..18).
struct Slot {
  int day = 0;  // DayNumber of the date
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
};

struct CalendarSync {
  std::string folder;      // the vdir folder
  std::string state_file;  // what the last sync saw
  Date today;
  std::time_t now = 0;
  bool allow_empty = false;  // go on when a side looks emptied since the last sync
};

// Runs one sync: a summary on `out`, skipped files, conflicts, items left out and refusals on
// `err`. Returns 0 or kSyncStopped; throws ExchangeError when nothing could be done.
int SyncCalendarFolder(const CalendarSync& sync, CalendarData& data, std::ostream& out,
                       std::ostream& err);

}  // namespace quilto::exchange
