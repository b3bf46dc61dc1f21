// Placeholder until this view is built: returns to the desktop.
#include "calendar/planner.h"

namespace quilto {
Next DailyPlanner(Console&, bool) { return Next::kDesktop; }
}  // namespace quilto
