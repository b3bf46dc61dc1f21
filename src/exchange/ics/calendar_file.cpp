// The iCalendar file, built and serialised by libical (escaping, folding and line ends are
// its business).
#include "exchange/ics/calendar_file.h"

#include <libical/ical.h>

#include <algorithm>
#include <cstdlib>
#include <memory>

#include "base/cp437.h"

namespace quilto::exchange {

namespace {

struct ComponentFree {
  void operator()(icalcomponent* c) const { icalcomponent_free(c); }
};
using Component = std::unique_ptr<icalcomponent, ComponentFree>;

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

std::string Compact(const Date& date) {
  std::string text = IsoText(date);
  return text.substr(0, 4) + text.substr(5, 2) + text.substr(8, 2);
}

void AddEvent(icalcomponent* calendar, const std::string& uid, icaltimetype start, icaltimetype end,
              icaltimetype stamp, const std::vector<std::string>& lines) {
  icalcomponent* event = icalcomponent_new(ICAL_VEVENT_COMPONENT);
  icalcomponent_add_property(event, icalproperty_new_uid(uid.c_str()));
  icalcomponent_add_property(event, icalproperty_new_dtstamp(stamp));
  icalcomponent_add_property(event, icalproperty_new_dtstart(start));
  icalcomponent_add_property(event, icalproperty_new_dtend(end));
  const std::string& first = lines.front();
  const std::string summary = first.substr(std::min(first.size(), first.find_first_not_of(' ')));
  icalcomponent_add_property(event, icalproperty_new_summary(Cp437ToUtf8(summary).c_str()));
  if (lines.size() > 1) {
    std::string description;
    for (std::size_t i = 1; i < lines.size(); ++i) {
      if (i > 1) description += '\n';
      description += Cp437ToUtf8(lines[i]);
    }
    icalcomponent_add_property(event, icalproperty_new_description(description.c_str()));
  }
  icalcomponent_add_component(calendar, event);
}

}  // namespace

std::string FormatCalendar(const std::vector<DayNotes>& days, const PlannerHours& hours,
                           std::time_t now) {
  Component calendar(icalcomponent_new(ICAL_VCALENDAR_COMPONENT));
  icalcomponent_add_property(calendar.get(), icalproperty_new_version("2.0"));
  icalcomponent_add_property(calendar.get(), icalproperty_new_prodid("-//Quilto//Quilto 6.4//EN"));
  icalcomponent_add_property(calendar.get(), icalproperty_new_calscale("GREGORIAN"));
  const icaltimetype stamp = icaltime_from_timet_with_zone(now, 0, icaltimezone_get_utc_timezone());

  for (const DayNotes& day : days) {
    const std::string key = Compact(day.date);
    std::vector<std::string> all_day = day.notes;
    for (const HourNote& hour : day.hours) {
      // A row whose hour is no time of day stays with the day, under its label.
      if (hours.hour24[hour.row] >= 0) continue;
      for (const std::string& line : hour.lines)
        all_day.push_back(hours.labels[hour.row] + " " + line);
    }
    if (!all_day.empty()) {
      AddEvent(calendar.get(), key + "-day@quilto", DateValue(day.date),
               DateValue(AddDays(day.date, 1)), stamp, all_day);
    }
    for (const HourNote& hour : day.hours) {
      const int h = hours.hour24[hour.row];
      if (h < 0) continue;
      icaltimetype end = LocalTime(day.date, h);
      icaltime_adjust(&end, 0, 1, 0, 0);
      AddEvent(calendar.get(), key + "-row" + std::to_string(hour.row) + "@quilto",
               LocalTime(day.date, h), end, stamp, hour.lines);
    }
  }
  char* text = icalcomponent_as_ical_string_r(calendar.get());
  std::string result = text ? text : "";
  std::free(text);
  return result;
}

}  // namespace quilto::exchange
