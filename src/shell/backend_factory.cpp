/*
 * Chooses between a window and the terminal for the display, always making a system host from the
 * printer options first.
 */
#include "shell/backend_factory.h"

#include <cstdlib>

#include "console/host/system_host.h"
#include "console/terminal/terminal_backend.h"
#include "shell/data_folder.h"

namespace quilto {
namespace {

bool HasGraphicalDisplay() {
  const char* x = std::getenv("DISPLAY");
  const char* wayland = std::getenv("WAYLAND_DISPLAY");
  // A variable that is set but empty counts as no display.
  return (x && *x) || (wayland && *wayland);
}

}  // namespace

bool WantsWindow(const CommandLine& line) {
  return line.window || (!HasControllingTerminal() && HasGraphicalDisplay());
}

Backends MakeBackends(const CommandLine& line, const WindowOpener& open_window,
                      std::string& error) {
  Backends made;
  made.host = std::make_unique<host::SystemHost>(line.printer, line.printer_raw);
  // In window mode no terminal is tried: a missing opener or a failed open leaves display null
  // with error set.
  if (WantsWindow(line)) {
    if (open_window) {
      made.display = open_window(line, error);
    } else {
      error = "this program has no window";
    }
    return made;
  }
  terminal::TerminalOptions options;
  options.mouse = line.mouse;
  options.pictures = line.pictures;
  made.display = terminal::TerminalBackend::Open(options, error);
  return made;
}

}  // namespace quilto
