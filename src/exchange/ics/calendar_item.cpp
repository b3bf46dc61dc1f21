// Items of a calendar folder read and edited with libical.
#include "exchange/ics/calendar_item.h"

#include <algorithm>
#include <ctime>
#include <initializer_list>
#include <map>
#include <memory>

#include "exchange/exchange_error.h"
#include "exchange/ics/ical_event.h"

namespace quilto::exchange {

namespace {

// Component owns the parsed tree; freeing it frees every event and property in it.
struct ComponentFree {
  void operator()(icalcomponent* c) const { icalcomponent_free(c); }
};
using Component = std::unique_ptr<icalcomponent, ComponentFree>;

// Frees the recurrence iterator both when the expansion loop ends and when an exception leaves
// ParseCalendarItem.
struct RecurFree {
  void operator()(icalrecur_iterator* i) const { icalrecur_iterator_free(i); }
};

// A repeating event is expanded at most this far: enough for a daily event over the window,
// and a bound on rules that would go on for ever within a day.
constexpr int kMostOccurrences = 20000;

// A start as the user's clock shows it. Hour −1 marks a date value (an all-day event), whose
// minute stays 0.
struct Local {
  Date date;
  int hour = -1;
  int minute = 0;
};

// A start time as the user's clock shows it: a date stays a date, a floating time stays as
// written, a time in UTC or in a zone is converted to the machine's zone for that date.
Local ToLocal(icaltimetype t) {
  Local local;
  // Only a timed start with a zone or in UTC is converted, through a time_t and localtime_r. For
  // example, 20261214T090000Z on a machine one hour ahead of UTC becomes 14 December 10:00.
  // Seconds are dropped.
  if (!t.is_date && (t.zone != nullptr || icaltime_is_utc(t))) {
    const std::time_t when =
        icaltime_as_timet_with_zone(t, t.zone ? t.zone : icaltimezone_get_utc_timezone());
    std::tm tm{};
    localtime_r(&when, &tm);
    t.year = tm.tm_year + 1900;
    t.month = tm.tm_mon + 1;
    t.day = tm.tm_mday;
    t.hour = tm.tm_hour;
    t.minute = tm.tm_min;
  }
  local.date = Date{t.year, t.month, t.day};
  if (!t.is_date) {
    local.hour = t.hour;
    local.minute = t.minute;
  }
  return local;
}

bool InCalendarYears(const Date& d) { return d.year >= 1899 && d.year <= 2099; }

// The time as libical writes it ("20261214T090000", or "20261214" for a date), copied at once. It
// is an occurrence's id and is matched as text against RECURRENCE-ID and EXDATE values, so both
// sides must be written in the same form.
std::string IdOf(icaltimetype t) { return icaltime_as_ical_string(t); }

// The reverse of AddEvent's text: the summary (empty when missing) as the first line, then the
// description split at '\n' with '\r' dropped. "a\r\nb" gives "a" and "b", and a trailing '\n'
// gives an empty last line.
std::vector<std::string> TextLines(icalcomponent* event) {
  std::vector<std::string> lines;
  const char* summary = icalcomponent_get_summary(event);
  lines.emplace_back(summary ? summary : "");
  const char* description = icalcomponent_get_description(event);
  if (description && *description) {
    std::string line;
    for (const char* c = description; *c; ++c) {
      if (*c == '\n') {
        lines.push_back(line);
        line.clear();
      } else if (*c != '\r') {
        line += *c;
      }
    }
    lines.push_back(line);
  }
  return lines;
}

// Every event of the item, the series (no RECURRENCE-ID) first.
std::vector<icalcomponent*> Events(icalcomponent* root) {
  std::vector<icalcomponent*> events;
  if (icalcomponent_isa(root) == ICAL_VEVENT_COMPONENT) return {root};
  for (icalcomponent* c = icalcomponent_get_first_component(root, ICAL_VEVENT_COMPONENT); c;
       c = icalcomponent_get_next_component(root, ICAL_VEVENT_COMPONENT)) {
    events.push_back(c);
  }
  // stable_partition keeps file order within each group. front() is the series only when the item
  // has one; otherwise it is the first override.
  std::stable_partition(events.begin(), events.end(), [](icalcomponent* e) {
    return icalcomponent_get_first_property(e, ICAL_RECURRENCEID_PROPERTY) == nullptr;
  });
  return events;
}

Component Parse(const std::string& bytes, const std::string& path) {
  // A file cut short by a failed write has lost its last line: it is damaged, not empty.
  std::size_t end = bytes.find_last_not_of(" \t\r\n");
  // The END:VCALENDAR check runs before libical parses, so a cut-short file is refused. With no
  // '\n' before the last line, rfind gives npos and adding 1 wraps it to 0.
  const std::size_t line_start = end == std::string::npos ? 0 : bytes.rfind('\n', end) + 1;
  if (end == std::string::npos ||
      bytes.compare(line_start, end + 1 - line_start, "END:VCALENDAR") != 0) {
    throw ExchangeError(path, 0, "is not a whole iCalendar file (no END:VCALENDAR at its end)");
  }
  Component root(icalparser_parse_string(bytes.c_str()));
  if (!root) throw ExchangeError(path, 0, "cannot be parsed as iCalendar");
  if (Events(root.get()).empty()) throw ExchangeError(path, 0, "holds no event");
  return root;
}

// Adds the days an event falls on from..to: each day of an all-day event (DTEND is the day
// after the last), the start of a timed one.
void AddDays(icalcomponent* event, icaltimetype start, const std::string& id, const Date& from,
             const Date& to, std::vector<Occurrence>& out) {
  const Local local = ToLocal(start);
  // An all-day event covers DTEND minus DTSTART days, at least 1: DTSTART 20261214 with DTEND
  // 20261217 gives 14, 15 and 16 December. A timed event, or one without a DATE end, counts only
  // on its local start day.
  int days = 1;
  if (start.is_date) {
    const icaltimetype end = icalcomponent_get_dtend(event);
    if (!icaltime_is_null_time(end) && end.is_date) {
      days = std::max(1, DayNumber(Date{end.year, end.month, end.day}) - DayNumber(local.date));
    }
  }
  const std::vector<std::string> lines = TextLines(event);
  // At most 366 days. A start outside 1899..2099 adds nothing, because local.date does not change
  // inside the loop. Days outside from..to are skipped but still counted.
  for (int i = 0; i < days && i < 366; ++i) {
    if (!InCalendarYears(local.date)) break;
    const Date day = quilto::AddDays(local.date, i);
    if (DayNumber(day) < DayNumber(from) || DayNumber(day) > DayNumber(to)) continue;
    out.push_back(Occurrence{day, local.hour, local.minute, id, lines});
  }
}

}  // namespace

CalendarItem ParseCalendarItem(const std::string& bytes, const std::string& path, const Date& from,
                               const Date& to) {
  const Component root = Parse(bytes, path);
  const std::vector<icalcomponent*> events = Events(root.get());
  CalendarItem item;
  // The UID comes from the first event, which is the series when there is one; an item without a
  // UID is refused.
  const char* uid = icalcomponent_get_uid(events.front());
  item.uid = uid ? uid : "";
  if (item.uid.empty()) throw ExchangeError(path, 0, "has an event without a UID");

  icalcomponent* series = events.front();
  // Overrides are keyed by the text of their RECURRENCE-ID, which the expansion below looks up
  // with each occurrence's IdOf.
  std::map<std::string, icalcomponent*> overrides;
  for (icalcomponent* e : events) {
    if (icalcomponent_get_first_property(e, ICAL_RECURRENCEID_PROPERTY)) {
      overrides[IdOf(icalcomponent_get_recurrenceid(e))] = e;
    }
  }
  icalproperty* rule = icalcomponent_get_first_property(series, ICAL_RRULE_PROPERTY);
  const bool is_series = !icalcomponent_get_first_property(series, ICAL_RECURRENCEID_PROPERTY);
  const icaltimetype start = icalcomponent_get_dtstart(series);
  if (icaltime_is_null_time(start)) throw ExchangeError(path, 0, "has an event without a start");

  // Without a rule, or when the item holds only overrides, every event counts once from its own
  // start: the plain event with an empty id, each override with its RECURRENCE-ID.
  if (!rule || !is_series) {
    for (icalcomponent* e : events) {
      const bool is_override = icalcomponent_get_first_property(e, ICAL_RECURRENCEID_PROPERTY);
      AddDays(e, icalcomponent_get_dtstart(e),
              is_override ? IdOf(icalcomponent_get_recurrenceid(e)) : std::string(), from, to,
              item.occurrences);
    }
  } else {
    item.repeats = true;
    std::vector<std::string> excluded;
    for (icalproperty* p = icalcomponent_get_first_property(series, ICAL_EXDATE_PROPERTY); p;
         p = icalcomponent_get_next_property(series, ICAL_EXDATE_PROPERTY)) {
      excluded.push_back(IdOf(icalproperty_get_exdate(p)));
    }
    std::unique_ptr<icalrecur_iterator, RecurFree> it(
        icalrecur_iterator_new(icalproperty_get_rrule(rule), start));
    if (!it) throw ExchangeError(path, 0, "has a repetition rule that cannot be followed");
    // Start a little before the window: a zone can move an occurrence across midnight.
    icaltimetype window_start = DateValue(quilto::AddDays(from, -1));
    // For a timed series the window start becomes a DATE-TIME at midnight of the day before
    // `from`, in the series' zone, so the comparison and the iterator see the same kind of time as
    // DTSTART.
    if (!start.is_date) {
      window_start.is_date = 0;
      window_start.zone = start.zone;
    }
    // The iterator skips ahead only when the window opens after the series starts; otherwise it
    // runs from DTSTART.
    if (icaltime_compare(window_start, start) > 0)
      icalrecur_iterator_set_start(it.get(), window_start);
    // At most kMostOccurrences steps, ending early at the rule's end or at the first occurrence
    // whose local date is past `to` or outside 1899..2099.
    for (int n = 0; n < kMostOccurrences; ++n) {
      icaltimetype t = icalrecur_iterator_next(it.get());
      if (icaltime_is_null_time(t)) break;
      // The iterator's times are given the series' zone, so ToLocal converts from that zone and
      // IdOf writes them the way the series' RECURRENCE-IDs and EXDATEs are written.
      t.zone = start.zone;
      const Local local = ToLocal(t);
      if (DayNumber(local.date) > DayNumber(to) || !InCalendarYears(local.date)) break;
      const std::string id = IdOf(t);
      if (std::find(excluded.begin(), excluded.end(), id) != excluded.end()) continue;
      // An overridden occurrence takes the override's text and start but keeps the id of the slot
      // it replaces.
      const auto over = overrides.find(id);
      AddDays(over != overrides.end() ? over->second : series,
              over != overrides.end() ? icalcomponent_get_dtstart(over->second) : t, id, from, to,
              item.occurrences);
    }
  }
  // Sorted by day only, so occurrences on the same day keep the order they were added in.
  std::stable_sort(item.occurrences.begin(), item.occurrences.end(),
                   [](const Occurrence& a, const Occurrence& b) {
                     return DayNumber(a.date) < DayNumber(b.date);
                   });
  return item;
}

// A one-event calendar for a new item; hour −1 gives an all-day event.
std::string NewCalendarItem(const std::string& uid, const Date& date, int hour,
                            const std::vector<std::string>& lines, std::time_t now) {
  const Component calendar(NewCalendar());
  AddEvent(calendar.get(), uid, date, hour,
           icaltime_from_timet_with_zone(now, 0, icaltimezone_get_utc_timezone()), lines);
  return AsText(calendar.get());
}

// A weekly event starting in the first week of 2024 and repeating on that weekday without end.
std::string NewWeeklyItem(const std::string& uid, int weekday, int hour,
                          const std::vector<std::string>& lines, std::time_t now) {
  const Component calendar(NewCalendar());
  AddWeeklyEvent(calendar.get(), uid, weekday, hour,
                 icaltime_from_timet_with_zone(now, 0, icaltimezone_get_utc_timezone()), lines);
  return AsText(calendar.get());
}

namespace {

// Removing a property only detaches it from the event, so each one is freed afterwards.
void RemoveAll(icalcomponent* event, std::initializer_list<icalproperty_kind> kinds) {
  for (icalproperty_kind kind : kinds) {
    while (icalproperty* p = icalcomponent_get_first_property(event, kind)) {
      icalcomponent_remove_property(event, p);
      icalproperty_free(p);
    }
  }
}

// DTSTAMP and LAST-MODIFIED say `now`.
void Restamp(icalcomponent* event, std::time_t now) {
  RemoveAll(event, {ICAL_DTSTAMP_PROPERTY, ICAL_LASTMODIFIED_PROPERTY});
  const icaltimetype stamp = icaltime_from_timet_with_zone(now, 0, icaltimezone_get_utc_timezone());
  icalcomponent_add_property(event, icalproperty_new_dtstamp(stamp));
  icalcomponent_add_property(event, icalproperty_new_lastmodified(stamp));
}

// Unlike AddEvent, the first line keeps its leading blanks. SEQUENCE is raised by one (2 to 3,
// say) only when the event already has one; none is added.
void SetText(icalcomponent* event, const std::vector<std::string>& lines, std::time_t now) {
  RemoveAll(event, {ICAL_SUMMARY_PROPERTY, ICAL_DESCRIPTION_PROPERTY});
  Restamp(event, now);
  icalcomponent_add_property(event,
                             icalproperty_new_summary(lines.empty() ? "" : lines[0].c_str()));
  if (lines.size() > 1) {
    std::string description;
    for (std::size_t i = 1; i < lines.size(); ++i) description += (i > 1 ? "\n" : "") + lines[i];
    icalcomponent_add_property(event, icalproperty_new_description(description.c_str()));
  }
  icalproperty* sequence = icalcomponent_get_first_property(event, ICAL_SEQUENCE_PROPERTY);
  if (sequence) {
    icalproperty_set_sequence(sequence, icalproperty_get_sequence(sequence) + 1);
  }
}

// "RECURRENCE-ID;TZID=Europe/Paris:20261214T090000" for an occurrence of `series`.
std::string TimeProperty(icalcomponent* series, const std::string& name, const std::string& id) {
  icalproperty* start = icalcomponent_get_first_property(series, ICAL_DTSTART_PROPERTY);
  std::string text = name;
  // An id without 'T' is a date, so the property is marked VALUE=DATE. A TZID on the series'
  // DTSTART is copied, so the time reads in the same zone.
  if (id.find('T') == std::string::npos) text += ";VALUE=DATE";
  if (icalparameter* tz = icalproperty_get_first_parameter(start, ICAL_TZID_PARAMETER)) {
    text += std::string(";TZID=") + icalparameter_get_tzid(tz);
  }
  return text + ":" + id;
}

// Returns the first event whose RECURRENCE-ID, written as IdOf writes it, equals `id`, or null
// when there is none.
icalcomponent* FindOverride(icalcomponent* root, const std::string& id) {
  for (icalcomponent* e : Events(root)) {
    if (icalcomponent_get_first_property(e, ICAL_RECURRENCEID_PROPERTY) &&
        IdOf(icalcomponent_get_recurrenceid(e)) == id) {
      return e;
    }
  }
  return nullptr;
}

}  // namespace

namespace {

// The event to change for one occurrence: the event itself for one that does not repeat ("" id),
// else the occurrence's override, added as a copy of the series when it has none (same
// properties, no repetition), so that the series stays as it is.
icalcomponent* OccurrenceEvent(icalcomponent* root, const std::string& recurrence_id) {
  icalcomponent* series = Events(root).front();
  if (recurrence_id.empty()) return series;
  if (icalcomponent* over = FindOverride(root, recurrence_id)) return over;
  // The clone loses its rule and its times. RECURRENCE-ID and DTSTART then both get the
  // occurrence's id, so the override starts where the occurrence did.
  icalcomponent* target = icalcomponent_new_clone(series);
  for (icalproperty_kind kind :
       {ICAL_RRULE_PROPERTY, ICAL_RDATE_PROPERTY, ICAL_EXDATE_PROPERTY, ICAL_DTSTART_PROPERTY,
        ICAL_DTEND_PROPERTY, ICAL_DURATION_PROPERTY}) {
    while (icalproperty* p = icalcomponent_get_first_property(target, kind)) {
      icalcomponent_remove_property(target, p);
      icalproperty_free(p);
    }
  }
  icalcomponent_add_property(
      target,
      icalproperty_new_from_string(TimeProperty(series, "RECURRENCE-ID", recurrence_id).c_str()));
  icalcomponent_add_property(
      target, icalproperty_new_from_string(TimeProperty(series, "DTSTART", recurrence_id).c_str()));
  const icaltimetype start = icalcomponent_get_dtstart(series);
  const icaltimetype end = icalcomponent_get_dtend(series);
  // The series' length, DTEND minus DTSTART, becomes the override's DURATION, so an edited or
  // moved occurrence keeps its length.
  if (!icaltime_is_null_time(end)) {
    icalcomponent_add_property(target, icalproperty_new_duration(icaltime_subtract(end, start)));
  }
  if (icalcomponent_isa(root) == ICAL_VCALENDAR_COMPONENT) {
    icalcomponent_add_component(root, target);
  }
  return target;
}

// A time `seconds` later in its own kind of time: a floating one on the clock as written, a
// time in UTC or in a zone as that moment later, written in UTC or that zone again.
icaltimetype Later(icaltimetype t, long seconds) {
  if (t.zone == nullptr && !icaltime_is_utc(t)) {
    return icaltime_add(t, icaldurationtype_from_int(static_cast<int>(seconds)));
  }
  const icaltimezone* zone = t.zone ? t.zone : icaltimezone_get_utc_timezone();
  // A zoned or UTC time goes through a time_t, so a move across a change of summer time keeps the
  // real interval rather than the clock reading.
  const std::time_t when = icaltime_as_timet_with_zone(t, zone) + seconds;
  icaltimetype later = icaltime_from_timet_with_zone(when, 0, zone);
  later.zone = zone;  // converted into the zone, but not marked as in it
  return later;
}

// Only an existing property gets the new value; an event without one is left as it is. The value
// is a DATE or a DATE-TIME, matching t.
void SetTime(icalcomponent* event, icalproperty_kind kind, icaltimetype t) {
  icalproperty* p = icalcomponent_get_first_property(event, kind);
  if (!p) return;
  // The TZID parameter stays: the time is written in the zone it names.
  icalproperty_set_value(p, t.is_date ? icalvalue_new_date(t) : icalvalue_new_datetime(t));
}

// The same stamping as SetText: DTSTAMP and LAST-MODIFIED are set to now, and SEQUENCE is raised
// when present.
void Stamp(icalcomponent* event, std::time_t now) {
  Restamp(event, now);
  if (icalproperty* sequence = icalcomponent_get_first_property(event, ICAL_SEQUENCE_PROPERTY)) {
    icalproperty_set_sequence(sequence, icalproperty_get_sequence(sequence) + 1);
  }
}

}  // namespace

// Parse errors name the file "item". Only this occurrence's text changes; the whole item comes
// back with its other events as they were.
std::string EditOccurrence(const std::string& bytes, const std::string& recurrence_id,
                           const std::vector<std::string>& lines, std::time_t now) {
  const Component root = Parse(bytes, "item");
  SetText(OccurrenceEvent(root.get(), recurrence_id), lines, now);
  return AsText(root.get());
}

std::string MoveOccurrence(const std::string& bytes, const std::string& recurrence_id,
                           const Date& date, int hour, std::time_t now) {
  const Component root = Parse(bytes, "item");
  icalcomponent* event = OccurrenceEvent(root.get(), recurrence_id);
  const icaltimetype start = icalcomponent_get_dtstart(event);
  // Without a start there is nothing to move, so the bytes come back unchanged.
  if (icaltime_is_null_time(start)) return bytes;
  // DTEND (or DURATION, which needs nothing) goes with the start, so the length stays.
  const icaltimetype end = icalcomponent_get_first_property(event, ICAL_DTEND_PROPERTY)
                               ? icalcomponent_get_dtend(event)
                               : icaltime_null_time();
  // An all-day event moves by whole days and `hour` is not used: DTSTART 20261214 moved to 16
  // December shifts by 2 days, and its DTEND with it.
  if (start.is_date) {
    const int days = DayNumber(date) - DayNumber(Date{start.year, start.month, start.day});
    icaltimetype moved = start;
    icaltime_adjust(&moved, days, 0, 0, 0);
    SetTime(event, ICAL_DTSTART_PROPERTY, moved);
    if (!icaltime_is_null_time(end)) {
      icaltimetype moved_end = end;
      icaltime_adjust(&moved_end, days, 0, 0, 0);
      SetTime(event, ICAL_DTEND_PROPERTY, moved_end);
    }
  } else {
    // How far the start moves so that the user's clock shows `hour` on `date`, its minutes
    // kept: on the clock for a floating time, in real time for a zoned or UTC one.
    const Local was = ToLocal(start);
    long seconds = 0;
    if (start.zone == nullptr && !icaltime_is_utc(start)) {
      // Floating example: 9:30 on 14 December moved to 16 December at hour 14 is 2 × 86400 + 5 ×
      // 3600 = 190800 seconds later, which is 14:30 on the 16th.
      seconds = (DayNumber(date) - DayNumber(was.date)) * 86400L + (hour - was.hour) * 3600L;
    } else {
      std::tm tm{};
      tm.tm_year = date.year - 1900;
      tm.tm_mon = date.month - 1;
      tm.tm_mday = date.day;
      tm.tm_hour = hour;
      tm.tm_min = was.minute;
      // mktime reads the target in the machine's zone (the user's clock) and decides summer time
      // itself. The difference from the start's real moment is how far the event moves.
      tm.tm_isdst = -1;
      const icaltimezone* zone = start.zone ? start.zone : icaltimezone_get_utc_timezone();
      seconds = static_cast<long>(std::mktime(&tm) - icaltime_as_timet_with_zone(start, zone));
    }
    // Later writes the result back in the start's own zone, or in UTC, and the end moves by the
    // same number of seconds.
    SetTime(event, ICAL_DTSTART_PROPERTY, Later(start, seconds));
    if (!icaltime_is_null_time(end)) SetTime(event, ICAL_DTEND_PROPERTY, Later(end, seconds));
  }
  Stamp(event, now);
  return AsText(root.get());
}

std::vector<std::pair<Date, Date>> DaysLeft(const std::string& bytes,
                                            const std::vector<Date>& cleared) {
  const Component root = Parse(bytes, "item");
  icalcomponent* event = Events(root.get()).front();
  const icaltimetype start = icalcomponent_get_dtstart(event);
  const icaltimetype end = icalcomponent_get_dtend(event);
  std::vector<std::pair<Date, Date>> parts;
  // Only an all-day first event with a DATE DTEND has days to split; for anything else the result
  // is empty.
  if (!start.is_date || icaltime_is_null_time(end) || !end.is_date) return parts;
  const int first = DayNumber(Date{start.year, start.month, start.day});
  const int last = DayNumber(Date{end.year, end.month, end.day}) - 1;
  std::vector<int> gone;
  for (const Date& d : cleared) gone.push_back(DayNumber(d));
  // Runs of consecutive days not cleared: days 14..17 with the 15th cleared give (14, 14) and (16,
  // 17). With every day cleared, the result is empty.
  for (int day = first; day <= last; ++day) {
    if (std::find(gone.begin(), gone.end(), day) != gone.end()) continue;
    if (!parts.empty() && DayNumber(parts.back().second) == day - 1) {
      parts.back().second = DateOfDayNumber(day);
    } else {
      parts.push_back({DateOfDayNumber(day), DateOfDayNumber(day)});
    }
  }
  return parts;
}

std::string SetDays(const std::string& bytes, const Date& first, const Date& last,
                    const std::string& uid, std::time_t now) {
  const Component root = Parse(bytes, "item");
  icalcomponent* event = Events(root.get()).front();
  // DTSTART becomes `first` through SetTime, so only when the event already has one. A non-empty
  // uid replaces the event's UID.
  SetTime(event, ICAL_DTSTART_PROPERTY, DateValue(first));
  // The end as DTEND, the day after the last, whether it was DTEND or DURATION.
  while (icalproperty* p = icalcomponent_get_first_property(event, ICAL_DURATION_PROPERTY)) {
    icalcomponent_remove_property(event, p);
    icalproperty_free(p);
  }
  // DTEND is exclusive, so it is the day after `last`. It is added when the event had a DURATION
  // or no end.
  const icaltimetype end = DateValue(quilto::AddDays(last, 1));
  if (icalcomponent_get_first_property(event, ICAL_DTEND_PROPERTY)) {
    SetTime(event, ICAL_DTEND_PROPERTY, end);
  } else {
    icalcomponent_add_property(event, icalproperty_new_dtend(end));
  }
  if (!uid.empty()) icalcomponent_set_uid(event, uid.c_str());
  Stamp(event, now);
  return AsText(root.get());
}

std::string ClearOccurrence(const std::string& bytes, const std::string& recurrence_id,
                            std::time_t now) {
  const Component root = Parse(bytes, "item");
  icalcomponent* series = Events(root.get()).front();
  // Any override of this occurrence is detached and freed, so its edits go with it.
  if (icalcomponent* over = FindOverride(root.get(), recurrence_id)) {
    icalcomponent_remove_component(root.get(), over);
    icalcomponent_free(over);
  }
  // The EXDATE is written in the series' form (VALUE=DATE or TZID), so it reads back as the same
  // kind of time as the occurrences.
  icalcomponent_add_property(
      series, icalproperty_new_from_string(TimeProperty(series, "EXDATE", recurrence_id).c_str()));
  const icaltimetype stamp = icaltime_from_timet_with_zone(now, 0, icaltimezone_get_utc_timezone());
  // Only DTSTAMP is renewed here; LAST-MODIFIED and SEQUENCE stay as they were.
  while (icalproperty* p = icalcomponent_get_first_property(series, ICAL_DTSTAMP_PROPERTY)) {
    icalcomponent_remove_property(series, p);
    icalproperty_free(p);
  }
  icalcomponent_add_property(series, icalproperty_new_dtstamp(stamp));
  return AsText(root.get());
}

}  // namespace quilto::exchange
