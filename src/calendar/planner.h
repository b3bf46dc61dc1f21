#pragma once
// The daily planner: one day as a framed form of 18 hour rows that the user types on freely,
// one character per screen cell, kept in the day's file PlannerFileName (one line per cell).
#include <string>

#include "console/input.h"
#include "program/next.h"
#include "program/program.h"

namespace quilto {

// The daily planner for the selected day; at_draw starts at the drawing step with an empty sheet.
Next DailyPlanner(Program& prog, bool at_draw = false);

// Draws the planner form for a day (its weekday name and "MM-DD-YYYY" date) with the typed
// cells over it, fills ScreenLines with the print image, and highlights the title, more
// strongly when the date is today's.
void DrawPlanner(Program& prog, const std::string& day_name, const std::string& date_text,
                 const Sheet& cells);

}  // namespace quilto
