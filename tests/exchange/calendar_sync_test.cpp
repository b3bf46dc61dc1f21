// The calendar sync against an in-memory calendar and a real vdir folder: what goes where,
// what a lossy view writes back, and what it refuses to do.
#include "exchange/ics/calendar_sync.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <map>
#include <optional>
#include <set>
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
  // Ignores the date range and returns every stored slot.
  SlotTexts Read(const Date&, const Date&) override { return slots; }
  // Negative day numbers hold weekday slots of the weekly schedule, as used in the schedule test
  // below, and they get 13 columns. Month notes (row 0) get 10 columns and planner rows get 69.
  int Columns(const Slot& s) const override { return s.day < 0 ? 13 : s.row == 0 ? 10 : 69; }
  int Lines(const Slot& s) const override { return s.row == 0 ? 4 : 2; }
  // Returns the first row whose hour matches, or 0 when no row has that hour. For example, hour 10
  // is found at row 4, since rows 2 and 3 both give 9.
  int RowOfHour(int hour) const override {
    for (int row = 1; row <= 18; ++row) {
      if (HourOfRow(row) == hour) return row;
    }
    return 0;
  }
  // Row 1 is 8:00, and after it each hour has two rows: 8 + row / 2 maps rows 2-3 to 9 and row 18
  // to 17.
  int HourOfRow(int row) const override { return row == 1 ? 8 : 8 + row / 2; }
  // The call count lets tests show that a sync with nothing new does not write to the calendar. An
  // empty line list erases its slot, and any other list replaces the slot's lines.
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

// The real month cells (borders, runs typed across them) over files kept in memory; a new one
// per sync, as each sync reads the files afresh.
struct MemoryFiles {
  // Keyed by (year, month), the order LoadMonth and SaveMonth use to look months up.
  std::map<std::pair<int, int>, CalendarCells::NoteArea> months;
};
// Only month notes persist. The sheet and schedule loads report nothing, and their saves are
// dropped.
class MemoryCells : public CalendarCells {
 public:
  explicit MemoryCells(MemoryFiles& files) : CalendarCells(DefaultPlannerHours()), files_(files) {}

 protected:
  // A month never saved reads as absent rather than as an empty area.
  std::optional<NoteArea> LoadMonth(int month, int year) override {
    const auto it = files_.months.find({year, month});
    if (it == files_.months.end()) return std::nullopt;
    return it->second;
  }
  void SaveMonth(int month, int year, const NoteArea& area) override {
    files_.months[{year, month}] = area;
  }
  std::optional<SheetArea> LoadSheet(const Date&) override { return std::nullopt; }
  void SaveSheet(const Date&, const SheetArea&) override {}
  std::optional<SheetArea> LoadSchedule() override { return std::nullopt; }
  void SaveSchedule(const SheetArea&) override {}

 private:
  // Held by reference, so the MemoryFiles must outlive every MemoryCells built over it.
  MemoryFiles& files_;
};

constexpr Date kToday{2026, 12, 14};

// Row 0 of a day is its month note, and the other rows are planner rows.
Slot Day(const Date& d) { return Slot{DayNumber(d), 0}; }
Slot Row(const Date& d, int row) { return Slot{DayNumber(d), row}; }

// Wraps body lines in a minimal calendar with a fixed DTSTAMP. Each body line must end in CRLF,
// because the body is joined straight before END:VEVENT.
std::string Event(const std::string& uid, const std::string& body) {
  return "BEGIN:VCALENDAR\r\nVERSION:2.0\r\nPRODID:-//test//EN\r\nBEGIN:VEVENT\r\nUID:" + uid +
         "\r\nDTSTAMP:20261201T000000Z\r\n" + body + "END:VEVENT\r\nEND:VCALENDAR\r\n";
}

class CalendarSyncTest : public ::testing::Test {
 protected:
  // TZ is fixed to Europe/Paris (UTC+1 in December), so UTC and zoned times in the tests convert
  // to known local hours. The vdir folder is made relative to the current directory.
  CalendarSyncTest() {
    setenv("TZ", "Europe/Paris", 1);
    tzset();
    std::filesystem::create_directories("vdir");
  }
  // Puts the process back on its default zone, so later tests do not see Paris time.
  ~CalendarSyncTest() override {
    unsetenv("TZ");
    tzset();
  }
  int Sync(bool allow_empty = false) { return Sync(cal_, allow_empty); }
  // Each call builds a fresh CalendarSync, but the state file stays on disk between calls within a
  // test. This is what lets a second sync tell edits and deletions apart from new items. The fixed
  // `now` keeps generated stamps the same across runs. Output and errors are kept in out_ and err_
  // for the checks.
  int Sync(CalendarData& data, bool allow_empty = false) {
    CalendarSync sync;
    sync.folder = folder_;
    sync.state_file = "calendar.state";
    sync.today = today_;
    sync.now = 1797000000;
    sync.allow_empty = allow_empty;
    std::ostringstream out, err;
    const int status = SyncCalendarFolder(sync, data, out, err);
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
  // Absolute path computed once when the fixture is constructed. Members are built in declaration
  // order, so this happens after dir_ exists.
  std::string folder_ = (std::filesystem::current_path() / "vdir").string();
  MemoryCalendar cal_;
  Date today_ = kToday;
  std::string out_, err_;
};

// A month note becomes an all-day item whose DTEND is the following day, with its second line as
// DESCRIPTION. Row 4 becomes a floating 10:00 start. A second sync with nothing changed must leave
// the calendar unwritten and the file's modification time unchanged.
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
  // Nothing for the 22nd confirms that the DTEND day is not shown.
  EXPECT_EQ(cal_.slots.count(Day({2026, 12, 22})), 0u);
  EXPECT_EQ(cal_.slots[Row({2026, 12, 21}, cal_.RowOfHour(10))],
            (std::vector<std::string>{"10:30 Standup"}));
  EXPECT_EQ(cal_.slots[Row({2026, 12, 22}, cal_.RowOfHour(14))],
            (std::vector<std::string>{"Call NY"}));
  EXPECT_NE(err_.find("Too late"), std::string::npos) << err_;
  // Left out is not deleted: it stays in the folder on the next sync.
  ASSERT_EQ(Sync(), 0) << err_;
  // The skipped item was not deleted.
  EXPECT_EQ(Files().size(), 4u);
}

// The summary holds ü and a character with no single-byte form. They show as byte 0x81 and '?'.
// Only two lines fit in a row, so the third description line is never shown.
TEST_F(CalendarSyncTest, AnEditChangesOnlyTheLinesTypedAndKeepsTheRest) {
  Put("m.ics", Event("m",
                     "DTSTART:20261218T090000\r\nDTEND:20261218T100000\r\n"
                     "SUMMARY:Meeting with J\xC3\xBCrgen \xE2\x98\x83\r\n"
                     "DESCRIPTION:Room 5\\nAgenda: budget\\nthird line never shown\r\n"
                     "ATTENDEE:mailto:j@example.org\r\nLOCATION:Berlin\r\n"));
  ASSERT_EQ(Sync(), 0) << err_;
  const Slot slot = Row({2026, 12, 18}, cal_.RowOfHour(9));
  ASSERT_EQ(cal_.slots[slot], (std::vector<std::string>{"Meeting with J\x81rgen ?", "Room 5"}));
  // Only the second shown line is edited. The write-back must replace just that part of
  // DESCRIPTION and keep the original UTF-8 summary and every other property.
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

// A weekly Tuesday series starting 1 December 2026 is shown as one slot per occurrence inside the
// sync window.
TEST_F(CalendarSyncTest, ARepeatingEventIsShownInTheWindowAndEditedOccurrenceByOccurrence) {
  Put("w.ics", Event("w",
                     "DTSTART:20261201T090000\r\nDTEND:20261201T100000\r\n"
                     "RRULE:FREQ=WEEKLY;BYDAY=TU\r\nSUMMARY:Yoga\r\n"));
  ASSERT_EQ(Sync(), 0) << err_;
  const int row = cal_.RowOfHour(9);
  int shown = 0;
  // Each bool adds 0 or 1, counting the slots in the 9:00 row that start with "Yoga".
  for (const auto& [slot, lines] : cal_.slots) shown += slot.row == row && lines[0] == "Yoga";
  // Every Tuesday from 1 December 2026 to the window's end a year after today.
  EXPECT_EQ(shown, 55);
  // Nothing is shown before the series' first occurrence.
  EXPECT_EQ(cal_.slots.count(Row({2026, 11, 24}, row)), 0u);

  // Clearing one occurrence and retyping another turn into an EXDATE and an override with
  // RECURRENCE-ID, while the RRULE stays on the series.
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
  // Moving today forward a week moves the window's end from 14 December 2027 to 21 December 2027.
  // This adds that Tuesday's occurrence without any change to the file.
  today_ = AddDays(kToday, 7);
  ASSERT_EQ(Sync(), 0) << err_;
  EXPECT_EQ(cal_.slots[Row({2027, 12, 21}, row)], (std::vector<std::string>{"Yoga"}));
}

// Day -2 turns out to be Tuesday, as the "week-TUE" file name shows. Its item repeats weekly from
// a DTSTART on 2 January 2024, a Tuesday, at the row's 10:00.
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

  // 12 is the length of "Team meeting".
  item.replace(item.find("Team meeting"), 12, "Team sync");
  Put(name, item);
  ASSERT_EQ(Sync(), 0) << err_;
  EXPECT_EQ(cal_.slots[tuesday_ten], (std::vector<std::string>{"Team sync"}));
  EXPECT_EQ(cal_.slots.size(), 1u);

  // With the only slot gone, the program's side is empty. Sync(true) allows that, so the item is
  // deleted instead of the sync stopping.
  cal_.slots.clear();
  ASSERT_EQ(Sync(true), 0) << err_;
  EXPECT_TRUE(Files().empty());
}

// Five day notes are synced once, then each is changed differently before a second sync: one
// deleted here, one deleted in the folder, one edited there, and one edited on both sides. One
// note is left alone.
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
  // The conflicting day keeps the folder's text under a "Conflict:" line. The program's own text
  // goes out as a new item named with "-2", as the file list below shows.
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

// On a first sync, with no state file, text already on both sides is paired instead of copied.
// This holds even when the folder's summary is longer than the 10-column cell, as long as its
// first 10 columns match.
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

// An emptied or missing folder, or an emptied calendar, stops the sync with kSyncStopped. Nothing
// changes on either side, which guards against treating a lost side as a mass deletion.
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
  // The cleared 15th is not deleted, because its file could not be read. The sync still succeeds
  // and names the file in err_.
  ASSERT_EQ(Sync(), 0) << err_;
  EXPECT_NE(err_.find("20261215-day@quilto.ics"), std::string::npos) << err_;
  EXPECT_EQ(Files().size(), 5u);

  // Confirmed: Quilto's deletions go through.
  cal_.slots.clear();
  // With the empty side allowed, every readable item is deleted. The damaged file is the only one
  // left.
  ASSERT_EQ(Sync(true), 0) << err_;
  EXPECT_EQ(Files(), (std::vector<std::string>{"20261215-day@quilto.ics"}));
}

// Each case syncs one folder item, moves its text to another slot, and syncs again. The item must
// keep its UID and be changed in place, not deleted and re-created.
TEST_F(CalendarSyncTest, TextMovedToAnotherRowOrDayMovesItsItem) {
  struct Case {
    const char* name;
    std::string body;
    Slot from, to;
    std::vector<std::string> wanted;  // in the item after the move
    std::vector<std::string> shown;   // in Quilto after the move
    std::vector<std::string> typed;   // what the user types in the new row: as it was if none
  };
  // With the test calendar's rows, hours 8, 9, 10, 11, 14 and 16 map to rows 1, 2, 4, 6, 12 and
  // 16.
  const int row8 = cal_.RowOfHour(8), row9 = cal_.RowOfHour(9), row10 = cal_.RowOfHour(10);
  const int row11 = cal_.RowOfHour(11), row14 = cal_.RowOfHour(14), row16 = cal_.RowOfHour(16);
  // The floating case keeps its 90-minute length and raises SEQUENCE from 2 to 3. The UTC case
  // keeps its minutes and the Z form. The zoned cases are shifted within their own zone: 14:00 to
  // 16:00 in Paris is 08:00 to 10:00 in New York. A repeating event gets an override at the new
  // time, and the series is left as it was.
  const std::vector<Case> cases = {
      {"floating",
       "DTSTART:20261218T100000\r\nDTEND:20261218T113000\r\nSUMMARY:Call Bob\r\n"
       "DESCRIPTION:about the roof\r\nATTENDEE:mailto:bob@example.org\r\nSEQUENCE:2\r\n",
       Row({2026, 12, 18}, row10),
       Row({2026, 12, 18}, row14),
       {"DTSTART:20261218T140000\r", "DTEND:20261218T153000\r", "ATTENDEE:mailto:bob@example.org",
        "DESCRIPTION:about the roof", "SEQUENCE:3"},
       {"Call Bob", "about the roof"},
       {}},
      // 09:30 UTC is 10:30 in Paris; the minutes stay, the start stays in UTC.
      {"utc",
       "DTSTART:20261218T093000Z\r\nDTEND:20261218T103000Z\r\nSUMMARY:Standup\r\n",
       Row({2026, 12, 18}, row10),
       Row({2026, 12, 18}, row14),
       {"DTSTART:20261218T133000Z", "DTEND:20261218T143000Z"},
       {"14:30 Standup"},
       {}},
      // 08:00 in New York is 14:00 in Paris: 16:00 there is 10:00 in New York.
      {"zoned",
       "DTSTART;TZID=America/New_York:20261222T080000\r\n"
       "DTEND;TZID=America/New_York:20261222T090000\r\nSUMMARY:Call NY\r\n",
       Row({2026, 12, 22}, row14),
       Row({2026, 12, 22}, row16),
       {"DTSTART;TZID=America/New_York:20261222T100000",
        "DTEND;TZID=America/New_York:20261222T110000"},
       {"Call NY"},
       {}},
      // One occurrence of a series: an override, the series as it was.
      {"repeating",
       "DTSTART:20261201T090000\r\nDTEND:20261201T100000\r\nRRULE:FREQ=WEEKLY;BYDAY=TU\r\n"
       "SUMMARY:Yoga\r\n",
       Row({2026, 12, 22}, row9),
       Row({2026, 12, 22}, row11),
       {"RRULE:FREQ=WEEKLY;BYDAY=TU", "DTSTART:20261201T090000\r", "RECURRENCE-ID:20261222T090000",
        "DTSTART:20261222T110000\r"},
       {"Yoga"},
       {}},
      {"all day",
       "DTSTART;VALUE=DATE:20261215\r\nDTEND;VALUE=DATE:20261216\r\nSUMMARY:Dentist\r\n"
       "LOCATION:Main St\r\n",
       Day({2026, 12, 15}),
       Day({2026, 12, 17}),
       {"DTSTART;VALUE=DATE:20261217", "DTEND;VALUE=DATE:20261218", "LOCATION:Main St"},
       {"Dentist"},
       {}},
      // 08:15 in London is 09:15 in Paris; the user writes the new hour before the minutes.
      {"repeating in a zone",
       "DTSTART;TZID=Europe/London:20261201T081500\r\n"
       "DTEND;TZID=Europe/London:20261201T091500\r\nRRULE:FREQ=WEEKLY;BYDAY=TU\r\n"
       "SUMMARY:Yoga\r\n",
       Row({2026, 12, 22}, row9),
       Row({2026, 12, 22}, row11),
       {"DTSTART;TZID=Europe/London:20261201T081500", "RRULE:FREQ=WEEKLY;BYDAY=TU",
        "RECURRENCE-ID;TZID=Europe/London:20261222T081500",
        "DTSTART;TZID=Europe/London:20261222T101500"},
       {"11:15 Yoga"},
       {"11:15 Yoga"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Each case starts from an empty folder and no state file, so the first sync in it is a first
    // sync.
    std::filesystem::remove_all("vdir");
    std::filesystem::create_directories("vdir");
    std::filesystem::remove("calendar.state");
    cal_.slots.clear();
    // Something else in the calendar, so that the move is not the whole of it.
    cal_.slots[Row({2026, 12, 30}, row8)] = {"Other"};
    Put("m.ics", Event("m", c.body));
    ASSERT_EQ(Sync(), 0) << err_;
    ASSERT_EQ(cal_.slots.count(c.from), 1u);
    // When `typed` is empty, the moved slot gets exactly what the first sync showed.
    cal_.slots[c.to] = c.typed.empty() ? cal_.slots[c.from] : c.typed;
    cal_.slots.erase(c.from);
    ASSERT_EQ(Sync(), 0) << err_;
    EXPECT_EQ(Files(), (std::vector<std::string>{"20261230-row1@quilto.ics", "m.ics"}));
    const std::string item = File("m.ics");
    EXPECT_NE(item.find("UID:m\r"), std::string::npos) << item;
    for (const std::string& text : c.wanted) {
      EXPECT_NE(item.find(text), std::string::npos) << text << " in\n" << item;
    }
    // A moved occurrence becomes an override, never an excluded date plus a new item.
    EXPECT_EQ(item.find("EXDATE"), std::string::npos) << item;
    EXPECT_EQ(cal_.slots.count(c.from), 0u);
    EXPECT_EQ(cal_.slots[c.to], c.shown);
    // The third sync must find both sides settled and write nothing to the calendar.
    const int writes = cal_.writes;
    ASSERT_EQ(Sync(), 0) << err_;
    EXPECT_EQ(cal_.writes, writes);
    EXPECT_NE(out_.find("0 items to Quilto, 0 to the folder, 0 deleted"), std::string::npos)
        << out_;
  }
}

// Month cells are 10 columns wide, but text typed in the raw rows can run past a cell's border.
// The test checks that such a run is read, sent and kept as typed. A fresh MemoryCells is built
// for every read and sync over the same MemoryFiles, as each real sync rereads the files.
TEST_F(CalendarSyncTest, TextTypedAcrossAMonthCellBorderIsSentWholeAndStaysAsTyped) {
  MemoryFiles files;
  const Date day{2026, 12, 15};
  const auto sync = [&] {
    MemoryCells cells(files);
    return Sync(cells);
  };
  const auto read = [&](const Date& d) {
    MemoryCells cells(files);
    return cells.Read(d, d)[Day(d)];
  };
  {
    // Laid out by the cells themselves, then typed on past the border.
    MemoryCells cells(files);
    // "Appointmen" exactly fills the 10-column cell, and the neighbour's "-" first line is what
    // the run will overwrite.
    cells.Write({{Day(day), {"Appointmen", "Gym at 6"}}, {Day({2026, 12, 16}), {"-", "Own text"}}});
  }
  auto& rows = files.months[{2026, 12}].rows;
  std::size_t at = std::string::npos;
  std::size_t row = 0;
  // The loop increments `row` once more after the match, so it is stepped back afterwards.
  for (; row < rows.size() && at == std::string::npos; ++row) at = rows[row].find("Appointmen");
  --row;
  // The neighbour's first line gives way to the run (a run from the left is not its text).
  rows[row].replace(at, 20, "Appointment with Bob");
  const std::vector<std::string> neighbour = read({2026, 12, 16});
  ASSERT_EQ(neighbour, (std::vector<std::string>{"Own text"}));
  ASSERT_EQ(read(day), (std::vector<std::string>{"Appointment with Bob", "Gym at 6"}));

  ASSERT_EQ(sync(), 0) << err_;
  const std::string sent = File("20261215-day@quilto.ics");
  EXPECT_NE(sent.find("SUMMARY:Appointment with Bob\r"), std::string::npos) << sent;
  // After the second sync, the raw rows must match this copy byte for byte, showing that the files
  // were not rewritten.
  const std::vector<std::string> typed = rows;
  ASSERT_EQ(sync(), 0) << err_;
  EXPECT_NE(out_.find("0 items to Quilto, 0 to the folder, 0 deleted"), std::string::npos) << out_;
  EXPECT_EQ(rows, typed);

  // The folder changes the day's other line: the typed run stays, the neighbour's text too.
  std::string item = sent;
  // 8 is the length of "Gym at 6".
  item.replace(item.find("Gym at 6"), 8, "Gym at 7");
  Put("20261215-day@quilto.ics", item);
  ASSERT_EQ(sync(), 0) << err_;
  EXPECT_EQ(read(day), (std::vector<std::string>{"Appointment with Bob", "Gym at 7"}));
  EXPECT_EQ(read({2026, 12, 16}), neighbour);
  ASSERT_EQ(sync(), 0) << err_;
  EXPECT_NE(out_.find("0 items to Quilto, 0 to the folder, 0 deleted"), std::string::npos) << out_;
  EXPECT_NE(File("20261215-day@quilto.ics").find("SUMMARY:Appointment with Bob\r"),
            std::string::npos);

  // Edited past the border: the whole line goes out.
  // On across a second border, into the cell after the neighbour's.
  rows[row].replace(at, 22, "Appointment with Bobby");
  ASSERT_EQ(sync(), 0) << err_;
  item = File("20261215-day@quilto.ics");
  EXPECT_NE(item.find("SUMMARY:Appointment with Bobby\r"), std::string::npos) << item;
  EXPECT_NE(item.find("DESCRIPTION:Gym at 7"), std::string::npos) << item;
  EXPECT_EQ(read(day), (std::vector<std::string>{"Appointment with Bobby", "Gym at 7"}));
  EXPECT_EQ(read({2026, 12, 16}), neighbour);

  // The folder's own long text still shows cut to the cell, and is not cut in the folder.
  Put("c.ics", Event("c", "DTSTART;VALUE=DATE:20261217\r\nSUMMARY:Conference in Lyon\r\n"));
  ASSERT_EQ(sync(), 0) << err_;
  EXPECT_EQ(read({2026, 12, 17}), (std::vector<std::string>{"Conference"}));
  ASSERT_EQ(sync(), 0) << err_;
  EXPECT_NE(File("c.ics").find("SUMMARY:Conference in Lyon"), std::string::npos);
  EXPECT_NE(out_.find("0 items to Quilto, 0 to the folder, 0 deleted"), std::string::npos) << out_;
}

// A five-day event (20 to 24 December, from DURATION P5D) loses some of its days. What remains
// becomes one item per unbroken stretch of days, and each part keeps LOCATION and CATEGORIES.
TEST_F(CalendarSyncTest, ClearingSomeDaysOfAnEventOnSeveralDaysShortensOrSplitsIt) {
  struct Case {
    std::vector<int> cleared;               // days of December 2026
    // Each `left` pair is a part's DTSTART day and its exclusive DTEND day. For example, clearing
    // the 22nd leaves 20-22 and 23-25.
    std::vector<std::pair<int, int>> left;  // each part's first day and the day after its last
  };
  const std::vector<Case> cases = {
      {{20}, {{21, 25}}},
      {{23, 24}, {{20, 23}}},
      {{22}, {{20, 22}, {23, 25}}},
      {{21, 23}, {{20, 21}, {22, 23}, {24, 25}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::PrintToString(c.cleared));
    std::filesystem::remove_all("vdir");
    std::filesystem::create_directories("vdir");
    std::filesystem::remove("calendar.state");
    cal_.slots.clear();
    Put("t.ics", Event("t",
                       "DTSTART;VALUE=DATE:20261220\r\nDURATION:P5D\r\nSUMMARY:Trip\r\n"
                       "LOCATION:Rome\r\nCATEGORIES:travel\r\n"));
    ASSERT_EQ(Sync(), 0) << err_;
    for (int d = 20; d <= 24; ++d) ASSERT_EQ(cal_.slots[Day({2026, 12, d})][0], "Trip");
    for (int d : c.cleared) cal_.slots.erase(Day({2026, 12, d}));
    ASSERT_EQ(Sync(), 0) << err_;
    const std::vector<std::string> files = Files();
    ASSERT_EQ(files.size(), c.left.size());
    std::set<std::string> uids;
    // The item keeps the first part; each other part is a new item.
    for (const auto& [first, end] : c.left) {
      // The first part keeps t.ics and its UID. Each later part is a new file named by its first
      // day, and every day here has two digits.
      const std::string name =
          uids.empty() ? "t.ics" : "202612" + std::to_string(first) + "-day@quilto.ics";
      ASSERT_NE(std::find(files.begin(), files.end(), name), files.end()) << name;
      const std::string item = File(name);
      EXPECT_NE(item.find("DTSTART;VALUE=DATE:202612" + std::to_string(first)), std::string::npos)
          << item;
      EXPECT_NE(item.find("DTEND;VALUE=DATE:202612" + std::to_string(end)), std::string::npos)
          << item;
      EXPECT_NE(item.find("SUMMARY:Trip"), std::string::npos) << item;
      EXPECT_NE(item.find("LOCATION:Rome"), std::string::npos) << item;
      EXPECT_NE(item.find("CATEGORIES:travel"), std::string::npos) << item;
      const auto uid = item.find("UID:");
      // Collects the UID lines, so the size check shows that every part has its own UID.
      uids.insert(item.substr(uid, item.find('\r', uid) - uid));
    }
    EXPECT_EQ(uids.size(), c.left.size());
    for (int d = 20; d <= 24; ++d) {
      const bool gone = std::find(c.cleared.begin(), c.cleared.end(), d) != c.cleared.end();
      EXPECT_EQ(cal_.slots.count(Day({2026, 12, d})), gone ? 0u : 1u) << d;
    }
    // After the split, a further sync must find nothing left to do.
    ASSERT_EQ(Sync(), 0) << err_;
    EXPECT_NE(out_.find("0 items to Quilto, 0 to the folder, 0 deleted"), std::string::npos)
        << out_;
  }
}

}  // namespace
}  // namespace quilto::exchange
