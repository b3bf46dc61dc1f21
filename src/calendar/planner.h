#pragma once
#include "console/console.h"
#include "shell/next.h"

namespace quilto {
// The daily planner for the selected day; at_draw starts at the drawing step with an empty sheet.
Next DailyPlanner(Console& con, bool at_draw = false);
}  // namespace quilto
