#pragma once
// The command-line modes that read and write the user's data outside the full-screen program:
// --agenda, --search, --remind, --export-ics, --export-vcard, --import-vcard, --export-csv. They
// need no terminal, work on the data files of the current folder and change a data file only when
// they complete (through the program's atomic writer). A mode's FILE "-" is standard output or
// input.
#include <ctime>
#include <functional>
#include <istream>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

#include "exchange/day_notes.h"
#include "store/date.h"

namespace quilto::exchange {

// Exit statuses besides 0, one meaning each (3 and 4 are the full-screen program's: no terminal,
// already running in this folder).
inline constexpr int kBadInput = 1;  // bad input or any failure (a full book too): nothing changed
inline constexpr int kBadUsage = 2;  // wrong number of arguments

struct ExchangeRequest {
  std::string mode;               // the option, e.g. "--agenda"
  std::vector<std::string> args;  // the arguments that followed it
  Date today;
  std::time_t now = 0;
  std::string settings_file = "quilto.ini";
  std::istream* input = nullptr;  // standard input, read by an import from "-"
  // Shows a desktop notification for --remind; false when there is no notification service
  // (the reminder is then printed). Empty: always printed.
  std::function<bool(const std::string& summary, const std::string& body)> notify;
  // The book and label file names for a book argument ("" for the default book).
  std::function<std::pair<std::string, std::string>(const std::string& book)> book_files;
  // Writes the iCalendar file's text for --export-ics (FormatCalendar in exchange/ics/, given by
  // the program that links it); without it that mode fails with a message.
  std::function<std::string(const std::vector<DayNotes>& days, const PlannerHours& hours,
                            std::time_t now)>
      format_calendar;
};

bool IsExchangeMode(const std::string& option);
// Runs one mode: results on `out`, one-line messages on `err`; returns the exit status.
int RunExchange(const ExchangeRequest& request, std::ostream& out, std::ostream& err);
// The lines of the usage text that describe these modes.
std::string ExchangeUsage();

}  // namespace quilto::exchange
