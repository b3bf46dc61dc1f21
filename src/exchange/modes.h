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

// Exit statuses besides 0, one meaning each (3, 4 and 5 are the program's: no terminal, already
// running in this folder, no usable folder).
inline constexpr int kBadInput = 1;  // bad input or any failure (a full book too): nothing changed
inline constexpr int kBadUsage = 2;  // wrong number of arguments
inline constexpr int kSyncLocked = 7;  // a sync while a copy of the program runs here
// 6: a sync stopped because a side looks emptied (kSyncStopped in contacts_sync.h)

// The folders synced from this data folder, one per line ("contacts<TAB>DIR<TAB>BOOK" or
// "calendar<TAB>DIR"), kept apart from quilto.ini.
inline constexpr const char* kSyncFoldersFile = "quilto-sync.folders";
inline constexpr const char* kCalendarStateFile = "quilto-sync-calendar.state";
// The state file of the contacts sync of a book file ("ADDRESS.CAL").
std::string ContactsStateFile(const std::string& book_file);
// --sync-contacts and --sync-calendar: they take the folder's lock.
bool IsSyncMode(const std::string& option);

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
  // Runs --sync-calendar on a folder (SyncCalendarFiles in exchange/ics/, given by the program
  // that links libical); without it that mode fails with a message.
  std::function<int(const std::string& folder, bool allow_empty, const ExchangeRequest& request,
                    std::ostream& out, std::ostream& err)>
      sync_calendar;
  // Places the events of --import-ics FILE, whose bytes the mode has read (ImportCalendarFile
  // in exchange/ics/); `file` names it in messages.
  std::function<int(const std::string& file, const std::string& bytes,
                    const ExchangeRequest& request, std::ostream& out, std::ostream& err)>
      import_calendar;
};

bool IsExchangeMode(const std::string& option);
// Runs one mode: results on `out`, one-line messages on `err`; returns the exit status.
int RunExchange(const ExchangeRequest& request, std::ostream& out, std::ostream& err);
// The lines of the usage text that describe these modes.
std::string ExchangeUsage();

}  // namespace quilto::exchange
