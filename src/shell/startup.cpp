#include "shell/startup.h"

#include <optional>
#include <tuple>
#include <utility>

#include "address/address_book.h"
#include "base/errors.h"
#include "base/record_file.h"
#include "calendar/calendar_math.h"
#include "calendar/month_view.h"
#include "calendar/planner.h"
#include "calendar/schedule.h"
#include "calendar/year_view.h"
#include "console/pointer.h"
#include "desktop/desktop.h"
#include "program/program.h"
#include "program/settings.h"
#include "program/trap.h"
#include "shell/background_sync.h"
#include "viewer/viewer.h"

namespace quilto {
namespace {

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

void TryMode(Program& prog, const char* kind, int rows) {
  Console& con = prog.con();
  prog.DisplayKind = kind;
  prog.SetLayoutFor(kind);
  // A refusal (error 5 under the tag "screen") empties DisplayKind and goes on.
  RetryUnderTrap(prog, [&] { con.SetTextRows(rows); });
}

void ShowRefusal(Program& prog) {
  Console& con = prog.con();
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
bool StartUp(Program& prog) {
  Console& con = prog.con();
  con.SetPointerFlags(PointerFlags{});
  prog.ResetState();

  prog.ErrorTag = TrapTag::kColors;
  RetryUnderTrap(prog, [&] { ReadSettings(prog); });
  prog.files.CloseAll();

  BuildPlannerHourLabels(prog);
  SetAddressFileNames(prog, con.CommandTail());

  if (!ProbeScreen(prog)) {
    ShowRefusal(prog);
    return false;
  }
  ResetMouse(con);
  return true;
}

void Quit(Program& prog) {
  Console& con = prog.con();
  con.SetColors(7, 0);
  con.ClearScreen();
  con.PlaceCursor(std::nullopt, std::nullopt, 1, 6, 7);
  con.Present();
}

// One step of the program: the place named by `where`; returns the next place.
Next RunStep(Program& prog, Next where) {
  Console& con = prog.con();
  switch (where) {
    case Next::kDesktop:
      return PrepareDesktop(prog);
    case Next::kMonth:
    case Next::kMonthShow:
      return MonthView(prog, where);
    case Next::kYear:
      return YearView(prog);
    case Next::kPlanner:
      return DailyPlanner(prog, false);
    case Next::kPlannerDraw:
      return DailyPlanner(prog, true);
    case Next::kSchedule:
      return WeeklySchedule(prog, false);
    case Next::kScheduleDraw:
      return WeeklySchedule(prog, true);
    case Next::kAddress: {
      const Next after = AddressBookSequence(prog);
      con.SetTextWindow(1, 25);
      return after;
    }
    case Next::kHelp: {
      const Next after = HelpSequence(prog);
      con.SetTextWindow(1, 25);
      return after;
    }
    case Next::kQuit:
      break;
  }
  return Next::kQuit;
}

}  // namespace

std::pair<std::string, std::string> AddressFileNamesFor(const std::string& tail) {
  // No drive or directory is accepted; on this system "/" separates directories too.
  if (tail.empty() || tail.find_first_of(":\\/") != std::string::npos) {
    return {"ADDRESS.CAL", "ADDRESS.BGR"};
  }
  const auto dot = tail.find('.');
  const std::string base =
      TrimLeadingBlanks(Upper(dot != std::string::npos ? tail.substr(0, dot) : tail.substr(0, 8)));
  return {base + ".CAL", base + ".BGR"};
}

void SetAddressFileNames(Program& prog, const std::string& tail) {
  std::tie(prog.AddressFileName, prog.LabelFileName) = AddressFileNamesFor(tail);
}

bool ProbeScreen(Program& prog) {
  prog.ErrorTag = TrapTag::kScreen;
  if (prog.DisplayKind.empty() || prog.DisplayKind == "V") TryMode(prog, "V", 50);
  if (prog.DisplayKind.empty() || prog.DisplayKind == "E") TryMode(prog, "E", 43);
  // The tag stays "screen" until a view sets another one.
  return !prog.DisplayKind.empty();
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

Next PrepareDesktop(Program& prog) {
  Console& con = prog.con();
  prog.ScreenLines.assign(51, std::string());
  prog.month.DayGrid = {};
  FillNameTables(prog);
  // A planner opened from the month view that ended through an error message never cleared
  // this; the next planner opened from the desktop must go back to the desktop.
  prog.ReturnToMonth = 0;

  PrepareToday(prog, con.DateText());

  Desktop(prog);

  HideMouse(con);
  con.SetScreenMode(kTextMode);
  con.SetTextRows(25);
  SetScreenRows(con, 25);
  return DispatchFor(prog.DesktopChoice);
}

int RunQuilto(Program& prog) {
  if (!StartUp(prog)) return kRefusedExitStatus;
  Next where = Next::kDesktop;
  BackgroundSync sync;
  prog.BackgroundNews = [&sync] { return sync.News(); };
  while (where != Next::kQuit) {
    // Synced while only the desktop shows; a view opens its files once the sync is done.
    if (where == Next::kDesktop) {
      sync.Start();
    } else {
      sync.Wait();
    }
    // A failure no step resumed from: the trap decides, and most often shows the message.
    if (const std::optional<int> failed = FailureCode([&] { where = RunStep(prog, where); }))
      where = NextFor(ErrorTrap(prog, *failed));
  }
  prog.BackgroundNews = nullptr;
  Quit(prog);
  return 0;
}

}  // namespace quilto
