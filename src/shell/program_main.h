#pragma once
// The program's main, shared by its three executables. `quilto` runs in a terminal and starts
// quickly: it loads neither the window system's libraries nor libical. `quilto-window` adds the
// window, `quilto-ics` iCalendar files; a program hands every command line that needs what it
// lacks over to the one that has it (the same arguments, in the same process).
#include <functional>
#include <string>

#include "exchange/modes.h"
#include "shell/backend_factory.h"

namespace quilto {

// What only a helper program has: the window in `quilto-window`, iCalendar files in
// `quilto-ics`; empty in `quilto`.
struct ExtraParts {
  WindowOpener open_window;
  // Shows a refusal (already written to standard error) where a user started from the desktop
  // menu sees it; empty in `quilto`, which has its terminal for that.
  std::function<void(const std::string& message)> show_refusal;
  decltype(exchange::ExchangeRequest::format_calendar) format_calendar;
  decltype(exchange::ExchangeRequest::sync_calendar) sync_calendar;
  decltype(exchange::ExchangeRequest::import_calendar) import_calendar;
};

int QuiltoMain(int argc, char** argv, const ExtraParts& parts);

// Where a helper program (`quilto-window`, `quilto-ics`) is looked for: beside the running
// program (a build folder), then in the folder it is installed to.
std::string HelperProgramPath(const std::string& name);

}  // namespace quilto
