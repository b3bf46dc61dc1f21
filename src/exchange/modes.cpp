#include "exchange/modes.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <new>
#include <optional>
#include <set>
#include <string_view>
#include <tuple>

#include "base/cp437.h"
#include "exchange/book.h"
#include "exchange/calendar_out.h"
#include "exchange/contacts.h"
#include "exchange/contacts_sync.h"
#include "exchange/day_notes.h"
#include "exchange/exchange_error.h"
#include "exchange/reminders.h"
#include "exchange/search.h"

namespace quilto::exchange {

namespace {

constexpr int kAgendaDays = 7;      // after the first day: a week and a day in all
constexpr int kCalendarDays = 364;  // after the first day: a year
constexpr int kLongestRangeYears = 10;
// An import file larger than this is no address book (a hundred full cards are far smaller), so
// reading stops there instead of filling the memory (/dev/zero, a wrong file).
constexpr std::size_t kLargestImport = std::size_t{16} << 20;

struct Usage {
  std::string text;
};

std::string Lower(std::string text) {
  for (char& c : text) c = static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
  return text;
}

Date DateArgument(const std::string& mode, const std::string& text) {
  const std::optional<Date> date = ParseDate(text);
  if (!date) {
    throw ExchangeError(mode, 0, "\"" + text + "\" is not a date (YYYY-MM-DD, 1899 to 2099)");
  }
  return *date;
}

// FROM and TO from the arguments at `first`, with TO `default_days` after FROM when not given.
std::pair<Date, Date> DateRange(const ExchangeRequest& r, std::size_t first, int default_days) {
  const Date from = r.args.size() > first ? DateArgument(r.mode, r.args[first]) : r.today;
  Date to = r.args.size() > first + 1 ? DateArgument(r.mode, r.args[first + 1])
                                      : AddDays(from, default_days);
  if (to.year > 2099) to = Date{2099, 12, 31};
  if (DayNumber(to) < DayNumber(from)) {
    throw ExchangeError(r.mode, 0, IsoText(to) + " is before " + IsoText(from));
  }
  const Date limit{from.year + kLongestRangeYears, from.month,
                   from.month == 2 && from.day == 29 ? 28 : from.day};
  if (DayNumber(to) > DayNumber(limit)) {
    throw ExchangeError(
        r.mode, 0,
        "the range " + IsoText(from) + " to " + IsoText(to) + " is longer than 10 years");
  }
  return {from, to};
}

void RequireArgs(const ExchangeRequest& r, std::size_t least, std::size_t most, const char* shape) {
  if (r.args.size() < least || r.args.size() > most) throw Usage{r.mode + " " + shape};
}

// "-" as a mode's file is standard output for an export and standard input for an import, so
// the result can go down a pipe.
constexpr const char* kStandardStream = "-";

void Deliver(const std::string& file, const std::string& bytes, std::ostream& out) {
  if (file == kStandardStream) {
    out << bytes << std::flush;
    if (!out) throw ExchangeError("standard output", 0, "cannot be written");
    return;
  }
  // A device or a named pipe (/dev/stdout, a FIFO) is written to as it is: it cannot be
  // replaced by a finished copy the way a file is.
  std::error_code ec;
  const auto kind = std::filesystem::status(file, ec).type();
  if (!ec && kind != std::filesystem::file_type::regular &&
      kind != std::filesystem::file_type::not_found &&
      kind != std::filesystem::file_type::directory) {
    std::ofstream stream(file, std::ios::binary);
    stream << bytes << std::flush;
    if (!stream) throw ExchangeError(file, 0, "cannot be written");
    return;
  }
  WriteWholeFile(file, bytes);
}

// An empty result is not an error, but a script or a user watching a pipe is told.
void SayWhenNothingWritten(const ExchangeRequest& r, const std::vector<DayNotes>& days,
                           const Date& from, const Date& to, std::ostream& err) {
  if (days.empty()) {
    err << "quilto: " << r.mode << ": nothing is written from " << IsoText(from) << " to "
        << IsoText(to) << "\n";
  }
}

// A book is a name in the current folder, as on the full-screen program's command line.
std::pair<std::string, std::string> BookFiles(const ExchangeRequest& r) {
  const std::string book = r.args.size() > 1 ? r.args[1] : std::string();
  if (book.find('/') != std::string::npos) {
    throw ExchangeError(book, 0,
                        "a book is named without a folder (give the folder with --folder)");
  }
  return r.book_files(book);
}

bool EndsWith(const std::string& text, const std::string& ending) {
  return text.size() > ending.size() &&
         text.compare(text.size() - ending.size(), ending.size(), ending) == 0;
}

// The names of every kind of data file: settings, notes, planner and schedule sheets and books
// (.cal), labels (.bgr), mailing blocks (.exp) and the manual.
bool IsDataFileName(const std::filesystem::path& path) {
  const std::string name = Lower(path.filename().string());
  return name == "quilto.ini" || name == "quilto.doc" || EndsWith(name, ".cal") ||
         EndsWith(name, ".bgr") || EndsWith(name, ".exp");
}

// An output file must not be one of the program's own data files, under its own name or
// through a link: what is compared is the file the name really leads to.
void CheckOutputName(const std::string& file, const std::vector<std::string>& data_files) {
  namespace fs = std::filesystem;
  if (file == kStandardStream) return;
  struct stat info {};
  if (::stat(file.c_str(), &info) == 0 && S_ISDIR(info.st_mode)) {
    throw ExchangeError(file, 0, "cannot be written (it is a folder)");
  }
  std::error_code ec;
  const fs::path target = fs::weakly_canonical(file, ec);
  bool data = IsDataFileName(file) || (!ec && IsDataFileName(target));
  for (const std::string& d : data_files) {
    std::error_code d_ec;
    data = data || (!ec && fs::weakly_canonical(d, d_ec) == target && !d_ec);
  }
  if (data) throw ExchangeError(file, 0, "is a data file of the program: choose another name");
}

// The whole import file. Any kind of file named on the command line is read (a pipe too), up to
// kLargestImport bytes.
std::string ReadImportFile(const std::string& file, const char* into) {
  const int fd = ::open(file.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) throw ExchangeError(file, 0, std::string("cannot be read: ") + std::strerror(errno));
  struct Closer {
    int fd;
    bool close;
    ~Closer() {
      if (close) ::close(fd);
    }
  } closer{fd, true};
  struct stat info {};
  if (::fstat(fd, &info) == 0 && S_ISDIR(info.st_mode)) {
    throw ExchangeError(file, 0, "cannot be read: it is a folder");
  }
  std::string bytes;
  char buffer[64 * 1024];
  for (;;) {
    const ssize_t got = ::read(fd, buffer, sizeof buffer);
    if (got == 0) break;
    if (got < 0) {
      if (errno == EINTR) continue;
      throw ExchangeError(file, 0, std::string("cannot be read: ") + std::strerror(errno));
    }
    if (bytes.size() + static_cast<std::size_t>(got) > kLargestImport) {
      throw ExchangeError(file, 0, std::string("is larger than 16 MiB: too large for ") + into);
    }
    bytes.append(buffer, static_cast<std::size_t>(got));
  }
  return bytes;
}

int Agenda(const ExchangeRequest& r, std::ostream& out, std::ostream& err) {
  RequireArgs(r, 0, 2, "[FROM [TO]]");
  const auto [from, to] = DateRange(r, 0, kAgendaDays);
  const PlannerHours hours = ReadPlannerHours(r.settings_file);
  std::vector<DayNotes> days = CollectDays(from, to, r.today);
  AddWeekSchedule(days, ReadWeekSchedule(), from, to);
  out << FormatAgenda(days, hours);
  SayWhenNothingWritten(r, days, from, to, err);
  return 0;
}

int ExportCalendar(const ExchangeRequest& r, std::ostream& out, std::ostream& err) {
  RequireArgs(r, 1, 3, "FILE [FROM [TO]]");
  const auto [from, to] = DateRange(r, 1, kCalendarDays);
  CheckOutputName(r.args[0], {r.settings_file});
  if (!r.format_calendar) throw ExchangeError(r.args[0], 0, "iCalendar files cannot be written");
  const PlannerHours hours = ReadPlannerHours(r.settings_file);
  std::vector<DayNotes> days = CollectDays(from, to, r.today);
  AddWeekSchedule(days, ReadWeekSchedule(), from, to);
  Deliver(r.args[0], r.format_calendar(days, hours, r.now), out);
  SayWhenNothingWritten(r, days, from, to, err);
  return 0;
}

int ExportCards(const ExchangeRequest& r, bool csv, std::ostream& out, std::ostream& err) {
  RequireArgs(r, 1, 2, "FILE [BOOK]");
  const auto [book, labels] = BookFiles(r);
  CheckOutputName(r.args[0], {book, labels, r.settings_file});
  // An empty export would look like a book without cards; a name mistyped is said so.
  struct stat info {};
  if (::stat(book.c_str(), &info) != 0 && errno == ENOENT) {
    throw ExchangeError(book, 0, "there is no such book in this folder");
  }
  const std::vector<Entry> entries = ReadBook(book);
  Deliver(r.args[0], csv ? WriteCsv(entries, ReadLabels(labels)) : WriteVcards(entries), out);
  const bool any = std::any_of(entries.begin(), entries.end(), [](const Entry& e) {
    return std::any_of(e.begin() + 1, e.end(),
                       [](const std::string& line) { return !line.empty(); });
  });
  if (!any) err << "quilto: " << r.mode << ": " << book << " has no cards\n";
  return 0;
}

// Without dates a search looks a year back and a year ahead; with FROM alone, at FROM and the
// year after it.
int Search(const ExchangeRequest& r, std::ostream& out, std::ostream& err) {
  RequireArgs(r, 1, 3, "TEXT [FROM [TO]]");
  if (r.args[0].empty()) throw ExchangeError(r.mode, 0, "the text to look for is empty");
  const std::string key = SearchKey(r.args[0]);
  const int today = DayNumber(r.today);
  const int last = DayNumber(Date{2099, 12, 31});
  Date from = DateOfDayNumber(std::max(0, today - kCalendarDays - 1));
  Date to = DateOfDayNumber(std::min(last, today + kCalendarDays + 1));
  if (r.args.size() > 1) std::tie(from, to) = DateRange(r, 1, kCalendarDays);
  const PlannerHours hours = ReadPlannerHours(r.settings_file);
  // The book named before the mode ("quilto family --search ..."), else the default one.
  const auto [book, labels] = r.book_files("");
  const std::string found =
      FormatDaySearch(key, from, to, CollectDays(from, to), ReadWeekSchedule(), hours) +
      FormatCardSearch(key, book, ReadBook(book), ReadLabels(labels));
  out << found;
  if (found.empty()) {
    err << "quilto: --search: \"" << r.args[0] << "\" is not in the notes from " << IsoText(from)
        << " to " << IsoText(to) << ", the weekly schedule or " << book << "\n";
  }
  return 0;
}

int MinutesArgument(const ExchangeRequest& r) {
  if (r.args.empty()) return kDefaultRemindMinutes;
  const std::string& text = r.args[0];
  const bool digits =
      !text.empty() && text.size() <= 4 &&
      std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
  if (!digits || std::stoi(text) > 24 * 60) {
    throw ExchangeError(r.mode, 0, "\"" + text + "\" is not a number of minutes (0 to 1440)");
  }
  return std::stoi(text);
}

// Each row is told through the desktop's notifications when there are any, else on standard
// output, and then remembered.
int Remind(const ExchangeRequest& r, std::ostream& out) {
  RequireArgs(r, 0, 1, "[MINUTES]");
  const int minutes = MinutesArgument(r);
  const Date today = LocalDate(r.now);
  const Date tomorrow = DateOfDayNumber(
      std::min(DayNumber(today) + 1, DayNumber(Date{2099, 12, 31})));  // a row after midnight
  const PlannerHours hours = ReadPlannerHours(r.settings_file);
  ToldRows told = ReadToldRows(kRemindedFileName);
  const std::vector<Reminder> due =
      DueReminders(CollectDays(today, tomorrow), hours, r.now, minutes, told);
  for (const Reminder& reminder : due) {
    const auto first = reminder.label.find_first_not_of(' ');
    const std::string time = first == std::string::npos ? "" : reminder.label.substr(first);
    std::string body;
    for (std::size_t i = 1; i < reminder.lines.size(); ++i) {
      body += Cp437ToUtf8(reminder.lines[i]) + "\n";
    }
    body += IsoText(reminder.date);
    const std::string summary = time + " " + Cp437ToUtf8(reminder.lines[0]);
    if (!r.notify || !r.notify(summary, body)) {
      out << IsoText(reminder.date) << " " << reminder.label << " "
          << Cp437ToUtf8(reminder.lines[0]) << "\n";
      for (std::size_t i = 1; i < reminder.lines.size(); ++i) {
        out << std::string(11 + reminder.label.size(), ' ') << " " << Cp437ToUtf8(reminder.lines[i])
            << "\n";
      }
      out << std::flush;
    }
    told.insert({DayNumber(reminder.date), reminder.row});
  }
  if (!due.empty()) WriteToldRows(kRemindedFileName, told, today);
  return 0;
}

// Standard input whole, up to kLargestImport bytes.
std::string ReadAll(std::istream& in, const std::string& name, const char* into) {
  std::string bytes;
  char buffer[64 * 1024];
  while (in.read(buffer, sizeof buffer) || in.gcount() > 0) {
    if (bytes.size() + static_cast<std::size_t>(in.gcount()) > kLargestImport) {
      throw ExchangeError(name, 0, std::string("is larger than 16 MiB: too large for ") + into);
    }
    bytes.append(buffer, static_cast<std::size_t>(in.gcount()));
  }
  if (in.bad()) throw ExchangeError(name, 0, "cannot be read");
  return bytes;
}

constexpr const char* kIntoBook = "an address book";

// --import-ics FILE: the file, or standard input for "-", read here as for the vCard import;
// the events are placed by the program that links the iCalendar reader.
int ImportEvents(const ExchangeRequest& r, std::ostream& out, std::ostream& err) {
  RequireArgs(r, 1, 1, "FILE");
  const bool piped = r.args[0] == kStandardStream;
  const std::string file = piped ? "standard input" : r.args[0];
  if (!r.import_calendar) throw ExchangeError(file, 0, "iCalendar files cannot be read");
  std::string bytes;
  if (piped) {
    if (!r.input) throw ExchangeError(file, 0, "cannot be read");
    bytes = ReadAll(*r.input, file, "the calendar");
  } else {
    bytes = ReadImportFile(file, "the calendar");
  }
  return r.import_calendar(file, bytes, r, out, err);
}

// Blanks at the end of a line are not part of it (a save drops them).
std::string_view WithoutTrailingBlanks(std::string_view line) {
  while (!line.empty() && line.back() == ' ') line.remove_suffix(1);
  return line;
}

bool SameEntry(const Entry& a, const Entry& b) {
  return std::equal(a.begin(), a.end(), b.begin(), [](const std::string& x, const std::string& y) {
    return WithoutTrailingBlanks(x) == WithoutTrailingBlanks(y);
  });
}

// The same for entries that SameEntry finds the same.
std::size_t EntryHash(const Entry& entry) {
  std::size_t hash = 0;
  for (const std::string& line : entry) {
    hash = hash * 31 + std::hash<std::string_view>{}(WithoutTrailingBlanks(line));
  }
  return hash;
}

int ImportCards(const ExchangeRequest& r, std::ostream& out, std::ostream& err) {
  RequireArgs(r, 1, 2, "FILE [BOOK]");
  const bool piped = r.args[0] == kStandardStream;
  const std::string file = piped ? "standard input" : r.args[0];
  const std::string book = BookFiles(r).first;
  std::vector<std::string> notices;
  std::string bytes;
  if (piped) {
    if (!r.input) throw ExchangeError(file, 0, "cannot be read");
    bytes = ReadAll(*r.input, file, kIntoBook);
  } else {
    bytes = ReadImportFile(file, kIntoBook);
  }
  std::vector<Entry> cards = ReadVcards(bytes, file, &notices);

  std::vector<Entry> entries = ReadBook(book);
  // A card is already in the book only when every line of it is: two people of one name, or
  // two cards with only a phone number, are different cards. Only entries of the same hash are
  // compared line by line.
  int added = 0, known = 0;
  std::vector<Entry> fresh;
  fresh.reserve(cards.size());
  std::vector<std::size_t> hashes;  // of the book's entries, then of the fresh ones
  hashes.reserve(entries.size() + cards.size());
  for (const Entry& e : entries) hashes.push_back(EntryHash(e));
  for (Entry& card : cards) {
    const std::size_t hash = EntryHash(card);
    bool found = false;
    for (std::size_t i = 0; i < hashes.size() && !found; ++i) {
      found = hashes[i] == hash &&
              SameEntry(i < entries.size() ? entries[i] : fresh[i - entries.size()], card);
    }
    if (found) {
      ++known;
    } else {
      fresh.push_back(std::move(card));
      hashes.push_back(hash);
      ++added;
    }
  }
  // All or nothing: a book that cannot take every new card takes none of them.
  if (entries.size() + fresh.size() > static_cast<std::size_t>(kMaxEntries)) {
    throw ExchangeError(file, 0,
                        std::to_string(fresh.size()) + " new cards do not fit in the book (" +
                            std::to_string(entries.size()) + " entries, at most " +
                            std::to_string(kMaxEntries) + "): nothing added");
  }
  if (added > 0) {
    entries.insert(entries.end(), std::make_move_iterator(fresh.begin()),
                   std::make_move_iterator(fresh.end()));
    SortBook(entries);
    WriteBook(book, entries);
  }
  for (const std::string& notice : notices) err << "quilto: " << file << ": " << notice << "\n";
  out << book << ": " << added << " added, " << known << " already in the book\n";
  return 0;
}

// The folder as an absolute path without a trailing slash: the state and the list of remembered
// folders name it the same way from wherever the sync is started.
std::string FolderArgument(const std::string& text) {
  std::string folder = std::filesystem::absolute(text).lexically_normal().string();
  while (folder.size() > 1 && folder.back() == '/') folder.pop_back();
  return folder;
}

// Adds a line to the list of folders synced from here, unless it is there already.
void Remember(const std::string& line) {
  std::ifstream in(kSyncFoldersFile, std::ios::binary);
  std::string text{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  std::string known;
  for (std::size_t start = 0; start < text.size();) {
    std::size_t end = text.find('\n', start);
    if (end == std::string::npos) end = text.size();
    if (text.compare(start, end - start, line) == 0) return;
    start = end + 1;
  }
  if (!text.empty() && text.back() != '\n') text += '\n';
  WriteWholeFile(kSyncFoldersFile, text + line + "\n");
}

int SyncContacts(const ExchangeRequest& r, std::ostream& out, std::ostream& err) {
  std::vector<std::string> args;
  ContactsSync sync;
  for (const std::string& a : r.args) {
    if (a == "--allow-empty") {
      sync.allow_empty = true;
    } else {
      args.push_back(a);
    }
  }
  if (args.empty() || args.size() > 2) throw Usage{r.mode + " DIR [BOOK] [--allow-empty]"};
  const std::string book = args.size() > 1 ? args[1] : std::string();
  sync.folder = FolderArgument(args[0]);
  sync.book_file = r.book_files(book).first;
  sync.state_file = ContactsStateFile(sync.book_file);
  const int status = SyncContactsFolder(sync, out, err);
  if (status == 0) Remember("contacts\t" + sync.folder + "\t" + book);
  return status;
}

int SyncCalendar(const ExchangeRequest& r, std::ostream& out, std::ostream& err) {
  std::vector<std::string> args;
  bool allow_empty = false;
  for (const std::string& a : r.args) {
    if (a == "--allow-empty") {
      allow_empty = true;
    } else {
      args.push_back(a);
    }
  }
  if (args.size() != 1) throw Usage{r.mode + " DIR [--allow-empty]"};
  if (!r.sync_calendar) throw ExchangeError(args[0], 0, "iCalendar folders cannot be synced");
  const std::string folder = FolderArgument(args[0]);
  const int status = r.sync_calendar(folder, allow_empty, r, out, err);
  if (status == 0) Remember("calendar\t" + folder);
  return status;
}

// --sync-all: every folder synced from here before, in the order they were first synced. A
// folder that fails is reported and the others still go; the worst status is returned.
int SyncAll(const ExchangeRequest& r, std::ostream& out, std::ostream& err) {
  RequireArgs(r, 0, 0, "");
  std::ifstream in(kSyncFoldersFile, std::ios::binary);
  std::string line;
  int worst = 0;
  while (std::getline(in, line)) {
    std::vector<std::string> fields(1);
    for (char c : line) {
      if (c == '\t') {
        fields.emplace_back();
      } else if (c != '\r') {
        fields.back() += c;
      }
    }
    ExchangeRequest one = r;
    one.mode = "--sync-" + fields[0];
    one.args.assign(fields.begin() + 1, fields.end());
    while (!one.args.empty() && one.args.back().empty()) one.args.pop_back();
    if (fields[0] != "calendar" && fields[0] != "contacts") continue;
    int status = 0;
    try {
      status = fields[0] == "calendar" ? SyncCalendar(one, out, err) : SyncContacts(one, out, err);
    } catch (const ExchangeError& e) {
      err << "quilto: " << e.Message() << "\n";
      status = kBadInput;
    }
    worst = std::max(worst, status);
  }
  return worst;
}

}  // namespace

std::string ContactsStateFile(const std::string& book_file) {
  return "quilto-sync-" + book_file.substr(0, book_file.rfind('.')) + ".state";
}

bool IsSyncMode(const std::string& option) {
  return option == "--sync-contacts" || option == "--sync-calendar" || option == "--sync-all";
}

bool IsExchangeMode(const std::string& option) {
  return option == "--agenda" || option == "--export-ics" || option == "--export-vcard" ||
         option == "--import-vcard" || option == "--export-csv" || option == "--search" ||
         option == "--remind" || option == "--import-ics" || IsSyncMode(option);
}

int RunExchange(const ExchangeRequest& r, std::ostream& out, std::ostream& err) {
  try {
    if (r.mode == "--agenda") return Agenda(r, out, err);
    if (r.mode == "--export-ics") return ExportCalendar(r, out, err);
    if (r.mode == "--export-vcard") return ExportCards(r, false, out, err);
    if (r.mode == "--export-csv") return ExportCards(r, true, out, err);
    if (r.mode == "--import-vcard") return ImportCards(r, out, err);
    if (r.mode == "--search") return Search(r, out, err);
    if (r.mode == "--remind") return Remind(r, out);
    if (r.mode == "--sync-contacts") return SyncContacts(r, out, err);
    if (r.mode == "--sync-calendar") return SyncCalendar(r, out, err);
    if (r.mode == "--sync-all") return SyncAll(r, out, err);
    if (r.mode == "--import-ics") return ImportEvents(r, out, err);
    err << "quilto: unknown mode " << r.mode << "\n";
    return kBadUsage;
  } catch (const Usage& u) {
    err << "quilto: usage: quilto " << u.text << "\n";
    return kBadUsage;
  } catch (const ExchangeError& e) {
    err << "quilto: " << e.Message() << "\n";
    return kBadInput;
  } catch (const QuiltoError& e) {
    err << "quilto: " << r.mode << ": " << FileErrorText(e.code()) << "\n";
    return kBadInput;
  } catch (const std::bad_alloc&) {
    err << "quilto: " << r.mode << ": not enough memory: nothing changed\n";
    return kBadInput;
  } catch (const std::exception& e) {
    err << "quilto: " << r.mode << ": " << e.what() << "\n";
    return kBadInput;
  }
}

std::string ExchangeUsage() {
  return "Modes without a terminal, on the files of Quilto's folder (see --where; options\n"
         "such as --folder come before the mode; dates YYYY-MM-DD):\n"
         "  quilto --agenda [FROM [TO]]\n"
         "      print each day's notes and filled planner hours (default today and the\n"
         "      7 days after it)                 e.g. quilto --agenda 2026-12-14\n"
         "  quilto --export-ics FILE [FROM [TO]]\n"
         "      the same as iCalendar events (default a year from today)\n"
         "                                       e.g. quilto --export-ics week.ics\n"
         "  quilto --search TEXT [FROM [TO]]\n"
         "      the days whose notes, planner or weekly schedule hold TEXT (either case),\n"
         "      and the cards that do (default a year back and a year ahead)\n"
         "                                       e.g. quilto --search dentist\n"
         "  quilto --remind [MINUTES]\n"
         "      tell of each planner row whose hour starts within MINUTES (default 10),\n"
         "      once, as a desktop notification or on standard output (for a timer)\n"
         "                                       e.g. quilto --folder ~/notes --remind\n"
         "  quilto --export-vcard FILE [BOOK]\n"
         "      the address book as vCard 3.0    e.g. quilto --export-vcard all.vcf family\n"
         "  quilto --import-vcard FILE [BOOK]\n"
         "      add the cards of a vCard 2.1, 3.0 or 4.0 file\n"
         "                                       e.g. quilto --import-vcard phone.vcf\n"
         "  quilto --export-csv FILE [BOOK]\n"
         "      the address book as CSV with a header row\n"
         "                                       e.g. quilto --export-csv cards.csv\n"
         "  quilto --import-ics FILE\n"
         "      add the events of an iCalendar file to the month notes (all day) and the\n"
         "      planner (timed), from a year back to a year ahead; - is standard input\n"
         "                                       e.g. quilto --import-ics invite.ics\n"
         "  quilto --sync-calendar DIR [--allow-empty]\n"
         "      two-way sync of the month notes and planner with a vdir folder of iCalendar\n"
         "      events (one per file, as vdirsyncer and khal keep them); remembered\n"
         "                                       e.g. quilto --sync-calendar ~/.calendars/home\n"
         "  quilto --sync-all\n"
         "      sync every folder synced from here before (as the full-screen program does\n"
         "      when it starts and after it saves)\n"
         "  quilto --sync-contacts DIR [BOOK] [--allow-empty]\n"
         "      two-way sync of the address book with a vdir folder of vCards (one card per\n"
         "      file, as vdirsyncer and khard keep them); the folder is remembered\n"
         "                                       e.g. quilto --sync-contacts ~/.contacts/book\n"
         "  FILE - is standard output for an export, standard input for an import.\n"
         "  Card lines: 1 name (N, FN), 2 ORG, 3-7 ADR and LABEL, 8 and 10 TEL, 12 fax TEL,\n"
         "  14 EMAIL, 16-21 NOTE.\n"
         "Exit status: 0 done; 1 failed and nothing changed, the message says why\n"
         "  (a bad or damaged file, a bad date, a book too full for an import, a terminal\n"
         "  too small); 2 wrong arguments or an unknown option; 3 no terminal to run on;\n"
         "  4 Quilto is already running in this folder; 5 the folder for the files is\n"
         "  missing or cannot be entered; 6 a side of a sync looks emptied since the last\n"
         "  sync, nothing changed; 7 a sync refused while the program runs in this folder.\n"
         "Sync set-up (with vdirsyncer for the server; the manual, chapter 15, has it all):\n"
         "  ~/.config/vdirsyncer/config:\n"
         "    [general]\n"
         "    status_path = \"~/.local/share/vdirsyncer/status/\"\n"
         "    [pair calendar]\n"
         "    a = \"calendar_local\"\n"
         "    b = \"calendar_remote\"\n"
         "    collections = null\n"
         "    [storage calendar_local]\n"
         "    type = \"filesystem\"\n"
         "    path = \"~/.local/share/calendars/home/\"\n"
         "    fileext = \".ics\"\n"
         "    [storage calendar_remote]\n"
         "    type = \"caldav\"\n"
         "    url = \"https://dav.example.org/alice/calendar/\"\n"
         "    username = \"alice\"\n"
         "    password.fetch = [\"command\", \"pass\", \"dav\"]\n"
         "    (the same with carddav, .vcf and ~/.local/share/contacts/home/ for cards)\n"
         "  then, in the folder of Quilto's files:\n"
         "    vdirsyncer discover && vdirsyncer sync\n"
         "    quilto --sync-calendar ~/.local/share/calendars/home\n"
         "    quilto --sync-contacts ~/.local/share/contacts/home\n"
         "    vdirsyncer sync\n"
         "  and every 15 minutes from cron (crontab -e), or a systemd user timer:\n"
         "    */15 * * * * cd ~/quilto && vdirsyncer sync && quilto --sync-calendar\n"
         "      ~/.local/share/calendars/home && vdirsyncer sync   (on one line)\n";
}

}  // namespace quilto::exchange
