// quilto-full: the program with the window (SDL2) and iCalendar files (libical) as well.
// `quilto` hands command lines that need either to it.
#include <memory>
#include <string>

#include "console/window/window_display.h"
#include "exchange/ics/calendar_file.h"
#include "shell/program_main.h"

int main(int argc, char** argv) {
  quilto::FullParts parts;
  parts.open_window = [](const quilto::CommandLine& line,
                         std::string& error) -> std::unique_ptr<quilto::Display> {
    quilto::window::WindowOptions options;
    options.mouse = line.mouse;
    return quilto::window::WindowDisplay::Open(options, error);
  };
  parts.format_calendar = quilto::exchange::FormatCalendar;
  return quilto::QuiltoMain(argc, argv, parts);
}
