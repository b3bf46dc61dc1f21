/*
 * Implements Host with the system real-time clock, nanosleep and a PrinterSink; Print and
 * FlushPrinter pass straight to the sink, and the destructor flushes any job still pending.
 */
#include "console/host/system_host.h"

#include <time.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <utility>

namespace quilto::host {

SystemHost::SystemHost(std::string printer_dest, bool raw)
    : printer_(std::move(printer_dest), raw) {}

SystemHost::~SystemHost() { printer_.Flush(); }

ClockReading SystemHost::Now() {
  timespec ts{};
  ::clock_gettime(CLOCK_REALTIME, &ts);
  tm local{};
  ::localtime_r(&ts.tv_sec, &local);
  ClockReading r;
  r.year = local.tm_year + 1900;
  r.month = local.tm_mon + 1;
  r.day = local.tm_mday;
  r.hour = local.tm_hour;
  r.minute = local.tm_min;
  r.second = std::min(local.tm_sec, 59);  // a leap second reads as :59
  // Nanoseconds become the fraction: 250000000 ns gives 0.25.
  r.fraction = static_cast<double>(ts.tv_nsec) / 1e9;
  return r;
}

void SystemHost::Sleep(double seconds) {
  // Written this way so zero, negatives and NaN all return at once.
  if (!(seconds > 0)) return;
  timespec left{};
  left.tv_sec = static_cast<time_t>(seconds);
  // 1.5 seconds gives 1 s and 500000000 ns.
  left.tv_nsec = static_cast<long>((seconds - std::floor(seconds)) * 1e9);
  // nanosleep stores the time still left in left, so an interrupted sleep resumes for only the
  // remainder.
  while (::nanosleep(&left, &left) != 0 && errno == EINTR) {
  }
}

int SystemHost::Print(std::string_view bytes) { return printer_.Write(bytes); }

int SystemHost::FlushPrinter() { return printer_.Flush(); }

}  // namespace quilto::host
