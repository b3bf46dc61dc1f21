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
#include <ostream>
#include <string>

#include "exchange/calendar_data.h"
#include "exchange/modes.h"
#include "store/date.h"

namespace quilto::exchange {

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

// --sync-calendar on the files of the current folder (the request's settings file gives the
// planner's hours) and its state file.
int SyncCalendarFiles(const std::string& folder, bool allow_empty, const ExchangeRequest& request,
                      std::ostream& out, std::ostream& err);

// --import-ics: the events of an iCalendar file (`bytes`; `file` names it) added to the month
// notes and planner as the sync would show them (in the window of a year either side of
// today); text already there is not added again, and what has no place or no room is named on
// `err` and left out.
int ImportCalendarFile(const std::string& file, const std::string& bytes,
                       const ExchangeRequest& request, std::ostream& out, std::ostream& err);

}  // namespace quilto::exchange
