// quilto-ics: writes iCalendar files (libical). `quilto` hands it --export-ics and
// --sync-calendar.
#include "exchange/ics/calendar_file.h"
#include "exchange/ics/calendar_sync.h"
#include "shell/program_main.h"

int main(int argc, char** argv) {
  quilto::ExtraParts parts;
  parts.format_calendar = quilto::exchange::FormatCalendar;
  parts.sync_calendar = quilto::exchange::SyncCalendarFiles;
  parts.import_calendar = quilto::exchange::ImportCalendarFile;
  return quilto::QuiltoMain(argc, argv, parts);
}
