#pragma once
// The graphics desktop: frame, small calendar of today's month, logo, menu, version text and a
// live analogue clock. Runs until the user chooses an item and leaves its letter in
// prog.DesktopChoice ("M", "W", "D", "Y", "A", "H" or "Q"); a day picked on the calendar also
// sets the three selected-day strings. The desktop sits above the calendar (it borrows its
// arithmetic) and below the shell, which alone dispatches to the views.
#include <cstdint>
#include <string>

#include "program/program.h"

namespace quilto {

void Desktop(Program& prog);

// The background colour of the 640x480 screen for a colour number (blue*65536 + green*256 + red,
// 6-bit intensities); black for anything outside 0-7.
std::uint32_t PaletteValue(int color);

// TitleCol and YearCol of a calendar title (the year starts after its first blank).
int DeskTitleCol(const std::string& title);
int DeskYearCol(const std::string& title);

}  // namespace quilto
