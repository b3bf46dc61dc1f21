// The day-notes reader behind the agenda on any files: the input is split at each "\n%%\n" into
// a month notes file, a planner file of the same day and a settings file, written to a folder of
// the run's own, and the agenda of that day is read from them.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <string>
#include <string_view>

#include "exchange/calendar_out.h"
#include "exchange/day_notes.h"
#include "exchange/exchange_error.h"
#include "fuzz_check.h"
#include "store/calendar_names.h"

namespace {

constexpr quilto::Date kDay{2026, 12, 14};

void WriteOrRemove(const std::string& name, std::string_view bytes, bool present) {
  if (!present) {
    std::remove(name.c_str());
    return;
  }
  if (std::FILE* f = std::fopen(name.c_str(), "wb")) {
    std::fwrite(bytes.data(), 1, bytes.size(), f);
    std::fclose(f);
  }
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  char pattern[] = "/tmp/quilto-fuzz-XXXXXX";
  if (::mkdtemp(pattern) == nullptr || ::chdir(pattern) != 0) return 1;
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  std::string_view parts[3];
  bool present[3] = {};
  std::size_t start = 0;
  for (int i = 0; i < 3 && start <= bytes.size(); ++i) {
    std::size_t stop = bytes.find("\n%%\n", start);
    if (stop == std::string_view::npos) stop = bytes.size();
    parts[i] = bytes.substr(start, stop - start);
    present[i] = true;
    start = stop + 4;
  }
  WriteOrRemove(quilto::MonthNotesFileName(kDay.month, kDay.year), parts[0], present[0]);
  WriteOrRemove(quilto::PlannerFileName(kDay), parts[1], present[1]);
  WriteOrRemove("quilto.ini", parts[2], present[2]);
  try {
    const quilto::exchange::PlannerHours hours = quilto::exchange::ReadPlannerHours("quilto.ini");
    const auto days = quilto::exchange::CollectDays(kDay, kDay);
    quilto::fuzz::Check(days.size() <= 1, "one day asked, at most one day given");
    quilto::exchange::FormatAgenda(days, hours);
  } catch (const quilto::exchange::ExchangeError&) {
  }
  return 0;
}
