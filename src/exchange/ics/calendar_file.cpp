// The iCalendar file, built and serialised by libical (escaping, folding and line ends are
// its business).
#include "exchange/ics/calendar_file.h"

#include <algorithm>
#include <cstdlib>
#include <memory>
#include <set>

#include "base/cp437.h"
#include "exchange/ics/ical_event.h"

namespace quilto::exchange {

namespace {

// The deleter lets Component own a libical tree: freeing the calendar frees the events added to
// it, also when a later call throws.
struct ComponentFree {
  void operator()(icalcomponent* c) const { icalcomponent_free(c); }
};
using Component = std::unique_ptr<icalcomponent, ComponentFree>;

// iCalendar text is UTF-8 and the notes are CP437, so each line is converted on its own and the
// lines keep their count and order.
std::vector<std::string> Utf8(const std::vector<std::string>& lines) {
  std::vector<std::string> out;
  for (const std::string& line : lines) out.push_back(Cp437ToUtf8(line));
  return out;
}

}  // namespace

// libical's null date has is_date set, so only the year, month and day are used and the value is
// written as a DATE.
icaltimetype DateValue(const Date& date) {
  icaltimetype t = icaltime_null_date();
  t.year = date.year;
  t.month = date.month;
  t.day = date.day;
  return t;
}

// Floating local time: no zone, so the event stays at that hour wherever it is opened.
icaltimetype LocalTime(const Date& date, int hour) {
  icaltimetype t = icaltime_null_time();
  t.year = date.year;
  t.month = date.month;
  t.day = date.day;
  t.hour = hour;
  return t;
}

void AddEvent(icalcomponent* calendar, const std::string& uid, const Date& date, int hour,
              icaltimetype stamp, const std::vector<std::string>& lines) {
  // An hour below 0 makes an all-day event ending on the next day, since DTEND is exclusive.
  // Otherwise the end is one hour on, normalised by libical, so hour 23 on 31 December ends at
  // 0:00 on 1 January.
  icaltimetype start = hour < 0 ? DateValue(date) : LocalTime(date, hour);
  icaltimetype end = hour < 0 ? DateValue(AddDays(date, 1)) : start;
  if (hour >= 0) icaltime_adjust(&end, 0, 1, 0, 0);
  icalcomponent* event = icalcomponent_new(ICAL_VEVENT_COMPONENT);
  icalcomponent_add_property(event, icalproperty_new_uid(uid.c_str()));
  icalcomponent_add_property(event, icalproperty_new_dtstamp(stamp));
  icalcomponent_add_property(event, icalproperty_new_dtstart(start));
  icalcomponent_add_property(event, icalproperty_new_dtend(end));
  const std::string first = lines.empty() ? std::string() : lines.front();
  // "  Dentist" gives "Dentist". For an empty or all-blank line find_first_not_of gives npos,
  // which is clamped to the size, so the summary is empty.
  const std::string summary = first.substr(std::min(first.size(), first.find_first_not_of(' ')));
  icalcomponent_add_property(event, icalproperty_new_summary(summary.c_str()));
  // Lines after the first are joined with '\n' into the description, which is left out for a
  // single line.
  if (lines.size() > 1) {
    std::string description;
    for (std::size_t i = 1; i < lines.size(); ++i) {
      if (i > 1) description += '\n';
      description += lines[i];
    }
    icalcomponent_add_property(event, icalproperty_new_description(description.c_str()));
  }
  icalcomponent_add_component(calendar, event);
}

void AddWeeklyEvent(icalcomponent* calendar, const std::string& uid, int weekday, int hour,
                    icaltimetype stamp, const std::vector<std::string>& lines) {
  // weekday 1 (Monday) to 5 (Friday) indexes kRule and picks the first date, so weekday 3 starts
  // on 3 January 2024.
  static const char* const kRule[] = {"MO", "TU", "WE", "TH", "FR"};
  // The first date: that weekday in the week of Monday 1 January 2024.
  AddEvent(calendar, uid, Date{2024, 1, weekday}, hour, stamp, lines);
  icalcomponent* event = nullptr;
  // The walk ends on the last event of the calendar, taken as the one AddEvent just appended. The
  // RRULE has no COUNT or UNTIL.
  for (icalcomponent* e = icalcomponent_get_first_component(calendar, ICAL_VEVENT_COMPONENT); e;
       e = icalcomponent_get_next_component(calendar, ICAL_VEVENT_COMPONENT)) {
    event = e;
  }
  icalcomponent_add_property(
      event, icalproperty_new_from_string(
                 (std::string("RRULE:FREQ=WEEKLY;BYDAY=") + kRule[weekday - 1]).c_str()));
}

// Eight digits for the UIDs: Date{2026, 3, 7} gives "20260307". Outside these widths the digits
// are cut from IsoText at offsets 0, 5 and 8.
std::string CompactDate(const Date& date) {
  if (date.year < 0 || date.year > 9999 || date.month < 0 || date.month > 99 || date.day < 0 ||
      date.day > 99) {
    std::string text = IsoText(date);
    return text.substr(0, 4) + text.substr(5, 2) + text.substr(8, 2);
  }
  // Every day of the range makes one: the digits directly, without a formatted date to cut.
  std::string text(8, '0');
  int year = date.year;
  for (int i = 3; i >= 0; --i, year /= 10) text[i] = static_cast<char>('0' + year % 10);
  text[4] = static_cast<char>('0' + date.month / 10);
  text[5] = static_cast<char>('0' + date.month % 10);
  text[6] = static_cast<char>('0' + date.day / 10);
  text[7] = static_cast<char>('0' + date.day % 10);
  return text;
}

// Weekly UIDs are both built and parsed with these keys, so changing one stops a new export from
// replacing the weekly events it made before.
constexpr const char* kWeekdayKeys[] = {"MON", "TUE", "WED", "THU", "FRI"};

// The UID depends only on the date: 7 March 2026 gives "20260307-day@quilto", and its row 5 gives
// "20260307-row5@quilto".
std::string DayEventUid(const Date& date) { return CompactDate(date) + "-day@quilto"; }

std::string HourEventUid(const Date& date, int row) {
  return CompactDate(date) + "-row" + std::to_string(row) + "@quilto";
}

std::string WeeklyEventUid(int weekday, int row) {
  return std::string("week-") + kWeekdayKeys[weekday - 1] + "-row" + std::to_string(row) +
         "@quilto";
}

// Inverse of WeeklyEventUid: the key is at 5, "-row" at 8, and atoi reads from 12, stopping at
// '@'. "week-WED-row5@quilto" sets row 5 and returns 3; any other UID, or a row outside 1..18,
// returns 0.
int WeeklyEventWeekday(const std::string& uid, int& row) {
  if (uid.rfind("week-", 0) != 0 || uid.size() < 16) return 0;
  for (int d = 0; d < 5; ++d) {
    if (uid.compare(5, 3, kWeekdayKeys[d]) != 0 || uid.compare(8, 4, "-row") != 0) continue;
    row = std::atoi(uid.c_str() + 12);
    return row >= 1 && row <= 18 ? d + 1 : 0;
  }
  return 0;
}

icalcomponent* NewCalendar() {
  icalcomponent* calendar = icalcomponent_new(ICAL_VCALENDAR_COMPONENT);
  icalcomponent_add_property(calendar, icalproperty_new_version("2.0"));
  icalcomponent_add_property(calendar, icalproperty_new_prodid("-//Quilto//Quilto 6.4//EN"));
  icalcomponent_add_property(calendar, icalproperty_new_calscale("GREGORIAN"));
  return calendar;
}

// The reentrant call returns a malloc'd string the caller must free, so it is copied first.
std::string AsText(icalcomponent* component) {
  char* text = icalcomponent_as_ical_string_r(component);
  std::string result = text ? text : "";
  std::free(text);
  return result;
}

std::string FormatCalendar(const std::vector<DayNotes>& days, const PlannerHours& hours,
                           std::time_t now) {
  Component calendar(NewCalendar());
  const icaltimetype stamp = icaltime_from_timet_with_zone(now, 0, icaltimezone_get_utc_timezone());

  // Each cell of the weekly schedule once, as the weekly event the calendar sync makes of it.
  std::set<std::pair<int, int>> weekly_done;
  // Every weekday of the range carries the same weekly rows, so weekly_done lets each (weekday,
  // row) through once; weekends are skipped.
  for (const DayNotes& day : days) {
    const int weekday = Weekday(day.date) - 1;
    for (const HourNote& hour : day.weekly) {
      if (weekday < 1 || weekday > 5 || !weekly_done.insert({weekday, hour.row}).second) continue;
      // A weekly row with no time of day (hour24 −1) becomes a one-hour event at midnight.
      AddWeeklyEvent(calendar.get(), WeeklyEventUid(weekday, hour.row), weekday,
                     std::max(hours.hour24[hour.row], 0), stamp, Utf8(hour.lines));
    }
  }
  for (const DayNotes& day : days) {
    // Rows without a time of day join the notes in the all-day event, each line after its label
    // and a blank.
    std::vector<std::string> all_day = day.notes;
    for (const HourNote& hour : day.hours) {
      // A row whose hour is no time of day stays with the day, under its label.
      if (hours.hour24[hour.row] >= 0) continue;
      for (const std::string& line : hour.lines)
        all_day.push_back(hours.labels[hour.row] + " " + line);
    }
    if (!all_day.empty()) {
      AddEvent(calendar.get(), DayEventUid(day.date), day.date, -1, stamp, Utf8(all_day));
    }
    // Each other filled row becomes a one-hour event at its hour24, with the row number in its
    // UID.
    for (const HourNote& hour : day.hours) {
      const int h = hours.hour24[hour.row];
      if (h < 0) continue;
      AddEvent(calendar.get(), HourEventUid(day.date, hour.row), day.date, h, stamp,
               Utf8(hour.lines));
    }
  }
  return AsText(calendar.get());
}

}  // namespace quilto::exchange
