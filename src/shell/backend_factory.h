#pragma once
// The one place that picks the back-ends the program runs on: a display (the terminal, or a
// window of its own) and the host services (clock, sleep, printer) that every real display shares.
#include <functional>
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

// Whether the program shows itself in a window: asked for with --window, or started with no
// terminal at all but with a graphical display (from a desktop menu).
bool WantsWindow(const CommandLine& line);

// Opens the window for a command line; nullptr with `error` set when it cannot.
using WindowOpener =
    std::function<std::unique_ptr<Display>(const CommandLine& line, std::string& error)>;

// The display and host for the command line's window, mouse and printer options; `display` is
// nullptr with `error` saying why when no display can be used.
Backends MakeBackends(const CommandLine& line, const WindowOpener& open_window, std::string& error);

}  // namespace quilto
