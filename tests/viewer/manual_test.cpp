// The manual shipped with the program loads in the viewer and fits its window.
#include <fstream>
#include <iterator>
#include <string>

#include "viewer/document_loader.h"
#include "viewer_fixture.h"

namespace quilto::test {
namespace {

const std::string kManual = std::string(QUILTO_GOLDEN_DIR) + "/../../docs/QUILTO.DOC";

std::string ManualBytes() {
  std::ifstream in(kManual, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

TEST(Manual, PlainTextLinesEndWithCrLfAndFitTheWindow) {
  const std::string bytes = ManualBytes();
  ASSERT_FALSE(bytes.empty()) << kManual;
  ASSERT_EQ(bytes.substr(bytes.size() - 2), "\r\n");
  int lines = 0;
  std::size_t start = 0;
  while (start < bytes.size()) {
    const std::size_t end = bytes.find("\r\n", start);
    ASSERT_NE(end, std::string::npos);
    const std::string line = bytes.substr(start, end - start);
    ++lines;
    EXPECT_LE(line.size(), 77u) << "line " << lines << ": " << line;
    for (unsigned char c : line) {
      // No control characters: a tab or a lone CR or LF would not show as written.
      EXPECT_GE(c, 32) << "line " << lines;
      if (c < 32) break;
    }
    EXPECT_TRUE(line.empty() || line.back() != ' ') << "trailing blank on line " << lines;
    start = end + 2;
  }
  EXPECT_LT(lines, kMaxDocumentLines);
}

TEST_F(ViewerTest, ShippedManualLoadsInTheViewer) {
  std::string name = kManual;
  ScriptedBackend backend;
  Console con(backend, backend, "");
  prog.UseConsole(con);
  StartConsole(con);
  int document_end = 0, esc_flag = 0;
  ASSERT_FALSE(RunUntilScriptEnd(
      [&] { LoadDocument(prog, name, prog.ScreenLines, document_end, esc_flag); }));
  EXPECT_EQ(name, kManual);
  EXPECT_GT(document_end, 100);
  EXPECT_LE(document_end, kMaxDocumentLines + 1);
}

}  // namespace
}  // namespace quilto::test
