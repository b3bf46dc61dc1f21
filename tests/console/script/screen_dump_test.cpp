// Screen dumps and golden files: the text layer as UTF-8, the colour layer as hex digits, and
// the .actual file left beside a golden file that no longer matches.
#include "support/screen_dump.h"

#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "console/console.h"
#include "console/script/scripted_backend.h"

namespace quilto::test {
namespace {

// A small framed box in two colours on a 25-row screen.
void DrawBox(Console& con) {
  // Colour 14 on 1 for the frame; the colour dump writes each cell foreground digit first, so this
  // shows as E1.
  con.SetColors(14, 1);
  // Row 2, column 3, both counted from 1, so each dumped row of the box starts with two blank
  // cells.
  con.PlaceCursor(2, 3);
  con.WriteText("\xC9\xCD\xCD\xBB");
  con.PlaceCursor(3, 3);
  con.WriteText("\xBA");
  // Only the two letters take colour 15 on 4; the frame colour is set again before the right edge
  // is written.
  con.SetColors(15, 4);
  con.WriteText("Hi");
  con.SetColors(14, 1);
  con.WriteText("\xBA");
  con.PlaceCursor(4, 3);
  con.WriteText("\xC8\xCD\xCD\xBC");
}

TEST(ScreenDump, TextLayerIsUtf8OneLinePerRow) {
  ScriptedBackend backend;
  Console con(backend, backend, "");
  DrawBox(con);
  // Rows 2 to 4 inclusive, each padded to 80 cells and ended by a newline: six drawn cells plus 74
  // blanks.
  std::string text = DumpText(con.Screen(), 2, 4);
  std::string blanks(74, ' ');
  EXPECT_EQ(text, "  ╔══╗" + blanks + "\n  ║Hi║" + blanks + "\n  ╚══╝" + blanks + "\n");
  // RowText gives UTF-8, so ten bytes cover exactly the first six cells: two blanks, the two
  // letters and two frame characters of three bytes each.
  EXPECT_EQ(RowText(con.Screen(), 3).substr(0, 10), "  ║Hi║");
  // RowBytes instead returns the stored single bytes: row 3, starting at column 3, four cells
  // long.
  EXPECT_EQ(RowBytes(con.Screen(), 3, 3, 4),
            "\xBA"
            "Hi"
            "\xBA");
}

TEST(ScreenDump, ColourLayerHasTwoHexDigitsPerCell) {
  ScriptedBackend backend;
  Console con(backend, backend, "");
  DrawBox(con);
  // One row only: 80 cells at two hex digits each plus the newline make 161 characters.
  std::string colors = DumpColors(con.Screen(), 3, 3);
  ASSERT_EQ(colors.size(), 161u);
  // Cells 1 to 7 of row 3: two blank cells in 7 on 0, then E1 for each frame edge and F4 for each
  // letter.
  EXPECT_EQ(colors.substr(0, 14), "7070E1F4F4E170");
  EXPECT_EQ(colors.back(), '\n');
}

TEST(ScreenDump, RangesAreKeptInsideTheScreen) {
  ScriptedBackend backend;
  Console con(backend, backend, "");
  // Rows 24 to 99 are clipped to the 25-row screen, which leaves rows 24 and 25.
  EXPECT_EQ(DumpText(con.Screen(), 24, 99),
            std::string(80, ' ') + "\n" + std::string(80, ' ') + "\n");
  // Row 0 is clipped up to row 1: one 80-cell row plus its newline.
  EXPECT_EQ(DumpText(con.Screen(), 0, 1).size(), 81u);
  // A row below the screen yields an empty string.
  EXPECT_EQ(RowBytes(con.Screen(), 26), "");
  // Ten cells from column 79 stop at column 80, which leaves two.
  EXPECT_EQ(RowBytes(con.Screen(), 1, 79, 10), "  ");
  // Seven cells starting at column -5 reach only column 1, the one cell on the screen.
  EXPECT_EQ(RowBytes(con.Screen(), 1, -5, 7), " ");
}

TEST(ScreenDump, MatchingGoldenPasses) {
  ScriptedBackend backend;
  Console con(backend, backend, "");
  DrawBox(con);
  // Rows 1 to 5 of text followed by the same rows of colours, compared with the named file under
  // the golden directory.
  ExpectGolden("console/box.txt", DumpText(con.Screen(), 1, 5) + DumpColors(con.Screen(), 1, 5));
}

TEST(ScreenDump, MismatchFailsAndLeavesTheActualOutputBeside) {
  if (std::getenv("UPDATE_GOLDEN") != nullptr) GTEST_SKIP() << "golden files are being rewritten";
  ScriptedBackend backend;
  Console con(backend, backend, "");
  DrawBox(con);
  // Writing Ho over Hi changes only the second letter's glyph, and its colour to the current 14 on
  // 1, both on the third dumped row.
  con.PlaceCursor(3, 4);
  con.WriteText("Ho");
  const std::string actual = DumpText(con.Screen(), 1, 5) + DumpColors(con.Screen(), 1, 5);
  std::filesystem::path actual_path =
      std::filesystem::path(QUILTO_GOLDEN_DIR) / "console/box.txt.actual";
  EXPECT_NONFATAL_FAILURE(ExpectGolden("console/box.txt", actual), "line 3");
  std::ifstream in(actual_path, std::ios::binary);
  std::ostringstream written;
  written << in.rdbuf();
  EXPECT_EQ(written.str(), actual);
  // Removed so the leftover file does not stay in the golden directory for later runs.
  std::filesystem::remove(actual_path);
}

TEST(ScreenDump, MissingGoldenFails) {
  if (std::getenv("UPDATE_GOLDEN") != nullptr) GTEST_SKIP() << "golden files are being rewritten";
  std::filesystem::path actual_path =
      std::filesystem::path(QUILTO_GOLDEN_DIR) / "console/no_such_screen.txt.actual";
  // With no golden file the failure must say missing, and the output is still written out as
  // .actual.
  EXPECT_NONFATAL_FAILURE(ExpectGolden("console/no_such_screen.txt", "x\n"), "missing");
  EXPECT_TRUE(std::filesystem::exists(actual_path));
  std::filesystem::remove(actual_path);
}

}  // namespace
}  // namespace quilto::test
