#pragma once
// The one place that picks the back-ends the program runs on: a display (the terminal) and the
// host services (clock, sleep, printer) that every real display shares.
#include <memory>
#include <string>

#include "console/display.h"
#include "console/host.h"
#include "shell/command_line.h"

namespace quilto {

struct Backends {
  std::unique_ptr<Host> host;
  std::unique_ptr<Display> display;
};

// The display and host for the command line's mouse and printer options; `display` is nullptr
// with `error` saying why when no display can be used.
Backends MakeBackends(const CommandLine& line, std::string& error);

}  // namespace quilto
