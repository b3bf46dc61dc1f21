#pragma once
#include "program/program.h"
#include "program/next.h"

namespace quilto {
Next YearView(Program& prog);
}  // namespace quilto
