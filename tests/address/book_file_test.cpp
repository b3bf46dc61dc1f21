// The book file and the label file on disk: defaults, limits, round trips and failures.
#include <signal.h>
#include <sys/resource.h>

#include "address_fixture.h"

namespace quilto::address::test {
namespace {

using quilto::test::FileExists;
using quilto::test::ReadFileBytes;
using quilto::test::WriteFileBytes;

std::string Repeat(const std::string& text, int times) {
  std::string out;
  for (int i = 0; i < times; ++i) out += text;
  return out;
}

TEST_F(AddressBookTest, MissingBookMakesBothDefaultFilesAndEscSavesTheBlankEntry) {
  {
    Visit visit(prog);
    EXPECT_FALSE(visit.Run());
    EXPECT_EQ(Book(), "1\r\n" + Repeat(" \r\n", 21));
    EXPECT_EQ(Book().size(), 66u);
    EXPECT_EQ(ReadFileBytes(prog.LabelFileName), DefaultLabelBytes());
    EXPECT_EQ(ReadFileBytes(prog.LabelFileName).size(), 294u);
    EXPECT_EQ(visit.Screen(), "Screen # 1 of 1");
    EXPECT_EQ(visit.Bytes(3, 2, 10), "NAME    : ");
    EXPECT_EQ(visit.Bytes(18, 2, 10), "NOTES   : ");
  }
  // The repair cleared the tag; the next visit sets it again and finds both prog.files.
  EXPECT_EQ(prog.ErrorTag, TrapTag::kNone);
  Visit visit(prog);
  visit.backend.Esc();
  EXPECT_TRUE(visit.Run());
  EXPECT_EQ(Book(), " 1 \r\n" + Repeat("\r\n", 21));
  EXPECT_EQ(Book().size(), 47u);
}

TEST_F(AddressBookTest, MissingLabelFileAloneIsMadeAndTheBookIsLeftAlone) {
  const std::string book = BookBytes({{"SMITH, JOHN", "", "1 MAIN ST"}});
  WriteFileBytes(prog.AddressFileName, book);
  Visit visit(prog);
  EXPECT_FALSE(visit.Run());
  EXPECT_EQ(Book(), book);
  EXPECT_EQ(ReadFileBytes(prog.LabelFileName), DefaultLabelBytes());
  EXPECT_EQ(visit.Bytes(3, 2, 21), "NAME    : SMITH, JOHN");
  EXPECT_EQ(visit.Bytes(5, 2, 19), "ADDRESS : 1 MAIN ST");
}

TEST_F(AddressBookTest, AHundredEntriesOpenAndAHundredAndOneAreRefused) {
  struct Case {
    int entries;
    bool refused;
  };
  for (const Case& c : {Case{100, false}, Case{101, true}}) {
    SCOPED_TRACE(c.entries);
    std::vector<Entry> entries;
    for (int i = 0; i < c.entries; ++i) entries.push_back({"NAME " + std::to_string(1000 + i)});
    const std::string book = BookBytes(entries);
    WriteFileBytes(prog.AddressFileName, book);
    Visit visit(prog);
    visit.backend.Key("x").Esc();
    EXPECT_TRUE(visit.Run());
    if (c.refused) {
      EXPECT_EQ(visit.Bytes(12, 24, 34), "Sorry, only 100 names are allowed.");
      EXPECT_EQ(visit.con.Screen().At(12, 24).fg, prog.colors.FrameColor);
      ASSERT_FALSE(visit.backend.Tones().empty());
      EXPECT_EQ(visit.backend.Tones().front(), std::make_pair(500, 3));
      // The view ended on the message's key: the Esc after it was never read.
      EXPECT_FALSE(visit.backend.Exhausted());
      EXPECT_EQ(Book(), book);
      EXPECT_EQ(prog.ScreenRows, 50);
    } else {
      EXPECT_EQ(visit.Screen(), "Screen # 1 of 100");
      EXPECT_EQ(Book(), book);  // the book was sorted already, so it is written back unchanged
    }
  }
}

TEST_F(AddressBookTest, CommasQuotesAndLeadingBlanksSurviveButTrailingBlanksDoNot) {
  const Entry kept = {"O'Hara, \"Red\", Jim", "", "  12, Long Lane", "\"quoted\"", "a,b,,c"};
  Entry written = kept;
  written.push_back("trailing   ");
  WriteBook({written});
  Visit first(prog);
  first.backend.Esc();
  ASSERT_TRUE(first.Run());
  Entry expected = kept;
  expected.push_back("trailing");
  EXPECT_EQ(Book(), BookBytes({expected}));

  const std::string saved = Book();
  Visit second(prog);
  second.backend.Esc();
  ASSERT_TRUE(second.Run());
  EXPECT_EQ(Book(), saved);
}

// A book edited elsewhere (LF line ends, a byte-order mark) opens with the same entries; leaving
// it saves it in the program's own form, CR LF without the mark.
TEST_F(AddressBookTest, UnixLineEndsAndAByteOrderMarkOpenTheSameBook) {
  const std::vector<Entry> entries = {{"Smith", "", "1 High Street"}, {"Jones", "Ann"}};
  WriteBook(entries);
  const std::string own = Book();
  std::string unix_ends;
  for (char c : own) {
    if (c != '\r') unix_ends += c;
  }
  for (const std::string& variant : {unix_ends, "\xEF\xBB\xBF" + own}) {
    WriteFileBytes(prog.AddressFileName, variant);
    Visit visit(prog);
    visit.backend.Esc();
    ASSERT_TRUE(visit.Run());
    EXPECT_EQ(Book(), own);
  }
}

TEST_F(AddressBookTest, CountLineOfZeroOpensAnEmptyBook) {
  WriteFileBytes(prog.AddressFileName, "0\r\n");
  Visit visit(prog);
  visit.backend.Esc();
  ASSERT_TRUE(visit.Run());
  EXPECT_EQ(visit.Screen(), "Screen # 1 of 0");
  EXPECT_EQ(visit.Bytes(3, 12, 68), std::string(68, ' '));
  EXPECT_EQ(Book(), " 0 \r\n");
}

TEST_F(AddressBookTest, ACountLineThatIsNoCountIsADamagedBookLeftAsItIs) {
  for (const char* count : {"-3", "", "three", "\xEF\xBB\xBFx", "2x"}) {
    SCOPED_TRACE(count);
    const std::string bytes = std::string(count) + "\r\n\"Smith, Ann\"\r\n";
    WriteFileBytes(prog.AddressFileName, bytes);
    Visit visit(prog);
    visit.backend.Key("x").Esc();
    ASSERT_TRUE(visit.Run());
    EXPECT_EQ(visit.Bytes(12, 28, 17), "Error 62 occured!");
    EXPECT_EQ(Book(), bytes) << "nothing was wiped";
  }
}

TEST_F(AddressBookTest, TypingIntoTheEmptyBooksCardMakesItTheFirstEntry) {
  WriteFileBytes(prog.AddressFileName, "0\r\n");
  Visit visit(prog);
  visit.backend.Enter().Keys("Smith, Ann").Esc().Esc();
  ASSERT_TRUE(visit.Run());
  const std::string book = Book();
  EXPECT_EQ(book.substr(0, 5), " 1 \r\n");
  EXPECT_EQ(book.substr(5, 12), "Smith, Ann\r\n");

  // A new form after it starts empty: nothing of the first card haunts it.
  Visit again(prog);
  again.backend.Ext(keys::kF3);
  EXPECT_FALSE(again.Run());
  EXPECT_EQ(again.Bytes(3, 12, 68), std::string(68, ' '));
}

TEST_F(AddressBookTest, AUsersOwnLabelFileSurvivesTheBookBeingMadeAgain) {
  const std::string labels = "\"WHO     : \"\r\n";
  WriteFileBytes(prog.LabelFileName, labels);
  Visit visit(prog);
  visit.backend.Esc();
  ASSERT_TRUE(visit.Run());
  EXPECT_TRUE(FileExists(prog.AddressFileName)) << "the missing book was made";
  EXPECT_EQ(ReadFileBytes(prog.LabelFileName), labels);
}

TEST_F(AddressBookTest, AHangUpDuringTheVisitSavesIt) {
  WriteFileBytes(prog.AddressFileName, BookBytes(Named({"A"})));
  Visit visit(prog);
  visit.backend.Ext(keys::kF3).Keys("Brown, Bo").Close();
  EXPECT_THROW(visit.Run(), DisplayClosed);
  EXPECT_NE(Book().find("Brown, Bo"), std::string::npos);
  EXPECT_EQ(Book().substr(0, 5), " 2 \r\n");
}

TEST_F(AddressBookTest, UnquotedLabelsLoseTheirBlanksAndSplitAtCommas) {
  WriteBook({{"SMITH"}});
  std::string labels = "  Name   \r\nStreet, City\r\n";
  for (int i = 3; i < 21; ++i) labels += "\"L" + std::to_string(i) + "\"\r\n";
  WriteFileBytes(prog.LabelFileName, labels);
  Visit visit(prog);
  EXPECT_FALSE(visit.Run());
  EXPECT_EQ(visit.Bytes(3, 1, 12), " Name      S");
  EXPECT_EQ(visit.Bytes(4, 1, 8), " Street ");
  EXPECT_EQ(visit.Bytes(5, 1, 6), " City ");
  EXPECT_EQ(visit.Bytes(6, 1, 4), " L3 ");
}

TEST_F(AddressBookTest, ShortBookShowsTheGeneralMessageAndRestoresTheSequence) {
  const std::string book = BookBytes({{"ONE"}, {"TWO"}}).substr(0, 40);
  WriteFileBytes(prog.AddressFileName, book);
  Visit visit(prog);
  visit.backend.Key("x");
  EXPECT_TRUE(visit.Run());
  EXPECT_EQ(visit.Bytes(12, 28, 17), "Error 62 occured!");
  EXPECT_EQ(prog.ScreenRows, 50);
  EXPECT_EQ(prog.ErrorTag, TrapTag::kNone);
  EXPECT_EQ(Book(), book);
}

TEST_F(AddressBookTest, LabelFileWithTooFewItemsShowsTheGeneralMessage) {
  WriteBook({{"ONE"}});
  WriteFileBytes(prog.LabelFileName, "\"A\"\r\n\"B\"\r\n");
  Visit visit(prog);
  visit.backend.Key("x");
  EXPECT_TRUE(visit.Run());
  EXPECT_EQ(visit.Bytes(12, 28, 17), "Error 62 occured!");
  EXPECT_EQ(prog.ScreenRows, 50);
  EXPECT_EQ(prog.ErrorTag, TrapTag::kNone);
}

// Makes every file write past `bytes` fail as a full disk would, for the life of the object.
class FileSizeLimit {
 public:
  explicit FileSizeLimit(rlim_t bytes) {
    getrlimit(RLIMIT_FSIZE, &saved_);
    old_handler_ = signal(SIGXFSZ, SIG_IGN);
    rlimit limit = saved_;
    limit.rlim_cur = bytes;
    setrlimit(RLIMIT_FSIZE, &limit);
  }
  ~FileSizeLimit() {
    setrlimit(RLIMIT_FSIZE, &saved_);
    signal(SIGXFSZ, old_handler_);
  }

 private:
  rlimit saved_{};
  sighandler_t old_handler_;
};

TEST_F(AddressBookTest, SaveThatRunsOutOfDiskLeavesTheOldBookWholeAndKeepsTheVisit) {
  WriteFileBytes(prog.LabelFileName, DefaultLabelBytes());
  const std::string book = BookBytes({{"SMITH"}, {"JONES"}});  // unsorted: a save changes it
  WriteFileBytes(prog.AddressFileName, book);
  Visit visit(prog);
  visit.backend.Esc().Key("x");           // the save fails: message, then the card again
  visit.backend.Esc().Key("x").Key("y");  // fails again: the user gives the visit up
  {
    FileSizeLimit limit(20);
    EXPECT_TRUE(visit.Run());
  }
  EXPECT_EQ(visit.backend.Tones().size(), 2u);
  EXPECT_EQ(visit.Bytes(12, 20, 38), "Not saved! Leave without saving (Y/N)?");
  EXPECT_EQ(Book(), book);
  EXPECT_EQ(prog.ScreenRows, 50);
  EXPECT_EQ(prog.ErrorTag, TrapTag::kNone);
}

TEST_F(AddressBookTest, LongLineIsShownCutAtColumn79AndSavedWhole) {
  const std::string long_line = std::string(60, 'a') + "0123456789ABCDEFGHIJ";  // 80 characters
  WriteBook({{long_line, "next"}});
  Visit visit(prog);
  EXPECT_FALSE(visit.Run());
  EXPECT_EQ(visit.Bytes(3, 12, 68), long_line.substr(0, 68));
  EXPECT_EQ(visit.Bytes(3, 80, 1), " ");
  EXPECT_EQ(visit.Bytes(4, 1, 16), "         - next ");
  prog.files.AbandonAll();

  Visit leave(prog);
  leave.backend.Esc();
  ASSERT_TRUE(leave.Run());
  EXPECT_EQ(Book(), BookBytes({{long_line, "next"}}));
}

// A long line is cut only when its own row is changed: a visit of the card, or a change of
// another line, keeps it whole.
TEST_F(AddressBookTest, EditingAnEntryCutsALongLineOnlyWhenItsRowChanges) {
  const std::string long_line = std::string(75, 'b');
  WriteBook({{"NAME", long_line}});
  Visit untouched(prog);
  untouched.backend.Enter().Esc().Esc();
  ASSERT_TRUE(untouched.Run());
  EXPECT_EQ(Book(), BookBytes({{"NAME", long_line}}));

  Visit other_line(prog);
  other_line.backend.Enter().Keys("S").Esc().Esc();
  ASSERT_TRUE(other_line.Run());
  EXPECT_EQ(Book(), BookBytes({{"SAME", long_line}}));

  Visit own_line(prog);
  own_line.backend.Enter().Ext(keys::kDown).Keys("c").Esc().Esc();
  ASSERT_TRUE(own_line.Run());
  EXPECT_EQ(Book(), BookBytes({{"SAME", "c" + long_line.substr(1, 67)}}));
}

// A count line edited by hand that counts fewer entries than follow it: every entry is read,
// and the book is saved with its true count.
TEST_F(AddressBookTest, ACountSmallerThanTheEntriesReadsThemAll) {
  std::string bytes = BookBytes({{"Alpha"}, {"Beta"}});
  bytes.replace(0, bytes.find('\r'), " 1 ");
  WriteFileBytes(prog.AddressFileName, bytes + "\r\n\r\n");
  Visit visit(prog);
  visit.backend.Esc();
  ASSERT_TRUE(visit.Run());
  EXPECT_EQ(visit.Screen(), "Screen # 1 of 2");
  EXPECT_EQ(Book(), BookBytes({{"Alpha"}, {"Beta"}}));
}

}  // namespace
}  // namespace quilto::address::test
