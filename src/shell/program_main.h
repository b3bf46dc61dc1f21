#pragma once
// The program's main, shared by its two executables. `quilto` runs in a terminal and starts
// quickly: it loads neither the window system's libraries nor libical. `quilto-full` adds the
// window and iCalendar files, and `quilto` hands every command line that needs them over to it
// (the same arguments, in the same process).
#include <string>

#include "exchange/modes.h"
#include "shell/backend_factory.h"

namespace quilto {

// What only `quilto-full` has; empty in `quilto`.
struct FullParts {
  WindowOpener open_window;
  decltype(exchange::ExchangeRequest::format_calendar) format_calendar;
};

int QuiltoMain(int argc, char** argv, const FullParts& parts);

// Where `quilto` looks for `quilto-full`: beside itself (a build folder), then in the folder
// it is installed to.
std::string FullProgramPath();

}  // namespace quilto
