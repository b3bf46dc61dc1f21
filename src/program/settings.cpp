/*
 * Connects Program to the settings file: saving and reading use record file 1, and the default
 * write uses file 2.
 */
#include "program/settings.h"

#include "base/record_file.h"
#include "program/program.h"
#include "store/settings_file.h"

namespace quilto {
void SaveSettings(Program& prog) { WriteSettings(prog.files, 1, kSettingsFileName, prog); }

void WriteDefaultSettings(Program& prog) {
  // Copies only the Settings part of the program, so the hours go back to default while the
  // colours stay.
  Settings defaults = prog;
  defaults.PlannerHours = kDefaultPlannerHours;
  WriteSettings(prog.files, 2, kSettingsFileName, defaults);
}

void ReadSettings(Program& prog) {
  ReadSettings(prog.files, 1, kSettingsFileName, prog);
  prog.files.CloseAll();
}

void BuildPlannerHourLabels(Program& prog) {
  for (int hour = 1; hour <= 18; ++hour) {
    prog.PlannerHourLabels[hour] = PlannerHourLabel(prog.PlannerHours[hour]);
  }
}

}  // namespace quilto
