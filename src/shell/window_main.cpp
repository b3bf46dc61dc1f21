// quilto-window: the program in a window of its own (SDL2). `quilto` hands it the command lines
// that open the window. It carries no iCalendar code: libical brings the ICU libraries, whose
// start-up touches more memory than the whole window system's.
#include <memory>
#include <string>

#include "console/window/window_display.h"
#include "shell/program_main.h"

int main(int argc, char** argv) {
  quilto::ExtraParts parts;
  parts.open_window = [](const quilto::CommandLine& line,
                         std::string& error) -> std::unique_ptr<quilto::Display> {
    quilto::window::WindowOptions options;
    options.mouse = line.mouse;
    return quilto::window::WindowDisplay::Open(options, error);
  };
  return quilto::QuiltoMain(argc, argv, parts);
}
