#include "exchange/modes.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <sstream>
#include <tuple>

#include "exchange/book.h"
#include "exchange/day_notes.h"
#include "exchange/ics/calendar_file.h"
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
       "quilto: sub/family: a book is named without a folder: run quilto in its folder\n"},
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
      {{}, 0, ""},
      {{"2026-12-01", "2036-12-01"}, 0, ""},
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

// The program itself, as a user or a status bar runs it: no terminal, the book named on the
// command line, output on standard output.
TEST_F(ModesTest, TheProgramRunsTheModesWithoutATerminal) {
  WriteBook("FAMILY.CAL", {Named("Doe, Jane")});
  auto run = [](const std::string& args) {
    const std::string command = std::string(QUILTO_BINARY) + " " + args + " </dev/null 2>err.txt";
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
  const std::string command =
      "Q=" + std::string(QUILTO_BINARY) + " timeout 60 sh -c '" + line + "' </dev/null 2>err.txt";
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
  EXPECT_EQ(err, "quilto: o.vcf: cannot be written (disk full)\n");
  EXPECT_EQ(ReadFileBytes("o.vcf"), "old");
  EXPECT_EQ(HiddenNames(), std::vector<std::string>{});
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
                              " --import-vcard in.vcf >/dev/null 2>err.txt";
  const int status = std::system(command.c_str());
  EXPECT_EQ(WEXITSTATUS(status), kBadInput);
  EXPECT_EQ(ReadFileBytes("err.txt"), "quilto: ADDRESS.CAL: cannot be read (permission denied)\n");
  EXPECT_EQ(ReadFileBytes("ADDRESS.CAL"), " 0 \r\n");
}

}  // namespace
}  // namespace quilto::exchange
