// Placeholder until this view is built: returns to the desktop.
#include "calendar/month_view.h"

namespace quilto {
Next MonthView(Console&, Next) { return Next::kDesktop; }
}  // namespace quilto
