#include "exchange/day_notes.h"

#include <gtest/gtest.h>

#include <sstream>

#include "calendar/sheet_view.h"
#include "console/script/scripted_backend.h"
#include "exchange/calendar_data.h"
#include "exchange/calendar_out.h"
#include "exchange/exchange_error.h"
#include "notes_files.h"
#include "program/program.h"

namespace quilto::exchange {
namespace {

using test::Type;
using test::Typed;

const Date kMonday{2026, 12, 14};  // December 2026 starts on a Tuesday: five week rows

// The screen row of each hour row on the planner form as the planner draws it: the row whose
// line carries the hour's label.
std::array<int, 19> HourRowsOnScreen(int screen_rows) {
  ScriptedBackend backend;
  Console con(backend, backend, "");
  Program prog(con);
  prog.SetLayoutFor(screen_rows == 50 ? "V" : "E");
  for (int n = 1; n <= 18; ++n) {
    prog.PlannerHourLabels[n] = "<" + std::string(n < 10 ? "0" : "") + std::to_string(n) + ">";
  }
  const std::vector<std::string> form = BuildSheetForm(prog, SheetFormParts{});
  std::array<int, 19> rows{};
  for (int line = 1; line < static_cast<int>(form.size()); ++line) {
    for (int n = 1; n <= 18; ++n) {
      if (form[line].find(prog.PlannerHourLabels[n]) != std::string::npos) {
        rows[n] = SheetFormRow(prog, line);
      }
    }
  }
  return rows;
}

class DayNotesTest : public ::testing::TestWithParam<int> {
 protected:
  quilto::test::ScratchDir dir_;
};

TEST_P(DayNotesTest, MonthNotesBelongToTheDayWhoseCellTheyAreTypedIn) {
  const int rows = GetParam();
  const MonthLayout m = LayOutMonth(12, 2026, rows);
  Typed typed;
  // Monday 14th: week row 3, second cell (columns 14..23).
  Type(typed, test::WeekLineRow(m, 3, 1), 14, "Dentist");
  Type(typed, test::WeekLineRow(m, 3, 2), 16, "at 3pm");
  // The rule line under week row 3 reads with the week above.
  Type(typed, test::WeekLineRow(m, 3, m.CellHeight + 1), 15, "X-ray");
  // Tuesday 15th (columns 25..34): typed across the border at column 35 into the 16th.
  Type(typed, test::WeekLineRow(m, 3, 3), 29, "Board meeting");
  // Wednesday 16th on its own, starting right after a blank border.
  Type(typed, test::WeekLineRow(m, 3, 4), 36, "Gym");
  // Sunday of week row 1 has no day (December starts on Tuesday).
  Type(typed, test::WeekLineRow(m, 1, 1), 3, "lost");
  test::WriteMonthFile("DEC26.cal", 12, 2026, rows, typed);

  const std::vector<DayNotes> days = CollectDays(Date{2026, 12, 1}, Date{2026, 12, 31});
  ASSERT_EQ(days.size(), 3u);
  EXPECT_EQ(days[0].date, kMonday);
  EXPECT_EQ(days[0].notes, (std::vector<std::string>{"Dentist", "  at 3pm", " X-ray"}));
  EXPECT_EQ(days[1].date, (Date{2026, 12, 15}));
  EXPECT_EQ(days[1].notes, (std::vector<std::string>{"Board meeting"}));
  EXPECT_EQ(days[2].notes, (std::vector<std::string>{"Gym"}));
}

TEST_P(DayNotesTest, PlannerTextGoesToItsHourRow) {
  const int rows = GetParam();
  const std::array<int, 19> hour_row = HourRowsOnScreen(rows);
  Typed typed;
  Type(typed, rows == 50 ? 1 : 2, 12, "Holiday");  // the heading, above the hours
  Type(typed, hour_row[1], 10, "Call Bob");
  Type(typed, hour_row[1] + 1, 12, "about the invoice");  // the half line under it
  Type(typed, hour_row[10], 20, "Lunch");
  Type(typed, hour_row[18], 10, "Home");
  test::WritePlannerFile("MON1214.cal", rows, typed);

  const std::vector<DayNotes> days = CollectDays(kMonday, kMonday);
  ASSERT_EQ(days.size(), 1u);
  EXPECT_EQ(days[0].notes, (std::vector<std::string>{"Holiday"}));
  ASSERT_EQ(days[0].hours.size(), 3u);
  EXPECT_EQ(days[0].hours[0].row, 1);
  EXPECT_EQ(days[0].hours[0].lines, (std::vector<std::string>{"Call Bob", "about the invoice"}));
  EXPECT_EQ(days[0].hours[1].row, 10);
  EXPECT_EQ(days[0].hours[2].row, 18);

  EXPECT_EQ(FormatAgenda(days, DefaultPlannerHours()),
            "2026-12-14 MONDAY\n"
            "  Holiday\n"
            "   8:00 Call Bob\n"
            "        about the invoice\n"
            "   1:00 Lunch\n"
            "   5:00 Home\n");
}

// The sync lays out the same text as the agenda reads: each day's notes (runs over a border,
// the rule line), each hour row, each schedule cell; only the planner's heading stays out.
TEST_P(DayNotesTest, TheSyncsSlotsHoldWhatTheAgendaReads) {
  const int rows = GetParam();
  const MonthLayout m = LayOutMonth(12, 2026, rows);
  Typed notes;
  Type(notes, test::WeekLineRow(m, 3, 1), 14, "Dentist");
  Type(notes, test::WeekLineRow(m, 3, m.CellHeight + 1), 15, "X-ray");
  Type(notes, test::WeekLineRow(m, 3, 3), 29, "Board meeting");
  Type(notes, test::WeekLineRow(m, 3, 4), 36, "Gym");
  test::WriteMonthFile("DEC26.cal", 12, 2026, rows, notes);
  const std::array<int, 19> hour_row = HourRowsOnScreen(rows);
  Typed planner;
  Type(planner, rows == 50 ? 1 : 2, 12, "Holiday");
  Type(planner, hour_row[1], 10, "Call Bob");
  Type(planner, hour_row[1] + 1, 12, "about the invoice");
  Type(planner, hour_row[18], 10, "Home");
  test::WritePlannerFile("MON1214.cal", rows, planner);
  Typed week;
  Type(week, hour_row[4], 10 + 14, "Team");  // Tuesday's column
  test::WritePlannerFile("week.cal", rows, week);

  std::ostringstream err;
  CalendarFiles files(DefaultPlannerHours(), err);
  const SlotTexts slots = files.Read(Date{2026, 12, 1}, Date{2026, 12, 31});
  SlotTexts read;
  for (const DayNotes& day : CollectDays(Date{2026, 12, 1}, Date{2026, 12, 31})) {
    for (std::string line : day.notes) {
      line.erase(0, line.find_first_not_of(' '));
      if (line != "Holiday") read[Slot{DayNumber(day.date), 0}].push_back(line);
    }
    for (const HourNote& hour : day.hours) read[Slot{DayNumber(day.date), hour.row}] = hour.lines;
  }
  const WeekRows schedule = ReadWeekSchedule();
  for (int weekday = 1; weekday <= 5; ++weekday) {
    for (const HourNote& hour : schedule[weekday]) read[Slot{-weekday, hour.row}] = hour.lines;
  }
  EXPECT_EQ(slots, read);
  EXPECT_EQ(slots.size(), 6u);
  EXPECT_EQ(err.str(), "");
}

INSTANTIATE_TEST_SUITE_P(BothScreenHeights, DayNotesTest, ::testing::Values(50, 43));

TEST(DayNotesFiles, DamagedOrForeignFilesAreToldApart) {
  quilto::test::ScratchDir dir;
  // Another century's notes share the file name and are not this year's.
  Typed typed;
  Type(typed, 7, 14, "1926");
  test::WriteMonthFile("DEC26.cal", 12, 1926, 50, typed);
  EXPECT_TRUE(CollectDays(Date{2026, 12, 1}, Date{2026, 12, 31}).empty());

  // A file of neither height names its file and its last line.
  quilto::test::WriteFileBytes("DEC26.cal", " 12           2026 \r\nx\r\n\r\n");
  try {
    CollectDays(kMonday, kMonday);
    FAIL() << "a short notes file was accepted";
  } catch (const ExchangeError& e) {
    EXPECT_EQ(e.Message(), "DEC26.cal:3: has 2 note lines, not 3344 (50 rows) or 2584 (43 rows)");
  }
  std::remove("DEC26.cal");
  // A planner day of neither height is damaged for the planner too, even by one line.
  std::string lines;
  for (int i = 0; i < 48 * 69 + 1; ++i) lines += "\r\n";
  quilto::test::WriteFileBytes("MON1214.cal", lines);
  try {
    CollectDays(kMonday, kMonday);
    FAIL() << "a planner file of 3313 lines was accepted";
  } catch (const ExchangeError& e) {
    EXPECT_EQ(e.Message(),
              "MON1214.cal:3313: has 3313 lines, not 3312 (50 rows) or 2760 (43 rows)");
  }
}

TEST(PlannerHoursTest, AfternoonHoursAndLabelsComeFromTheSettingsFile) {
  quilto::test::ScratchDir dir;
  const PlannerHours defaults = ReadPlannerHours("quilto.ini");  // no file: the defaults
  EXPECT_EQ(defaults.labels[1], " 8:00");
  EXPECT_EQ(defaults.hour24[9], 12);
  EXPECT_EQ(defaults.hour24[10], 13);
  EXPECT_EQ(defaults.hour24[18], 17);

  std::string ini;
  const int values[40] = {14, 15, 1,  15, 4,  0,  7, 11, 14, 11,  11, 15, 7,  14,
                          11, 1,  0,  0,  0,  0,  0, 0,  7,  13,  14, 15, 16, 17,
                          18, 19, 20, 21, 22, 23, 0, 1,  2,  100, 3,  4};
  for (int i = 0; i < 40; ++i) ini += NumberItem(values[i]) + ((i + 1) % 5 == 0 ? "\r\n" : " ");
  quilto::test::WriteFileBytes("quilto.ini", ini);
  const PlannerHours read = ReadPlannerHours("quilto.ini");
  EXPECT_EQ(read.labels[1], " 7:00");
  EXPECT_EQ(read.hour24[2], 13);
  EXPECT_EQ(read.hour24[12], 23);
  EXPECT_EQ(read.hour24[13], 0);  // past midnight is not made afternoon
  EXPECT_EQ(read.labels[16], "100:00");
  EXPECT_EQ(read.hour24[16], -1);

  quilto::test::WriteFileBytes("quilto.ini", " 14  15  1\r\n");
  EXPECT_THROW(ReadPlannerHours("quilto.ini"), ExchangeError);
}

}  // namespace
}  // namespace quilto::exchange
