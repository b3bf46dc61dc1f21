#pragma once
// The machine's services that do not depend on how the screen is shown: the wall clock,
// sleeping and the printer. One real implementation (console/host/) serves every display; the
// tests script their own.
#include <string_view>

namespace quilto {

// Local wall-clock time as the host reports it.
struct ClockReading {
  int year = 2000, month = 1, day = 1;
  int hour = 0, minute = 0, second = 0;
  double fraction = 0;  // fraction of the current second, 0 <= fraction < 1
};

class Host {
 public:
  virtual ~Host() = default;
  virtual ClockReading Now() = 0;
  // Pauses for the given time without taking input.
  virtual void Sleep(double seconds) = 0;
  // Sends printer bytes; returns 0 or the error code of the failure (25, 57, ...).
  virtual int Print(std::string_view bytes) = 0;
  // Finishes the printer job under way (the program is ending); returns 0 or an error code.
  virtual int FlushPrinter() { return 0; }
};

}  // namespace quilto
