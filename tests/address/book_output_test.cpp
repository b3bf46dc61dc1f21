// The list of names, the printed card and the export file.
#include "address_fixture.h"
#include "console/keys.h"

namespace quilto::address::test {
namespace {

using quilto::test::ReadFileBytes;
using quilto::test::WriteFileBytes;

// Splits on CR LF pairs, and keeps any bytes after the last pair as one more line. So "a\r\nb"
// gives {"a", "b"}, and a trailing CR LF adds no empty line; that is why the printout's closing
// "\f\r\n" ends the vector with "\f".
std::vector<std::string> SplitLines(const std::string& bytes) {
  std::vector<std::string> lines;
  std::size_t start = 0;
  for (std::size_t end; (end = bytes.find("\r\n", start)) != std::string::npos; start = end + 2) {
    lines.push_back(bytes.substr(start, end - start));
  }
  if (start < bytes.size()) lines.push_back(bytes.substr(start));
  return lines;
}

// Seven entries: pages of three hold 1-3, 4-6 and 7 alone.
std::vector<Entry> SevenEntries() {
  // Entry k (A to G) is "NAMEk, FIRSTk" with "STREET k" on its third line, so the list shows it
  // turned round, as " FIRSTD NAMED" for D.
  std::vector<Entry> entries;
  for (char c = 'A'; c <= 'G'; ++c) {
    const std::string letter(1, c);
    entries.push_back({"NAME" + letter + ", FIRST" + letter, "", "STREET " + letter});
  }
  return entries;
}

TEST_F(AddressBookTest, ListShowsMailingBlocksThreeToAPage) {
  WriteBook({{"SMITH, JOHN", "", "12 ELM STREET", "SPRINGFIELD", "IL", "USA", "62701", "phone"},
             {"Jones"},
             {"BAKER, ANN", "", "3 HIGH ST"}});
  Visit visit(prog, NoPointerOptions());
  visit.backend.Keys("l");
  EXPECT_FALSE(visit.Run());
  EXPECT_EQ(visit.Bytes(1, 26, 30), "LIST ALL NAMES IN ADDRESS BOOK");
  EXPECT_EQ(visit.Bytes(2, 1, 1), "\xC4");
  EXPECT_EQ(visit.Bytes(24, 80, 1), "\xC4");
  EXPECT_EQ(visit.Bytes(25, 20, 41), "PRESS ENTER TO CONTINUE OR ESCAPE TO QUIT");
  const std::vector<std::string> rows = {
      " JOHN SMITH", " 12 ELM STREET", " SPRINGFIELD", " IL", " USA", " 62701", "", " Jones"};
  for (std::size_t i = 0; i < rows.size(); ++i) {
    // Compares a fixed 16 columns padded with blanks, so any stray text right of the expected row
    // also fails the check.
    EXPECT_EQ(visit.Bytes(4 + static_cast<int>(i), 1, 16),
              rows[i] + std::string(16 - rows[i].size(), ' '))
        << "row " << 4 + i;
  }
  EXPECT_EQ(visit.Bytes(18, 1, 12), " ANN BAKER  ");
  EXPECT_EQ(visit.Bytes(19, 1, 12), " 3 HIGH ST  ");
}

TEST_F(AddressBookTest, ListOfThreeWaitsOnceAndOfFourTwice) {
  struct Case {
    int entries;
    int enters;
    bool on_card;  // back on the card after those Enters
  };
  // Three entries fill one page, so one Enter returns to the card. Four need a second page holding
  // only D, where row 11, the second block's start, stays blank.
  for (const Case& c : {Case{3, 1, true}, Case{4, 1, false}, Case{4, 2, true}}) {
    SCOPED_TRACE(std::to_string(c.entries) + " entries, " + std::to_string(c.enters) + " Enter");
    std::vector<Entry> entries = SevenEntries();
    entries.resize(static_cast<std::size_t>(c.entries));
    WriteBook(entries);
    Visit visit(prog, NoPointerOptions());
    // Down moves to card 2 before the list opens, so a return to "Screen # 2" shows the list goes
    // back to the card shown before it.
    visit.backend.Ext(keys::kDown).Keys("L");
    for (int i = 0; i < c.enters; ++i) visit.backend.Enter();
    EXPECT_FALSE(visit.Run());
    if (c.on_card) {
      EXPECT_EQ(visit.Screen(), "Screen # 2 of " + std::to_string(c.entries));
    } else {
      EXPECT_EQ(visit.Bytes(4, 1, 20), " FIRSTD NAMED       ");
      EXPECT_EQ(visit.Bytes(11, 1, 20), std::string(20, ' '));
    }
    // Runs the same step as SetUp and TearDown, so each loop pass starts as a fresh test would.
    prog.files.AbandonAll();
  }
}

TEST_F(AddressBookTest, ListSelectionRule) {
  struct Case {
    const char* what;
    void (*script)(ScriptedBackend&);
    const char* screen;     // the card shown, or "" when a list page is shown
    const char* page_name;  // the name line at row 4 when a list page is shown
  };
  // Click and Move take the column first, then the row. Row 11 starts the second block (card 2)
  // and row 19 lies in the third block (card 3). After two Enters the last page holds G alone, so
  // row 4 opens card 7 and row 12 opens nothing.
  const std::vector<Case> cases = {
      {"click on an entry's text opens its card", [](ScriptedBackend& b) { b.Click(3, 11); },
       "Screen # 2 of 7", ""},
      {"click on empty space turns the page", [](ScriptedBackend& b) { b.Click(70, 12); }, "",
       " FIRSTD NAMED"},
      {"click on the entry shown before turns the page", [](ScriptedBackend& b) { b.Click(3, 4); },
       "", " FIRSTD NAMED"},
      {"a key with the pointer resting on an entry opens it",
       [](ScriptedBackend& b) { b.Move(60, 19).Keys("x"); }, "Screen # 3 of 7", ""},
      {"Enter with the pointer resting on an entry turns the page",
       [](ScriptedBackend& b) { b.Move(60, 19).Enter(); }, "", " FIRSTD NAMED"},
      {"a key with the pointer outside the entries turns the page",
       [](ScriptedBackend& b) { b.Move(60, 23).Keys("x"); }, "", " FIRSTD NAMED"},
      {"Esc on a middle page returns to the card", [](ScriptedBackend& b) { b.Esc(); },
       "Screen # 1 of 7", ""},
      {"right click on a middle page returns to the card",
       [](ScriptedBackend& b) { b.RightClick(3, 11); }, "Screen # 1 of 7", ""},
      {"Esc on the last page returns to the card shown before",
       [](ScriptedBackend& b) { b.Enter().Enter().Esc(); }, "Screen # 1 of 7", ""},
      {"Enter on the last page returns to the card shown before",
       [](ScriptedBackend& b) { b.Enter().Enter().Enter(); }, "Screen # 1 of 7", ""},
      {"click on the last page's entry opens it",
       [](ScriptedBackend& b) { b.Enter().Enter().Click(3, 4); }, "Screen # 7 of 7", ""},
      {"click below the last entry of the last page opens nothing",
       [](ScriptedBackend& b) { b.Enter().Enter().Click(3, 12); }, "Screen # 1 of 7", ""},
      {"a key over the third row of a one-entry last page opens nothing",
       [](ScriptedBackend& b) { b.Enter().Enter().Move(3, 20).Keys("x"); }, "Screen # 1 of 7", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    WriteBook(SevenEntries());
    Visit visit(prog);
    // Every case starts with the pointer parked at column 1, row 1 and the first list page open.
    visit.backend.Move(1, 1).Keys("L");
    c.script(visit.backend);
    EXPECT_FALSE(visit.Run());
    // An empty screen string marks the cases expected to end on a list page rather than on a card.
    if (*c.screen != '\0') {
      EXPECT_EQ(visit.Screen(), c.screen);
    } else {
      EXPECT_EQ(visit.Bytes(1, 26, 30), "LIST ALL NAMES IN ADDRESS BOOK");
      const std::string name = c.page_name;
      EXPECT_EQ(visit.Bytes(4, 1, static_cast<int>(name.size()) + 1), name + " ");
    }
    prog.files.AbandonAll();
  }
}

TEST_F(AddressBookTest, PrintSendsTheCardAndItsMailingBlock) {
  WriteBook({{"SMITH, JOHN", "", "12 ELM STREET", "SPRINGFIELD", "", "", "62701", "555-0101"}});
  Visit visit(prog, NoPointerOptions());
  visit.backend.Keys("p");
  EXPECT_FALSE(visit.Run());
  const std::vector<std::string> lines = SplitLines(visit.backend.Printed());
  // There are 34 lines: a blank, the header, a blank, the 21 card lines (3 to 23), blanks at 24
  // and 26, the six-line mailing block (27 to 32), then the form feed.
  ASSERT_EQ(lines.size(), 34u);
  EXPECT_EQ(lines[0], "");
  EXPECT_EQ(lines[1], "   ADDRESS.CAL                  Date: 12-13-2026           Screen # 1 of 1");
  EXPECT_EQ(lines[2], "");
  EXPECT_EQ(lines[3], "  NAME    : SMITH, JOHN");
  EXPECT_EQ(lines[4], "          - ");
  EXPECT_EQ(lines[10], "  PHONE #1: 555-0101");
  EXPECT_EQ(lines[23], "          : ");
  EXPECT_EQ(lines[24], "");
  EXPECT_EQ(lines[26], "");
  const std::vector<std::string> block = {"JOHN SMITH", "12 ELM STREET", "SPRINGFIELD", "",
                                          "",           "62701"};
  EXPECT_EQ(std::vector<std::string>(lines.begin() + 27, lines.begin() + 33), block);
  EXPECT_EQ(lines[33], "\f");
  EXPECT_EQ(visit.backend.Printed().substr(visit.backend.Printed().size() - 3), "\f\r\n");
  // The card is drawn again, over itself.
  EXPECT_EQ(visit.Screen(), "Screen # 1 of 1");
}

TEST_F(AddressBookTest, PrinterFailureShowsTheMessageAndKeepsTheVisitsEdits) {
  struct Case {
    int code;
    int col;
    std::string message;
  };
  // Code 25 has its own message, centred from column 31. Any other code shows the general "Error n
  // occured!" from column 28.
  for (const Case& c : {Case{25, 31, "Device fault!"}, Case{27, 28, "Error 27 occured!"}}) {
    SCOPED_TRACE(c.message);
    const std::string book = BookBytes(Named({"B", "A"}));
    WriteFileBytes(prog.AddressFileName, book);
    Visit visit(prog, NoPointerOptions());
    visit.backend.SetPrintError(c.code);
    // F3 starts a new card, "C" names it, and Esc leaves it. "P" prints and fails, and "x"
    // dismisses the message. The save that follows still holds C, sorted after A and B.
    visit.backend.Ext(keys::kF3).Keys("C").Esc().Keys("P").Key("x");
    EXPECT_TRUE(visit.Run());
    EXPECT_EQ(visit.Bytes(12, c.col, static_cast<int>(c.message.size())), c.message);
    EXPECT_EQ(Book(), BookBytes(Named({"A", "B", "C"}))) << "the card typed before is saved";
    EXPECT_EQ(prog.ScreenRows, 50);
    EXPECT_EQ(prog.ErrorTag, TrapTag::kNone);
  }
}

// The export file takes the book's name with .EXP. The 500 bytes written first show that the
// export replaces the old file rather than appending to it.
TEST_F(AddressBookTest, ExportWritesSixLinesPerEntryAndReplacesTheFile) {
  prog.AddressFileName = "FAMILY.CAL";
  prog.LabelFileName = "FAMILY.BGR";
  WriteBook(
      {{"SMITH, JOHN", "not exported", "12 ELM STREET", "SPRINGFIELD", "", "", "62701", "555-0101"},
       {"Jones", "", "  indented", "trailing  "}});
  WriteFileBytes("FAMILY.EXP", std::string(500, 'x'));
  Visit visit(prog, NoPointerOptions());
  visit.backend.Keys("f");
  EXPECT_FALSE(visit.Run());
  EXPECT_EQ(ReadFileBytes("FAMILY.EXP"),
            " JOHN SMITH\r\n 12 ELM STREET\r\n SPRINGFIELD\r\n \r\n \r\n 62701\r\n"
            " Jones\r\n   indented\r\n trailing  \r\n \r\n \r\n \r\n");
  EXPECT_EQ(visit.Bytes(25, 1, 61),
            std::string(20, ' ') + "FAMILY.EXP CREATED IN DEFAULT DIRECTORY  ");
}

// With the default book name the export goes to ADDRESS.EXP. Zero entries give a file of zero
// bytes, and after the key the card's help row is back on row 25.
TEST_F(AddressBookTest, ExportOfAnEmptyBookIsAnEmptyFileAndTheCardComesBack) {
  WriteFileBytes(prog.AddressFileName, "0\r\n");
  Visit visit(prog, NoPointerOptions());
  visit.backend.Keys("F").Key("x");
  EXPECT_FALSE(visit.Run());
  EXPECT_TRUE(quilto::test::FileExists("ADDRESS.EXP"));
  EXPECT_EQ(ReadFileBytes("ADDRESS.EXP"), "");
  EXPECT_EQ(visit.Bytes(25, 1, 12), " \x18\x19=Next  F1");
}

}  // namespace
}  // namespace quilto::address::test
