#pragma once
// The one place where Quilto's text becomes an event and back: shared by the iCalendar export
// and the calendar sync, so an exported event and a synced one are the same event (same UID,
// same times, same text).
#include <libical/ical.h>

#include <string>
#include <vector>

#include "store/date.h"

namespace quilto::exchange {

// DTSTART and DTEND: all day (hour -1, DTEND the next day) or one hour in floating local time.
icaltimetype DateValue(const Date& date);
icaltimetype LocalTime(const Date& date, int hour);
// A VEVENT with `uid` whose summary is the first line (its leading blanks dropped) and whose
// description is the rest; `lines` in UTF-8. Added to `calendar`.
void AddEvent(icalcomponent* calendar, const std::string& uid, const Date& date, int hour,
              icaltimetype stamp, const std::vector<std::string>& lines);
// The same, repeating every week on `weekday` (1 Monday .. 5 Friday) from that weekday in the
// week of Monday 1 January 2024: a cell of the weekly schedule.
void AddWeeklyEvent(icalcomponent* calendar, const std::string& uid, int weekday, int hour,
                    icaltimetype stamp, const std::vector<std::string>& lines);
// The UIDs of Quilto's own events: a day's notes ("20261214-day@quilto"), a planner hour row
// ("20261214-row4@quilto"), a cell of the weekly schedule ("week-TUE-row4@quilto").
std::string DayEventUid(const Date& date);
std::string HourEventUid(const Date& date, int row);
std::string WeeklyEventUid(int weekday, int row);
// The weekday (1 Monday .. 5 Friday) and hour row of a weekly schedule UID; 0 for any other.
int WeeklyEventWeekday(const std::string& uid, int& row);
// "20261214": a date as iCalendar and the UIDs write it.
std::string CompactDate(const Date& date);
// A VCALENDAR with Quilto's PRODID; the caller frees it.
icalcomponent* NewCalendar();
// The serialised text of a component.
std::string AsText(icalcomponent* component);

}  // namespace quilto::exchange
