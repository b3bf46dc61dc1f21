// Loading documents: the line and size limits, the refusal, odd files, and the help sequence.
#include <filesystem>
#include <ostream>
#include <string>
#include <vector>

#include "base/errors.h"
#include "console/keys.h"
#include "viewer/document_loader.h"
#include "viewer_fixture.h"

namespace quilto::test {
namespace {

// Collects LoadDocument's out-parameters. The ints start at -1, so a value the loader never wrote
// shows up.
struct Loaded {
  std::string file_name;
  int document_end = -1;
  int esc_flag = -1;
  bool waiting = false;  // the script ran out while the loader waited
};

// file_name is passed by reference because the loader may change it; a refusal leaves it empty.
// waiting records RunUntilScriptEnd's result.
Loaded Load(Program& prog, Console& con, const std::string& name) {
  prog.UseConsole(con);
  Loaded result;
  result.file_name = name;
  result.waiting = RunUntilScriptEnd([&] {
    LoadDocument(prog, result.file_name, prog.ScreenLines, result.document_end, result.esc_flag);
  });
  return result;
}

// One row of the limit table: the document's line count, the length of each line, and whether it
// should load.
struct LimitCase {
  const char* name;
  int lines;
  int line_length;  // bytes per line before CR LF
  bool loads;
};

// Lets GoogleTest print a case by its name.
void PrintTo(const LimitCase& c, std::ostream* os) { *os << c.name; }

class Limits : public ViewerTest, public ::testing::WithParamInterface<LimitCase> {};

TEST_P(Limits, LoadsOrRefuses) {
  const LimitCase& c = GetParam();
  const auto line = [&](int k) {
    std::string text = std::to_string(k);
    text.resize(static_cast<std::size_t>(c.line_length), 'x');
    return text;
  };
  WriteDocument("doc.txt", c.lines, line);
  ScriptedBackend backend;
  backend.Keys("x");
  Console con(backend, backend, "");
  prog.UseConsole(con);
  StartConsole(con);
  const Loaded loaded = Load(prog, con, "doc.txt");
  if (c.loads) {
    EXPECT_EQ(loaded.file_name, "doc.txt");
    EXPECT_EQ(loaded.document_end, c.lines + 1);
    EXPECT_EQ(prog.ScreenLines.size(), 3001u);
    EXPECT_EQ(prog.ScreenLines[static_cast<std::size_t>(c.lines)], line(c.lines));
    EXPECT_TRUE(backend.Tones().empty());
  } else {
    // Refusal: the "x" answered the question, so the loader was not left waiting. It cleared the
    // name, left an ordinary key's EscFlag of 0 and sounded one tone.
    EXPECT_FALSE(loaded.waiting);
    EXPECT_EQ(loaded.file_name, "");
    EXPECT_EQ(loaded.esc_flag, 0);
    EXPECT_EQ(backend.Tones(), (std::vector<std::pair<int, int>>{{500, 3}}));
    // Too many lines are found only by reading them.
    if (c.lines > kMaxDocumentLines) {
      EXPECT_EQ(prog.ScreenLines[kMaxDocumentLines], line(kMaxDocumentLines));
    }
  }
  // Nothing of the file stays open.
  EXPECT_EQ(prog.files.NextFileNumber(), 1);
}

constexpr long kLargest = kFreeTextMemory - kLoadReserve;  // bytes a document may have

// A line of kLargest - 2 bytes plus CR LF is exactly kLargest bytes, and one byte more is refused.
// 1000 lines of kLargest / 1000 - 2 bytes plus CR LF take 1000 * (kLargest / 1000) bytes, which is
// never more than kLargest. 1500 lines is the most that loads.
INSTANTIATE_TEST_SUITE_P(
    Viewer, Limits,
    ::testing::Values(LimitCase{"FifteenHundredLines", 1500, 10, true},
                      LimitCase{"FifteenHundredOneLines", 1501, 10, false},
                      LimitCase{"LargestFile", 1, static_cast<int>(kLargest - 2), true},
                      LimitCase{"OneByteTooLarge", 1, static_cast<int>(kLargest - 1), false},
                      LimitCase{"LargeFileOfFewLines", 1000, static_cast<int>(kLargest / 1000) - 2,
                                true}),
    [](const auto& info) { return std::string(info.param.name); });

// The refusal is a one-key question on row 25; Esc and the right button say so in EscFlag.
TEST_F(ViewerTest, RefusalMessageAndEscFlag) {
  WriteDocument("doc.txt", 1501, NumberedLine);
  {
    ScriptedBackend backend;
    Console con(backend, backend, "");
    prog.UseConsole(con);
    StartConsole(con);
    const Loaded loaded = Load(prog, con, "doc.txt");
    // With no scripted key the loader waits at the question, so its message can be read while it
    // is still on screen.
    EXPECT_TRUE(loaded.waiting);
    EXPECT_EQ(RowBytes(con.Screen(), 25, 1, 46), " SORRY, CAN'T LOAD THE FILE ... PRESS ANY KEY ");
  }
  struct Answer {
    std::function<void(ScriptedBackend&)> script;
    int esc_flag;
  };
  // Esc and the right button give EscFlag 1; a left click and Enter give 0. Each answer runs with
  // a fresh console and backend.
  const std::vector<Answer> answers = {
      {[](ScriptedBackend& b) { b.Esc(); }, 1},
      {[](ScriptedBackend& b) { b.RightClick(5, 5); }, 1},
      {[](ScriptedBackend& b) { b.Click(5, 5); }, 0},
      {[](ScriptedBackend& b) { b.Enter(); }, 0},
  };
  for (const Answer& answer : answers) {
    ScriptedBackend backend;
    answer.script(backend);
    Console con(backend, backend, "");
    prog.UseConsole(con);
    StartConsole(con);
    const Loaded loaded = Load(prog, con, "doc.txt");
    EXPECT_FALSE(loaded.waiting);
    EXPECT_EQ(loaded.esc_flag, answer.esc_flag);
    // After any answer the question row is blanked across all 80 columns.
    EXPECT_EQ(RowBytes(con.Screen(), 25), std::string(80, ' '));
  }
}

// A refused document ends the viewer without showing anything of it.
TEST_F(ViewerTest, RefusedDocumentEndsTheViewer) {
  WriteDocument("doc.txt", 1501, NumberedLine);
  ScriptedBackend backend;
  backend.Keys("x");
  Console con(backend, backend, "");
  prog.UseConsole(con);
  StartConsole(con);
  // false means the viewer ended. The whole window, rows 3 to 23, must stay empty.
  EXPECT_FALSE(RunViewer(con, "doc.txt"));
  for (int row = 3; row <= 23; ++row) EXPECT_EQ(WindowRow(con, row), "") << row;
}

TEST_F(ViewerTest, FifteenHundredLinesPageToTheEnd) {
  WriteDocument("doc.txt", 1500, NumberedLine);
  ScriptedBackend backend;
  backend.Ext(keys::kCtrlEnd);
  Console con(backend, backend, "");
  prog.UseConsole(con);
  StartConsole(con);
  ASSERT_TRUE(RunViewer(con, "doc.txt"));
  EXPECT_EQ(WindowRow(con, 3), "Line 1492");
  EXPECT_EQ(WindowRow(con, 11), "Line 1500");
  EXPECT_EQ(WindowRow(con, 12), "");
}

// Raw file bytes and the lines the loader should make of them.
struct OddFile {
  const char* name;
  std::string bytes;
  std::vector<std::string> lines;
};

void PrintTo(const OddFile& c, std::ostream* os) { *os << c.name; }

class OddFiles : public ViewerTest, public ::testing::WithParamInterface<OddFile> {};

// Lines are stored from index 1, with an empty entry before the first and after the last, and
// document_end is one past the last line.
TEST_P(OddFiles, ReadLineByLine) {
  const OddFile& c = GetParam();
  WriteFileBytes("doc.txt", c.bytes);
  ScriptedBackend backend;
  Console con(backend, backend, "");
  prog.UseConsole(con);
  StartConsole(con);
  const Loaded loaded = Load(prog, con, "doc.txt");
  ASSERT_EQ(loaded.document_end, static_cast<int>(c.lines.size()) + 1);
  for (std::size_t k = 0; k < c.lines.size(); ++k) EXPECT_EQ(prog.ScreenLines[k + 1], c.lines[k]);
  EXPECT_EQ(prog.ScreenLines[0], "");
  EXPECT_EQ(prog.ScreenLines[c.lines.size() + 1], "");
}

// CR LF, a lone LF and a lone CR each end a line, and a last line without an ending still counts.
// A leading byte-order mark is dropped. A Ctrl-Z byte ends the text, so "three" after it is never
// loaded. An empty file gives document_end 1.
INSTANTIATE_TEST_SUITE_P(
    Viewer, OddFiles,
    ::testing::Values(OddFile{"Empty", "", {}},
                      OddFile{"NoLineEndAtTheEnd", "one\r\ntwo", {"one", "two"}},
                      OddFile{"EmptyLines", "\r\n\r\nthree\r\n", {"", "", "three"}},
                      OddFile{"TabsKept", "a\tb\r\n", {"a\tb"}},
                      OddFile{"UnixLineEnds", "one\n\nthree\n", {"one", "", "three"}},
                      OddFile{"MixedLineEnds", "a\r\nb\nc\rd", {"a", "b", "c", "d"}},
                      OddFile{"ByteOrderMarkSkipped", "\xEF\xBB\xBFone\r\ntwo\r\n", {"one", "two"}},
                      OddFile{"CtrlZEndsTheText", "one\ntwo\x1A\r\nthree\r\n", {"one", "two"}}),
    [](const auto& info) { return std::string(info.param.name); });

// Paging keys on an empty document must not fail. The window stays blank and the status row keeps
// its fixed text.
TEST_F(ViewerTest, EmptyFileShowsAnEmptyPage) {
  WriteFileBytes("doc.txt", "");
  ScriptedBackend backend;
  backend.Ext(keys::kPgDn).Ext(keys::kCtrlEnd).Ext(keys::kDown).Ext(keys::kUp);
  Console con(backend, backend, "");
  prog.UseConsole(con);
  StartConsole(con);
  ASSERT_TRUE(RunViewer(con, "doc.txt"));
  for (int row = 3; row <= 23; ++row) EXPECT_EQ(WindowRow(con, row), "") << row;
  EXPECT_EQ(RowBytes(con.Screen(), 25, 2, 45), "ARROW / PAGE / CTRL-HOME / END   F5 = SEARCH ");
}

struct NameCase {
  const char* name;
  std::string path;
  std::string shown;
};

void PrintTo(const NameCase& c, std::ostream* os) { *os << c.name; }

class ShownName : public ViewerTest, public ::testing::WithParamInterface<NameCase> {};

// Row 1 shows the file's own name in capitals, ending at column 79.
TEST_P(ShownName, EndsAtColumn79InCapitals) {
  // The file on disk is created without the trailing blanks, but the viewer gets the path with
  // them. For "NOTES.TXT" (9 characters) start is 71, and the check covers columns 70 to 80 as "
  // NOTES.TXT ". Any folder part is dropped from the title.
  const NameCase& c = GetParam();
  std::filesystem::create_directories("sub");
  std::string file = c.path;
  while (file.back() == ' ') file.pop_back();
  WriteFileBytes(file, "text\r\n");
  ScriptedBackend backend;
  Console con(backend, backend, "");
  prog.UseConsole(con);
  StartConsole(con);
  ASSERT_TRUE(RunViewer(con, c.path));
  const int start = 80 - static_cast<int>(c.shown.size());
  EXPECT_EQ(RowBytes(con.Screen(), 1, start - 1, static_cast<int>(c.shown.size()) + 2),
            " " + c.shown + " ");
  EXPECT_EQ(RowBytes(con.Screen(), 1, 1, 13), " Quilto (6.4)");
}

INSTANTIATE_TEST_SUITE_P(Viewer, ShownName,
                         ::testing::Values(NameCase{"SmallLetters", "notes.txt", "NOTES.TXT"},
                                           NameCase{"Manual", "QUILTO.DOC", "QUILTO.DOC"},
                                           NameCase{"InAFolder", "sub/readme.txt", "README.TXT"},
                                           NameCase{"TrailingBlanks", "notes.txt  ", "NOTES.TXT"}),
                         [](const auto& info) { return std::string(info.param.name); });

// A missing file is raised as a QuiltoError with kFileNotFound instead of being refused with the
// question.
TEST_F(ViewerTest, MissingFileFailsWithFileNotFound) {
  ScriptedBackend backend;
  Console con(backend, backend, "");
  prog.UseConsole(con);
  StartConsole(con);
  try {
    Load(prog, con, "nothing.txt");
    ADD_FAILURE() << "no error";
  } catch (const QuiltoError& e) {
    EXPECT_EQ(e.code(), kFileNotFound);
  }
}

// --- the help sequence ---

constexpr const char* kNoInstalledManual = "not-installed/QUILTO.DOC";

// QUILTO.DOC in the current folder is preferred over the path passed in. Esc ends help with
// kDesktop before the script runs out. Afterwards ScreenLines has 51 entries and the window ends
// at row 25.
TEST_F(ViewerTest, HelpShowsTheManualOfTheCurrentFolder) {
  std::filesystem::create_directories("inst");
  WriteFileBytes("QUILTO.DOC", "Local manual\r\n");
  WriteFileBytes("inst/QUILTO.DOC", "Installed manual\r\n");
  ScriptedBackend backend;
  backend.Esc();
  Console con(backend, backend, "");
  prog.UseConsole(con);
  StartConsole(con);
  Next next = Next::kQuit;
  ASSERT_FALSE(RunUntilScriptEnd([&] { next = HelpSequenceFrom(prog, "inst/QUILTO.DOC"); }));
  EXPECT_EQ(next, Next::kDesktop);
  EXPECT_EQ(WindowRow(con, 3), "Local manual");
  EXPECT_EQ(prog.ScreenLines.size(), 51u);
  EXPECT_EQ(con.Screen().window_bottom, 25);
}

// Without a local manual the given path is used. The title shows only the name: 80 - 10 = 70, so
// the check starts one column earlier at 69. The empty script leaves the viewer waiting.
TEST_F(ViewerTest, HelpFallsBackToTheInstalledManual) {
  std::filesystem::create_directories("inst");
  WriteFileBytes("inst/QUILTO.DOC", "Installed manual\r\n");
  ScriptedBackend backend;
  Console con(backend, backend, "");
  prog.UseConsole(con);
  StartConsole(con);
  ASSERT_TRUE(RunUntilScriptEnd([&] { HelpSequenceFrom(prog, "inst/QUILTO.DOC"); }));
  EXPECT_EQ(WindowRow(con, 3), "Installed manual");
  EXPECT_EQ(RowBytes(con.Screen(), 1, 69, 12), " QUILTO.DOC ");
}

// With neither manual, "File not found!" appears on row 12 with one tone, and help waits for a
// key. A second run with a scripted key shows that the key ends help with kDesktop.
TEST_F(ViewerTest, HelpWithoutManualReportsFileNotFound) {
  ScriptedBackend backend;
  Console con(backend, backend, "");
  prog.UseConsole(con);
  StartConsole(con);
  ASSERT_TRUE(RunUntilScriptEnd([&] { HelpSequenceFrom(prog, kNoInstalledManual); }));
  EXPECT_EQ(RowBytes(con.Screen(), 12, 31, 15), "File not found!");
  EXPECT_EQ(backend.Tones(), (std::vector<std::pair<int, int>>{{500, 3}}));

  ScriptedBackend answered;
  answered.Keys("x");
  Console con2(answered, answered, "");
  prog.UseConsole(con2);
  StartConsole(con2);
  Next next = Next::kQuit;
  ASSERT_FALSE(RunUntilScriptEnd([&] { next = HelpSequenceFrom(prog, kNoInstalledManual); }));
  EXPECT_EQ(next, Next::kDesktop);
}

// A manual that is refused still ends help with kDesktop, and ScreenLines is left with 51 entries
// as after a normal help.
TEST_F(ViewerTest, HelpFinishesAfterARefusedManual) {
  WriteDocument("QUILTO.DOC", 1501, NumberedLine);
  ScriptedBackend backend;
  backend.Keys("x");
  Console con(backend, backend, "");
  prog.UseConsole(con);
  StartConsole(con);
  Next next = Next::kQuit;
  ASSERT_FALSE(RunUntilScriptEnd([&] { next = HelpSequenceFrom(prog, kNoInstalledManual); }));
  EXPECT_EQ(next, Next::kDesktop);
  EXPECT_EQ(prog.ScreenLines.size(), 51u);
}

}  // namespace
}  // namespace quilto::test
