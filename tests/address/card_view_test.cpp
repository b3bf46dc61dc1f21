// The card view driven through the scripted console: drawing, paging, the command row,
// edit, add, search and delete.
#include "address_fixture.h"
#include "console/keys.h"

namespace quilto::address::test {
namespace {

using quilto::test::DumpColors;
using quilto::test::DumpText;
using quilto::test::ExpectGolden;
using quilto::test::FileExists;
using quilto::test::ReadFileBytes;

// Scans rows 1 through the screen's row count and returns true on the first row whose bytes
// contain the text anywhere. It serves checks that know what a screen says but not where.
bool ScreenShows(const Visit& visit, const std::string& text) {
  for (int row = 1; row <= visit.con.Screen().rows; ++row) {
    if (visit.Bytes(row).find(text) != std::string::npos) return true;
  }
  return false;
}

// Fourteen lines in order; the empty strings hold the places of unused lines, so the street, town,
// phone and mail address keep their positions.
const Entry kSmith = {"SMITH, JOHN",
                      "",
                      "12 ELM STREET",
                      "SPRINGFIELD",
                      "",
                      "",
                      "",
                      "555-0101",
                      "",
                      "",
                      "",
                      "",
                      "",
                      "john@example.com"};

// The first card of a two-entry book is compared with the golden file as text plus colours, so a
// change to either layout or colour shows up there.
TEST_F(AddressBookTest, CardGolden) {
  WriteBook({{"ADAMS, ANN", "", "1 OAK ROAD"}, kSmith});
  Visit visit(prog);
  // Run returns false when the script runs out while the view still waits for input; the cases
  // that end the view with Esc or a right click expect true.
  EXPECT_FALSE(visit.Run());
  ExpectGolden("address/card.txt", DumpText(visit.con.Screen()) + DumpColors(visit.con.Screen()));
  // Bytes takes a row, a first column and a byte count, here the first 72 columns of row 1, where
  // "1 of 2" counts both entries.
  EXPECT_EQ(visit.Bytes(1, 1, 72),
            " ADDRESS.CAL                  Date: 12-13-2026           Screen # 1 of 2");
  EXPECT_EQ(visit.Bytes(25),
            " \x18\x19=Next  F1=Edit  F3=Add  F5=Srch  F7=Del  P=Print  L=List  F=File    "
            "ESC=Quit ");
  EXPECT_FALSE(visit.con.Screen().cursor_shown);
  EXPECT_EQ(visit.con.Screen().rows, 25);
}

// Down and PgDn step forward one card, Up and PgUp back one, and both ends wrap: Up from card 1 of
// 3 lands on 3, and three Downs go to 2, to 3, then back to 1.
TEST_F(AddressBookTest, UpAndDownWrapRoundTheBook) {
  struct Case {
    std::vector<std::string> names;
    std::vector<char> scans;
    std::string screen;
  };
  const std::vector<Case> cases = {
      {{"A", "B", "C"}, {keys::kDown}, "Screen # 2 of 3"},
      {{"A", "B", "C"}, {keys::kPgDn}, "Screen # 2 of 3"},
      {{"A", "B", "C"}, {keys::kUp}, "Screen # 3 of 3"},
      {{"A", "B", "C"}, {keys::kPgUp}, "Screen # 3 of 3"},
      {{"A", "B", "C"}, {keys::kDown, keys::kDown, keys::kDown}, "Screen # 1 of 3"},
      {{"A", "B", "C"}, {keys::kUp, keys::kUp}, "Screen # 2 of 3"},
      {{"A"}, {keys::kUp}, "Screen # 1 of 1"},
      {{"A"}, {keys::kDown}, "Screen # 1 of 1"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.screen + " after " + std::to_string(c.scans.size()) + " keys");
    WriteBook(Named(c.names));
    Visit visit(prog, NoPointerOptions());
    for (char scan : c.scans) visit.backend.Ext(scan);
    EXPECT_FALSE(visit.Run());
    EXPECT_EQ(visit.Screen(), c.screen);
    // Each case whose view did not end calls this before the next WriteBook; the loops whose views
    // end with Esc do without it.
    prog.files.AbandonAll();
  }
}

// The first entry's 12-character name and its second line must be blanked when the one-letter
// entry B replaces it. Row 3 from column 12 is the name field and row 4 holds the next line.
TEST_F(AddressBookTest, MovingToAnotherEntryClearsTheLongerLinesOfTheLastOne) {
  WriteBook({{"ALPHABETICAL", "SECOND LINE"}, {"B"}});
  Visit visit(prog, NoPointerOptions());
  visit.backend.Ext(keys::kDown);
  EXPECT_FALSE(visit.Run());
  EXPECT_EQ(visit.Bytes(3, 12, 12), "B           ");
  EXPECT_EQ(visit.Bytes(4, 12, 12), std::string(12, ' '));
}

// "z", "q" and F10 are not commands, so the view keeps waiting and the Down that follows still
// moves to card 2.
TEST_F(AddressBookTest, LettersAndUnknownKeysDoNotEndTheView) {
  WriteBook(Named({"A", "B"}));
  Visit visit(prog, NoPointerOptions());
  visit.backend.Keys("zq").Ext(keys::kF10).Ext(keys::kDown);
  EXPECT_FALSE(visit.Run());
  EXPECT_EQ(visit.Screen(), "Screen # 2 of 2");
}

// Each command owns a range of columns on row 25: 2 goes back, 3 to 10 forward, Edit 11 to 19, Add
// 20 to 27, Srch 28 to 36, Del 37 to 43, List 53 to 58 and File 59 to 68. Columns 1 and 69 to 71
// do nothing, and a left click off the command row, as at row 10, opens the editor.
TEST_F(AddressBookTest, ClicksOnTheCommandRowActLikeTheirKeys) {
  struct Case {
    int col, row;
    std::string shown;  // text somewhere on the screen when the script runs out
  };
  const std::vector<Case> cases = {
      {2, 25, "Screen # 3 of 3"},
      {3, 25, "Screen # 2 of 3"},
      {10, 25, "Screen # 2 of 3"},
      {11, 25, "PRESS ESCAPE WHEN FINISHED"},
      {19, 25, "PRESS ESCAPE WHEN FINISHED"},
      {20, 25, "CREATE NEW ADDRESS BOOK ENTRY"},
      {27, 25, "CREATE NEW ADDRESS BOOK ENTRY"},
      {28, 25, "ENTER SEARCH STRING: [] "},
      {36, 25, "ENTER SEARCH STRING: [] "},
      {37, 25, "DELETE: A? [Y/*N] "},
      {43, 25, "DELETE: A? [Y/*N] "},
      {53, 25, "LIST ALL NAMES IN ADDRESS BOOK"},
      {58, 25, "LIST ALL NAMES IN ADDRESS BOOK"},
      {59, 25, "ADDRESS.EXP CREATED IN DEFAULT DIRECTORY"},
      {68, 25, "ADDRESS.EXP CREATED IN DEFAULT DIRECTORY"},
      {1, 25, "Screen # 1 of 3"},
      {69, 25, "Screen # 1 of 3"},
      {71, 25, "Screen # 1 of 3"},
      {40, 10, "PRESS ESCAPE WHEN FINISHED"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE("click at column " + std::to_string(c.col) + ", row " + std::to_string(c.row));
    WriteBook(Named({"A", "B", "C"}));
    Visit visit(prog);
    visit.backend.Click(c.col, c.row);
    EXPECT_FALSE(visit.Run());
    EXPECT_TRUE(ScreenShows(visit, c.shown));
    prog.files.AbandonAll();
  }
}

// Print owns columns 44 to 52, and a click there sends the card to the printer, whose output
// Printed collects with CR LF line ends.
TEST_F(AddressBookTest, ClickOnPrintPrintsTheCard) {
  struct Case {
    int col;
    bool printed;
  };
  // "P=Print" with the blank on either side; its neighbours belong to Del and List.
  const std::vector<Case> cases = {{43, false}, {44, true}, {48, true}, {52, true}, {53, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE("click at column " + std::to_string(c.col));
    WriteBook(Named({"A"}));
    Visit visit(prog);
    visit.backend.Click(c.col, 25);
    EXPECT_FALSE(visit.Run());
    EXPECT_EQ(visit.backend.Printed().find("  NAME    : A\r\n") != std::string::npos, c.printed);
    prog.files.AbandonAll();
  }
}

// Each of these saves the book and ends the view, so Run returns true. Column 80 is the blank
// after ESC=Quit and still quits, and a right click anywhere counts as Esc.
TEST_F(AddressBookTest, EscOrARightClickSavesAndEndsTheView) {
  struct Case {
    const char* what;
    void (*script)(ScriptedBackend&);
  };
  const std::vector<Case> cases = {
      {"Esc key", [](ScriptedBackend& b) { b.Esc(); }},
      {"ESC=Quit clicked", [](ScriptedBackend& b) { b.Click(72, 25); }},
      {"last column of the row clicked", [](ScriptedBackend& b) { b.Click(80, 25); }},
      {"right click", [](ScriptedBackend& b) { b.RightClick(40, 10); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // B before A is out of name order, so the saved bytes show that leaving does not re-sort the
    // table.
    WriteBook(Named({"B", "A"}));
    Visit visit(prog);
    c.script(visit.backend);
    EXPECT_TRUE(visit.Run());
    EXPECT_EQ(Book(), BookBytes(Named({"B", "A"})));  // rewritten, in table order
    EXPECT_EQ(prog.ScreenRows, 50);
    EXPECT_EQ(prog.ErrorTag, TrapTag::kNone);
  }
}

// --- search ---

TEST_F(AddressBookTest, SearchFindsTheNextMatchingEntryIgnoringCase) {
  const std::vector<Entry> book = {{"JONES, ANN"},
                                   {"SMITH, BOB", "", "1 SPRINGFIELD ROAD"},
                                   {"jones, carl"},
                                   {"M\x8E"
                                    "LLER"}};
  struct Case {
    const char* what;
    int downs;           // Down keys before the search
    std::string typed;   // the search text
    std::string screen;  // the card shown afterwards
    bool found;
  };
  // Search starts at the entry after the current one, wraps to the start and looks at the current
  // entry last. From card 1, "jones" finds card 3 rather than staying on 1, while "ann" matches
  // only card 1 and lands back there. Case is folded for A to Z alone, so the two differing high
  // bytes in the seventh case do not match.
  const std::vector<Case> cases = {
      {"capitals find small letters", 0, "BOB", "Screen # 2 of 4", true},
      {"small letters find capitals", 0, "smith", "Screen # 2 of 4", true},
      {"any line of the entry", 0, "springfield", "Screen # 2 of 4", true},
      {"the current entry is looked at last", 0, "jones", "Screen # 3 of 4", true},
      {"wraps round to the start", 2, "JONES", "Screen # 1 of 4", true},
      {"the current entry when nothing else matches", 0, "ann", "Screen # 1 of 4", true},
      {"accented letters match only themselves", 0,
       "M\x84"
       "LLER",
       "Screen # 1 of 4", false},
      {"no match", 1, "zzz", "Screen # 2 of 4", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    WriteBook(book);
    Visit visit(prog, NoPointerOptions());
    // Downs move the start of the search: after two, on card 3, "JONES" wraps past card 4 to card
    // 1.
    for (int i = 0; i < c.downs; ++i) visit.backend.Ext(keys::kDown);
    visit.backend.Ext(keys::kF5).Keys(c.typed).Enter();
    EXPECT_FALSE(visit.Run());
    if (c.found) {
      EXPECT_EQ(visit.Screen(), c.screen);
      EXPECT_TRUE(visit.backend.Tones().empty());
    } else {
      EXPECT_EQ(visit.Bytes(25, 1, 30), " NOT FOUND ... PRESS ANY KEY  ");
      ASSERT_EQ(visit.backend.Tones().size(), 1u);
      EXPECT_EQ(visit.backend.Tones()[0], std::make_pair(500, 1));
      EXPECT_EQ(visit.Screen(), c.screen);  // the card stays under the message
    }
    prog.files.AbandonAll();
  }
}

// The first search for "jones" goes from card 1 to card 3. The empty Enter repeats it from card 3,
// wrapping to card 1, and the third F5 prompt shows the remembered text in its brackets.
TEST_F(AddressBookTest, EmptySearchRepeatsTheLastOneAndShowsItInThePrompt) {
  WriteBook(Named({"JONES, ANN", "SMITH", "JONES, CARL"}));
  Visit visit(prog, NoPointerOptions());
  visit.backend.Ext(keys::kF5).Keys("jones").Enter().Ext(keys::kF5).Enter().Ext(keys::kF5);
  EXPECT_FALSE(visit.Run());
  EXPECT_EQ(visit.Bytes(25, 1, 30), " ENTER SEARCH STRING: [jones] ");
  EXPECT_EQ(visit.Screen(), "Screen # 1 of 3");
}

// With no search yet, the empty text matches any non-empty entry, so from card 1 the empty entry 2
// is skipped and card 3 is found.
TEST_F(AddressBookTest, EmptySearchWithoutALastSearchSkipsEmptyEntries) {
  WriteBook({{"A"}, {}, {"C"}});
  Visit visit(prog, NoPointerOptions());
  visit.backend.Ext(keys::kF5).Enter();
  EXPECT_FALSE(visit.Run());
  EXPECT_EQ(visit.Screen(), "Screen # 3 of 3");
}

// Esc drops the typed "b" without searching, so the view stays on card 1 and Down moves to 2; had
// the search run, Down would have wrapped to 1.
TEST_F(AddressBookTest, EscAtTheSearchPromptChangesNothing) {
  WriteBook(Named({"A", "B"}));
  Visit visit(prog, NoPointerOptions());
  visit.backend.Ext(keys::kF5).Keys("b").Esc().Ext(keys::kDown);
  EXPECT_FALSE(visit.Run());
  EXPECT_EQ(visit.Screen(), "Screen # 2 of 2");
}

// Forty X's and a y reach the prompt's limit, and the text, case folded, equals the 41-character
// name of entry 2, so the search lands on card 2.
TEST_F(AddressBookTest, SearchTextKeepsTheCharacterThatEndedItPastForty) {
  const std::string name = std::string(40, 'x') + "Y";
  WriteBook(Named({"A", name, "B"}));
  Visit visit(prog, NoPointerOptions());
  // The 41st character ends the prompt by itself and still belongs to the search.
  visit.backend.Ext(keys::kF5).Keys(std::string(40, 'X') + "y");
  EXPECT_FALSE(visit.Run());
  EXPECT_EQ(visit.Screen(), "Screen # 2 of 3");
}

// The Esc is taken by the NOT FOUND message only; Run stays false and the later Down still moves
// to card 2.
TEST_F(AddressBookTest, EscThatEndsAMessageDoesNotEndTheView) {
  WriteBook(Named({"A", "B"}));
  Visit visit(prog, NoPointerOptions());
  visit.backend.Ext(keys::kF5).Keys("zzz").Enter().Esc().Ext(keys::kDown);
  EXPECT_FALSE(visit.Run());
  EXPECT_EQ(visit.Screen(), "Screen # 2 of 2");
}

// --- delete ---

TEST_F(AddressBookTest, DeletePromptDeletesOnlyOnY) {
  struct Case {
    const char* what;
    void (*answer)(ScriptedBackend&);
    bool deleted;
  };
  const std::vector<Case> cases = {
      {"y", [](ScriptedBackend& b) { b.Keys("y"); }, true},
      {"Y", [](ScriptedBackend& b) { b.Keys("Y"); }, true},
      {"Enter", [](ScriptedBackend& b) { b.Enter(); }, false},
      {"Esc", [](ScriptedBackend& b) { b.Esc(); }, false},
      {"n", [](ScriptedBackend& b) { b.Keys("n"); }, false},
      {"Backspace", [](ScriptedBackend& b) { b.Key(std::string(1, keys::kBackspace)); }, false},
      {"Left is ignored, then y", [](ScriptedBackend& b) { b.Ext(keys::kLeft).Keys("y"); }, true},
      {"click on the prompt's Y", [](ScriptedBackend& b) { b.Click(14, 25); }, true},
      {"click on the prompt's N", [](ScriptedBackend& b) { b.Click(17, 25); }, false},
      {"right click", [](ScriptedBackend& b) { b.RightClick(40, 10); }, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    WriteBook(Named({"A", "B", "C"}));
    Visit visit(prog);
    visit.backend.Move(1, 1).Ext(keys::kF7);
    c.answer(visit.backend);
    visit.backend.Esc();  // the card view's own Esc: save and leave
    EXPECT_TRUE(visit.Run());
    EXPECT_EQ(Book(), BookBytes(Named(c.deleted ? std::vector<std::string>{"B", "C"}
                                                : std::vector<std::string>{"A", "B", "C"})));
  }
}

TEST_F(AddressBookTest, DeletePromptShowsTheName) {
  WriteBook(Named({"SMITH, JOHN"}));
  Visit visit(prog, NoPointerOptions());
  visit.backend.Ext(keys::kF7);
  EXPECT_FALSE(visit.Run());
  EXPECT_EQ(visit.Bytes(25, 1, 30), " DELETE: SMITH, JOHN? [Y/*N]  ");
}

// Deleting the last remaining entry ends the view by itself, with no Esc in the script. It removes
// the address file instead of writing an empty book and leaves the label file at its default
// bytes.
TEST_F(AddressBookTest, DeletingTheOnlyEntryDeletesTheBookButNotTheLabels) {
  WriteBook(Named({"ONLY"}));
  Visit visit(prog, NoPointerOptions());
  visit.backend.Ext(keys::kF7).Keys("y");
  EXPECT_TRUE(visit.Run());
  EXPECT_FALSE(FileExists(prog.AddressFileName));
  EXPECT_EQ(ReadFileBytes(prog.LabelFileName), DefaultLabelBytes());
  EXPECT_EQ(prog.ScreenRows, 50);
}

// Up wraps from card 1 to card 3, C; once C is deleted the count drops to 2 and the view shows the
// entry that is now last, B.
TEST_F(AddressBookTest, DeletingOnTheLastCardShowsTheNewLastEntry) {
  WriteBook(Named({"A", "B", "C"}));
  Visit visit(prog, NoPointerOptions());
  visit.backend.Ext(keys::kUp).Ext(keys::kF7).Keys("y");
  EXPECT_FALSE(visit.Run());
  EXPECT_EQ(visit.Screen(), "Screen # 2 of 2");
  EXPECT_EQ(visit.Bytes(3, 12, 2), "B ");
}

// After A is deleted, B moves into slot 1. Slot 2 must be cleared of B's lines, or the new entry
// would start with them, and the empty entry then sorts ahead of B.
TEST_F(AddressBookTest, DeletingKeepsTheSlotBehindTheLastEntryEmpty) {
  WriteBook({{"A", "a's second line"}, {"B", "b's second line"}});
  Visit visit(prog, NoPointerOptions());
  // Delete A, then add an entry and leave the form at once: it must come up empty.
  visit.backend.Ext(keys::kF7).Keys("y").Ext(keys::kF3).Esc().Esc();
  EXPECT_TRUE(visit.Run());
  EXPECT_EQ(Book(), BookBytes({{}, {"B", "b's second line"}}));
}

// --- add and edit ---

TEST_F(AddressBookTest, AddedEntryTakesItsPlaceInNameOrder) {
  WriteBook(Named({"ADAMS", "CLARK"}));
  Visit visit(prog, NoPointerOptions());
  visit.backend.Ext(keys::kF3).Keys("BAKER").Esc().Esc();
  EXPECT_TRUE(visit.Run());
  // Leaving saves without clearing: the last card is still on the screen.
  EXPECT_EQ(visit.Screen(), "Screen # 2 of 3");
  EXPECT_EQ(visit.Bytes(3, 12, 6), "BAKER ");
  EXPECT_EQ(Book(), BookBytes(Named({"ADAMS", "BAKER", "CLARK"})));
}

// Row 1 holds the title from column 27 and row 3 the NAME label from column 2. Row 24 holds a
// rule, and row 25 the footer on the viewer background colour.
TEST_F(AddressBookTest, AddFormShowsItsTitleLabelsAndFooter) {
  WriteBook(Named({"ADAMS"}));
  Visit visit(prog, NoPointerOptions());
  visit.backend.Ext(keys::kF3);
  EXPECT_FALSE(visit.Run());
  EXPECT_EQ(visit.Bytes(1, 27, 29), "CREATE NEW ADDRESS BOOK ENTRY");
  EXPECT_EQ(visit.Bytes(3, 2, 12), "NAME    :   ");
  EXPECT_EQ(visit.Bytes(25, 28, 26), "PRESS ESCAPE WHEN FINISHED");
  EXPECT_EQ(visit.con.Screen().At(25, 1).bg, prog.colors.ViewerBackColor);
  EXPECT_EQ(visit.Bytes(24, 1, 1), "\xC4");
}

// An entry left at once keeps all its lines empty, and the empty name sorts before ADAMS.
TEST_F(AddressBookTest, EntryAddedAndLeftAtOnceIsEmptyAndSortsFirst) {
  WriteBook(Named({"ADAMS"}));
  Visit visit(prog, NoPointerOptions());
  visit.backend.Ext(keys::kF3).Esc().Esc();
  EXPECT_TRUE(visit.Run());
  EXPECT_EQ(Book(), BookBytes({{}, {"ADAMS"}}));
}

// NAME 100 to NAME 199 all have three digits, so text order equals entry order and the saved book
// must match the original bytes. At 100 entries F3 shows the refusal and sounds one tone; in the
// second visit "x" dismisses it and Esc ends the view.
TEST_F(AddressBookTest, FullBookRefusesToAdd) {
  std::vector<Entry> entries;
  for (int i = 0; i < 100; ++i) entries.push_back({"NAME " + std::to_string(100 + i)});
  WriteBook(entries);
  const std::string book = Book();
  Visit visit(prog, NoPointerOptions());
  visit.backend.Ext(keys::kF3);
  EXPECT_FALSE(visit.Run());
  EXPECT_EQ(visit.Bytes(25, 1, 28), " SORRY, 100 ENTRIES MAXIMUM ");
  ASSERT_EQ(visit.backend.Tones().size(), 1u);
  EXPECT_EQ(visit.backend.Tones()[0], std::make_pair(500, 3));

  Visit leave(prog, NoPointerOptions());
  leave.backend.Ext(keys::kF3).Key("x").Esc();
  EXPECT_TRUE(leave.Run());
  EXPECT_EQ(leave.Screen(), "Screen # 1 of 100");
  EXPECT_EQ(Book(), book);
}

// Enter opens the editor on the current card. Once the name changes, the table is re-sorted and
// the view follows the entry to its new place, card 2.
TEST_F(AddressBookTest, EditedNameMovesTheEntryToItsPlace) {
  WriteBook(Named({"ADAMS", "CLARK"}));
  Visit visit(prog, NoPointerOptions());
  visit.backend.Enter().Keys("Z").Esc();  // ADAMS becomes ZDAMS
  EXPECT_FALSE(visit.Run());
  EXPECT_EQ(visit.Screen(), "Screen # 2 of 2");
  EXPECT_EQ(visit.Bytes(3, 12, 6), "ZDAMS ");
}

// Editing SMITH into JONES ties it with entry 1. The view shows the first of the equal names, card
// 1, whose second line tells the two apart.
TEST_F(AddressBookTest, EditedNameEqualToAnotherShowsTheFirstOfThem) {
  WriteBook({{"JONES", "the first JONES"}, {"SMITH", "was SMITH"}});
  Visit visit(prog, NoPointerOptions());
  visit.backend.Ext(keys::kDown).Enter().Keys("JONES").Esc();
  EXPECT_FALSE(visit.Run());
  EXPECT_EQ(visit.Screen(), "Screen # 1 of 2");
  EXPECT_EQ(visit.Bytes(4, 12, 15), "the first JONES");
}

// The edit turns ADAMS into ZDAMS, now card 2. The Up after the release moves to card 1, CLARK,
// which shows the release was not taken as Esc.
TEST_F(AddressBookTest, RightButtonEndsEditingAndIsNotTakenForEscOnTheCard) {
  WriteBook(Named({"ADAMS", "CLARK"}));
  Visit visit(prog);
  // The editor ends on the press; the card waits for the release before its own wait.
  visit.backend.Move(1, 1).Enter().Keys("Z").Press(40, 10, 2).Release(40, 10).Ext(keys::kUp);
  EXPECT_FALSE(visit.Run());
  EXPECT_EQ(visit.Screen(), "Screen # 1 of 2");
  EXPECT_EQ(visit.Bytes(3, 12, 6), "CLARK ");
}

// Typing overwrites the one-letter name. On save the trailing blanks go, while the comma and the
// quotes stay in the book unchanged.
TEST_F(AddressBookTest, EditKeepsCommasAndQuotesAndDropsTrailingBlanks) {
  WriteBook(Named({"X"}));
  Visit visit(prog, NoPointerOptions());
  visit.backend.Enter().Keys("DOE, \"J\"   ").Esc().Esc();
  EXPECT_TRUE(visit.Run());
  EXPECT_EQ(Book(), BookBytes(Named({"DOE, \"J\""})));
}

}  // namespace
}  // namespace quilto::address::test
