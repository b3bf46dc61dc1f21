// Paging through documents with the keys and the pointer.
#include <ostream>
#include <string>
#include <vector>

#include "console/keys.h"
#include "viewer_fixture.h"

namespace quilto::test {
namespace {

using Script = std::function<void(ScriptedBackend&)>;

std::vector<std::string> Numbered(int count) {
  std::vector<std::string> lines;
  for (int k = 1; k <= count; ++k) lines.push_back(NumberedLine(k));
  return lines;
}

// Keys pressed on a document of a given length, and the lines expected in the window afterwards.
struct PageCase {
  const char* name;
  int lines;                // document length
  std::vector<char> scans;  // extended keys pressed in order
  int first, last;          // the lines on rows 3.. afterwards
};

void PrintTo(const PageCase& c, std::ostream* os) { *os << c.name; }

class KeyPaging : public ViewerTest, public ::testing::WithParamInterface<PageCase> {};

// Scan codes are queued before the console starts. true from RunViewer means the viewer was still
// open when the script ran out.
TEST_P(KeyPaging, ShowsExpectedLines) {
  const PageCase& c = GetParam();
  WriteDocument("doc.txt", c.lines, NumberedLine);
  ScriptedBackend backend;
  for (char scan : c.scans) backend.Ext(scan);
  Console con(backend, backend, "");
  prog.UseConsole(con);
  StartConsole(con);
  ASSERT_TRUE(RunViewer(con, "doc.txt"));
  ExpectWindow(con, Numbered(c.lines), c.first, c.last);
}

using namespace keys;
INSTANTIATE_TEST_SUITE_P(
    Viewer, KeyPaging,
    ::testing::Values(PageCase{"TenLinesOpen", 10, {}, 1, 10},
                      PageCase{"TenLinesDownOnce", 10, {kDown}, 2, 10},
                      PageCase{"TenLinesDownOnlyOnce", 10, {kDown, kDown, kDown}, 2, 10},
                      PageCase{"TenLinesDownUp", 10, {kDown, kUp}, 1, 10},
                      PageCase{"TenLinesPgDnKeepsPage", 10, {kPgDn}, 1, 10},
                      PageCase{"TenLinesLastPageFromLineOne", 10, {kDown, kCtrlEnd}, 1, 10},
                      PageCase{"UpOnFirstPage", 50, {kUp}, 1, 21},
                      PageCase{"FiftyPgDn", 50, {kPgDn}, 22, 42},
                      PageCase{"FiftyPgDnTwice", 50, {kPgDn, kPgDn}, 43, 50},
                      PageCase{"FiftyPgDnThrice", 50, {kPgDn, kPgDn, kPgDn}, 43, 50},
                      PageCase{"FiftyPgDnPgUp", 50, {kPgDn, kPgUp}, 1, 21},
                      PageCase{"FiftyPgUpOnFirstPage", 50, {kPgUp}, 1, 21},
                      PageCase{"FiftyLastPage", 50, {kCtrlEnd}, 43, 50},
                      PageCase{"FiftyLastThenFirst", 50, {kCtrlEnd, kCtrlHome}, 1, 21},
                      PageCase{"FiftyDownThenUp", 50, {kDown, kDown, kUp}, 2, 22},
                      PageCase{"FiftyDownOnLastLine", 50, {kCtrlEnd, kDown}, 43, 50},
                      PageCase{"FiftyUpFromLastPage", 50, {kCtrlEnd, kUp}, 42, 50},
                      // The last page steps 21 lines from the current top line.
                      PageCase{"LastPageFromLineTwo", 50, {kDown, kCtrlEnd}, 44, 50},
                      PageCase{"ExactlyOnePage", 21, {kPgDn, kCtrlEnd}, 1, 21},
                      PageCase{"OneLineMoreThanAPage", 22, {kCtrlEnd}, 22, 22}),
    [](const auto& info) { return std::string(info.param.name); });

// The current line, where a search starts, follows the cursor row that the moves keep. Every line
// holds an "x", so a search for it brings the current line itself to the top row.
struct CurrentCase {
  const char* name;
  int lines;
  std::vector<char> scans;
  int current;
};

void PrintTo(const CurrentCase& c, std::ostream* os) { *os << c.name; }

class CurrentLine : public ViewerTest, public ::testing::WithParamInterface<CurrentCase> {};

TEST_P(CurrentLine, IsWhereTheSearchStarts) {
  const CurrentCase& c = GetParam();
  const auto line = [](int k) { return NumberedLine(k) + " x"; };
  WriteDocument("doc.txt", c.lines, line);
  ScriptedBackend backend;
  for (char scan : c.scans) backend.Ext(scan);
  backend.Ext(keys::kF5).Keys("x").Enter();
  Console con(backend, backend, "");
  prog.UseConsole(con);
  StartConsole(con);
  ASSERT_TRUE(RunViewer(con, "doc.txt"));
  EXPECT_EQ(WindowRow(con, 3), line(c.current));
}

INSTANTIATE_TEST_SUITE_P(
    Viewer, CurrentLine,
    ::testing::Values(CurrentCase{"Opened", 50, {}, 1},
                      CurrentCase{"DownTakesTheBottomRow", 50, {kDown}, 22},
                      CurrentCase{"PageDownKeepsTheBottomRow", 50, {kDown, kPgDn}, 43},
                      CurrentCase{"PageUpKeepsTheBottomRow", 50, {kPgDn, kDown, kPgUp}, 22},
                      CurrentCase{
                          "PageUpFromTheFirstPageTakesTheTopRow", 50, {kDown, kPgUp, kPgUp}, 1},
                      CurrentCase{"ShortLastPageTakesTheLastLine", 50, {kPgDn, kPgDn}, 50},
                      CurrentCase{"PageDownOnTheLastPage", 50, {kPgDn, kPgDn, kPgDn}, 50},
                      CurrentCase{"PageUpFromTheShortLastPage", 50, {kPgDn, kPgDn, kPgUp}, 29},
                      CurrentCase{"LastPage", 50, {kCtrlEnd}, 50},
                      CurrentCase{"PageUpFromTheLastPage", 50, {kCtrlEnd, kPgUp}, 29},
                      CurrentCase{"UpFromTheLastPage", 50, {kCtrlEnd, kUp}, 42},
                      CurrentCase{"FirstPage", 50, {kCtrlEnd, kCtrlHome}, 1},
                      CurrentCase{"LastPageOfAShortDocument", 10, {kCtrlEnd}, 10},
                      CurrentCase{"PageDownOnAShortDocument", 10, {kPgDn}, 10},
                      CurrentCase{"PageDownUpOnAShortDocument", 10, {kPgDn, kPgUp}, 1},
                      CurrentCase{"PageDownOntoAOneLinePage", 22, {kPgDn}, 22},
                      CurrentCase{"PageDownOnExactlyOnePage", 21, {kPgDn}, 21}),
    [](const auto& info) { return std::string(info.param.name); });

// The Ctrl-Z key goes to the same last page as Ctrl-End: 43 to 50.
TEST_F(ViewerTest, CtrlZIsLastPage) {
  WriteDocument("doc.txt", 50, NumberedLine);
  ScriptedBackend backend;
  backend.Key(std::string(1, keys::kCtrlZ));
  Console con(backend, backend, "");
  prog.UseConsole(con);
  StartConsole(con);
  ASSERT_TRUE(RunViewer(con, "doc.txt"));
  ExpectWindow(con, Numbered(50), 43, 50);
}

// The last page brings the end of the last line into the window; every line shifts with it
// until the first page.
TEST_F(ViewerTest, LongLastLineShiftsEveryLine) {
  std::vector<std::string> document;
  for (int k = 1; k <= 30; ++k) {
    std::string line = "Line " + std::to_string(k) + " ";
    while (line.size() < (k == 30 ? 100u : 60u)) line += static_cast<char>('a' + line.size() % 26);
    document.push_back(line);
  }
  WriteDocument("doc.txt", 30, [&](int k) { return document[static_cast<std::size_t>(k - 1)]; });

  struct Step {
    std::vector<char> scans;
    int first, last, offset;
  };
  const std::vector<Step> steps = {
      {{keys::kCtrlEnd}, 22, 30, 25},
      {{keys::kCtrlEnd, keys::kPgUp}, 1, 21, 25},
      {{keys::kCtrlEnd, keys::kPgUp, keys::kPgDn}, 22, 30, 25},
      {{keys::kCtrlEnd, keys::kUp}, 21, 30, 25},
      {{keys::kCtrlEnd, keys::kCtrlHome}, 1, 21, 1},
  };
  for (std::size_t i = 0; i < steps.size(); ++i) {
    const Step& step = steps[i];
    SCOPED_TRACE("step " + std::to_string(i));
    ScriptedBackend backend;
    for (char scan : step.scans) backend.Ext(scan);
    Console con(backend, backend, "");
    prog.UseConsole(con);
    StartConsole(con);
    ASSERT_TRUE(RunViewer(con, "doc.txt"));
    ExpectWindow(con, document, step.first, step.last, step.offset);
  }
  // Its last character stands in column 77.
  ScriptedBackend backend;
  backend.Ext(keys::kCtrlEnd);
  Console con(backend, backend, "");
  prog.UseConsole(con);
  StartConsole(con);
  ASSERT_TRUE(RunViewer(con, "doc.txt"));
  EXPECT_EQ(con.Screen().At(11, 77).ch, static_cast<unsigned char>(document[29].back()));
  EXPECT_EQ(con.Screen().At(11, 78).ch, ' ');
}

// Each tab takes exactly one cell, including two tabs in a row.
TEST_F(ViewerTest, TabShowsAsOneBlankCell) {
  WriteDocument("doc.txt", 1, [](int) { return std::string("a\tb\t\tc"); });
  ScriptedBackend backend;
  Console con(backend, backend, "");
  prog.UseConsole(con);
  StartConsole(con);
  ASSERT_TRUE(RunViewer(con, "doc.txt"));
  EXPECT_EQ(WindowRow(con, 3),
            "a\xFF"
            "b\xFF\xFF"
            "c");
}

// Without a pointer driver there are no arrow marks, and the keys page as usual.
TEST_F(ViewerTest, NoMouseDrawsNoArrowMarks) {
  WriteDocument("doc.txt", 50, NumberedLine);
  ScriptedBackend::Options options;
  options.pointer = false;
  ScriptedBackend backend(options);
  backend.Ext(keys::kPgDn);
  Console con(backend, backend, "");
  prog.UseConsole(con);
  StartConsole(con);
  ASSERT_EQ(prog.con().pointer_flags().MousePresent, 0);
  ASSERT_TRUE(RunViewer(con, "doc.txt"));
  EXPECT_EQ(RowBytes(con.Screen(), 2, 38, 5), std::string(5, '\xCD'));
  EXPECT_EQ(RowBytes(con.Screen(), 24, 38, 5), std::string(5, '\xCD'));
  ExpectWindow(con, Numbered(50), 22, 42);
}

// With a pointer, marks are drawn in columns 38 to 42 of both frame rows. The pointer starts on
// column 40 of row 24.
TEST_F(ViewerTest, MouseDrawsArrowMarks) {
  WriteDocument("doc.txt", 5, NumberedLine);
  ScriptedBackend backend;
  Console con(backend, backend, "");
  prog.UseConsole(con);
  StartConsole(con);
  ASSERT_TRUE(RunViewer(con, "doc.txt"));
  EXPECT_EQ(RowBytes(con.Screen(), 2, 38, 5), "\xCD\xB5\x18\xC6\xCD");
  EXPECT_EQ(RowBytes(con.Screen(), 24, 38, 5), "\xCD\xB5\x19\xC6\xCD");
  // The pointer rests on the arrow down.
  int col = 0, row = 0, buttons = 0;
  ReadMouseCell(con, col, row, buttons);
  EXPECT_EQ(row, 24);
  EXPECT_EQ(col, 40);
}

struct ClickCase {
  const char* name;
  Script script;
  int first, last;
};

void PrintTo(const ClickCase& c, std::ostream* os) { *os << c.name; }

class ClickPaging : public ViewerTest, public ::testing::WithParamInterface<ClickCase> {};

// Clicks on the frame rows move the page like the keys (a 50-line document, after PgDn).
TEST_P(ClickPaging, MovesLikeTheKeys) {
  const ClickCase& c = GetParam();
  WriteDocument("doc.txt", 50, NumberedLine);
  ScriptedBackend backend;
  backend.Ext(keys::kPgDn);
  c.script(backend);
  Console con(backend, backend, "");
  prog.UseConsole(con);
  StartConsole(con);
  ASSERT_TRUE(RunViewer(con, "doc.txt"));
  ExpectWindow(con, Numbered(50), c.first, c.last);
}

INSTANTIATE_TEST_SUITE_P(
    Viewer, ClickPaging,
    ::testing::Values(
        ClickCase{"ArrowDownPagesDown", [](ScriptedBackend& b) { b.Click(40, 24); }, 43, 50},
        ClickCase{"ArrowUpPagesUp", [](ScriptedBackend& b) { b.Click(40, 2); }, 1, 21},
        ClickCase{"BottomEdgeLineDown", [](ScriptedBackend& b) { b.Click(10, 24); }, 23, 43},
        ClickCase{"TopEdgeLineUp", [](ScriptedBackend& b) { b.Click(70, 2); }, 21, 41},
        ClickCase{"TextOnlyRedraws", [](ScriptedBackend& b) { b.Click(20, 10); }, 22, 42},
        ClickCase{"TitleOnlyRedraws", [](ScriptedBackend& b) { b.Click(20, 1); }, 22, 42},
        ClickCase{"StatusElsewhereRedraws", [](ScriptedBackend& b) { b.Click(10, 25); }, 22, 42},
        ClickCase{"TwoClicksTwoLines", [](ScriptedBackend& b) { b.Click(10, 24).Click(10, 24); },
                  24, 44}),
    [](const auto& info) { return std::string(info.param.name); });

// Holding the button on the arrow down pages on every pass until it is released.
TEST_F(ViewerTest, HeldArrowDownRepeatsWhileHeld) {
  // The press pages once, and each 0.01 s clock step while held pages once more. Three waits give
  // 1 + 4 * 21 = 85. Elapsed time is 0.24 s per page plus the waits: 4 * 0.24 + 0.03 for that
  // case.
  WriteDocument("doc.txt", 200, NumberedLine);
  struct Hold {
    int waits;
    int first;
  };
  // One page for the press itself, one more for every clock step while it is held.
  for (const Hold& hold : {Hold{0, 22}, Hold{1, 43}, Hold{3, 85}}) {
    SCOPED_TRACE(hold.waits);
    ScriptedBackend backend;
    backend.Press(40, 24, 1);
    for (int i = 0; i < hold.waits; ++i) backend.Advance(0.01);
    backend.Release(40, 24);
    Console con(backend, backend, "");
    prog.UseConsole(con);
    StartConsole(con);
    const double start = con.SecondsToday();
    ASSERT_TRUE(RunViewer(con, "doc.txt"));
    ExpectWindow(con, Numbered(200), hold.first, hold.first + 20);
    // Every page waited its 0.24 second first.
    const int pages = (hold.first - 1) / 21;
    EXPECT_NEAR(con.SecondsToday() - start, pages * 0.24 + hold.waits * 0.01, 1e-6);
  }
}

// Moves reported while the button is held are taken in together, so the release that follows
// them ends the repeats at once instead of paging on for every queued move.
TEST_F(ViewerTest, MovesWhileHeldDoNotDelayTheRelease) {
  // The three moves cost no extra pages: the window stays at the single page from the press, 22 to
  // 42.
  WriteDocument("doc.txt", 200, NumberedLine);
  ScriptedBackend backend;
  backend.Press(40, 24, 1).Move(41, 24).Move(39, 24).Move(40, 24).Release(40, 24);
  Console con(backend, backend, "");
  prog.UseConsole(con);
  StartConsole(con);
  ASSERT_TRUE(RunViewer(con, "doc.txt"));
  ExpectWindow(con, Numbered(200), 22, 42);
}

// The line repeats of the edges wait 0.12 second each, also across midnight.
TEST_F(ViewerTest, HeldEdgeWaitsAcrossMidnight) {
  // The clock starts at 23:59:59.95. The press on the bottom edge moves the top from 1 to 3, two
  // lines waiting 0.12 s each, and the release follows 0.01 s later. 0.95 + 0.24 + 0.01 = 1.20 s
  // passes midnight, so the day restarts at 0.20 s in 2027.
  WriteDocument("doc.txt", 50, NumberedLine);
  ScriptedBackend::Options options;
  options.clock = ClockReading{2026, 12, 31, 23, 59, 59, 0.95};
  ScriptedBackend backend(options);
  backend.Press(10, 24, 1).Advance(0.01).Release(10, 24);
  Console con(backend, backend, "");
  prog.UseConsole(con);
  StartConsole(con);
  ASSERT_TRUE(RunViewer(con, "doc.txt"));
  ExpectWindow(con, Numbered(50), 3, 23);
  EXPECT_EQ(backend.Clock().year, 2027);
  EXPECT_NEAR(con.SecondsToday(), 0.95 + 2 * 0.12 + 0.01 - 1.0, 1e-6);
}

struct EndCase {
  const char* name;
  Script script;
};

void PrintTo(const EndCase& c, std::ostream* os) { *os << c.name; }

class Ending : public ViewerTest, public ::testing::WithParamInterface<EndCase> {};

// Every way of ending returns false and leaves the pointer hidden.
TEST_P(Ending, EndsTheViewer) {
  WriteDocument("doc.txt", 50, NumberedLine);
  ScriptedBackend backend;
  GetParam().script(backend);
  Console con(backend, backend, "");
  prog.UseConsole(con);
  StartConsole(con);
  EXPECT_FALSE(RunViewer(con, "doc.txt"));
  EXPECT_EQ(prog.con().pointer_flags().MouseShown, 0);
}

// On the status row, clicks at column 67 and at column 80 end the viewer, while column 10 only
// redraws.
INSTANTIATE_TEST_SUITE_P(
    Viewer, Ending,
    ::testing::Values(EndCase{"Esc", [](ScriptedBackend& b) { b.Esc(); }},
                      EndCase{"F10", [](ScriptedBackend& b) { b.Ext(keys::kF10); }},
                      EndCase{"RightButton", [](ScriptedBackend& b) { b.RightClick(30, 10); }},
                      EndCase{"EscapeEqualsQuit", [](ScriptedBackend& b) { b.Click(67, 25); }},
                      EndCase{"LastColumnOfStatus", [](ScriptedBackend& b) { b.Click(80, 25); }}),
    [](const auto& info) { return std::string(info.param.name); });

// "x", Home and Enter leave the page at 22 to 42. The status row is rewritten as its 46 leading
// characters, 18 blanks and the quit text, 80 columns in all.
TEST_F(ViewerTest, OtherKeysOnlyRewriteTheStatusRow) {
  WriteDocument("doc.txt", 50, NumberedLine);
  ScriptedBackend backend;
  backend.Ext(keys::kPgDn).Keys("x").Ext(keys::kHome).Enter();
  Console con(backend, backend, "");
  prog.UseConsole(con);
  StartConsole(con);
  ASSERT_TRUE(RunViewer(con, "doc.txt"));
  ExpectWindow(con, Numbered(50), 22, 42);
  EXPECT_EQ(RowBytes(con.Screen(), 25), " ARROW / PAGE / CTRL-HOME / END   F5 = SEARCH " +
                                            std::string(18, ' ') + "  ESCAPE = QUIT ");
}

}  // namespace
}  // namespace quilto::test
