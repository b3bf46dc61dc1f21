#pragma once
// The settings file quilto.ini: eight lines of five numbers in zones of 14 (the colours, six
// places kept as 0, then the planner's 18 hours).
#include <array>
#include <string>
#include <type_traits>

#include "base/record_file.h"

namespace quilto {

// The sixteen colour settings; defaults are preset 1. Values are used as read, unchecked.
struct ColorScheme {
  int FrameColor = 14;
  int TextColor = 15;
  int BackColor = 1;
  int MarkColor = 15;
  int MarkBackColor = 4;
  int ViewerColor = 0;
  int ViewerBackColor = 7;
  int SchemeNumber = 1;
  int HotKeyColor = 11;
  int MenuColor = 14;
  int ClockColor = 11;
  int LogoColor = 11;
  int SecondsColor = 15;
  int InfoColor = 7;
  int AddressRuleColor = 11;
  int AddressLabelColor = 14;
};

inline constexpr std::array<int, 19> kDefaultPlannerHours = {0, 8, 9, 9, 10, 10, 11, 11, 12, 12,
                                                             1, 1, 2, 2, 3,  3,  4,  4,  5};

// What the file holds.
struct Settings {
  ColorScheme colors;
  std::array<int, 19> PlannerHours = kDefaultPlannerHours;  // 1..18
};

// Reads the file's 40 numbers as `number` into `into`, place by place: a file that ends early
// throws QuiltoError (62) with the places before it already read, a missing one 53.
void ReadSettings(RecordFiles& files, int number, const std::string& name, Settings& into);
// The same, but a missing file is no error: false, and `into` is left alone.
bool ReadSettingsIfPresent(RecordFiles& files, int number, const std::string& name, Settings& into);
// Writes the file as `number` and closes it (atomically: a failure leaves the old file whole).
void WriteSettings(RecordFiles& files, int number, const std::string& name,
                   const Settings& settings);
// The label of an hour on the planner form: " 8:00", "12:00".
std::string PlannerHourLabel(int hour);

}  // namespace quilto
