#include "shell/startup.h"

#include <optional>

#include "address/address_book.h"
#include "calendar/calendar_math.h"
#include "calendar/month_view.h"
#include "calendar/planner.h"
#include "calendar/schedule.h"
#include "calendar/year_view.h"
#include "console/errors.h"
#include "console/pointer.h"
#include "console/record_file.h"
#include "desktop/desktop.h"
#include "shell/settings.h"
#include "shell/state.h"
#include "shell/trap.h"
#include "viewer/viewer.h"

namespace quilto {
namespace {

// Performs a risky step under the trap: repeats it while the trap says retry. Returns nothing
// when the step finally succeeded, else how the trap wants the program to go on.
template <typename Step>
std::optional<Resume> Guarded(Console& con, Step step) {
  for (;;) {
    try {
      step();
      return std::nullopt;
    } catch (const QuiltoError& e) {
      const Resume resume = ErrorTrap(con, e.code());
      if (resume != Resume::kRetry) return resume;
    }
  }
}

std::string Upper(std::string text) {
  for (char& c : text) {
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  }
  return text;
}

std::string TrimLeadingBlanks(const std::string& text) {
  const auto first = text.find_first_not_of(' ');
  return first == std::string::npos ? std::string() : text.substr(first);
}

void TryMode(Console& con, const char* kind, int rows) {
  app.DisplayKind = kind;
  SetLayoutFor(kind);
  // A refusal (error 5 under the tag "screen") empties DisplayKind and goes on.
  Guarded(con, [&] { con.SetTextRows(rows); });
}

void ShowRefusal(Console& con) {
  try {
    con.SetTextRows(25);
  } catch (const QuiltoError&) {
    // Not even 25 rows: the message still reaches the user after the terminal is restored.
  }
  con.SetColors(7, 0);
  con.ClearScreen();
  con.WriteText(kRefusalMessage, true);
  con.Present();
}

// Start-up steps 2 to 7. A failure while reading the settings has shown the general message
// already; the remaining steps still run, so the desktop never starts without hour labels,
// file names, a screen height or a pointer.
bool StartUp(Console& con) {
  pointer = PointerGlobals{};
  ResetAppState();

  app.ErrorTag = "colors";
  Guarded(con, [] { ReadSettings(); });
  files.CloseAll();

  BuildPlannerHourLabels();
  SetAddressFileNames(con.CommandTail());

  if (!ProbeScreen(con)) {
    ShowRefusal(con);
    return false;
  }
  ResetMouse(con, pointer.MousePresent);
  return true;
}

void Quit(Console& con) {
  con.SetColors(7, 0);
  con.ClearScreen();
  con.PlaceCursor(std::nullopt, std::nullopt, 1, 6, 7);
  con.Present();
}

// One step of the program: the place named by `where`; returns the next place.
Next RunStep(Console& con, Next where) {
  switch (where) {
    case Next::kDesktop:
      return PrepareDesktop(con);
    case Next::kMonth:
    case Next::kMonthShow:
      return MonthView(con, where);
    case Next::kYear:
      return YearView(con);
    case Next::kPlanner:
      return DailyPlanner(con, false);
    case Next::kPlannerDraw:
      return DailyPlanner(con, true);
    case Next::kSchedule:
      return WeeklySchedule(con, false);
    case Next::kScheduleDraw:
      return WeeklySchedule(con, true);
    case Next::kAddress: {
      const Next after = AddressBookSequence(con);
      con.SetTextWindow(1, 25);
      return after;
    }
    case Next::kHelp: {
      const Next after = HelpSequence(con);
      con.SetTextWindow(1, 25);
      return after;
    }
    case Next::kQuit:
      break;
  }
  return Next::kQuit;
}

}  // namespace

void SetAddressFileNames(const std::string& tail) {
  app.AddressFileName = "ADDRESS.CAL";
  app.LabelFileName = "ADDRESS.BGR";
  // No drive or directory is accepted; on this system "/" separates directories too.
  if (tail.empty() || tail.find_first_of(":\\/") != std::string::npos) return;
  const auto dot = tail.find('.');
  const std::string base =
      TrimLeadingBlanks(Upper(dot != std::string::npos ? tail.substr(0, dot) : tail.substr(0, 8)));
  app.AddressFileName = base + ".CAL";
  app.LabelFileName = base + ".BGR";
}

bool ProbeScreen(Console& con) {
  app.ErrorTag = "screen";
  if (app.DisplayKind.empty() || app.DisplayKind == "V") TryMode(con, "V", 50);
  if (app.DisplayKind.empty() || app.DisplayKind == "E") TryMode(con, "E", 43);
  // The tag stays "screen" until a view sets another one.
  return !app.DisplayKind.empty();
}

Next DispatchFor(const std::string& choice) {
  if (choice == "M") return Next::kMonth;
  if (choice == "W") return Next::kSchedule;
  if (choice == "D") return Next::kPlanner;
  if (choice == "Y") return Next::kYear;
  if (choice == "A") return Next::kAddress;
  if (choice == "H") return Next::kHelp;
  if (choice == "Q") return Next::kQuit;
  return Next::kDesktop;
}

Next PrepareDesktop(Console& con) {
  app.ScreenLines.assign(51, std::string());
  app.DayGrid = {};
  FillNameTables();
  // A planner opened from the month view that ended through an error message never cleared
  // this; the next planner opened from the desktop must go back to the desktop.
  app.ReturnToMonth = 0;

  PrepareToday(con.DateText());

  Desktop(con);

  HideMouse(con);
  con.SetScreenMode(kTextMode);
  con.SetTextRows(25);
  SetScreenRows(con, 25);
  return DispatchFor(app.DesktopChoice);
}

int RunQuilto(Console& con) {
  if (!StartUp(con)) return kRefusedExitStatus;
  Next where = Next::kDesktop;
  while (where != Next::kQuit) {
    try {
      where = RunStep(con, where);
    } catch (const QuiltoError& e) {
      // A failure no step resumed from: the trap decides, and most often shows the message.
      where = NextFor(ErrorTrap(con, e.code()));
    }
  }
  Quit(con);
  return 0;
}

}  // namespace quilto
