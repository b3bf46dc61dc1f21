#pragma once
#include "console/console.h"
#include "shell/next.h"

namespace quilto {
Next YearView(Console& con);
}  // namespace quilto
