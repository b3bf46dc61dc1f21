#pragma once
// The shape of one month on the month view, as a value: the day grid and the geometry of the
// note area for a given screen height. Pure: reads no shared state, so it can lay out any month
// (for instance one whose notes file is read outside the month view).
#include <array>
#include <string>

namespace quilto {

// Invariants: DayGrid[FirstWeekday + d] == d for d = 1..MonthDays, every other cell of 1..42 is 0
// (index 0 is not part of the grid); rows NoteTop..NoteBottom are the note area, WeekCount week
// rows of CellHeight lines, each followed by one rule line (the last rule is the bottom border,
// outside the area).
struct MonthLayout {
  std::string MonthTitle;  // "MARCH 1997"
  std::array<int, 43> DayGrid{};
  int FirstWeekday = 0;  // 0 Sunday .. 6 Saturday
  int MonthDays = 0;
  int WeekCount = 0;
  int CellWidth = 11;
  int GridWidth = 78;
  int CellHeight = 0;
  int GridTop = 0;
  int NoteTop = 0;
  int NoteBottom = 0;
  int NoteLeft = 3;
  int NoteRight = 78;
};

// Lays out `month` (1..12) of `year` (1899..2099) for a screen of `screen_rows` text rows.
MonthLayout LayOutMonth(int month, int year, int screen_rows);

// Upper-case names: month 1..12 ("JANUARY"), weekday 1..7 ("SUNDAY"); "" outside the range.
std::string MonthName(int month);
std::string WeekdayName(int weekday);

}  // namespace quilto
