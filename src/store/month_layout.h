#pragma once
// The shape of one month on the month view, as a value: the day grid and the geometry of the
// note area for a given screen height. Pure: reads no shared state, so it can lay out any month
// (for instance one whose notes file is read outside the month view).
#include <array>
#include <string>

namespace quilto {

// The month view's grid on a screen of `screen_rows` rows for a month of `week_count` weeks:
// each week row is CellHeight lines and a rule; notes cover rows NoteTop..NoteBottom.
struct MonthGrid {
  int CellHeight = 8, GridTop = 1, NoteTop = 6, NoteBottom = 46;
  int NoteRows() const { return NoteBottom - NoteTop + 1; }
};
MonthGrid MonthGridFor(int screen_rows, int week_count);

// The row a note row of one height's grid shows on at the other height: the same line of the
// same day cell, counted from the top, but the day number's line (the last) and the rule under
// the cell stay what they are; 0 for the lines just above the day number that the smaller cell
// has not.
int MapNoteRow(const MonthGrid& from, const MonthGrid& to, int row);

// Invariants: DayGrid[FirstWeekday + d] == d for d = 1..MonthDays, every other cell of 1..42 is 0
// (index 0 is not part of the grid); rows NoteTop..NoteBottom are the note area, WeekCount week
// rows of CellHeight lines, each followed by one rule line (the last rule is the bottom border,
// outside the area).
struct MonthLayout {
  std::string MonthTitle;  // "MARCH 1997"
  std::array<int, 43> DayGrid{};
  int FirstWeekday = 0;  // 0 Sunday .. 6 Saturday
  int MonthDays = 31;
  int WeekCount = 5;
  int CellWidth = 11;
  int GridWidth = 78;
  int CellHeight = 8;
  int GridTop = 1;
  int NoteTop = 6;
  int NoteBottom = 46;
  int NoteLeft = 3;
  int NoteRight = 78;
  MonthGrid Grid() const { return {CellHeight, GridTop, NoteTop, NoteBottom}; }
};

// Lays out `month` (1..12) of `year` (1899..2099) for a screen of `screen_rows` text rows.
MonthLayout LayOutMonth(int month, int year, int screen_rows);

}  // namespace quilto
