// quilto-window: the program in a window of its own (SDL2). `quilto` hands it the command lines
// that open the window. It carries no iCalendar code: libical brings the ICU libraries, whose
// start-up touches more memory than the whole window system's.
#include <SDL.h>
#include <signal.h>

#include <memory>
#include <string>

#include "console/window/window_display.h"
#include "shell/program_main.h"

int main(int argc, char** argv) {
  // When the X server goes away, a write to its connection must fail and be noticed, so that
  // what was typed is saved, rather than end the process at once.
  ::signal(SIGPIPE, SIG_IGN);
  quilto::ExtraParts parts;
  parts.show_refusal = [](const std::string& message) {
    // Works without a window of the program's own; shows nothing when there is no display.
    SDL_ShowSimpleMessageBox(SDL_MESSAGEBOX_ERROR, "Quilto", message.c_str(), nullptr);
  };
  parts.open_window = [](const quilto::CommandLine& line,
                         std::string& error) -> std::unique_ptr<quilto::Display> {
    quilto::window::WindowOptions options;
    options.mouse = line.mouse;
    return quilto::window::WindowDisplay::Open(options, error);
  };
  return quilto::QuiltoMain(argc, argv, parts);
}
