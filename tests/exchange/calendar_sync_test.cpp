// The calendar sync against an in-memory calendar and a real vdir folder: what goes where,
// what a lossy view writes back, and what it refuses to do.
#include "exchange/ics/calendar_sync.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <sstream>

#include "exchange/contacts_sync.h"
#include "exchange/ics/calendar_item.h"
#include "exchange/vdir.h"
#include "support/scratch_dir.h"

namespace quilto::exchange {
namespace {

using quilto::test::ReadFileBytes;
using quilto::test::WriteFileBytes;

// The month notes show 10 columns and 4 lines of a day; the planner has the default hours
// (8 to 5, two rows for each hour after 8) and shows 2 lines per row.
class MemoryCalendar : public CalendarData {
 public:
  SlotTexts Read(const Date&, const Date&) override { return slots; }
  int Columns(const Slot& s) const override { return s.day < 0 ? 13 : s.row == 0 ? 10 : 69; }
  int Lines(const Slot& s) const override { return s.row == 0 ? 4 : 2; }
  int RowOfHour(int hour) const override {
    for (int row = 1; row <= 18; ++row) {
      if (HourOfRow(row) == hour) return row;
    }
    return 0;
  }
  int HourOfRow(int row) const override { return row == 1 ? 8 : 8 + row / 2; }
  void Write(const SlotTexts& changed) override {
    ++writes;
    for (const auto& [slot, lines] : changed) {
      if (lines.empty()) {
        slots.erase(slot);
      } else {
        slots[slot] = lines;
      }
    }
  }
  SlotTexts slots;
  int writes = 0;
};

constexpr Date kToday{2026, 12, 14};

Slot Day(const Date& d) { return Slot{DayNumber(d), 0}; }
Slot Row(const Date& d, int row) { return Slot{DayNumber(d), row}; }

std::string Event(const std::string& uid, const std::string& body) {
  return "BEGIN:VCALENDAR\r\nVERSION:2.0\r\nPRODID:-//test//EN\r\nBEGIN:VEVENT\r\nUID:" + uid +
         "\r\nDTSTAMP:20261201T000000Z\r\n" + body + "END:VEVENT\r\nEND:VCALENDAR\r\n";
}

class CalendarSyncTest : public ::testing::Test {
 protected:
  CalendarSyncTest() {
    setenv("TZ", "Europe/Paris", 1);
    tzset();
    std::filesystem::create_directories("vdir");
  }
  ~CalendarSyncTest() override {
    unsetenv("TZ");
    tzset();
  }
  int Sync(bool allow_empty = false) {
    CalendarSync sync;
    sync.folder = folder_;
    sync.state_file = "calendar.state";
    sync.today = today_;
    sync.now = 1797000000;
    sync.allow_empty = allow_empty;
    std::ostringstream out, err;
    const int status = SyncCalendarFolder(sync, cal_, out, err);
    out_ = out.str();
    err_ = err.str();
    return status;
  }
  std::vector<std::string> Files() {
    std::vector<std::string> names;
    for (const VdirEntry& e : Vdir(folder_, ".ics").List()) names.push_back(e.name);
    return names;
  }
  std::string File(const std::string& name) { return ReadFileBytes("vdir/" + name); }
  void Put(const std::string& name, const std::string& bytes) {
    WriteFileBytes("vdir/" + name, bytes);
  }

  quilto::test::ScratchDir dir_;
  std::string folder_ = (std::filesystem::current_path() / "vdir").string();
  MemoryCalendar cal_;
  Date today_ = kToday;
  std::string out_, err_;
};

TEST_F(CalendarSyncTest, QuiltosTextGoesOutWithTheExportsUidsAndANoOpWritesNothing) {
  cal_.slots[Day({2026, 12, 15})] = {"Dentist", "bring card"};
  cal_.slots[Row({2026, 12, 16}, 4)] = {"Call Bob"};
  ASSERT_EQ(Sync(), 0) << err_;
  ASSERT_EQ(Files(),
            (std::vector<std::string>{"20261215-day@quilto.ics", "20261216-row4@quilto.ics"}));
  const std::string day = File("20261215-day@quilto.ics");
  EXPECT_NE(day.find("DTSTART;VALUE=DATE:20261215"), std::string::npos) << day;
  EXPECT_NE(day.find("DTEND;VALUE=DATE:20261216"), std::string::npos) << day;
  EXPECT_NE(day.find("SUMMARY:Dentist"), std::string::npos) << day;
  EXPECT_NE(day.find("DESCRIPTION:bring card"), std::string::npos) << day;
  const std::string row = File("20261216-row4@quilto.ics");
  EXPECT_NE(row.find("DTSTART:20261216T100000\r"), std::string::npos) << row;

  const auto stamp = std::filesystem::last_write_time("vdir/20261215-day@quilto.ics");
  ASSERT_EQ(Sync(), 0) << err_;
  EXPECT_EQ(cal_.writes, 0);
  EXPECT_EQ(std::filesystem::last_write_time("vdir/20261215-day@quilto.ics"), stamp);
  EXPECT_NE(out_.find("0 items to Quilto, 0 to the folder, 0 deleted"), std::string::npos) << out_;
}

TEST_F(CalendarSyncTest, FolderItemsShowAsTheNearestThingQuiltoHas) {
  Put("a.ics", Event("a",
                     "DTSTART;VALUE=DATE:20261220\r\nDTEND;VALUE=DATE:20261222\r\n"
                     "SUMMARY:Trip\r\n"));
  // 09:30 UTC is 10:30 in Paris in winter.
  Put("b.ics", Event("b",
                     "DTSTART:20261221T093000Z\r\nDTEND:20261221T103000Z\r\n"
                     "SUMMARY:Standup\r\nBEGIN:VALARM\r\nACTION:DISPLAY\r\nTRIGGER:-PT5M\r\n"
                     "END:VALARM\r\n"));
  Put("c.ics", Event("c",
                     "DTSTART;TZID=America/New_York:20261222T080000\r\n"
                     "SUMMARY:Call NY\r\n"));
  Put("d.ics", Event("d", "DTSTART:20261222T220000\r\nSUMMARY:Too late\r\n"));
  ASSERT_EQ(Sync(), 0) << err_;
  EXPECT_EQ(cal_.slots[Day({2026, 12, 20})], (std::vector<std::string>{"Trip"}));
  EXPECT_EQ(cal_.slots[Day({2026, 12, 21})], (std::vector<std::string>{"Trip"}));
  EXPECT_EQ(cal_.slots.count(Day({2026, 12, 22})), 0u);
  EXPECT_EQ(cal_.slots[Row({2026, 12, 21}, cal_.RowOfHour(10))],
            (std::vector<std::string>{"10:30 Standup"}));
  EXPECT_EQ(cal_.slots[Row({2026, 12, 22}, cal_.RowOfHour(14))],
            (std::vector<std::string>{"Call NY"}));
  EXPECT_NE(err_.find("Too late"), std::string::npos) << err_;
  // Left out is not deleted: it stays in the folder on the next sync.
  ASSERT_EQ(Sync(), 0) << err_;
  EXPECT_EQ(Files().size(), 4u);
}

TEST_F(CalendarSyncTest, AnEditChangesOnlyTheLinesTypedAndKeepsTheRest) {
  Put("m.ics", Event("m",
                     "DTSTART:20261218T090000\r\nDTEND:20261218T100000\r\n"
                     "SUMMARY:Meeting with J\xC3\xBCrgen \xE2\x98\x83\r\n"
                     "DESCRIPTION:Room 5\\nAgenda: budget\\nthird line never shown\r\n"
                     "ATTENDEE:mailto:j@example.org\r\nLOCATION:Berlin\r\n"));
  ASSERT_EQ(Sync(), 0) << err_;
  const Slot slot = Row({2026, 12, 18}, cal_.RowOfHour(9));
  ASSERT_EQ(cal_.slots[slot], (std::vector<std::string>{"Meeting with J\x81rgen ?", "Room 5"}));
  cal_.slots[slot][1] = "Room 7";
  ASSERT_EQ(Sync(), 0) << err_;
  const std::string item = File("m.ics");
  EXPECT_NE(item.find("SUMMARY:Meeting with J\xC3\xBCrgen \xE2\x98\x83"), std::string::npos)
      << item;
  EXPECT_NE(item.find("DESCRIPTION:Room 7\\nAgenda: budget\\nthird line never shown"),
            std::string::npos)
      << item;
  EXPECT_NE(item.find("ATTENDEE:mailto:j@example.org"), std::string::npos) << item;
  EXPECT_NE(item.find("DTSTART:20261218T090000"), std::string::npos) << item;
  EXPECT_EQ(Files().size(), 1u);
}

TEST_F(CalendarSyncTest, ARepeatingEventIsShownInTheWindowAndEditedOccurrenceByOccurrence) {
  Put("w.ics", Event("w",
                     "DTSTART:20261201T090000\r\nDTEND:20261201T100000\r\n"
                     "RRULE:FREQ=WEEKLY;BYDAY=TU\r\nSUMMARY:Yoga\r\n"));
  ASSERT_EQ(Sync(), 0) << err_;
  const int row = cal_.RowOfHour(9);
  int shown = 0;
  for (const auto& [slot, lines] : cal_.slots) shown += slot.row == row && lines[0] == "Yoga";
  // Every Tuesday from 1 December 2026 to the window's end a year after today.
  EXPECT_EQ(shown, 55);
  EXPECT_EQ(cal_.slots.count(Row({2026, 11, 24}, row)), 0u);

  cal_.slots.erase(Row({2026, 12, 15}, row));
  cal_.slots[Row({2026, 12, 22}, row)] = {"Yoga in the park"};
  ASSERT_EQ(Sync(), 0) << err_;
  const std::string item = File("w.ics");
  EXPECT_NE(item.find("EXDATE:20261215T090000"), std::string::npos) << item;
  EXPECT_NE(item.find("RECURRENCE-ID:20261222T090000"), std::string::npos) << item;
  EXPECT_NE(item.find("SUMMARY:Yoga in the park"), std::string::npos) << item;
  EXPECT_NE(item.find("RRULE:FREQ=WEEKLY;BYDAY=TU"), std::string::npos) << item;
  // Read back from the folder, the changes stay as made.
  ASSERT_EQ(Sync(), 0) << err_;
  EXPECT_EQ(cal_.slots.count(Row({2026, 12, 15}, row)), 0u);
  EXPECT_EQ(cal_.slots[Row({2026, 12, 22}, row)], (std::vector<std::string>{"Yoga in the park"}));
  EXPECT_EQ(cal_.slots[Row({2026, 12, 29}, row)], (std::vector<std::string>{"Yoga"}));

  // A week later the window reaches one Tuesday further, though the file has not changed.
  EXPECT_EQ(cal_.slots.count(Row({2027, 12, 21}, row)), 0u);
  today_ = AddDays(kToday, 7);
  ASSERT_EQ(Sync(), 0) << err_;
  EXPECT_EQ(cal_.slots[Row({2027, 12, 21}, row)], (std::vector<std::string>{"Yoga"}));
}

TEST_F(CalendarSyncTest, TheWeeklyScheduleGoesOutAsWeeklyEventsAndComesBackToTheSchedule) {
  const Slot tuesday_ten{-2, cal_.RowOfHour(10)};
  cal_.slots[tuesday_ten] = {"Team meeting"};
  ASSERT_EQ(Sync(), 0) << err_;
  const std::string name = "week-TUE-row" + std::to_string(tuesday_ten.row) + "@quilto.ics";
  ASSERT_EQ(Files(), (std::vector<std::string>{name}));
  std::string item = File(name);
  EXPECT_NE(item.find("RRULE:FREQ=WEEKLY;BYDAY=TU"), std::string::npos) << item;
  EXPECT_NE(item.find("DTSTART:20240102T100000"), std::string::npos) << item;
  // Not spread into the planner.
  EXPECT_EQ(cal_.slots.size(), 1u);

  item.replace(item.find("Team meeting"), 12, "Team sync");
  Put(name, item);
  ASSERT_EQ(Sync(), 0) << err_;
  EXPECT_EQ(cal_.slots[tuesday_ten], (std::vector<std::string>{"Team sync"}));
  EXPECT_EQ(cal_.slots.size(), 1u);

  cal_.slots.clear();
  ASSERT_EQ(Sync(true), 0) << err_;
  EXPECT_TRUE(Files().empty());
}

TEST_F(CalendarSyncTest, EditsDeletionsAndAConflict) {
  cal_.slots[Day({2026, 12, 15})] = {"One"};
  cal_.slots[Day({2026, 12, 16})] = {"Two"};
  cal_.slots[Day({2026, 12, 17})] = {"Three"};
  cal_.slots[Day({2026, 12, 18})] = {"Four"};
  cal_.slots[Day({2026, 12, 19})] = {"Five"};
  ASSERT_EQ(Sync(), 0) << err_;
  // Deleted here; deleted there; edited there; edited on both sides.
  cal_.slots.erase(Day({2026, 12, 15}));
  std::filesystem::remove("vdir/20261216-day@quilto.ics");
  std::string three = File("20261217-day@quilto.ics");
  three.replace(three.find("Three"), 5, "Drei");
  Put("20261217-day@quilto.ics", three);
  std::string four = File("20261218-day@quilto.ics");
  four.replace(four.find("Four"), 4, "Vier");
  Put("20261218-day@quilto.ics", four);
  cal_.slots[Day({2026, 12, 18})] = {"Quatre"};
  ASSERT_EQ(Sync(), 0) << err_;
  EXPECT_EQ(cal_.slots.count(Day({2026, 12, 15})), 0u);
  EXPECT_EQ(cal_.slots.count(Day({2026, 12, 16})), 0u);
  EXPECT_EQ(cal_.slots[Day({2026, 12, 17})], (std::vector<std::string>{"Drei"}));
  EXPECT_EQ(cal_.slots[Day({2026, 12, 18})], (std::vector<std::string>{"Conflict:", "Vier"}));
  EXPECT_NE(err_.find("conflict"), std::string::npos) << err_;
  EXPECT_EQ(Files(),
            (std::vector<std::string>{"20261217-day@quilto.ics", "20261218-day-2@quilto.ics",
                                      "20261218-day@quilto.ics", "20261219-day@quilto.ics"}));
  EXPECT_NE(File("20261218-day-2@quilto.ics").find("SUMMARY:Conflict: Quatre"), std::string::npos);
  // Settled: nothing more to do.
  ASSERT_EQ(Sync(), 0) << err_;
  EXPECT_EQ(Files().size(), 4u);
  EXPECT_NE(out_.find("0 items to Quilto, 0 to the folder, 0 deleted"), std::string::npos) << out_;
}

TEST_F(CalendarSyncTest, AFirstSyncOfTwoFullSidesCopiesNothing) {
  cal_.slots[Day({2026, 12, 15})] = {"Dentist at"};
  cal_.slots[Row({2026, 12, 16}, 4)] = {"Call Bob"};
  // The other side already has the same text under UIDs of its own (longer than the cell).
  Put("x.ics", Event("x", "DTSTART;VALUE=DATE:20261215\r\nSUMMARY:Dentist at 3pm\r\n"));
  Put("y.ics", Event("y", "DTSTART:20261216T100000\r\nSUMMARY:Call Bob\r\n"));
  ASSERT_EQ(Sync(), 0) << err_;
  EXPECT_EQ(Files(), (std::vector<std::string>{"x.ics", "y.ics"}));
  EXPECT_EQ(cal_.slots[Day({2026, 12, 15})], (std::vector<std::string>{"Dentist at"}));
  EXPECT_EQ(cal_.slots[Row({2026, 12, 16}, 4)], (std::vector<std::string>{"Call Bob"}));
  EXPECT_NE(File("x.ics").find("SUMMARY:Dentist at 3pm"), std::string::npos);
}

TEST_F(CalendarSyncTest, AnEmptiedSideOrADamagedFileDeletesNothing) {
  for (int d = 15; d <= 19; ++d) cal_.slots[Day({2026, 12, d})] = {"Note " + std::to_string(d)};
  ASSERT_EQ(Sync(), 0) << err_;
  const SlotTexts full = cal_.slots;

  // The folder emptied.
  std::filesystem::rename("vdir", "aside");
  std::filesystem::create_directories("vdir");
  EXPECT_EQ(Sync(), kSyncStopped);
  EXPECT_EQ(cal_.slots, full);
  std::filesystem::remove_all("vdir");
  EXPECT_EQ(Sync(), kSyncStopped);
  std::filesystem::rename("aside", "vdir");

  // Quilto's side emptied.
  cal_.slots.clear();
  EXPECT_EQ(Sync(), kSyncStopped);
  EXPECT_EQ(Files().size(), 5u);
  cal_.slots = full;

  // A damaged file: named, skipped, kept; its text stays in Quilto even when cleared there.
  Put("20261215-day@quilto.ics", "BEGIN:VCALENDAR\r\nBEGIN:VEVENT\r\nSUMMARY:Note 15");
  cal_.slots.erase(Day({2026, 12, 15}));
  ASSERT_EQ(Sync(), 0) << err_;
  EXPECT_NE(err_.find("20261215-day@quilto.ics"), std::string::npos) << err_;
  EXPECT_EQ(Files().size(), 5u);

  // Confirmed: Quilto's deletions go through.
  cal_.slots.clear();
  ASSERT_EQ(Sync(true), 0) << err_;
  EXPECT_EQ(Files(), (std::vector<std::string>{"20261215-day@quilto.ics"}));
}

}  // namespace
}  // namespace quilto::exchange
