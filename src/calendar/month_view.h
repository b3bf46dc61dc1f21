#pragma once
#include "console/console.h"
#include "shell/next.h"

namespace quilto {
// The month view, entered at Start (Next::kMonth) or at Show (Next::kMonthShow).
Next MonthView(Console& con, Next entry = Next::kMonth);
}  // namespace quilto
