#pragma once
// The two ways out for the days' notes: the plain-text agenda and an iCalendar file.
#include <ctime>
#include <string>
#include <vector>

#include "exchange/day_notes.h"

namespace quilto::exchange {

// One heading per day ("2026-12-14 MONDAY"), the day's notes indented by two blanks, then each
// filled hour row as its label and text. UTF-8, LF line ends.
std::string FormatAgenda(const std::vector<DayNotes>& days, const PlannerHours& hours);

// An iCalendar file: the day's notes as an all-day event, each filled hour row as a one-hour
// event at its hour in floating local time. The first line is the summary, the rest the
// description. UIDs depend only on the day and the hour row, so a new export of the same days
// updates the events it made before. `now` stamps the events.
std::string FormatCalendar(const std::vector<DayNotes>& days, const PlannerHours& hours,
                           std::time_t now);

}  // namespace quilto::exchange
