// Placeholder until this view is built: returns to the desktop.
#include "calendar/year_view.h"

namespace quilto {
Next YearView(Console&) { return Next::kDesktop; }
}  // namespace quilto
