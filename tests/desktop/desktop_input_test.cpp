#include <gtest/gtest.h>

#include <string>

#include "console/keys.h"
#include "desktop_fixture.h"
#include "support/screen_dump.h"

namespace quilto::test {
namespace {

struct HitCase {
  int col, row;        // pointer cell in 8-pixel units
  const char* choice;  // "" when the click only redraws the clock face
};

class DesktopInputTest : public DesktopTest {
 protected:
  void CheckHits(const std::string& kind, std::initializer_list<HitCase> cases) {
    for (const HitCase& c : cases) {
      SCOPED_TRACE(kind + " pointer cell " + std::to_string(c.col) + "," + std::to_string(c.row));
      Start(kind);
      ClickPointerCell(c.col, c.row);
      EXPECT_EQ(Run(), c.choice);
    }
  }
};

// December 2026: title "DECEMBER 2026" at TitleCol 56, year at YearCol 64.
TEST_F(DesktopInputTest, HitAreasOn640x480) {
  CheckHits("V", {{3, 56, "H"},  {8, 58, "H"},  {2, 57, ""},   {9, 57, ""},   {29, 56, "D"},
                  {31, 58, "D"}, {39, 57, "W"}, {42, 57, "W"}, {43, 57, ""},  {51, 56, "M"},
                  {55, 58, "M"}, {63, 57, "Y"}, {66, 57, "Y"}, {73, 56, "Q"}, {78, 58, "Q"},
                  {79, 57, ""},  {3, 55, ""},   {3, 59, ""},   {56, 39, "A"}, {69, 39, "A"},
                  {56, 40, ""},  {70, 39, ""},  {10, 14, "D"}, {42, 43, "D"}, {9, 30, ""},
                  {30, 44, ""},  {55, 19, "M"}, {63, 20, "M"}, {54, 19, ""},  {64, 19, "Y"},
                  {68, 20, "Y"}, {69, 19, ""},  {60, 18, ""},  {52, 21, "W"}, {72, 23, "W"},
                  {73, 22, ""},  {52, 24, ""},  {58, 25, "D"}, {72, 34, "D"}, {58, 35, ""}});
}

TEST_F(DesktopInputTest, HitAreasOn640x350) {
  CheckHits("E", {{3, 40, "H"},  {8, 42, "H"},  {3, 43, ""},   {3, 39, ""},   {29, 41, "D"},
                  {39, 42, "W"}, {51, 40, "M"}, {63, 41, "Y"}, {73, 42, "Q"}, {56, 30, "A"},
                  {69, 31, "A"}, {56, 29, ""},  {56, 32, ""},  {10, 11, "D"}, {42, 32, "D"},
                  {42, 33, ""},  {55, 12, "M"}, {63, 15, "M"}, {64, 12, "Y"}, {68, 15, "Y"},
                  {64, 16, "W"}, {52, 17, "W"}, {72, 16, "W"}, {58, 26, "D"}, {58, 27, ""}});
}

// Halves go to the even neighbour: an odd (20 - length) puts the title half a column over.
TEST(DeskTitleColumnsTest, TitleAndYearColumns) {
  const struct {
    const char* title;
    int title_col, year_col;
  } cases[] = {
      {"JUNE 2026", 58, 62},       // 57.5 and 62.5
      {"MAY 2026", 58, 62},        // exact
      {"AUGUST 2026", 56, 64},     // 56.5 and 63.5
      {"DECEMBER 2026", 56, 64},   // 55.5 and 64.5
      {"MARCH 2024", 57, 63},      // exact
      {"SEPTEMBER 2026", 55, 65},  // exact
      {"NOBLANK", 58, 58},         // no blank: the year column is the title column
  };
  for (const auto& c : cases) {
    EXPECT_EQ(DeskTitleCol(c.title), c.title_col) << c.title;
    EXPECT_EQ(DeskYearCol(c.title), c.year_col) << c.title;
  }
}

TEST_F(DesktopInputTest, TitleHitAreasFollowTheRoundedColumns) {
  // AUGUST 2026: TitleCol 56 and YearCol 64, so the month part is 55-63 and the year 64-68.
  const struct {
    int col;
    const char* choice;
  } cases[] = {{54, ""}, {55, "M"}, {63, "M"}, {64, "Y"}, {68, "Y"}, {69, ""}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.col);
    Start("V", {2026, 8, 3, 10, 0, 0, 0.0});
    ClickPointerCell(c.col, 19);
    EXPECT_EQ(Run(), c.choice);
  }
}

TEST_F(DesktopInputTest, LetterKeysInEitherCase) {
  const struct {
    std::string key;
    const char* choice;
  } cases[] = {{"h", "H"},
               {"H", "H"},
               {"q", "Q"},
               {"Q", "Q"},
               {"y", "Y"},
               {"Y", "Y"},
               {"m", "M"},
               {"M", "M"},
               {"\r", "M"},
               {"a", "A"},
               {"A", "A"},
               {"w", "W"},
               {"W", "W"},
               {"d", "D"},
               {"D", "D"},
               {"\x1b", "Q"},
               {"x", ""},
               {"1", ""},
               {" ", ""},
               {keys::Extended(keys::kPgUp), ""},
               {keys::Extended(keys::kHome), ""},
               {keys::Extended(keys::kPgDn), ""},
               {keys::Extended(keys::kF1), ""}};
  for (const auto& c : cases) {
    SCOPED_TRACE("key " + std::to_string(static_cast<unsigned char>(c.key.back())));
    Start().Key(c.key);
    EXPECT_EQ(Run(), c.choice);
  }
}

TEST_F(DesktopInputTest, RightClickAnywhereQuits) {
  for (const auto& cell : {std::pair{3, 56}, std::pair{58, 25}, std::pair{40, 5}}) {
    Start();
    ClickPointerCell(cell.first, cell.second, 2);
    EXPECT_EQ(Run(), "Q");
  }
}

TEST_F(DesktopInputTest, ChoosingByClickWaitsForTheRelease) {
  Start();
  ClickPointerCell(51, 56);
  EXPECT_EQ(Run(), "M");
  EXPECT_TRUE(backend_->Exhausted()) << "the release was taken before returning";
  EXPECT_EQ(con_->DriverButtonStatus(), 0);
}

TEST_F(DesktopInputTest, OtherInputRedrawsTheClockAndTheDesktopGoesOn) {
  Start().Key("x");
  ClickPointerCell(2, 2);
  backend_->Key("y");
  EXPECT_EQ(Run(), "Y");
}

// The day pick, on December 2026 (the 1st is a Tuesday; text rows 13 to 17 hold the weeks).
TEST_F(DesktopInputTest, DayPickOn640x480) {
  const struct {
    int col, row;
    const char* date;  // PlannerDateText afterwards
    const char* name;
    const char* file;
  } cases[] = {
      {58, 25, "12-01-2026", "TUESDAY", "TUE1201.cal"},  // upper half of text row 13
      {59, 25, "12-01-2026", "TUESDAY", "TUE1201.cal"},  // its second digit
      {60, 25, "12-13-2026", "SUNDAY", "SUN1213.cal"},   // the blank column: today
      {58, 26, "12-08-2026", "TUESDAY", "TUE1208.cal"},  // lower half of row 13: the row below
      {58, 27, "12-08-2026", "TUESDAY", "TUE1208.cal"},
      {58, 28, "12-08-2026", "TUESDAY", "TUE1208.cal"},  // lower half of row 14 stays
      {52, 25, "12-13-2026", "SUNDAY", "SUN1213.cal"},   // before the 1st: today
      {52, 26, "12-06-2026", "SUNDAY", "SUN1206.cal"},
      {70, 29, "12-19-2026", "SATURDAY", "SAT1219.cal"},
      {64, 34, "12-31-2026", "THURSDAY", "THU1231.cal"},  // last row, lower half
      {67, 34, "12-13-2026", "SUNDAY", "SUN1213.cal"},    // after the 31st: today
      {72, 31, "12-13-2026", "SUNDAY", "SUN1213.cal"},    // the blank after Saturday
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.col) + "," + std::to_string(c.row));
    Start();
    ClickPointerCell(c.col, c.row);
    EXPECT_EQ(Run(), "D");
    EXPECT_EQ(prog.PlannerDateText, c.date);
    EXPECT_EQ(prog.PlannerDayName, c.name);
    EXPECT_EQ(prog.PlannerFileName, c.file);
  }
}

TEST_F(DesktopInputTest, DayPickOn640x350) {
  // 14-pixel text rows: text row 11 (the first week) spans pointer rows 17 to 18.
  const struct {
    int col, row;
    const char* date;
  } cases[] = {{58, 18, "12-01-2026"},
               {61, 18, "12-02-2026"},
               {61, 20, "12-09-2026"},
               {60, 18, "12-13-2026"},
               {64, 26, "12-31-2026"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.col) + "," + std::to_string(c.row));
    Start("E");
    ClickPointerCell(c.col, c.row);
    EXPECT_EQ(Run(), "D");
    EXPECT_EQ(prog.PlannerDateText, c.date);
  }
}

// A terminal reports clicks as text cells, which the console turns into pixels of the
// graphics screen (16-pixel rows on 640x480, 14-pixel rows on 640x350). Whatever that mapping
// is, a click on a day's number must pick that day and a click on a menu word must choose it.
TEST_F(DesktopInputTest, ClicksOnTextCellsPickWhatTheyShow) {
  for (const std::string kind : {"V", "E"}) {
    const int first_week_row = kind == "V" ? 13 : 11;
    // December 2026: the 1st is a Tuesday (grid cell 3), the 31st a Thursday.
    for (int day = 1; day <= 31; ++day) {
      const int cell = day + 2;
      const int row = first_week_row + (cell - 1) / 7;
      const int col = 52 + 3 * ((cell - 1) % 7);
      for (int digit_col : {col, col + 1}) {
        SCOPED_TRACE(kind + " day " + std::to_string(day) + " at text cell " +
                     std::to_string(digit_col) + "," + std::to_string(row));
        Start(kind).Click(digit_col, row);
        EXPECT_EQ(Run(), "D");
        EXPECT_EQ(prog.PlannerDateText,
                  (day < 10 ? "12-0" : "12-") + std::to_string(day) + "-2026");
      }
      // The blank column after a number names no day: the planner opens for today.
      SCOPED_TRACE(kind + " blank after day " + std::to_string(day));
      Start(kind).Click(col + 2, row);
      EXPECT_EQ(Run(), "D");
      EXPECT_EQ(prog.PlannerDateText, "12-13-2026");
    }

    const int menu_row = kind == "V" ? 29 : 24;
    const int title_row = kind == "V" ? 10 : 8;
    const int address_row = kind == "V" ? 20 : 18;
    const struct {
      int col, row;
      const char* choice;
    } words[] = {{4, menu_row, "H"},   {7, menu_row, "H"},       {29, menu_row, "D"},
                 {42, menu_row, "W"},  {51, menu_row, "M"},      {66, menu_row, "Y"},
                 {74, menu_row, "Q"},  {77, menu_row, "Q"},      {56, address_row, "A"},
                 {56, title_row, "M"}, {63, title_row, "M"},     {64, title_row, "Y"},
                 {68, title_row, "Y"}, {52, title_row + 2, "W"}, {72, title_row + 2, "W"}};
    for (const auto& w : words) {
      SCOPED_TRACE(kind + " text cell " + std::to_string(w.col) + "," + std::to_string(w.row));
      Start(kind).Click(w.col, w.row);
      EXPECT_EQ(Run(), w.choice);
    }
  }
}

TEST_F(DesktopInputTest, SixthWeekRowLiesOutsideTheDayArea) {
  // August 2026 starts on a Saturday: its 30th and 31st are on the sixth week row (text row 18).
  Start("V", {2026, 8, 3, 10, 0, 0, 0.0});
  ClickPointerCell(52, 35);
  EXPECT_EQ(Run(), "");
  EXPECT_EQ(prog.PlannerDateText, "08-03-2026");
}

}  // namespace
// What the background work reports shows on the row above the menu on either screen, without
// a key, and is gone once the user has left the desktop.
TEST_F(DesktopInputTest, BackgroundNewsShowsAboveTheMenuUntilTheDesktopIsLeft) {
  for (const auto& [kind, row] : {std::pair{"V", 28}, std::pair{"E", 23}}) {
    SCOPED_TRACE(kind);
    int asked = 0;
    prog.BackgroundNews = [&asked] { return ++asked == 2 ? "Sync: 1 conflict" : ""; };
    std::string shown_before, shown_after;
    Start(kind).Then([&] { shown_before = RowBytes(con_->Screen(), row, 4, 20); });
    backend_->Advance(1).Advance(1).Then(
        [&] { shown_after = RowBytes(con_->Screen(), row, 4, 20); });
    backend_->Key("m");
    EXPECT_EQ(Run(), "M");
    EXPECT_EQ(shown_before, std::string(20, ' '));
    EXPECT_EQ(shown_after, "Sync: 1 conflict    ");
    EXPECT_EQ(prog.DesktopNotice, "");
  }
  prog.BackgroundNews = nullptr;
}

}  // namespace quilto::test
