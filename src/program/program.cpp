#include "program/program.h"

#include <utility>

namespace quilto {

const char* TrapTagName(TrapTag tag) {
  static constexpr const char* kNames[] = {"",      "colors", "screen", "address",
                                           "date1", "date2",  "date3"};
  return kNames[static_cast<int>(tag)];
}

Program::Program(Console& console) : console_(&console) { ResetState(); }

void Program::ResetState() {
  // Where the installation keeps its manual is not the program's state: it stays.
  std::string installed_manual = std::move(InstalledManual);
  static_cast<ProgramState&>(*this) = ProgramState{};
  InstalledManual = std::move(installed_manual);
  // Start-up step 2: the print image starts small; the desktop re-creates it at full size.
  ScreenLines.assign(2, std::string());
  BoxRow = 1;
  BoxCol = 3;
  month.NoteLeft = 3;
  month.NoteRight = 78;
  SheetLeftCol = 10;
  SheetRightCol = 78;
  colors = ColorScheme{};
  PlannerHours = kDefaultPlannerHours;
  DisplayKind.clear();
  ErrorTag = TrapTag::kNone;
}

void Program::SetLayoutFor(const std::string& display_kind) {
  if (display_kind == "E") {
    ScreenRows = 43;
    SheetTopRow = 2;
    SheetBottomRow = ScreenRows - 3;
    month.NoteTop = 7;
    month.NoteBottom = ScreenRows - 3;
  } else {
    ScreenRows = 50;
    SheetTopRow = 1;
    SheetBottomRow = ScreenRows - 2;
    month.NoteTop = 6;
    month.NoteBottom = ScreenRows - 4;
  }
}

}  // namespace quilto
