#include "exchange/modes.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <functional>
#include <sstream>
#include <tuple>

#include "exchange/book.h"
#include "exchange/contacts.h"
#include "exchange/day_notes.h"
#include "exchange/ics/calendar_file.h"
#include "exchange/ics/calendar_sync.h"
#include "notes_files.h"
#include "store/calendar_names.h"
#include "support/scratch_dir.h"

namespace quilto::exchange {
namespace {

using quilto::test::FileExists;
using quilto::test::ReadFileBytes;
using quilto::test::WriteFileBytes;

struct Result {
  int status;
  std::string out, err;
};

class ModesTest : public ::testing::Test {
 protected:
  Result Run(const std::string& mode, std::vector<std::string> args) {
    ExchangeRequest request;
    request.mode = mode;
    request.args = std::move(args);
    request.today = Date{2026, 12, 13};
    request.book_files = [](const std::string& book) {
      const std::string base = book.empty() ? "ADDRESS" : book;
      return std::make_pair(base + ".CAL", base + ".BGR");
    };
    request.format_calendar = FormatCalendar;
    request.import_calendar = ImportCalendarFile;
    request.input = input_;
    request.notify = notify_;
    if (now_ != 0) request.now = now_;
    std::ostringstream out, err;
    const int status = RunExchange(request, out, err);
    return {status, out.str(), err.str()};
  }

  static std::string Card(const std::string& family, const std::string& given) {
    return "BEGIN:VCARD\r\nVERSION:3.0\r\nN:" + family + ";" + given + ";;;\r\nEND:VCARD\r\n";
  }

  static std::vector<std::string> Names(const std::string& book) {
    std::vector<std::string> names;
    for (const Entry& e : ReadBook(book)) names.push_back(e[1]);
    return names;
  }

  quilto::test::ScratchDir dir_;
  std::istream* input_ = nullptr;
  std::time_t now_ = 0;
  std::function<bool(const std::string&, const std::string&)> notify_;
};

Entry Named(const std::string& name) {
  Entry e;
  e[1] = name;
  return e;
}

TEST_F(ModesTest, ImportAddsNewCardsSortedAndSkipsKnownNames) {
  WriteBook("ADDRESS.CAL", {Named("Doe, Jane"), Named("Zorro")});
  WriteFileBytes("in.vcf", Card("Doe", "Jane") + Card("abbot", "Al") + Card("Baker", "Bo") +
                               Card("Baker", "Bo"));
  const Result r = Run("--import-vcard", {"in.vcf"});
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out, "ADDRESS.CAL: 2 added, 2 already in the book\n");
  // Sorted as the card view sorts: small letters among the capitals.
  EXPECT_EQ(Names("ADDRESS.CAL"),
            (std::vector<std::string>{"abbot, Al", "Baker, Bo", "Doe, Jane", "Zorro"}));
  EXPECT_EQ(ReadFileBytes("ADDRESS.CAL").substr(0, 5), " 4 \r\n");
}

// An import is all or nothing: a book without room for every new card takes none of them.
TEST_F(ModesTest, AnImportThatDoesNotFitAddsNothingAndSaysHowMany) {
  std::vector<Entry> book;
  for (int i = 0; i < 99; ++i) book.push_back(Named("Name " + std::to_string(100 + i)));
  WriteBook("FAMILY.CAL", book);
  const std::string before = ReadFileBytes("FAMILY.CAL");
  WriteFileBytes("in.vcf", Card("A", "1") + Card("B", "2") + Card("C", "3"));
  const Result r = Run("--import-vcard", {"in.vcf", "FAMILY"});
  EXPECT_EQ(r.status, kBadInput);
  EXPECT_EQ(r.err,
            "quilto: in.vcf: 3 new cards do not fit in the book (99 entries, at most 100): "
            "nothing added\n");
  EXPECT_EQ(ReadFileBytes("FAMILY.CAL"), before);
}

// Only a card that matches an entry line for line is already in the book.
TEST_F(ModesTest, OnlyCardsEqualInEveryLineAreDuplicates) {
  WriteFileBytes("in.vcf",
                 "BEGIN:VCARD\nVERSION:3.0\nN:Smith;John\nTEL:111\nEND:VCARD\n"
                 "BEGIN:VCARD\nVERSION:3.0\nN:Smith;John\nTEL:222\nEND:VCARD\n"
                 "BEGIN:VCARD\nVERSION:3.0\nN:Smith;John\nTEL:222\nEND:VCARD\n"
                 "BEGIN:VCARD\nVERSION:3.0\nTEL:333\nEND:VCARD\n"
                 "BEGIN:VCARD\nVERSION:3.0\nEMAIL:a@example.org\nEND:VCARD\n"
                 "BEGIN:VCARD\nVERSION:3.0\nEMAIL:b@example.org\nEND:VCARD\n");
  Result r = Run("--import-vcard", {"in.vcf"});
  EXPECT_EQ(r.out, "ADDRESS.CAL: 5 added, 1 already in the book\n") << r.err;
  r = Run("--import-vcard", {"in.vcf"});
  EXPECT_EQ(r.out, "ADDRESS.CAL: 0 added, 6 already in the book\n") << r.err;
  // A card without a name is named by its e-mail address or its phone number.
  EXPECT_EQ(Names("ADDRESS.CAL"), (std::vector<std::string>{"333", "a@example.org", "b@example.org",
                                                            "Smith, John", "Smith, John"}));
  // A book edited by hand may have blanks at the ends of its lines: no difference.
  std::string book = ReadFileBytes("ADDRESS.CAL");
  const std::size_t at = book.find("Smith, John\r\n");
  ASSERT_NE(at, std::string::npos);
  book.insert(at + 11, "  ");
  WriteFileBytes("ADDRESS.CAL", book);
  r = Run("--import-vcard", {"in.vcf"});
  EXPECT_EQ(r.out, "ADDRESS.CAL: 0 added, 6 already in the book\n") << r.err;
}

TEST_F(ModesTest, BadInputChangesNoFile) {
  const std::string damaged = " 2 \r\nOne\r\n";
  struct Case {
    std::string book, vcf;
    std::vector<std::string> args;
    std::string err;
  };
  const Case cases[] = {
      {damaged,
       Card("A", "B"),
       {"in.vcf"},
       "quilto: ADDRESS.CAL:3: ends before its 2 entries are complete\n"},
      {" 0 \r\n", "garbage\r\n", {"in.vcf"}, "quilto: in.vcf:1: is not a vCard line\n"},
      {" 0 \r\n",
       "",
       {"missing.vcf"},
       "quilto: missing.vcf: cannot be read: No such file or directory\n"},
      {" 101 \r\n",
       Card("A", "B"),
       {"in.vcf"},
       "quilto: ADDRESS.CAL:1: counts 101 entries, more than 100\n"},
      {" 0 \r\n", "", {"folder"}, "quilto: folder: cannot be read: it is a folder\n"},
      {" 0 \r\n",
       Card("A", "B"),
       {"in.vcf", "sub/family"},
       "quilto: sub/family: a book is named without a folder (give the folder with --folder)\n"},
  };
  std::filesystem::create_directory("folder");
  for (const Case& c : cases) {
    WriteFileBytes("ADDRESS.CAL", c.book);
    WriteFileBytes("in.vcf", c.vcf);
    const Result r = Run("--import-vcard", c.args);
    EXPECT_EQ(r.status, kBadInput);
    EXPECT_EQ(r.err, c.err);
    EXPECT_EQ(ReadFileBytes("ADDRESS.CAL"), c.book);
  }
  // An export never overwrites a data file of the program, by its name or through a link.
  WriteFileBytes("ADDRESS.CAL", " 0 \r\n");
  WriteFileBytes("DEC26.cal", "notes");
  WriteFileBytes("MON1214.cal", "planner");
  std::filesystem::create_symlink("DEC26.cal", "notes.txt");
  std::filesystem::create_symlink("MON1214.cal", "day.vcf");
  for (const auto& [mode, file] :
       std::vector<std::pair<std::string, std::string>>{{"--export-vcard", "ADDRESS.CAL"},
                                                        {"--export-csv", "notes.txt"},
                                                        {"--export-vcard", "day.vcf"},
                                                        {"--export-ics", "notes.txt"}}) {
    const Result r = Run(mode, {file});
    EXPECT_EQ(r.status, kBadInput) << mode << " " << file;
    EXPECT_EQ(r.err, "quilto: " + file + ": is a data file of the program: choose another name\n");
  }
  EXPECT_EQ(ReadFileBytes("DEC26.cal"), "notes");
  EXPECT_EQ(ReadFileBytes("MON1214.cal"), "planner");
  EXPECT_EQ(ReadFileBytes("ADDRESS.CAL"), " 0 \r\n");
}

// An export of a book that is not there is a mistake (a mistyped name), not an empty book.
TEST_F(ModesTest, AnExportOfAMissingBookFailsAndLeavesTheFile) {
  WriteFileBytes("o.vcf", "kept");
  const Result r = Run("--export-vcard", {"o.vcf", "nosuchbook"});
  EXPECT_EQ(r.status, kBadInput);
  EXPECT_EQ(r.err, "quilto: nosuchbook.CAL: there is no such book in this folder\n");
  EXPECT_EQ(ReadFileBytes("o.vcf"), "kept");
  const Result folder = Run("--export-csv", {"."});
  EXPECT_EQ(folder.err, "quilto: .: cannot be written (it is a folder)\n");
}

TEST_F(ModesTest, DatesAndRanges) {
  struct Case {
    std::vector<std::string> args;
    int status;
    std::string err;
  };
  const Case cases[] = {
      {{}, 0, "quilto: --agenda: nothing is written from 2026-12-13 to 2026-12-20\n"},
      {{"2026-12-01", "2036-12-01"},
       0,
       "quilto: --agenda: nothing is written from 2026-12-01 to 2036-12-01\n"},
      {{"2026-12-01", "2036-12-02"},
       kBadInput,
       "quilto: --agenda: the range 2026-12-01 to 2036-12-02 is longer than 10 years\n"},
      {{"2026-12-02", "2026-12-01"},
       kBadInput,
       "quilto: --agenda: 2026-12-01 is before 2026-12-02\n"},
      {{"2026-02-29"},
       kBadInput,
       "quilto: --agenda: \"2026-02-29\" is not a date (YYYY-MM-DD, 1899 to 2099)\n"},
      {{"12/14/2026"},
       kBadInput,
       "quilto: --agenda: \"12/14/2026\" is not a date (YYYY-MM-DD, 1899 to 2099)\n"},
      {{"2026-12-01", "2026-12-02", "x"},
       kBadUsage,
       "quilto: usage: quilto --agenda [FROM [TO]]\n"},
  };
  for (const Case& c : cases) {
    const Result r = Run("--agenda", c.args);
    EXPECT_EQ(r.status, c.status);
    EXPECT_EQ(r.err, c.err);
  }
}

TEST_F(ModesTest, AgendaDefaultsToTodayAndTheWeekAfter) {
  for (int day : {12, 13, 20, 21}) {
    test::Typed typed;
    test::Type(typed, 1, 10, "day " + std::to_string(day));
    const Date date{2026, 12, day};
    test::WritePlannerFile(PlannerFileName(date), 50, typed);
  }
  const Result r = Run("--agenda", {});
  EXPECT_EQ(r.out,
            "2026-12-13 SUNDAY\n  day 13\n"
            "2026-12-20 SUNDAY\n  day 20\n");
}

// A planner file's name has no year: over several years its hours belong to one date only,
// the one nearest today (2026-12-13), not to every date that has the name.
TEST_F(ModesTest, APlannerFileGoesToTheDateNearestTodayOnly) {
  // Monday 14 December 2026 shares its file with Monday 14 December 2020 and 2037.
  test::Typed typed;
  test::Type(typed, 13, 10, "Call Bob");  // the hour row of 10:00
  test::WritePlannerFile("MON1214.cal", 50, typed);
  const Result agenda = Run("--agenda", {"2019-01-01", "2028-12-31"});
  EXPECT_EQ(agenda.out, "2026-12-14 MONDAY\n  10:00 Call Bob\n");
  ASSERT_EQ(Run("--export-ics", {"all.ics", "2018-01-01", "2027-12-31"}).status, 0);
  const std::string ics = ReadFileBytes("all.ics");
  EXPECT_NE(ics.find("UID:20261214-row4@quilto"), std::string::npos) << ics;
  EXPECT_EQ(ics.find("UID:20201214-row4@quilto"), std::string::npos) << ics;
}

// The weekly schedule: under each of its weekdays in the agenda, and once as a weekly event in
// the iCalendar file, with the UID the calendar sync gives it.
TEST_F(ModesTest, TheWeeklyScheduleIsInTheAgendaAndTheExport) {
  test::Typed typed;
  test::Type(typed, 13, 10 + 14, "Team");  // Tuesday's column, the hour row of 10:00
  test::WritePlannerFile("week.cal", 50, typed);
  const Result agenda = Run("--agenda", {"2026-12-14", "2026-12-16"});
  EXPECT_EQ(agenda.out, "2026-12-15 TUESDAY\n  10:00 Team (weekly)\n");
  ASSERT_EQ(Run("--export-ics", {"week.ics", "2026-12-14", "2027-01-31"}).status, 0);
  const std::string ics = ReadFileBytes("week.ics");
  EXPECT_NE(ics.find("UID:week-TUE-row4@quilto"), std::string::npos) << ics;
  EXPECT_NE(ics.find("RRULE:FREQ=WEEKLY;BYDAY=TU"), std::string::npos) << ics;
  EXPECT_NE(ics.find("DTSTART:20240102T100000"), std::string::npos) << ics;
  EXPECT_EQ(ics.find("UID:week-TUE"), ics.rfind("UID:week-TUE")) << ics;
}

// An invitation and a calendar from another program: each event where the sync would show it,
// once however often the file is imported, from a file or down a pipe.
TEST_F(ModesTest, ImportedEventsLandInTheNotesAndThePlanner) {
  setenv("TZ", "Europe/Paris", 1);
  tzset();
  WriteFileBytes("in.ics",
                 "BEGIN:VCALENDAR\r\nVERSION:2.0\r\nPRODID:-//other//EN\r\n"
                 "BEGIN:VEVENT\r\nUID:a\r\nDTSTART;VALUE=DATE:20261215\r\nSUMMARY:Fair\r\n"
                 "END:VEVENT\r\n"
                 "BEGIN:VEVENT\r\nUID:b\r\nDTSTART:20261216T093000Z\r\nSUMMARY:Standup\r\n"
                 "END:VEVENT\r\n"
                 "BEGIN:VEVENT\r\nUID:c\r\nDTSTART:20261217T230000\r\nSUMMARY:Late\r\n"
                 "END:VEVENT\r\nEND:VCALENDAR\r\n");
  Result r = Run("--import-ics", {"in.ics"});
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out, "in.ics: 2 added, 0 already there, 1 left out\n");
  EXPECT_NE(r.err.find("Late"), std::string::npos) << r.err;
  EXPECT_EQ(Run("--agenda", {"2026-12-15", "2026-12-17"}).out,
            "2026-12-15 TUESDAY\n  Fair\n2026-12-16 WEDNESDAY\n  10:00 10:30 Standup\n");
  // Again, down a pipe.
  std::istringstream piped(ReadFileBytes("in.ics"));
  input_ = &piped;
  r = Run("--import-ics", {"-"});
  EXPECT_EQ(r.out, "standard input: 0 added, 2 already there, 1 left out\n") << r.err;
  unsetenv("TZ");
  tzset();
}

// The program itself, as a user or a status bar runs it: no terminal, the book named on the
// command line, output on standard output.
TEST_F(ModesTest, TheProgramRunsTheModesWithoutATerminal) {
  WriteBook("FAMILY.CAL", {Named("Doe, Jane")});
  auto run = [](const std::string& args) {
    const std::string command =
        std::string(QUILTO_BINARY) + " --folder . " + args + " </dev/null 2>err.txt";
    FILE* pipe = popen(command.c_str(), "r");
    std::string out;
    char buffer[4096];
    while (std::size_t got = fread(buffer, 1, sizeof buffer, pipe)) out.append(buffer, got);
    const int status = pclose(pipe);
    return std::make_pair(WEXITSTATUS(status), out);
  };
  EXPECT_EQ(run("--export-csv out.csv family").first, 0) << ReadFileBytes("err.txt");
  EXPECT_NE(ReadFileBytes("out.csv").find("\r\n\"Doe, Jane\","), std::string::npos);
  // The book may also be named before the mode, as for the full-screen program.
  EXPECT_EQ(run("family --export-vcard out.vcf").first, 0);
  EXPECT_NE(ReadFileBytes("out.vcf").find("N:Doe;Jane;;;\r\n"), std::string::npos);
  EXPECT_EQ(run("--agenda 2026-12-14").first, 0);
  EXPECT_EQ(run("--agenda 2026-14-01").first, kBadInput);
  EXPECT_EQ(ReadFileBytes("err.txt"),
            "quilto: --agenda: \"2026-14-01\" is not a date (YYYY-MM-DD, 1899 to 2099)\n");
  // iCalendar files are made by quilto-ics, which the program hands the command line to.
  EXPECT_EQ(run("--export-ics week.ics 2026-12-13 2026-12-20").first, 0)
      << ReadFileBytes("err.txt");
  EXPECT_EQ(ReadFileBytes("week.ics").substr(0, 15), "BEGIN:VCALENDAR");
  EXPECT_FALSE(FileExists("quilto.ini"));  // nothing of the full-screen start-up ran
}

// Runs a shell command line in the scratch folder with the program as $Q; status and stderr.
std::pair<int, std::string> Shell(const std::string& line) {
  // No terminal here: the folder of the files is named, or it would be the user's default one.
  const std::string command = "QUILTO_DIR=" + std::filesystem::current_path().string() +
                              " Q=" + std::string(QUILTO_BINARY) + " timeout 60 sh -c '" + line +
                              "' </dev/null 2>err.txt";
  const int status = std::system(command.c_str());
  return {WEXITSTATUS(status), ReadFileBytes("err.txt")};
}

std::vector<std::string> HiddenNames() {
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(".")) {
    const std::string name = entry.path().filename().string();
    if (name[0] == '.') names.push_back(name);
  }
  return names;
}

// A FIFO or a folder in a data file's place is named for what it is, at once (a FIFO would
// otherwise wait for a writer for ever).
TEST_F(ModesTest, ADataFileThatIsNoFileIsNamedForWhatItIs) {
  ASSERT_EQ(::mkfifo("DEC26.cal", 0644), 0);
  Result r = Run("--agenda", {"2026-12-13"});
  EXPECT_EQ(r.status, kBadInput);
  EXPECT_EQ(r.err, "quilto: DEC26.cal: cannot be read (it is not a regular file)\n");
  std::filesystem::create_directory("ADDRESS.CAL");
  r = Run("--export-csv", {"out.csv"});
  EXPECT_EQ(r.status, kBadInput);
  EXPECT_EQ(r.err, "quilto: ADDRESS.CAL: cannot be read (it is a folder)\n");
}

TEST_F(ModesTest, EndlessOrHugeInputEndsWithAMessage) {
  auto [status, err] = Shell("$Q --import-vcard /dev/zero");
  EXPECT_EQ(status, kBadInput);
  EXPECT_EQ(err, "quilto: /dev/zero: is larger than 16 MiB: too large for an address book\n");
  EXPECT_FALSE(FileExists("ADDRESS.CAL"));
#if !defined(__SANITIZE_ADDRESS__)
  // Short of memory: the message, not an abort.
  std::string cards;
  for (int i = 0; i < 2000; ++i) cards += Card("Name" + std::to_string(i), std::string(700, 'x'));
  WriteFileBytes("big.vcf", cards);
  std::tie(status, err) = Shell("ulimit -v 60000; $Q --import-vcard big.vcf");
  EXPECT_EQ(status, kBadInput) << err;
  EXPECT_EQ(err.rfind("quilto: ", 0), 0u) << err;
  EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 1) << err;
  EXPECT_FALSE(FileExists("ADDRESS.CAL"));
#endif
}

// Over a file-size limit an export fails with a message instead of being killed, and leaves no
// temporary file; those an export killed earlier are cleaned up by the next one.
TEST_F(ModesTest, AnExportOverTheFileSizeLimitFailsAndLeavesNoTemporary) {
  std::vector<Entry> book;
  for (int i = 0; i < 50; ++i) book.push_back(Named("Name " + std::to_string(100 + i)));
  WriteBook("ADDRESS.CAL", book);
  WriteFileBytes("o.vcf", "old");
  WriteFileBytes(".o.vcf.AbC123", "left by a kill");
  const auto [status, err] = Shell("ulimit -f 1; $Q --export-vcard o.vcf");
  EXPECT_EQ(status, kBadInput);
  // The file named is where the user is, so its whole name is given.
  EXPECT_EQ(err, "quilto: " + (std::filesystem::current_path() / "o.vcf").string() +
                     ": cannot be written (disk full)\n");
  EXPECT_EQ(ReadFileBytes("o.vcf"), "old");
  EXPECT_EQ(HiddenNames(), std::vector<std::string>{});
}

// "-" is standard output for an export and standard input for an import; an empty result is
// still a success, and says so.
TEST_F(ModesTest, TheDashIsAPipeAndAnEmptyResultIsSaid) {
  WriteFileBytes("ADDRESS.CAL", " 0 \r\n");  // a book without cards (a missing one is an error)
  const Result empty_book = Run("--export-csv", {"-"});
  EXPECT_EQ(empty_book.status, 0);
  EXPECT_EQ(empty_book.out.substr(0, 5), "NAME,") << "the header row only";
  EXPECT_EQ(empty_book.err, "quilto: --export-csv: ADDRESS.CAL has no cards\n");
  const Result empty_range = Run("--agenda", {"2026-12-01", "2026-12-02"});
  EXPECT_EQ(empty_range.status, 0);
  EXPECT_EQ(empty_range.out, "");
  EXPECT_EQ(empty_range.err,
            "quilto: --agenda: nothing is written from 2026-12-01 to 2026-12-02\n");
  EXPECT_EQ(Run("--export-ics", {"-", "2026-12-01", "2026-12-02"}).err,
            "quilto: --export-ics: nothing is written from 2026-12-01 to 2026-12-02\n");

  std::istringstream cards(Card("Doe", "Jane"));
  input_ = &cards;
  const Result import = Run("--import-vcard", {"-"});
  EXPECT_EQ(import.status, 0) << import.err;
  EXPECT_EQ(Names("ADDRESS.CAL"), std::vector<std::string>{"Doe, Jane"});
  const Result vcard = Run("--export-vcard", {"-"});
  EXPECT_NE(vcard.out.find("N:Doe;Jane;;;\r\n"), std::string::npos);
  EXPECT_EQ(vcard.err, "");
  EXPECT_FALSE(FileExists("-"));
}

// The program's standard output read by another project's vCard parser through a pipe, named
// "-" or as the device.
TEST_F(ModesTest, AVcardExportPipesIntoAVcardReader) {
  WriteBook("ADDRESS.CAL", {Named("Doe, Jane"), Named("Zorro")});
  const std::string command_start =
      "env -u QUILTO_DIR " + std::string(QUILTO_BINARY) + " --folder . --export-vcard ";
  const std::string command_end =
      std::string(" | /usr/bin/python3 ") + QUILTO_EXCHANGE_TEST_DIR + "/read_vcard.py -";
  for (const char* file : {"-", "/dev/stdout"}) {
    FILE* pipe = popen((command_start + file + command_end).c_str(), "r");
    ASSERT_NE(pipe, nullptr);
    std::string parsed;
    char buffer[4096];
    while (std::size_t got = fread(buffer, 1, sizeof buffer, pipe)) parsed.append(buffer, got);
    EXPECT_EQ(pclose(pipe), 0) << file << parsed;
    const std::vector<std::string> uids = CardUids({Named("Doe, Jane"), Named("Zorro")});
    EXPECT_EQ(parsed, "N||Doe;Jane\nFN||Jane Doe\nUID||" + uids[0] +
                          "\n--\nN||Zorro;\nFN||Zorro\nUID||" + uids[1] + "\n--\n")
        << file;
  }
}

// Letters match in either case, code page 437's own included (É is byte 144, é 130): in the
// planner, in the standing weekly schedule on the days it stands for, and on cards.
TEST_F(ModesTest, SearchFindsDaysAndCardsInEitherCase) {
  test::Typed planner;
  test::Type(planner, 6, 10, "Call \x90mile");
  test::WritePlannerFile(PlannerFileName(Date{2026, 12, 15}), 50, planner);
  test::Typed week;
  test::Type(week, 6, 10, "Gym \x82mile");  // Monday's first hour row
  test::Type(week, 8, 24, "Choir");         // Tuesday's second
  test::WritePlannerFile("week.cal", 50, week);
  WriteBook("ADDRESS.CAL", {Named("\x90mile, Zola"), Named("Doe, Jane")});

  const Result r = Run("--search", {"\xC3\xA9MILE", "2026-12-14", "2026-12-21"});
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.out,
            "2026-12-14 MONDAY\n   8:00 Gym \xC3\xA9mile  (weekly schedule)\n"
            "2026-12-15 TUESDAY\n   8:00 Call \xC3\x89mile\n"
            "2026-12-21 MONDAY\n   8:00 Gym \xC3\xA9mile  (weekly schedule)\n"
            "ADDRESS.CAL: \xC3\x89mile, Zola\n  NAME    : \xC3\x89mile, Zola\n");
  EXPECT_EQ(r.err, "");
  EXPECT_EQ(Run("--search", {"choir", "2026-12-14", "2026-12-15"}).out,
            "2026-12-15 TUESDAY\n   8:00 Call \xC3\x89mile\n   9:00 Choir  (weekly schedule)\n")
      << "a day found is shown whole, as the agenda shows it";

  // Nothing found is a success, and said; so is a text with a character no file can hold.
  for (const char* text : {"zzz", "\xE2\x82\xAC"}) {
    const Result none = Run("--search", {text, "2026-12-14", "2026-12-21"});
    EXPECT_EQ(none.status, 0);
    EXPECT_EQ(none.out, "");
    EXPECT_EQ(none.err, "quilto: --search: \"" + std::string(text) +
                            "\" is not in the notes from 2026-12-14 to 2026-12-21, the weekly "
                            "schedule or ADDRESS.CAL\n");
  }
  EXPECT_EQ(Run("--search", {}).status, kBadUsage);
}

// --remind on a faked clock, as a timer calls it every minute: each row whose hour is about to
// start is told once, none before its time, none twice, and rows told are remembered.
TEST_F(ModesTest, RemindersComeOnceEachWhenTheirHourIsNear) {
  test::Typed planner;
  test::Type(planner, 6, 10, "Early bird");  // row 1, 8:00: already past
  test::Type(planner, 13, 10, "Dentist");    // row 4, 10:00
  test::Type(planner, 14, 10, "bring card");
  test::Type(planner, 18, 10, "Lunch");  // row 6, 11:00
  test::WritePlannerFile(PlannerFileName(Date{2026, 12, 14}), 50, planner);
  test::Typed next_day;
  test::Type(next_day, 6, 10, "Breakfast");  // 8:00 the next day
  test::WritePlannerFile(PlannerFileName(Date{2026, 12, 15}), 50, next_day);

  std::vector<std::string> shown;
  bool service = false;
  auto at = [&](int day, int hour, int minute, std::vector<std::string> args = {}) {
    std::tm local{};
    local.tm_year = 2026 - 1900;
    local.tm_mon = 11;
    local.tm_mday = day;
    local.tm_hour = hour;
    local.tm_min = minute;
    local.tm_isdst = -1;
    now_ = std::mktime(&local);
    notify_ = [&](const std::string& summary, const std::string& body) {
      shown.push_back(summary + " | " + body);
      return service;
    };
    const Result r = Run("--remind", std::move(args));
    EXPECT_EQ(r.status, 0) << r.err;
    return r.out;
  };
  EXPECT_EQ(at(14, 9, 49), "") << "eleven minutes early";
  EXPECT_EQ(at(14, 9, 50), "2026-12-14 10:00 Dentist\n                 bring card\n")
      << "without a notification service, on standard output";
  EXPECT_EQ(at(14, 9, 55), "") << "told once";
  EXPECT_EQ(at(14, 10, 0), "");
  service = true;
  shown.clear();
  EXPECT_EQ(at(14, 10, 50), "");
  EXPECT_EQ(shown, std::vector<std::string>{"11:00 Lunch | 2026-12-14"});
  EXPECT_EQ(at(14, 10, 59), "");
  EXPECT_EQ(shown.size(), 1u);
  // A longer warning reaches into the next day; the days before are forgotten.
  EXPECT_EQ(at(14, 23, 0, {"600"}), "");
  EXPECT_EQ(shown.back(), "8:00 Breakfast | 2026-12-15");
  EXPECT_EQ(ReadFileBytes(".quilto-reminded"), "2026-12-14 4\n2026-12-14 6\n2026-12-15 1\n");
  EXPECT_EQ(at(15, 7, 55), "");
  EXPECT_EQ(shown.size(), 2u);
  EXPECT_EQ(Run("--remind", {"ten"}).status, kBadInput);
}

// A timer's start: the data in a folder of its own, the files the user names where the user is,
// also for quilto-ics, which the program hands the iCalendar export to.
TEST_F(ModesTest, TheDataFolderIsReadAndTheNamedFilesAreWrittenWhereTheUserIs) {
  std::filesystem::create_directory("data");
  std::filesystem::current_path("data");
  test::Typed typed;
  test::Type(typed, 1, 10, "dentist");
  test::WritePlannerFile(PlannerFileName(Date{2026, 12, 14}), 50, typed);
  WriteBook("ADDRESS.CAL", {Named("Doe, Jane")});
  std::filesystem::current_path("..");
  for (const char* args : {"--export-ics week.ics 2026-12-14 2026-12-14",
                           "--export-vcard cards.vcf", "--export-csv cards.csv"}) {
    const std::string command = "env -u QUILTO_DIR " + std::string(QUILTO_BINARY) +
                                " --folder data " + args + " </dev/null 2>err.txt";
    EXPECT_EQ(WEXITSTATUS(std::system(command.c_str())), 0) << args << ReadFileBytes("err.txt");
  }
  EXPECT_NE(ReadFileBytes("week.ics").find("SUMMARY:dentist"), std::string::npos);
  EXPECT_NE(ReadFileBytes("cards.vcf").find("N:Doe;Jane;;;"), std::string::npos);
  EXPECT_NE(ReadFileBytes("cards.csv").find("\"Doe, Jane\""), std::string::npos);
  EXPECT_FALSE(FileExists("data/week.ics"));
}

// As root every file is readable: the program is run as nobody to meet a refusal.
TEST_F(ModesTest, AnUnreadableBookIsNamedAndLeftAlone) {
  if (geteuid() != 0) GTEST_SKIP() << "needs root to run the program as another user";
  WriteFileBytes("ADDRESS.CAL", " 0 \r\n");
  WriteFileBytes("in.vcf", Card("A", "B"));
  std::filesystem::permissions(".", std::filesystem::perms::all);
  std::filesystem::permissions(
      "ADDRESS.CAL", std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);
  std::filesystem::permissions("in.vcf", std::filesystem::perms::all);
  const std::string command = "setpriv --reuid=nobody --regid=nogroup --clear-groups " +
                              std::string(QUILTO_BINARY) +
                              " --folder . --import-vcard in.vcf >/dev/null 2>err.txt";
  const int status = std::system(command.c_str());
  EXPECT_EQ(WEXITSTATUS(status), kBadInput);
  EXPECT_EQ(ReadFileBytes("err.txt"), "quilto: ADDRESS.CAL: cannot be read (permission denied)\n");
  EXPECT_EQ(ReadFileBytes("ADDRESS.CAL"), " 0 \r\n");
}

}  // namespace
}  // namespace quilto::exchange
