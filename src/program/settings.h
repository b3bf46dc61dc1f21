#pragma once
// The settings file quilto.ini: eight lines of five NumberItems in zones of 14.
#include "program/program.h"
#include "store/calendar_names.h"

namespace quilto {

// Writes quilto.ini from the current colours and PlannerHours (as file 1).
void SaveSettings(Program& prog);
// Writes the default settings file (the trap's repair for a missing quilto.ini, as file 2):
// the colours in force and the default hours.
void WriteDefaultSettings(Program& prog);
// Reads the 40 items of quilto.ini into the program (as file 1). Throws QuiltoError.
void ReadSettings(Program& prog);
// Builds PlannerHourLabels from PlannerHours.
void BuildPlannerHourLabels(Program& prog);

}  // namespace quilto
