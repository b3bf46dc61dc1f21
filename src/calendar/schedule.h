#pragma once
#include "console/console.h"
#include "shell/next.h"

namespace quilto {
// The weekly schedule; at_draw starts at the drawing step with an empty sheet.
Next WeeklySchedule(Console& con, bool at_draw = false);
}  // namespace quilto
