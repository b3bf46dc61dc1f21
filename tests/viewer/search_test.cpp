// Finding text in the viewer: case, order, wrap-around, the shift for a hit near the right edge.
#include <ostream>
#include <string>
#include <vector>

#include "console/keys.h"
#include "viewer_fixture.h"

namespace quilto::test {
namespace {

const std::vector<std::string> kBetaDocument = {
    "Alpha one", "x beta and BeTa", "nothing here", "gamma beta", "the end",
};

// Adapts a vector to WriteDocument's callback, which numbers lines from 1. Line k is therefore
// lines[k - 1].
void WriteLines(const std::string& name, const std::vector<std::string>& lines) {
  WriteDocument(name, static_cast<int>(lines.size()),
                [&](int k) { return lines[static_cast<std::size_t>(k - 1)]; });
}

// F5 opens the search prompt, the text is typed over whatever is proposed, and Enter runs the
// search.
void TypeSearch(ScriptedBackend& backend, const std::string& text) {
  backend.Ext(keys::kF5).Keys(text).Enter();
}

// Enter right after F5 accepts the proposed text, which is the last search, so this repeats it
// unchanged.
void RepeatSearch(ScriptedBackend& backend) { backend.Ext(keys::kF5).Enter(); }

// One step of the search order. repeats counts the RepeatSearch calls made after the first typed
// search.
struct OrderCase {
  int repeats;
  int line;          // the hit's line, shown on row 3
  int column;        // where the mark starts
  const char* text;  // the marked characters, in the document's own case
};

// GoogleTest calls this to name the parameter in failure messages.
void PrintTo(const OrderCase& c, std::ostream* os) {
  *os << c.repeats << " repeats: line " << c.line << ", column " << c.column << ", " << c.text;
}

class SearchOrder : public ViewerTest, public ::testing::WithParamInterface<OrderCase> {};

// The same line first, then the lines below, then from the top down to the current line.
TEST_P(SearchOrder, RepeatedSearchGoesOnAfterTheHit) {
  const OrderCase& c = GetParam();
  WriteLines("doc.txt", kBetaDocument);
  ScriptedBackend backend;
  TypeSearch(backend, "beta");
  for (int i = 0; i < c.repeats; ++i) RepeatSearch(backend);
  Console con(backend, backend, "");
  prog.UseConsole(con);
  StartConsole(con);
  // RunViewer is true only while the viewer still waits for input, so a false here would mean the
  // script made it exit.
  ASSERT_TRUE(RunViewer(con, "doc.txt"));
  EXPECT_EQ(WindowRow(con, 3), kBetaDocument[static_cast<std::size_t>(c.line - 1)]);
  EXPECT_EQ(MarkedSpan(prog, con), std::make_pair(c.column, std::string(c.text)));
  // The typed lower-case text is kept upper-cased, yet it matched both "beta" and "BeTa", so
  // matching ignores case.
  EXPECT_EQ(prog.DocSearch, "BETA");
}

INSTANTIATE_TEST_SUITE_P(Viewer, SearchOrder,
                         ::testing::Values(OrderCase{0, 2, 4, "beta"}, OrderCase{1, 2, 13, "BeTa"},
                                           OrderCase{2, 4, 8, "beta"}, OrderCase{3, 2, 4, "beta"},
                                           OrderCase{4, 2, 13, "BeTa"}),
                         [](const auto& info) {
                           return "Repeat" + std::to_string(info.param.repeats);
                         });

TEST_F(ViewerTest, SmallLettersFindMixedCaseMarkedInItsOwnCase) {
  WriteDocument("doc.txt", 40, [](int k) {
    return k == 30 ? std::string("The QuIck brown fox") : NumberedLine(k);
  });
  ScriptedBackend backend;
  TypeSearch(backend, "quick");
  Console con(backend, backend, "");
  prog.UseConsole(con);
  StartConsole(con);
  ASSERT_TRUE(RunViewer(con, "doc.txt"));
  EXPECT_EQ(WindowRow(con, 3), "The QuIck brown fox");
  EXPECT_EQ(WindowRow(con, 4), "Line 31");
  // "The QuIck": Q is the 5th character, so it shows at column 6.
  EXPECT_EQ(MarkedSpan(prog, con), std::make_pair(6, std::string("QuIck")));
  // Columns 5 and 11 sit just outside the marked cells 6..10. Keeping the normal background there
  // shows the mark covers exactly the hit.
  EXPECT_EQ(con.Screen().At(3, 5).bg, prog.colors.BackColor);
  EXPECT_EQ(con.Screen().At(3, 11).bg, prog.colors.BackColor);
}

struct OnlyCase {
  int line;  // where the only occurrence stands
  // Whether the repeated search marks the same single occurrence again, instead of reporting it as
  // not found.
  bool found_again;
};

void PrintTo(const OnlyCase& c, std::ostream* os) {
  *os << "only in line " << c.line << (c.found_again ? ", found again" : ", not found again");
}

class OnlyOccurrence : public ViewerTest, public ::testing::WithParamInterface<OnlyCase> {};

// The current line is looked at again whole only when the search wraps, which it does not
// from line 1.
TEST_P(OnlyOccurrence, RepeatingTheSearch) {
  const OnlyCase& c = GetParam();
  WriteDocument("doc.txt", 30, [&](int k) {
    return k == c.line ? std::string("a unique word") : NumberedLine(k);
  });
  ScriptedBackend backend;
  TypeSearch(backend, "unique");
  RepeatSearch(backend);
  Console con(backend, backend, "");
  prog.UseConsole(con);
  StartConsole(con);
  ASSERT_TRUE(RunViewer(con, "doc.txt"));
  // In both cases the first search has already brought the line to row 3.
  EXPECT_EQ(WindowRow(con, 3), "a unique word");
  if (c.found_again) {
    // "a unique word": u is the 3rd character, so the mark starts at column 4.
    EXPECT_EQ(MarkedSpan(prog, con), std::make_pair(4, std::string("unique")));
    EXPECT_TRUE(backend.Tones().empty());
  } else {
    // Row 25, from column 2, is where the viewer shows its status and messages.
    EXPECT_EQ(RowBytes(con.Screen(), 25, 2, 28), "NOT FOUND ... PRESS ANY KEY ");
    // Exactly one tone accompanies the not-found message. When the hit is found again, none is
    // recorded.
    EXPECT_EQ(backend.Tones(), (std::vector<std::pair<int, int>>{{500, 1}}));
  }
}

INSTANTIATE_TEST_SUITE_P(Viewer, OnlyOccurrence,
                         ::testing::Values(OnlyCase{1, false}, OnlyCase{2, true},
                                           OnlyCase{30, true}),
                         [](const auto& info) { return "Line" + std::to_string(info.param.line); });

// After Down on a short document the current line lies past its end; the search still wraps.
TEST_F(ViewerTest, SearchFromPastTheEndOfAShortDocument) {
  WriteDocument("doc.txt", 10,
                [](int k) { return k == 1 ? std::string("first") : NumberedLine(k); });
  ScriptedBackend backend;
  backend.Ext(keys::kDown);
  TypeSearch(backend, "first");
  Console con(backend, backend, "");
  prog.UseConsole(con);
  StartConsole(con);
  ASSERT_TRUE(RunViewer(con, "doc.txt"));
  EXPECT_EQ(MarkedSpan(prog, con), std::make_pair(2, std::string("first")));
  EXPECT_EQ(WindowRow(con, 12), "Line 10");
}

TEST_F(ViewerTest, SearchInAnEmptyDocumentFindsNothing) {
  // Zero bytes make a document with no lines at all.
  WriteFileBytes("doc.txt", "");
  ScriptedBackend backend;
  TypeSearch(backend, "a");
  Console con(backend, backend, "");
  prog.UseConsole(con);
  StartConsole(con);
  ASSERT_TRUE(RunViewer(con, "doc.txt"));
  EXPECT_EQ(RowBytes(con.Screen(), 25, 2, 28), "NOT FOUND ... PRESS ANY KEY ");
}

TEST_F(ViewerTest, NotFoundKeepsThePage) {
  WriteDocument("doc.txt", 50, NumberedLine);
  ScriptedBackend backend;
  backend.Ext(keys::kPgDn);
  TypeSearch(backend, "zebra");
  // Any key dismisses the NOT FOUND message.
  backend.Keys("x");
  Console con(backend, backend, "");
  prog.UseConsole(con);
  StartConsole(con);
  ASSERT_TRUE(RunViewer(con, "doc.txt"));
  EXPECT_EQ(WindowRow(con, 3), "Line 22");
  EXPECT_EQ(WindowRow(con, 23), "Line 42");
  // Once the message is dismissed, the status row returns to the key help.
  EXPECT_EQ(RowBytes(con.Screen(), 25, 2, 45), "ARROW / PAGE / CTRL-HOME / END   F5 = SEARCH ");
}

// The search starts at the current line and wraps to the top afterwards.
TEST_F(ViewerTest, SearchStartsAtTheCurrentLine) {
  WriteDocument("doc.txt", 50, [](int k) {
    return k == 5 || k == 30 ? "mark " + std::to_string(k) : NumberedLine(k);
  });
  ScriptedBackend backend;
  backend.Ext(keys::kPgDn);
  // Typed in capitals, yet it still matches the lower-case "mark".
  TypeSearch(backend, "MARK");
  Console con(backend, backend, "");
  prog.UseConsole(con);
  StartConsole(con);
  ASSERT_TRUE(RunViewer(con, "doc.txt"));
  EXPECT_EQ(WindowRow(con, 3), "mark 30");

  ScriptedBackend again;
  again.Ext(keys::kPgDn);
  RepeatSearch(again);
  RepeatSearch(again);
  Console con2(again, again, "");
  // The same prog carries DocSearch = "MARK" into this visit, so the bare repeats search for it.
  prog.UseConsole(con2);
  StartConsole(con2);
  ASSERT_TRUE(RunViewer(con2, "doc.txt"));
  EXPECT_EQ(WindowRow(con2, 3), "mark 5");
}

struct ShiftCase {
  int position;  // where the 10-letter word starts in its line
  int column;    // where it is shown and marked
};

void PrintTo(const ShiftCase& c, std::ostream* os) {
  *os << "hit at position " << c.position << " shown at column " << c.column;
}

class HitShift : public ViewerTest, public ::testing::WithParamInterface<ShiftCase> {};

TEST_P(HitShift, HitThatWouldNotFitStartsAtColumnTwo) {
  const ShiftCase& c = GetParam();
  // position - 1 dots are placed so that the word starts exactly at `position`.
  const std::string line =
      std::string(static_cast<std::size_t>(c.position - 1), '.') + "TargetWord" + " tail";
  WriteDocument("doc.txt", 10, [&](int k) { return k == 5 ? line : NumberedLine(k); });
  ScriptedBackend backend;
  TypeSearch(backend, "targetword");
  Console con(backend, backend, "");
  prog.UseConsole(con);
  StartConsole(con);
  ASSERT_TRUE(RunViewer(con, "doc.txt"));
  EXPECT_EQ(MarkedSpan(prog, con), std::make_pair(c.column, std::string("TargetWord")));
  EXPECT_EQ(RowBytes(con.Screen(), 3, c.column, 10), "TargetWord");
}

// Trace: at position 67 the word fills columns 68..77 and stays unshifted. From position 68 on, it
// is shown starting at column 2, as is a hit at position 1.
INSTANTIATE_TEST_SUITE_P(Viewer, HitShift,
                         ::testing::Values(ShiftCase{1, 2}, ShiftCase{60, 61}, ShiftCase{67, 68},
                                           ShiftCase{68, 2}, ShiftCase{70, 2}),
                         [](const auto& info) {
                           return "Position" + std::to_string(info.param.position);
                         });

TEST_F(ViewerTest, ShiftedHitShiftsEveryLine) {
  WriteDocument("doc.txt", 3, [](int k) {
    // The hit begins at position 70, so it is shifted.
    return k == 1 ? std::string(69, '.') + "TargetWord"
                  : std::string(69, '-') + "next" + std::to_string(k);
  });
  ScriptedBackend backend;
  TypeSearch(backend, "targetword");
  Console con(backend, backend, "");
  prog.UseConsole(con);
  StartConsole(con);
  ASSERT_TRUE(RunViewer(con, "doc.txt"));
  EXPECT_EQ(WindowRow(con, 4), "next2");
}

// Tabs count as one character, so the mark lands on the cell where the text is shown.
TEST_F(ViewerTest, HitAfterTabsIsMarkedWhereItIsShown) {
  // Characters a, tab, b, tab, c: "cat" starts at position 5, so it shows at column 6.
  WriteDocument("doc.txt", 1, [](int) { return std::string("a\tb\tcat"); });
  ScriptedBackend backend;
  TypeSearch(backend, "cat");
  Console con(backend, backend, "");
  prog.UseConsole(con);
  StartConsole(con);
  ASSERT_TRUE(RunViewer(con, "doc.txt"));
  EXPECT_EQ(MarkedSpan(prog, con), std::make_pair(6, std::string("cat")));
}

using Script = std::function<void(ScriptedBackend&)>;

// name labels the test and its output. script supplies the input after F5 has opened the prompt.
struct CancelCase {
  const char* name;
  Script script;
};

void PrintTo(const CancelCase& c, std::ostream* os) { *os << c.name; }

class CancelledSearch : public ViewerTest, public ::testing::WithParamInterface<CancelCase> {};

TEST_P(CancelledSearch, KeepsThePage) {
  WriteDocument("doc.txt", 50, NumberedLine);
  prog.DocSearch = "LINE 30";
  ScriptedBackend backend;
  backend.Ext(keys::kPgDn).Ext(keys::kF5);
  GetParam().script(backend);
  Console con(backend, backend, "");
  prog.UseConsole(con);
  StartConsole(con);
  ASSERT_TRUE(RunViewer(con, "doc.txt"));
  EXPECT_EQ(WindowRow(con, 3), "Line 22");
  // A first column of 0 means no cell on row 3 carries the mark colours.
  EXPECT_EQ(MarkedSpan(prog, con).first, 0);
  EXPECT_EQ(RowBytes(con.Screen(), 25, 2, 45), "ARROW / PAGE / CTRL-HOME / END   F5 = SEARCH ");
  // A cancelled or emptied prompt leaves the stored search unchanged.
  EXPECT_EQ(prog.DocSearch, "LINE 30");
}

INSTANTIATE_TEST_SUITE_P(
    Viewer, CancelledSearch,
    ::testing::Values(CancelCase{"Esc", [](ScriptedBackend& b) { b.Esc(); }},
                      CancelCase{"RightButton", [](ScriptedBackend& b) { b.RightClick(10, 10); }},
                      // Backspace empties the proposed text, Enter then searches for nothing.
                      CancelCase{"EmptiedText",
                                 [](ScriptedBackend& b) {
                                   for (int i = 0; i < 7; ++i) {
                                     b.Key(std::string(1, keys::kBackspace));
                                   }
                                   b.Enter();
                                 }}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(ViewerTest, ClickOnSearchOpensThePrompt) {
  WriteDocument("doc.txt", 5, NumberedLine);
  prog.DocSearch = "BETA";
  ScriptedBackend backend;
  // Column 40 of row 25 is the S of "SEARCH" in the key help, which starts at column 2.
  backend.Click(40, 25);
  Console con(backend, backend, "");
  prog.UseConsole(con);
  StartConsole(con);
  ASSERT_TRUE(RunViewer(con, "doc.txt"));
  // The prompt opens with the stored search already proposed.
  EXPECT_EQ(RowBytes(con.Screen(), 25, 2, 16), "SEARCH FOR: BETA");
}

// A left click ends the prompt like Enter.
TEST_F(ViewerTest, ClickEndsThePromptLikeEnter) {
  WriteLines("doc.txt", kBetaDocument);
  ScriptedBackend backend;
  backend.Ext(keys::kF5).Keys("gamma").Click(10, 10);
  Console con(backend, backend, "");
  prog.UseConsole(con);
  StartConsole(con);
  ASSERT_TRUE(RunViewer(con, "doc.txt"));
  EXPECT_EQ(MarkedSpan(prog, con), std::make_pair(2, std::string("gamma")));
}

// The last search is proposed on the next visit, which starts searching from the top again.
TEST_F(ViewerTest, LastSearchOutlivesTheVisit) {
  WriteLines("doc.txt", kBetaDocument);
  {
    ScriptedBackend backend;
    TypeSearch(backend, "beta");
    RepeatSearch(backend);
    backend.Esc();
    Console con(backend, backend, "");
    prog.UseConsole(con);
    StartConsole(con);
    // The first visit ends because Esc makes the viewer return, so RunViewer is false.
    ASSERT_FALSE(RunViewer(con, "doc.txt"));
  }
  ScriptedBackend backend;
  RepeatSearch(backend);
  // Opening the prompt again lets row 25 show the proposal.
  backend.Ext(keys::kF5);
  Console con(backend, backend, "");
  prog.UseConsole(con);
  StartConsole(con);
  ASSERT_TRUE(RunViewer(con, "doc.txt"));
  EXPECT_EQ(MarkedSpan(prog, con), std::make_pair(4, std::string("beta")));
  EXPECT_EQ(RowBytes(con.Screen(), 25, 2, 16), "SEARCH FOR: BETA");
}

TEST_F(ViewerTest, FirstKeyReplacesTheProposedText) {
  WriteLines("doc.txt", kBetaDocument);
  prog.DocSearch = "BETA";
  ScriptedBackend backend;
  TypeSearch(backend, "gamma");
  Console con(backend, backend, "");
  prog.UseConsole(con);
  StartConsole(con);
  ASSERT_TRUE(RunViewer(con, "doc.txt"));
  // Typing replaced "BETA" instead of appending to it.
  EXPECT_EQ(prog.DocSearch, "GAMMA");
  EXPECT_EQ(WindowRow(con, 3), "gamma beta");
}

TEST_F(ViewerTest, GoldenScreenWithSearchHit) {
  WriteDocument("notes.txt", 30, [](int k) {
    // The tab and the mixed-case "Needle" put both tab placement and the mark into the golden text
    // and colours.
    if (k == 12) return std::string("Twelve\tis where the Needle hides.");
    return "Line " + std::to_string(k) + " of the fixture document";
  });
  ScriptedBackend backend;
  TypeSearch(backend, "needle");
  Console con(backend, backend, "");
  prog.UseConsole(con);
  StartConsole(con);
  ASSERT_TRUE(RunViewer(con, "notes.txt"));
  // The comparison covers the characters and the colours of every cell, against the stored file.
  ExpectGolden("viewer/search_hit.txt", DumpText(con.Screen()) + DumpColors(con.Screen()));
}

}  // namespace
}  // namespace quilto::test
