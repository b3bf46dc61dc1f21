#include "store/month_layout.h"

#include <gtest/gtest.h>

#include <chrono>

#include "store/calendar_names.h"
#include "store/month_notes.h"

namespace quilto {
namespace {

// The layout's grid against the calendar itself (std::chrono's proleptic Gregorian calendar),
// for every month shape on both screen heights.
TEST(MonthLayout, PlacesEveryDayUnderItsWeekday) {
  struct Case {
    int month, year;
  };
  // Four, five and six week rows; leap and century Februaries; both ends of the range.
  const Case cases[] = {{2, 1998},  {3, 1997}, {8, 1998},  {1, 1899}, {2, 1900}, {2, 2000},
                        {12, 2099}, {5, 2005}, {12, 2026}, {2, 2015}, {11, 2026}};
  using namespace std::chrono;
  for (int rows : {50, 43}) {
    for (const Case& c : cases) {
      const MonthLayout m = LayOutMonth(c.month, c.year, rows);
      SCOPED_TRACE(m.MonthTitle + " on " + std::to_string(rows) + " rows");
      const year_month ym{year{c.year}, month{static_cast<unsigned>(c.month)}};
      const int days = static_cast<int>(static_cast<unsigned>((ym / last).day()));
      const int first = static_cast<int>(weekday{sys_days{ym / 1}}.c_encoding());
      EXPECT_EQ(m.MonthDays, days);
      EXPECT_EQ(m.FirstWeekday, first);
      EXPECT_EQ(m.WeekCount, (first + days + 6) / 7);
      for (int cell = 1; cell <= 42; ++cell) {
        const int day = cell - first;
        EXPECT_EQ(m.DayGrid[cell], day >= 1 && day <= days ? day : 0) << "cell " << cell;
      }
      // The note area: week rows of CellHeight lines and a rule, inside the screen.
      EXPECT_EQ(m.NoteBottom - m.NoteTop + 1, m.WeekCount * (m.CellHeight + 1) - 1);
      EXPECT_LE(m.NoteBottom + 1, rows);
      EXPECT_EQ(m.MonthTitle, std::string(MonthName(c.month)) + " " + std::to_string(c.year));
    }
  }
}

// A note row keeps its day cell and line on the other height; lines the smaller cell lacks
// have no place, and rules stay rules.
TEST(MonthLayout, NoteRowsMapByDayCellLine) {
  const MonthGrid tall = MonthGridFor(50, 5);
  const MonthGrid short_ = MonthGridFor(43, 5);
  ASSERT_GT(tall.CellHeight, short_.CellHeight);
  EXPECT_EQ(MapNoteRow(tall, short_, tall.NoteTop), short_.NoteTop);
  const int rule = tall.NoteTop + tall.CellHeight;  // under the first week row
  EXPECT_EQ(MapNoteRow(tall, short_, rule), short_.NoteTop + short_.CellHeight);
  EXPECT_EQ(MapNoteRow(tall, short_, tall.NoteTop + short_.CellHeight), 0);
  // The day number's line is the cell's last on both: text typed there stays beside the number,
  // and text typed on the lines above it never lands on it.
  const int number_line = tall.NoteTop + tall.CellHeight - 1;
  EXPECT_EQ(MapNoteRow(tall, short_, number_line), short_.NoteTop + short_.CellHeight - 1);
  EXPECT_EQ(MapNoteRow(tall, short_, number_line - 1), 0);
  EXPECT_EQ(MapNoteRow(tall, short_, tall.NoteTop + short_.CellHeight - 1), 0);
  EXPECT_EQ(MapNoteRow(short_, tall, short_.NoteTop + short_.CellHeight - 1), number_line);
  for (int row = short_.NoteTop; row <= short_.NoteBottom; ++row) {
    const int there = MapNoteRow(short_, tall, row);
    ASSERT_NE(there, 0) << row;
    EXPECT_EQ(MapNoteRow(tall, short_, there), row) << row;
  }
  const int second_week = tall.NoteTop + tall.CellHeight + 1;
  EXPECT_EQ(MapNoteRow(tall, short_, second_week), short_.NoteTop + short_.CellHeight + 1);
  EXPECT_EQ(MapNoteRow(short_, tall, short_.NoteTop + 1), tall.NoteTop + 1);
}

// Text typed over a cell's border runs on to the next cell and is the first day's; a blank
// border ends the run, and the last cell ends at the row's end.
TEST(MonthNotes, NoteRunsGoOnWhileTheBorderHoldsACharacter) {
  const auto row_with = [](std::initializer_list<std::pair<int, std::string>> texts) {
    std::string row(kNoteColumns, ' ');
    for (const auto& [at, text] : texts) row.replace(at, text.size(), text);
    return row;
  };
  struct Case {
    std::string row;
    int cell, last_cell, width;
    bool next_continues;
  } cases[] = {
      {row_with({{0, "Dentist"}}), 1, 1, 11, false},
      {row_with({{0, "Dentist appt 3pm"}}), 1, 2, 22, true},
      {row_with({{0, "Dentist appointment at three"}}), 1, 3, 33, true},
      {row_with({{55, "Long trip to the sea"}}), 6, 7, 21, true},
      {row_with({{66, "Party"}}), 7, 7, 10, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.row);
    const NoteRun run = NoteRunFrom(c.row, c.cell);
    EXPECT_EQ(run.first_cell, c.cell);
    EXPECT_EQ(run.last_cell, c.last_cell);
    EXPECT_EQ(run.left, 11 * (c.cell - 1));
    EXPECT_EQ(run.width, c.width);
    EXPECT_FALSE(ContinuesRun(c.row, c.cell));
    if (c.cell < 7) {
      EXPECT_EQ(ContinuesRun(c.row, c.cell + 1), c.next_continues);
    }
  }
}

}  // namespace
}  // namespace quilto
