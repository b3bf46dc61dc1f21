/*
 * Tests the calendar arithmetic: leap years, the month and weekday name tables, the grid and
 * screen layout that PrepareMonth leaves in prog.month, half-even rounding, floor division and the
 * small text helpers. Each test starts from a reset program with the V layout and filled name
 * tables. Prepare sets the viewed month, year and screen height before calling PrepareMonth, so
 * its results can be read back from prog.month.
 */
#include "calendar/calendar_math.h"

#include <gtest/gtest.h>

#include <chrono>

#include "program/program.h"
#include "support/program_fixture.h"

namespace quilto {
namespace {

class CalendarMathTest : public test::ProgramTest {
 protected:
  void SetUp() override {
    prog.ResetState();
    prog.SetLayoutFor("V");
    FillNameTables(prog);
  }
  // rows defaults to 50, the taller screen; today is an MM-DD-YYYY string, and only its day number
  // affects the result.
  void Prepare(int month, int year, int rows = 50, const std::string& today = "01-15-2026") {
    prog.ViewMonth = month;
    prog.ViewYear = year;
    prog.ScreenRows = rows;
    PrepareMonth(prog, today);
  }
};

TEST_F(CalendarMathTest, LeapYearsFollowTheCenturyRule) {
  struct Case {
    int year;
    int expected;
  };
  // IsLeapYear gives -1 for a leap year and 0 otherwise: 1900 and 2100 divide by 100 but not by
  // 400, so they give 0, while 2000 and 2400 give -1.
  const Case cases[] = {{1899, 0},  {1900, 0},  {1904, -1}, {1996, -1}, {1997, 0},
                        {2000, -1}, {2004, -1}, {2099, 0},  {2100, 0},  {2400, -1}};
  for (const Case& c : cases) EXPECT_EQ(IsLeapYear(c.year), c.expected) << c.year;
}

TEST_F(CalendarMathTest, NameTablesHoldTrimmedNamesAndNumericLengths) {
  const char* months[] = {"JANUARY", "FEBRUARY", "MARCH",     "APRIL",   "MAY",      "JUNE",
                          "JULY",    "AUGUST",   "SEPTEMBER", "OCTOBER", "NOVEMBER", "DECEMBER"};
  const int lengths[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  const char* days[] = {"SUNDAY",   "MONDAY", "TUESDAY", "WEDNESDAY",
                        "THURSDAY", "FRIDAY", "SATURDAY"};
  // Slot 0 of each table is an empty filler, so months are indexed 1..12 and weekdays 1..7 with
  // Sunday first.
  EXPECT_EQ(prog.MonthNames[0], "");
  EXPECT_EQ(prog.MonthLengths[0], 0);
  for (int m = 1; m <= 12; ++m) {
    EXPECT_EQ(prog.MonthNames[m], months[m - 1]);
    EXPECT_EQ(prog.MonthLengths[m], lengths[m - 1]);
  }
  for (int d = 1; d <= 7; ++d) EXPECT_EQ(prog.WeekdayNames[d], days[d - 1]);
  EXPECT_EQ(prog.WeekdayNames[0], "");
}

// Every month of the supported range against the standard library's calendar.
TEST_F(CalendarMathTest, EveryMonthAgreesWithTheGregorianCalendar) {
  using namespace std::chrono;
  // FirstWeekday is checked against c_encoding, which counts Sunday as 0, so the view numbers
  // weekdays 0..6 from Sunday.
  for (int y = 1899; y <= 2099; ++y) {
    for (int m = 1; m <= 12; ++m) {
      Prepare(m, y);
      year_month_day first{year{y}, month{static_cast<unsigned>(m)}, day{1}};
      year_month_day_last last{year{y}, month_day_last{month{static_cast<unsigned>(m)}}};
      ASSERT_EQ(prog.month.FirstWeekday, static_cast<int>(weekday{sys_days{first}}.c_encoding()))
          << m << "/" << y;
      ASSERT_EQ(prog.month.MonthDays, static_cast<int>(static_cast<unsigned>(last.day())))
          << m << "/" << y;
      // This is the number of rows the days fill, rounded up: March 1997 starts on Saturday (6)
      // and has 31 days, so (6 + 31 + 6) / 7 = 6.
      int expected_weeks = (prog.month.FirstWeekday + prog.month.MonthDays + 6) / 7;
      ASSERT_EQ(prog.month.WeekCount, expected_weeks) << m << "/" << y;
      for (int cell = 1; cell <= 42; ++cell) {
        // Day d sits in cell FirstWeekday + d, and every other cell of the 42 holds 0.
        int d = cell - prog.month.FirstWeekday;
        ASSERT_EQ(prog.month.DayGrid[cell], (d >= 1 && d <= prog.month.MonthDays) ? d : 0)
            << m << "/" << y << " cell " << cell;
      }
    }
  }
}

TEST_F(CalendarMathTest, KnownMonths) {
  struct Case {
    int month, year;
    int first_weekday, days, weeks;
    const char* title;
  };
  const Case cases[] = {
      {1, 1899, 0, 31, 5, "JANUARY 1899"},   {2, 1900, 4, 28, 5, "FEBRUARY 1900"},
      {2, 2000, 2, 29, 5, "FEBRUARY 2000"},  {2, 1998, 0, 28, 4, "FEBRUARY 1998"},
      {3, 1997, 6, 31, 6, "MARCH 1997"},     {8, 1998, 6, 31, 6, "AUGUST 1998"},
      {12, 2099, 2, 31, 5, "DECEMBER 2099"},
  };
  for (const Case& c : cases) {
    Prepare(c.month, c.year);
    EXPECT_EQ(prog.month.FirstWeekday, c.first_weekday) << c.title;
    EXPECT_EQ(prog.month.MonthDays, c.days) << c.title;
    EXPECT_EQ(prog.month.WeekCount, c.weeks) << c.title;
    EXPECT_EQ(prog.month.MonthTitle, c.title);
  }
  // In March 1997, day 31 lands in cell 6 + 31 = 37, so cells 38 onward stay empty.
  Prepare(3, 1997);
  EXPECT_EQ(prog.month.DayGrid[37], 31);
  EXPECT_EQ(prog.month.DayGrid[38], 0);
  // February 1998 starts on a Sunday and has 28 days, so it fills exactly four rows.
  Prepare(2, 1998);
  EXPECT_EQ(prog.month.DayGrid[28], 28);
  for (int cell = 29; cell <= 42; ++cell) EXPECT_EQ(prog.month.DayGrid[cell], 0) << cell;
}

// The six geometries: 4, 5 and 6 week rows on both screen heights.
TEST_F(CalendarMathTest, LayoutOfBothScreenHeights) {
  struct Case {
    int rows, month, year;  // a month with the wanted number of week rows
    int weeks, cell_height, grid_top, note_top, note_bottom, last_frame_row;
  };
  // The last frame row is GridTop + 4 + WeekCount * (CellHeight + 1). For example, 50 rows with 5
  // weeks gives 1 + 4 + 5 * 9 = 50, and 6 weeks gives 2 + 4 + 6 * 7 = 48.
  const Case cases[] = {
      {50, 2, 1998, 4, 10, 1, 6, 48, 49}, {50, 1, 1899, 5, 8, 1, 6, 49, 50},
      {50, 3, 1997, 6, 6, 2, 7, 47, 48},  {43, 2, 1998, 4, 8, 1, 6, 40, 41},
      {43, 1, 1899, 5, 6, 2, 7, 40, 41},  {43, 3, 1997, 6, 5, 2, 7, 41, 42},
  };
  for (const Case& c : cases) {
    Prepare(c.month, c.year, c.rows);
    SCOPED_TRACE(testing::Message() << c.rows << " rows, " << c.weeks << " weeks");
    EXPECT_EQ(prog.month.WeekCount, c.weeks);
    EXPECT_EQ(prog.month.CellHeight, c.cell_height);
    EXPECT_EQ(prog.month.GridTop, c.grid_top);
    EXPECT_EQ(prog.month.NoteTop, c.note_top);
    EXPECT_EQ(prog.month.NoteBottom, c.note_bottom);
    EXPECT_EQ(prog.month.GridTop + 4 + prog.month.WeekCount * (prog.month.CellHeight + 1),
              c.last_frame_row);
    EXPECT_EQ(prog.month.CellWidth, 11);
    EXPECT_EQ(prog.month.GridWidth, 78);
  }
}

// PrepareMonth resets CellWidth to 11 and GridWidth to 78, whatever earlier code left in them.
TEST_F(CalendarMathTest, CellWidthIsRestoredAfterOthersChangeIt) {
  prog.month.CellWidth = 1;
  Prepare(5, 2005);
  EXPECT_EQ(prog.month.CellWidth, 11);
  prog.month.CellWidth = 68;
  Prepare(5, 2005);
  EXPECT_EQ(prog.month.GridWidth, 78);
}

TEST_F(CalendarMathTest, TodaysWeekdayNameComesFromTheDayNumberAlone) {
  // 31 May 1997 was a Saturday; the month and year of the date are not compared.
  prog.PlannerDayName = "KEPT";
  Prepare(5, 1997, 50, "05-31-1997");
  EXPECT_EQ(prog.PlannerDayName, "SATURDAY");
  prog.PlannerDayName = "KEPT";
  // A December date still selects day 31, because only the day number is read.
  Prepare(5, 1997, 50, "12-31-2030");
  EXPECT_EQ(prog.PlannerDayName, "SATURDAY");
  prog.PlannerDayName = "KEPT";
  Prepare(4, 1997, 50, "05-31-1997");  // April has no 31st
  EXPECT_EQ(prog.PlannerDayName, "KEPT");
  Prepare(4, 1997, 50, "05-01-1997");  // 1 April 1997 was a Tuesday
  EXPECT_EQ(prog.PlannerDayName, "TUESDAY");
}

TEST_F(CalendarMathTest, RoundingHalvesGoToTheEvenNeighbour) {
  struct Case {
    int numerator, denominator, expected;
  };
  // Exact halves go to the even neighbour: 5/2 gives 2 and 7/2 gives 4. Other values round to the
  // nearest: 38/6 is about 6.33, giving 6, and 34/5 is 6.8, giving 7. With a negative denominator,
  // 1/-2 is -0.5, giving 0.
  const Case cases[] = {{1, 2, 0},   {3, 2, 2},   {5, 2, 2},   {7, 2, 4},  {-1, 2, 0},
                        {-3, 2, -2}, {5, 4, 1},   {7, 4, 2},   {38, 6, 6}, {34, 5, 7},
                        {6, 3, 2},   {-5, 4, -1}, {-7, 4, -2}, {1, -2, 0}, {0, 7, 0}};
  for (const Case& c : cases)
    EXPECT_EQ(RoundHalfEven(c.numerator, c.denominator), c.expected)
        << c.numerator << "/" << c.denominator;
  // FloorDiv rounds toward minus infinity: -36/7 is about -5.14 and gives -6, where the built-in /
  // would give -5.
  EXPECT_EQ(FloorDiv(-36, 7), -6);
  EXPECT_EQ(FloorDiv(-35, 7), -5);
  EXPECT_EQ(FloorDiv(13, 11), 1);
}

TEST_F(CalendarMathTest, NumbersAndDigitTexts) {
  EXPECT_EQ(TwoDigits(0), "00");
  EXPECT_EQ(TwoDigits(3), "03");
  EXPECT_EQ(TwoDigits(12), "12");
  // LeadingNumber reads an optionally signed number at the start, past blanks, and stops at a
  // carriage return, a NUL or any other non-digit. Empty text, or text that starts with a letter,
  // gives 0.
  EXPECT_EQ(LeadingNumber("1\r"), 1);
  EXPECT_EQ(LeadingNumber("25"), 25);
  EXPECT_EQ(LeadingNumber(" 7 "), 7);
  EXPECT_EQ(LeadingNumber("-3"), -3);
  EXPECT_EQ(LeadingNumber(""), 0);
  EXPECT_EQ(LeadingNumber("x5"), 0);
  EXPECT_EQ(LeadingNumber(std::string("3\0H", 3)), 3);
  EXPECT_EQ(YearText(1997), "1997");
  EXPECT_EQ(LastChars("MARCH 1997", 2), "97");
  // When the text is shorter than the count asked for, LastChars returns the whole text.
  EXPECT_EQ(LastChars("AB", 4), "AB");
}

TEST_F(CalendarMathTest, SelectedDayStrings) {
  // The file name is the first three letters of the day name, then the two-digit month and day,
  // then ".cal". The date text is MM-DD-YYYY.
  SelectDay(prog, "WEDNESDAY", 3, 12, 1997);
  EXPECT_EQ(prog.PlannerDayName, "WEDNESDAY");
  EXPECT_EQ(prog.PlannerFileName, "WED0312.cal");
  EXPECT_EQ(prog.PlannerDateText, "03-12-1997");
  SelectDay(prog, "SATURDAY", 11, 1, 2099);
  EXPECT_EQ(prog.PlannerFileName, "SAT1101.cal");
  EXPECT_EQ(prog.PlannerDateText, "11-01-2099");
}

}  // namespace
}  // namespace quilto
