#include "shell/backend_factory.h"

#include "console/host/system_host.h"
#include "console/terminal/terminal_backend.h"

namespace quilto {

Backends MakeBackends(const CommandLine& line, std::string& error) {
  Backends made;
  made.host = std::make_unique<host::SystemHost>(line.printer, line.printer_raw);
  terminal::TerminalOptions options;
  options.mouse = line.mouse;
  options.pictures = line.pictures;
  made.display = terminal::TerminalBackend::Open(options, error);
  return made;
}

}  // namespace quilto
