#include "calendar/month_layout.h"

#include <gtest/gtest.h>

#include "calendar/calendar_math.h"
#include "program/program.h"
#include "support/program_fixture.h"

namespace quilto {
namespace {

// The pure layout must agree field by field with what the month view's own preparation leaves
// in the shared state, for every month shape on both screen heights.
using MonthLayoutTest = test::ProgramTest;

TEST_F(MonthLayoutTest, AgreesWithPrepareMonth) {
  struct Case {
    int month, year;
  };
  // Four, five and six week rows; leap and century Februaries; both ends of the range.
  const Case cases[] = {{2, 1998},  {3, 1997}, {8, 1998},  {1, 1899}, {2, 1900}, {2, 2000},
                        {12, 2099}, {5, 2005}, {12, 2026}, {2, 2015}, {11, 2026}};
  prog.ResetState();
  FillNameTables(prog);
  for (int rows : {50, 43}) {
    for (const Case& c : cases) {
      prog.ViewMonth = c.month;
      prog.ViewYear = c.year;
      prog.ScreenRows = rows;
      PrepareMonth(prog, "01-15-2026");
      const MonthLayout m = LayOutMonth(c.month, c.year, rows);
      SCOPED_TRACE(prog.MonthTitle + " on " + std::to_string(rows) + " rows");
      EXPECT_EQ(m.MonthTitle, prog.MonthTitle);
      EXPECT_EQ(m.DayGrid, prog.DayGrid);
      EXPECT_EQ(m.FirstWeekday, prog.FirstWeekday);
      EXPECT_EQ(m.MonthDays, prog.MonthDays);
      EXPECT_EQ(m.WeekCount, prog.WeekCount);
      EXPECT_EQ(m.CellWidth, prog.CellWidth);
      EXPECT_EQ(m.GridWidth, prog.GridWidth);
      EXPECT_EQ(m.CellHeight, prog.CellHeight);
      EXPECT_EQ(m.GridTop, prog.GridTop);
      EXPECT_EQ(m.NoteTop, prog.NoteTop);
      EXPECT_EQ(m.NoteBottom, prog.NoteBottom);
      EXPECT_EQ(m.NoteLeft, prog.NoteLeft);
      EXPECT_EQ(m.NoteRight, prog.NoteRight);
    }
  }
}

}  // namespace
}  // namespace quilto
