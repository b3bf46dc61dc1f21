#include "calendar/planner.h"

#include <algorithm>

#include "calendar/sheet_view.h"
#include "shell/state.h"

namespace quilto {

namespace {

constexpr int kTitleCol = 10;

SheetFormParts PlannerParts(const std::string& title) {
  SheetFormParts parts;
  parts.heading = "         DAILY PLANNER";
  parts.top_inner = std::string(kSheetInnerWidth, glyph::kDoubleHorizontal);
  const int pad = std::max(0, kSheetInnerWidth - 1 - static_cast<int>(title.size()));
  parts.head_inner = title + std::string(pad, ' ') + " ";
  parts.grid_inner = std::string(kSheetInnerWidth, glyph::kDoubleHorizontal);
  parts.blank_inner = std::string(kSheetInnerWidth, ' ');
  parts.rule_inner = std::string(kSheetInnerWidth, glyph::kSingleHorizontal);
  parts.bottom_inner = std::string(kSheetInnerWidth, glyph::kDoubleHorizontal);
  return parts;
}

// The day drawn is always the selected one.
void DrawSelectedDay(Console& con, const Sheet& cells) {
  DrawPlanner(con, app.PlannerDayName, app.PlannerDateText, cells);
}

Next LeavePlanner() {
  if (app.ReturnToMonth != 0) {
    app.ReturnToMonth = 0;
    return Next::kMonth;
  }
  return Next::kDesktop;
}

}  // namespace

void DrawPlanner(Console& con, const std::string& day_name, const std::string& date_text,
                 const Sheet& cells) {
  const std::string title = " " + day_name + " " + date_text + " ";
  DrawSheetForm(con, BuildSheetForm(PlannerParts(title), app.ScreenRows), cells);

  // The title stays readable over anything typed on it; the print image keeps the typing.
  const auto& colors = app.colors;
  const bool today = date_text == con.DateText();
  con.SetColors(colors.MarkColor, today ? colors.MarkBackColor : colors.BackColor);
  con.PlaceCursor(SheetFormRow(3), kTitleCol, 0);
  con.WriteText(title);
  con.SetColors(colors.FrameColor, colors.BackColor);
}

Next DailyPlanner(Console& con, bool at_draw) {
  const SheetViewSteps steps{"date3", app.PlannerFileName, Resume::kPlannerDraw, DrawSelectedDay,
                             LeavePlanner};
  return RunSheetView(con, at_draw, steps);
}

}  // namespace quilto
