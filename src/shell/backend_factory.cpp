#include "shell/backend_factory.h"

#include "console/terminal/terminal_backend.h"

namespace quilto {

std::unique_ptr<Backend> MakeBackend(const CommandLine& line, std::string& error) {
  terminal::TerminalOptions options;
  options.mouse = line.mouse;
  options.printer_dest = line.printer;
  options.printer_raw = line.printer_raw;
  return terminal::TerminalBackend::Open(options, error);
}

}  // namespace quilto
