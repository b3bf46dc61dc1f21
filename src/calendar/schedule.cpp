// Placeholder until this view is built: returns to the desktop.
#include "calendar/schedule.h"

namespace quilto {
Next WeeklySchedule(Console&, bool) { return Next::kDesktop; }
}  // namespace quilto
