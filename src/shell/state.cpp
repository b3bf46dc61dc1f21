/*
 * Holds the one program-wide AppState. ResetAppState puts every field back to its start-up values,
 * and SetLayoutFor sets the screen rows and the sheet and note edges for a display kind.
 */
#include "shell/state.h"

namespace quilto {

AppState app;

void ResetAppState() {
  app = AppState{};
  // Start-up step 2: the print image starts small; the desktop re-creates it at full size.
  app.ScreenLines.assign(2, std::string());
  app.BoxRow = 1;
  app.BoxCol = 3;
  app.NoteLeft = 3;
  app.NoteRight = 78;
  app.SheetLeftCol = 10;
  app.SheetRightCol = 78;
  app.colors = ColorScheme{};
  app.PlannerHours = kDefaultPlannerHours;
  app.DisplayKind.clear();
  app.ErrorTag.clear();
}

void SetLayoutFor(const std::string& display_kind) {
  // Only "E" gets 43 rows; any other kind, the empty one included, gets 50.
  if (display_kind == "E") {
    app.ScreenRows = 43;
    app.SheetTopRow = 2;
    app.SheetBottomRow = app.ScreenRows - 3;
    app.NoteTop = 7;
    app.NoteBottom = app.ScreenRows - 3;
  } else {
    app.ScreenRows = 50;
    app.SheetTopRow = 1;
    app.SheetBottomRow = app.ScreenRows - 2;
    app.NoteTop = 6;
    app.NoteBottom = app.ScreenRows - 4;
  }
}

}  // namespace quilto
