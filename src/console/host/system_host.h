#pragma once
// The host of every real display: the system's local time, sleeping, and the printer sink
// (a file, a device or a command; see printer.h). The last printer job is sent when the
// program ends (FlushPrinter) or, failing that, when the host is destroyed.
#include <string>

#include "console/host.h"
#include "console/host/printer.h"

namespace quilto::host {

class SystemHost : public Host {
 public:
  // `printer_dest`: "" for QUILTO.PRN, a path, or "|command"; `raw` sends code page 437 bytes.
  SystemHost(std::string printer_dest, bool raw);
  ~SystemHost() override;
  SystemHost(const SystemHost&) = delete;
  SystemHost& operator=(const SystemHost&) = delete;

  ClockReading Now() override;
  void Sleep(double seconds) override;
  int Print(std::string_view bytes) override;
  int FlushPrinter() override;

 private:
  PrinterSink printer_;
};

}  // namespace quilto::host
