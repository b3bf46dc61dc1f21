#pragma once
// The program layer, between the console and the views: one Program owns everything the views
// share (colour settings, planner hours, screen layout, the month the calendar views show, the
// selected day, the error tag, the address book file names), the open record files and the
// console it draws on. Views take a Program&; the error trap (trap.h) and the settings file
// (settings.h) work on it too. Nothing here knows a view or a back-end.
#include <array>
#include <cstdint>
#include <functional>
#include <ostream>
#include <string>
#include <vector>

#include "base/record_file.h"
#include "console/console.h"
#include "store/month_layout.h"
#include "store/settings_file.h"

namespace quilto {

// What the program is doing when a failure reaches the error trap, which decides by it.
enum class TrapTag { kNone, kColors, kScreen, kAddress, kDate1, kDate2, kDate3 };
// The tag's name ("date1"), for diagnostics and test output.
const char* TrapTagName(TrapTag tag);
inline std::ostream& operator<<(std::ostream& out, TrapTag tag) { return out << TrapTagName(tag); }

// The shared values, named as the views name them. The settings file's values (colors,
// PlannerHours) are the program's own, read and written as they stand.
struct ProgramState : Settings {
  std::array<std::string, 19> PlannerHourLabels;  // 1..18

  std::string DisplayKind;  // "V" 50 rows, "E" 43 rows, "" before the probe
  int ScreenRows = 50;      // 50 or 43; 25 while the address book runs
  int SheetTopRow = 1, SheetBottomRow = 48;
  int SheetLeftCol = 10, SheetRightCol = 78;
  int BoxRow = 1, BoxCol = 3;

  std::string DesktopChoice;

  // The month the calendar views show, and its layout on this screen (PrepareMonth).
  int ViewMonth = 1, ViewYear = 2000;
  MonthLayout month;
  std::array<std::string, 13> MonthNames;
  std::array<int, 13> MonthLengths{};
  std::array<std::string, 8> WeekdayNames;

  // The day the daily planner opens.
  std::string PlannerDayName, PlannerDateText, PlannerFileName;
  int ReturnToMonth = 0;

  TrapTag ErrorTag = TrapTag::kNone;
  std::vector<std::string> ScreenLines = std::vector<std::string>(51);  // print image, 0..50

  std::string AddressFileName = "ADDRESS.CAL";
  std::string LabelFileName = "ADDRESS.BGR";

  std::string DocSearch;  // the viewer's last search, kept for the whole run

  // The installed manual help shows when the current folder has none ("" for none).
  std::string InstalledManual;
};

// One run of the program on one console. Start-up gives every field its first value
// (ResetState); a fresh Program already has them.
class Program : public ProgramState {
 public:
  explicit Program(Console& console);
  Program(const Program&) = delete;
  Program& operator=(const Program&) = delete;

  // The console the program draws on and takes its input from.
  Console& con() const { return *console_; }
  // Moves the program onto another console (the tests start a fresh scripted console for each
  // run of a view while keeping the program's state).
  void UseConsole(Console& console) { console_ = &console; }

  // Back to the values start-up gives before reading the settings file.
  void ResetState();
  // Sets ScreenRows and the layout values for a 50-row ("V") or 43-row ("E") screen.
  void SetLayoutFor(const std::string& display_kind);

  RecordFiles files;

  // Work done beside the screen (a sync in the background) that has something to tell the
  // user: asked on the desktop's idle passes, it returns a line for the desktop's notice row,
  // or "" when there is nothing new. Unset: nothing runs beside the screen.
  std::function<std::string()> BackgroundNews;
  // The line the desktop shows on its notice row until the user leaves it.
  std::string DesktopNotice;

 private:
  Console* console_;  // never null
};

}  // namespace quilto
