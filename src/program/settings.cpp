#include "program/settings.h"

#include <array>

#include "base/record_file.h"
#include "program/program.h"

namespace quilto {
namespace {

constexpr int kItemCount = 40;
constexpr int kItemsPerLine = 5;

// The 40 places of the file in order; nullptr marks a place written as 0 and skipped on reading.
std::array<int*, kItemCount> SettingsPlaces(Program& prog) {
  ColorScheme& c = prog.colors;
  auto& h = prog.PlannerHours;
  return {&c.FrameColor,
          &c.TextColor,
          &c.BackColor,
          &c.MarkColor,
          &c.MarkBackColor,
          &c.ViewerColor,
          &c.ViewerBackColor,
          &c.AddressRuleColor,
          &c.AddressLabelColor,
          &c.LogoColor,
          &c.HotKeyColor,
          &c.SecondsColor,
          &c.InfoColor,
          &c.MenuColor,
          &c.ClockColor,
          &c.SchemeNumber,
          nullptr,
          nullptr,
          nullptr,
          nullptr,
          nullptr,
          nullptr,
          &h[1],
          &h[2],
          &h[3],
          &h[4],
          &h[5],
          &h[6],
          &h[7],
          &h[8],
          &h[9],
          &h[10],
          &h[11],
          &h[12],
          &h[13],
          &h[14],
          &h[15],
          &h[16],
          &h[17],
          &h[18]};
}

void WriteSettingsFile(Program& prog, int number, const std::array<int, kItemCount>& values) {
  prog.files.OpenOutput(kSettingsFileName, number);
  for (int i = 0; i < kItemCount; ++i) {
    const bool line_end = (i + 1) % kItemsPerLine == 0;
    prog.files.WriteItem(number, values[i], line_end ? Separator::kLineEnd : Separator::kZone);
  }
  prog.files.CloseFile(number);
}

std::array<int, kItemCount> CurrentValues(Program& prog, bool default_hours) {
  std::array<int, kItemCount> values{};
  const auto places = SettingsPlaces(prog);
  for (int i = 0; i < kItemCount; ++i) values[i] = places[i] ? *places[i] : 0;
  if (default_hours) {
    // Hours 1..18 occupy the last 18 places.
    for (int hour = 1; hour <= 18; ++hour)
      values[kItemCount - 19 + hour] = kDefaultPlannerHours[hour];
  }
  return values;
}

}  // namespace

void SaveSettings(Program& prog) { WriteSettingsFile(prog, 1, CurrentValues(prog, false)); }

void WriteDefaultSettings(Program& prog) { WriteSettingsFile(prog, 2, CurrentValues(prog, true)); }

void ReadSettings(Program& prog) {
  prog.files.OpenInput(kSettingsFileName, 1);
  for (int* place : SettingsPlaces(prog)) {
    const int value = prog.files.ReadItemInt(1);
    if (place) *place = value;
  }
  prog.files.CloseAll();
}

void BuildPlannerHourLabels(Program& prog) {
  for (int hour = 1; hour <= 18; ++hour) {
    const int h = prog.PlannerHours[hour];
    prog.PlannerHourLabels[hour] = std::string(h < 10 ? " " : "") + std::to_string(h) + ":00";
  }
}

}  // namespace quilto
