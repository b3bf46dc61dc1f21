#pragma once
// The weekly schedule: a standing week, Monday to Friday, as a framed grid of 18 hour rows that
// the user types on freely, kept in "week.cal" (one line per cell, like a planner day file).
#include "console/input.h"
#include "program/next.h"
#include "program/program.h"
#include "store/calendar_names.h"

namespace quilto {

// The weekly schedule; at_draw starts at the drawing step with an empty sheet.
Next WeeklySchedule(Program& prog, bool at_draw = false);

// Draws the schedule form with the typed cells over it and fills ScreenLines with the print
// image.
void DrawSchedule(Program& prog, const Sheet& cells);

}  // namespace quilto
