/*
 * Checks FormatCalendar's iCalendar text by parsing it back with libical. SampleDays builds two
 * days: one with month notes and two hourly rows, and one with a single hourly row. ParseEvents
 * turns each VEVENT into a ParsedEvent keyed by its UID. The expected UIDs are built from the date
 * and either "day" or "rowN", not from the text, so editing a note keeps its UID.
 */
#include "exchange/calendar_out.h"

#include <gtest/gtest.h>
#include <libical/ical.h>

#include <map>

#include "exchange/ics/calendar_file.h"

namespace quilto::exchange {
namespace {

// Each time field holds the string libical produces for it: a bare date for all-day items, or a
// local time with no zone.
struct ParsedEvent {
  std::string summary, description, start, end;
};

// Parses with libical and returns the events by UID, each time as libical writes it back.
std::map<std::string, ParsedEvent> ParseEvents(const std::string& text) {
  std::map<std::string, ParsedEvent> events;
  // When libical cannot parse the text, the failed expectation is recorded and an empty map comes
  // back, so later lookups fail instead of crashing.
  icalcomponent* calendar = icalparser_parse_string(text.c_str());
  EXPECT_NE(calendar, nullptr);
  if (!calendar) return events;
  EXPECT_EQ(icalcomponent_count_errors(calendar), 0);
  for (icalcomponent* e = icalcomponent_get_first_component(calendar, ICAL_VEVENT_COMPONENT); e;
       e = icalcomponent_get_next_component(calendar, ICAL_VEVENT_COMPONENT)) {
    ParsedEvent p;
    // libical gives no string when the property is absent, and that case becomes an empty field.
    p.summary = icalcomponent_get_summary(e) ? icalcomponent_get_summary(e) : "";
    p.description = icalcomponent_get_description(e) ? icalcomponent_get_description(e) : "";
    p.start = icaltime_as_ical_string(icalcomponent_get_dtstart(e));
    p.end = icaltime_as_ical_string(icalcomponent_get_dtend(e));
    // A repeated UID would overwrite the earlier event, so the size check also catches duplicate
    // UIDs.
    events[icalcomponent_get_uid(e)] = p;
  }
  // All strings are copied into the map before the component tree is freed.
  icalcomponent_free(calendar);
  return events;
}

std::vector<DayNotes> SampleDays() {
  DayNotes day;
  day.date = Date{2026, 12, 14};
  // The second line has two leading blanks and byte 0x81, which appears in the output as the UTF-8
  // for ü.
  day.notes = {"Dentist, 3pm; bring card", "  second line \x81"};
  // Planner rows 1 and 10 appear in the output as 08:00 and 13:00.
  day.hours = {HourNote{1, {"Call Bob"}}, HourNote{10, {"Lunch", "with Ann"}}};
  DayNotes last;
  last.date = Date{2026, 12, 31};
  last.hours = {HourNote{18, {"Party"}}};
  return {day, last};
}

TEST(CalendarOutTest, LibicalReadsTheDaysBackAsEvents) {
  const std::string text = FormatCalendar(SampleDays(), DefaultPlannerHours(), 1'800'000'000);
  EXPECT_NE(text.find("VERSION:2.0\r\n"), std::string::npos);
  const auto events = ParseEvents(text);
  // The result is one all-day event for the 14th's notes plus three row events. The 31st has no
  // notes, so it gets no day event.
  ASSERT_EQ(events.size(), 4u);
  const ParsedEvent& day = events.at("20261214-day@quilto");
  EXPECT_EQ(day.summary, "Dentist, 3pm; bring card");
  // Written with its indent; libical's reader drops leading blanks.
  EXPECT_NE(text.find("DESCRIPTION:  second line \xC3\xBC\r\n"), std::string::npos);
  EXPECT_EQ(day.start, "20261214");
  EXPECT_EQ(day.end, "20261215");
  const ParsedEvent& call = events.at("20261214-row1@quilto");
  EXPECT_EQ(call.summary, "Call Bob");
  EXPECT_EQ(call.start, "20261214T080000");  // floating local time: no zone, no Z
  EXPECT_EQ(call.end, "20261214T090000");
  const ParsedEvent& lunch = events.at("20261214-row10@quilto");
  // Row 10 starts at 13:00 and row 1 runs for an hour, from 08:00 to 09:00.
  EXPECT_EQ(lunch.start, "20261214T130000");  // the planner's " 1:00" after 12 is 1 pm
  EXPECT_EQ(lunch.description, "with Ann");
  EXPECT_EQ(events.at("20261231-row18@quilto").end, "20261231T180000");
}

TEST(CalendarOutTest, AChangedNoteKeepsItsUid) {
  std::vector<DayNotes> days = SampleDays();
  // Both outputs are built with the same timestamp argument, so only the text changes between
  // them.
  const auto before = ParseEvents(FormatCalendar(days, DefaultPlannerHours(), 0));
  days[0].notes = {"Dentist moved"};
  days[0].hours[0].lines = {"Call Bob later"};
  const auto after = ParseEvents(FormatCalendar(days, DefaultPlannerHours(), 0));
  ASSERT_EQ(after.size(), before.size());
  for (const auto& [uid, event] : before) EXPECT_EQ(after.count(uid), 1u) << uid;
  EXPECT_EQ(after.at("20261214-day@quilto").summary, "Dentist moved");
}

}  // namespace
}  // namespace quilto::exchange
