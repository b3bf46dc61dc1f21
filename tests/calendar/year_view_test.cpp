/*
 * Checks the year view: where it draws the twelve month boxes on 43- and 50-row screens, how PgUp,
 * PgDn and clicks on the edge rows change the year, which clicks pick a month, and what printing
 * sends. Each test first calls Use to set the layout and the view month and year, then Run puts a
 * fresh console on a scripted backend, resets the pointer driver and calls YearView until the
 * script runs out. Bytes reads back the screen of the console from the latest Run. An empty result
 * means YearView had not returned when the script ended; otherwise it holds the Next that YearView
 * returned.
 */
#include "calendar/year_view.h"

#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "base/record_file.h"
#include "calendar/calendar_math.h"
#include "console/keys.h"
#include "console/pointer.h"
#include "console/script/scripted_backend.h"
#include "program/program.h"
#include "support/program_fixture.h"
#include "support/run.h"
#include "support/scratch_dir.h"
#include "support/screen_dump.h"

namespace quilto {
namespace {

class YearViewTest : public test::ProgramTest {
 protected:
  // Each test starts from reset program state with no open files, so view values set by one test
  // cannot reach the next.
  void SetUp() override {
    prog.ResetState();
    prog.files.AbandonAll();
  }

  // Month defaults to 5 so that tests can check that the view puts the month values for May back
  // after drawing the other months.
  void Use(const std::string& kind, int year, int month = 5) {
    prog.SetLayoutFor(kind);
    prog.DisplayKind = kind;
    FillNameTables(prog);
    prog.ViewMonth = month;
    prog.ViewYear = year;
  }

  // The console is a member and is emplaced anew on each call, so it outlives YearView and Bytes
  // reads the screen of the latest run; result is only assigned if YearView returns before the
  // script ends.
  std::optional<Next> Run(ScriptedBackend& backend) {
    console_.emplace(backend, backend, "");
    prog.UseConsole(*console_);
    ResetMouse(*console_);
    std::optional<Next> result;
    test::RunUntilScriptEnd([&] { result = YearView(prog); });
    return result;
  }
  // Row and column count from 1, as on the console screen.
  std::string Bytes(int row, int col, int len) const {
    return test::RowBytes(console_->Screen(), row, col, len);
  }

  test::ScratchDir dir_;
  std::optional<Console> console_;
};

TEST_F(YearViewTest, Year1997On50Rows) {
  Use("V", 1997);
  ScriptedBackend backend;
  EXPECT_FALSE(Run(backend).has_value());
  test::ExpectGolden("year/1997_50.txt",
                     test::DumpText(console_->Screen()) + test::DumpColors(console_->Screen()));
}

TEST_F(YearViewTest, BoxesStandAtTheirRowsOnBothHeights) {
  struct Case {
    const char* kind;
    int rows;
    int box_rows[4];
  };
  // One box row per band of three months; the "E" rows step by 10 and the "V" rows by 11.
  const Case cases[] = {{"E", 43, {3, 13, 23, 33}}, {"V", 50, {5, 16, 27, 38}}};
  // Title columns of 1997: halves of the centring go to the even neighbour.
  const char* titles[12] = {"JANUARY 1997",   "FEBRUARY 1997", "MARCH 1997",    "APRIL 1997",
                            "MAY 1997",       "JUNE 1997",     "JULY 1997",     "AUGUST 1997",
                            "SEPTEMBER 1997", "OCTOBER 1997",  "NOVEMBER 1997", "DECEMBER 1997"};
  const int title_cols[12] = {10, 34, 61, 11, 37, 62, 12, 36, 59, 10, 34, 60};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.kind);
    Use(c.kind, 1997);
    ScriptedBackend backend;
    Run(backend);
    EXPECT_EQ(console_->Screen().rows, c.rows);
    // Columns 1 and 80 stay blank: the frame runs from column 2 of row 1 to column 79 of the last
    // row.
    EXPECT_EQ(Bytes(1, 1, 3), " \xC9\xCD");
    EXPECT_EQ(Bytes(c.rows, 78, 3), "\xCD\xBC ");
    for (int m = 0; m < 12; ++m) {
      const int row = c.box_rows[m / 3];
      // Months sit three across at columns 6, 31 and 56; for example m = 4 (May) gives 6 + 25 * 1
      // = 31 on the second box row.
      const int box_col = 6 + 25 * (m % 3);
      EXPECT_EQ(Bytes(row, title_cols[m], static_cast<int>(std::string(titles[m]).size())),
                titles[m]);
      // The weekday header stands two rows below each month title.
      EXPECT_EQ(Bytes(row + 2, box_col, 21), "SU MO TU WE TH FR SA ");
    }
    // January 1997 begins on a Wednesday; its last week line holds 26 to 31.
    EXPECT_EQ(Bytes(c.box_rows[0] + 3, 6, 21), "          1  2  3  4 ");
    // The week lines start three rows below the title, so +7 is the fifth week line, the one
    // holding 26 to 31.
    EXPECT_EQ(Bytes(c.box_rows[0] + 7, 6, 18), "26 27 28 29 30 31 ");
    // The month values describe the month in force again.
    EXPECT_EQ(prog.ViewMonth, 5);
    EXPECT_EQ(prog.month.MonthTitle, "MAY 1997");
    EXPECT_EQ(prog.month.CellHeight, c.rows == 50 ? 8 : 6);
  }
}

TEST_F(YearViewTest, YearChanges) {
  struct Case {
    const char* kind;
    int year;
    std::function<void(ScriptedBackend&)> input;
    int shown_year;  // 0 when the desktop returns
  };
  // Per these cases, row 1 steps back one year and the last row (50 on "V", 42 or 43 on "E") steps
  // forward. From 1899, PgUp or a click on row 2 returns the desktop, and from 2099 PgDn or a
  // click on row 49 does the same; right clicks, Esc and Enter always return the desktop.
  const Case cases[] = {
      {"V", 1899, [](ScriptedBackend& b) { b.Ext(keys::kPgUp); }, 0},
      {"V", 2099, [](ScriptedBackend& b) { b.Ext(keys::kPgDn); }, 0},
      {"V", 1899, [](ScriptedBackend& b) { b.Click(40, 2); }, 0},
      {"V", 2099, [](ScriptedBackend& b) { b.Click(40, 49); }, 0},
      {"V", 2000, [](ScriptedBackend& b) { b.Ext(keys::kPgUp); }, 1999},
      {"V", 2000, [](ScriptedBackend& b) { b.Ext(keys::kPgDn); }, 2001},
      {"V", 2000, [](ScriptedBackend& b) { b.Click(40, 1); }, 1999},
      {"V", 2000, [](ScriptedBackend& b) { b.Click(40, 50); }, 2001},
      {"E", 2000, [](ScriptedBackend& b) { b.Click(40, 42); }, 2001},
      {"E", 2000, [](ScriptedBackend& b) { b.Click(40, 43); }, 2001},
      {"V", 2000, [](ScriptedBackend& b) { b.RightClick(40, 1); }, 0},
      {"V", 2000, [](ScriptedBackend& b) { b.RightClick(10, 10); }, 0},  // inside January's band
      {"V", 2000, [](ScriptedBackend& b) { b.Esc(); }, 0},
      {"V", 2000, [](ScriptedBackend& b) { b.Enter(); }, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.kind << " " << c.year << " -> " << c.shown_year);
    Use(c.kind, c.year);
    ScriptedBackend backend;
    c.input(backend);
    std::optional<Next> result = Run(backend);
    // When the year changes the view keeps running until the script ends, so the result is empty
    // and January of the new year is drawn on the first box row.
    if (c.shown_year == 0) {
      EXPECT_EQ(result, Next::kDesktop);
    } else {
      EXPECT_FALSE(result.has_value());
      EXPECT_EQ(prog.ViewYear, c.shown_year);
      // The first box row is 5 on 50 rows and 3 on 43 rows, the same values as box_rows in the
      // test above.
      const int title_row = c.kind == std::string("V") ? 5 : 3;
      EXPECT_EQ(Bytes(title_row, 10, 12), "JANUARY " + std::to_string(c.shown_year));
    }
  }
}

TEST_F(YearViewTest, ClicksInMonthBands) {
  struct Case {
    const char* kind;
    int col, row;
    int month;  // 0: no month, the desktop returns
  };
  // The view starts on July 1997, so a month that is reported must come from the click. On "V",
  // column 29 of row 12 is January and column 30 is February, and column 56 of row 20 is May and
  // column 57 is June; rows 44 and 48 and column 2 fall in no band.
  const Case cases[] = {
      {"V", 3, 13, 4},  // the lower week lines of January lie in April's band
      {"V", 3, 3, 1},    {"V", 29, 12, 1},  {"V", 30, 12, 2}, {"V", 56, 20, 5}, {"V", 57, 20, 6},
      {"V", 80, 32, 9},  {"V", 40, 43, 11}, {"V", 40, 44, 0}, {"V", 40, 48, 0}, {"V", 2, 20, 0},
      {"E", 10, 33, 10}, {"E", 60, 41, 12}, {"E", 31, 14, 5},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.kind << " column " << c.col << " row " << c.row);
    Use(c.kind, 1997, 7);
    ScriptedBackend backend;
    backend.Click(c.col, c.row);
    std::optional<Next> result = Run(backend);
    if (c.month == 0) {
      EXPECT_EQ(result, Next::kDesktop);
    } else {
      EXPECT_EQ(result, Next::kMonth);
      EXPECT_EQ(prog.ViewMonth, c.month);
      EXPECT_EQ(prog.ViewYear, 1997);
    }
  }
}

TEST_F(YearViewTest, AKeyNeverPicksAMonth) {
  Use("V", 1997);
  ScriptedBackend backend;
  // The pointer rests over January's band, yet the key press still returns the desktop.
  backend.Move(10, 10).Keys("x");
  EXPECT_EQ(Run(backend), Next::kDesktop);
}

TEST_F(YearViewTest, KeysWorkWithoutAPointer) {
  Use("V", 1997);
  ScriptedBackend::Options options;
  options.pointer = false;
  ScriptedBackend backend(options);
  // With no pointer, PgDn moves to 1998 and "p" still prints.
  backend.Ext(keys::kPgDn).Keys("p");
  EXPECT_FALSE(Run(backend).has_value());
  EXPECT_EQ(prog.ViewYear, 1998);
  EXPECT_FALSE(backend.Printed().empty());
}

TEST_F(YearViewTest, PrintedPageIsTheScreenReadBack) {
  Use("E", 1997);
  ScriptedBackend backend;
  backend.Keys("P");
  EXPECT_FALSE(Run(backend).has_value());
  const std::string& printed = backend.Printed();
  std::vector<std::string> lines;
  std::size_t start = 0;
  // The text is split on CR LF; start ending at printed.size() shows that the output ends with a
  // CR LF and has no trailing partial line.
  for (std::size_t end; (end = printed.find("\r\n", start)) != std::string::npos; start = end + 2)
    lines.push_back(printed.substr(start, end - start));
  EXPECT_EQ(start, printed.size());
  // 43 screen rows plus one line holding only the form feed.
  ASSERT_EQ(lines.size(), 44u);
  for (int i = 0; i < 43; ++i) {
    EXPECT_EQ(lines[i].size(), 79u) << i;
    // Each printed line is a blank followed by columns 2 to 78 of the same screen row, which is 78
    // bytes, so 79 in all.
    EXPECT_EQ(lines[i], " " + Bytes(i + 1, 2, 78)) << i;
  }
  EXPECT_EQ(lines[0].substr(0, 3), " \xC9\xCD");
  EXPECT_NE(lines[2].find("JANUARY 1997"), std::string::npos);
  EXPECT_EQ(lines[43], "\x0c");
}

TEST_F(YearViewTest, PrinterTimeoutReachesTheGeneralMessage) {
  Use("V", 1997);
  ScriptedBackend backend;
  // Every print attempt fails with code 24; the "x" after "p" is for the error message that
  // follows.
  backend.SetPrintError(24);
  backend.Keys("p").Keys("x");
  EXPECT_EQ(Run(backend), Next::kDesktop);
  // The message is shown on a 25-row screen, at row 12 from column 28.
  EXPECT_EQ(console_->Screen().rows, 25);
  EXPECT_EQ(Bytes(12, 28, 17), "Error 24 occured!");
}

}  // namespace
}  // namespace quilto
