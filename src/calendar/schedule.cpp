/*
 * Builds the weekly schedule on the shared sheet view: ScheduleParts makes the form's inner texts
 * as five day columns, DrawSchedule draws them with the typed cells, and WeeklySchedule runs the
 * shared lifecycle on the fixed week file, always leaving to the desktop.
 */
#include "calendar/schedule.h"

#include "calendar/sheet_view.h"
#include "program/program.h"
#include "store/hour_sheet.h"

namespace quilto {

namespace {

constexpr int kWeekDays = 5;

// Five day columns of `fill`, divided by `divider`.
std::string DayColumns(char fill, char divider) {
  std::string inner;
  for (int day = 0; day < kWeekDays; ++day) {
    if (day > 0) inner += divider;
    inner += std::string(kScheduleDayColumns, fill);
  }
  return inner;
}

SheetFormParts ScheduleParts() {
  SheetFormParts parts;
  parts.heading = "         WEEKLY SCHEDULE";
  parts.top_inner = DayColumns(glyph::kDoubleHorizontal, glyph::kDownTee);
  for (const char* day : {"MON", "TUE", "WED", "THU", "FRI"}) {
    if (!parts.head_inner.empty()) parts.head_inner += glyph::kSingleVertical;
    // Each day name is centred in 13 columns, so five names and four dividers make 5 × 13 + 4 =
    // 69, the inner width.
    parts.head_inner += std::string("     ") + day + "     ";
  }
  parts.grid_inner = DayColumns(glyph::kDoubleHorizontal, glyph::kSingleBarCross);
  parts.blank_inner = DayColumns(' ', glyph::kSingleVertical);
  parts.rule_inner = DayColumns(glyph::kSingleHorizontal, glyph::kSingleCross);
  parts.bottom_inner = DayColumns(glyph::kDoubleHorizontal, glyph::kUpTee);
  return parts;
}

Next LeaveSchedule(Program& /*prog*/) { return Next::kDesktop; }

}  // namespace

void DrawSchedule(Program& prog, const Sheet& cells) {
  DrawSheetForm(prog, BuildSheetForm(prog, ScheduleParts()), cells);
}

Next WeeklySchedule(Program& prog, bool at_draw) {
  // Resume::kScheduleDraw is the trap's answer for a missing file, on which the empty schedule is
  // drawn.
  const SheetViewSteps steps{TrapTag::kDate2, kScheduleFileName, Resume::kScheduleDraw,
                             DrawSchedule, LeaveSchedule};
  return RunSheetView(prog, at_draw, steps);
}

}  // namespace quilto
