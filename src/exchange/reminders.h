#pragma once
// --remind: the planner rows whose hour is about to start, each told once. What was told is
// remembered in the data folder (one line per row and date), so a timer may ask every minute.
#include <ctime>
#include <functional>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "exchange/day_notes.h"

namespace quilto::exchange {

inline constexpr const char* kRemindedFileName = ".quilto-reminded";
inline constexpr int kDefaultRemindMinutes = 10;

struct Reminder {
  Date date;
  int row = 0;                     // 1..18
  std::string label;               // " 9:00"
  std::vector<std::string> lines;  // code page 437, as typed
};

// Rows already told: (day number, row).
using ToldRows = std::set<std::pair<int, int>>;

// The rows of `days` whose hour starts from `now` to `minutes` after it, on the local clock, and
// that are not in `told`; in time order.
std::vector<Reminder> DueReminders(const std::vector<DayNotes>& days, const PlannerHours& hours,
                                   std::time_t now, int minutes, const ToldRows& told);

// The remembered rows (a missing file is none); and writing them back, the days before
// `today` left out.
ToldRows ReadToldRows(const std::string& file);
void WriteToldRows(const std::string& file, const ToldRows& told, const Date& today);

// The local date of a moment.
Date LocalDate(std::time_t moment);

}  // namespace quilto::exchange
