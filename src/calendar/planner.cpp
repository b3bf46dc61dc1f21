/*
 * Builds the daily planner on the shared sheet view: PlannerParts supplies the inner texts of the
 * framed hour form, DrawPlanner draws it for one day and writes the title again on top, and
 * DailyPlanner hands both, with the day's file name and its trap tag, to RunSheetView.
 * LeavePlanner returns to the month view when that view opened the planner, otherwise to the
 * desktop.
 */
#include "calendar/planner.h"

#include <algorithm>

#include "calendar/sheet_view.h"
#include "program/program.h"

namespace quilto {

namespace {

constexpr int kTitleCol = 10;

SheetFormParts PlannerParts(const std::string& title) {
  SheetFormParts parts;
  parts.heading = "         DAILY PLANNER";
  parts.top_inner = std::string(kSheetInnerWidth, glyph::kDoubleHorizontal);
  // The title is padded so head_inner fills the 69 inner columns: a 20-character title gets 48
  // blanks and one more, 20 + 48 + 1 = 69.
  const int pad = std::max(0, kSheetInnerWidth - 1 - static_cast<int>(title.size()));
  parts.head_inner = title + std::string(pad, ' ') + " ";
  parts.grid_inner = std::string(kSheetInnerWidth, glyph::kDoubleHorizontal);
  parts.blank_inner = std::string(kSheetInnerWidth, ' ');
  parts.rule_inner = std::string(kSheetInnerWidth, glyph::kSingleHorizontal);
  parts.bottom_inner = std::string(kSheetInnerWidth, glyph::kDoubleHorizontal);
  return parts;
}

// The day drawn is always the selected one.
void DrawSelectedDay(Program& prog, const Sheet& cells) {
  DrawPlanner(prog, prog.PlannerDayName, prog.PlannerDateText, cells);
}

Next LeavePlanner(Program& prog) {
  // Cleared here, so a planner opened later from elsewhere leaves to the desktop.
  if (prog.ReturnToMonth != 0) {
    prog.ReturnToMonth = 0;
    return Next::kMonth;
  }
  return Next::kDesktop;
}

}  // namespace

void DrawPlanner(Program& prog, const std::string& day_name, const std::string& date_text,
                 const Sheet& cells) {
  Console& con = prog.con();
  const std::string title = " " + day_name + " " + date_text + " ";
  DrawSheetForm(prog, BuildSheetForm(prog, PlannerParts(title)), cells);

  // The title stays readable over anything typed on it; the print image keeps the typing.
  const auto& colors = prog.colors;
  const bool today = date_text == con.DateText();
  con.SetColors(colors.MarkColor, today ? colors.MarkBackColor : colors.BackColor);
  con.PlaceCursor(SheetFormRow(prog, 3), kTitleCol, 0);
  con.WriteText(title);
  con.SetColors(colors.FrameColor, colors.BackColor);
}

Next DailyPlanner(Program& prog, bool at_draw) {
  const SheetViewSteps steps{TrapTag::kDate3, prog.PlannerFileName, Resume::kPlannerDraw,
                             DrawSelectedDay, LeavePlanner};
  return RunSheetView(prog, at_draw, steps);
}

}  // namespace quilto
