#pragma once
// The plain-text agenda of the days' notes (the iCalendar file is in exchange/ics/).
#include <string>
#include <vector>

#include "exchange/day_notes.h"

namespace quilto::exchange {

// One heading per day ("2026-12-14 MONDAY"), the day's notes indented by two blanks, then each
// filled hour row as its label and text. UTF-8, LF line ends.
std::string FormatAgenda(const std::vector<DayNotes>& days, const PlannerHours& hours);

}  // namespace quilto::exchange
