#pragma once
// The month view: one month as a seven-column grid whose day cells double as a note pad kept
// in a notes file per month (e.g. MAR97.cal). It leaves to the desktop or the daily planner.
// The calendar folder sits on the program layer: its views take a Program& and return where
// the program goes next; they never call the desktop, the shell or another subsystem.
#include <array>
#include <string>

#include "program/next.h"
#include "program/program.h"

namespace quilto {

// Day number drawn in the cell at week row w (1..WeekCount), column c (1..7); 0 elsewhere.
using CellDayTable = std::array<std::array<int, 13>, 8>;

// The month view, entered at Start (Next::kMonth) or at Show (Next::kMonthShow).
Next MonthView(Program& prog, Next entry = Next::kMonth);

// Draws the frame, title, weekday header and day numbers of the prepared month, fills
// prog.ScreenLines (entry i is screen row GridTop + i - 1) and `cell_day`.
void DrawMonth(Program& prog, CellDayTable& cell_day);

// The notes file of the prepared month: first three and last two characters of MonthTitle.
std::string MonthFileName(const Program& prog);

}  // namespace quilto
