#pragma once
// The iCalendar file of the days' notes, made with libical. A library of its own so that only
// the program that writes such files loads libical (and the ICU libraries it pulls in).
#include <ctime>
#include <string>
#include <vector>

#include "exchange/day_notes.h"

namespace quilto::exchange {

// An iCalendar file: the day's notes as an all-day event, each filled hour row as a one-hour
// event at its hour in floating local time. The first line is the summary, the rest the
// description. UIDs depend only on the day and the hour row, so a new export of the same days
// updates the events it made before. `now` stamps the events.
std::string FormatCalendar(const std::vector<DayNotes>& days, const PlannerHours& hours,
                           std::time_t now);

}  // namespace quilto::exchange
