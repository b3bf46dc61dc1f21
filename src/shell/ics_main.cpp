// quilto-ics: writes iCalendar files (libical). `quilto` hands it --export-ics.
#include "exchange/ics/calendar_file.h"
#include "shell/program_main.h"

int main(int argc, char** argv) {
  quilto::ExtraParts parts;
  parts.format_calendar = quilto::exchange::FormatCalendar;
  return quilto::QuiltoMain(argc, argv, parts);
}
