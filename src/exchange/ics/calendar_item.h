#pragma once
// One item of a calendar vdir folder (a file holding one event, or a repeating event with the
// occurrences it overrides) as Quilto sees it: where each occurrence falls (a day, and an hour
// for a timed one, in the machine's local time) and its text lines. And the way back: the
// user's edit of the lines of one occurrence written into the item, keeping everything else.
#include <ctime>
#include <string>
#include <utility>
#include <vector>

#include "store/date.h"

namespace quilto::exchange {

struct Occurrence {
  Date date;
  int hour = -1;  // 0..23 for a timed event, -1 all day
  int minute = 0;
  // The occurrence's RECURRENCE-ID as written in iCalendar ("20261214" or "20261214T090000",
  // with a Z in UTC); "" for an event that does not repeat.
  std::string recurrence_id;
  std::vector<std::string> lines;  // UTF-8: the summary, then the description's lines
};

struct CalendarItem {
  std::string uid;
  bool repeats = false;
  std::vector<Occurrence> occurrences;  // the days from..to it falls on, in date order
};

// Reads one item file; every day of a multi-day event and every occurrence of a repeating one
// that falls from `from` to `to` is an occurrence. Throws ExchangeError naming `path` when it
// holds no event or cannot be parsed.
CalendarItem ParseCalendarItem(const std::string& bytes, const std::string& path, const Date& from,
                               const Date& to);

// A new item of Quilto's: all day (hour -1) or a one-hour event at `hour` in floating local
// time; `lines` in UTF-8, the first the summary. `now` stamps it.
std::string NewCalendarItem(const std::string& uid, const Date& date, int hour,
                            const std::vector<std::string>& lines, std::time_t now);

// A new weekly item for a cell of the weekly schedule: `weekday` 1 Monday .. 5 Friday, one hour
// at `hour` in floating local time every week from a fixed first date (that weekday in the
// week of Monday 1 January 2024).
std::string NewWeeklyItem(const std::string& uid, int weekday, int hour,
                          const std::vector<std::string>& lines, std::time_t now);

// The item with the text of one occurrence replaced by `lines` (UTF-8). For an event that does
// not repeat ("" id) the event itself changes; for an occurrence of a repeating one an
// override (RECURRENCE-ID) is added or changed, and the series stays as it is.
std::string EditOccurrence(const std::string& bytes, const std::string& recurrence_id,
                           const std::vector<std::string>& lines, std::time_t now);
// The item with one occurrence moved to `date`, at `hour` (0..23) of the machine's local time
// for a timed one, its minutes kept; the end moves with it. A start in a zone or in UTC stays
// so, converted. Like an edit, an occurrence of a repeating event moves through its override.
std::string MoveOccurrence(const std::string& bytes, const std::string& recurrence_id,
                           const Date& date, int hour, std::time_t now);
// What is left of an all-day event that does not repeat without the `cleared` days: its runs
// of days in a row, first and last day each, in date order (none for any other event).
std::vector<std::pair<Date, Date>> DaysLeft(const std::string& bytes,
                                            const std::vector<Date>& cleared);
// The all-day event of the item on the days `first`..`last`, under `uid` ("" keeps its own).
std::string SetDays(const std::string& bytes, const Date& first, const Date& last,
                    const std::string& uid, std::time_t now);
// A repeating item without one occurrence: an EXDATE on the series, its override removed.
std::string ClearOccurrence(const std::string& bytes, const std::string& recurrence_id,
                            std::time_t now);

}  // namespace quilto::exchange
