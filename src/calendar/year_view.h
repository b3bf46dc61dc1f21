/*
 * Declares the year view's entry point, which returns the view to show next.
 */
#pragma once
#include "program/next.h"
#include "program/program.h"

namespace quilto {
Next YearView(Program& prog);
}  // namespace quilto
