#pragma once
// What the viewer tests share: fresh globals in a scratch folder, documents written by the test,
// and reading back the document window of the screen.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "base/record_file.h"
#include "console/console.h"
#include "console/pointer.h"
#include "console/script/scripted_backend.h"
#include "program/program.h"
#include "support/program_fixture.h"
#include "support/run.h"
#include "support/scratch_dir.h"
#include "support/screen_dump.h"
#include "viewer/viewer.h"

namespace quilto::test {

inline constexpr const char* kTitle = "Quilto (6.4)";

class ViewerTest : public test::ProgramTest {
 protected:
  ViewerTest() {
    prog.ResetState();
    prog.files.AbandonAll();
    prog.DocSearch.clear();
  }
  ~ViewerTest() override { prog.files.AbandonAll(); }

  // The screen as the dispatch leaves it for the viewer: 25 rows, the pointer driver reset.
  static void StartConsole(Console& con) {
    ResetMouse(con);
    SetScreenRows(con, 25);
  }

  // Runs the viewer on `name`; true when it was still waiting for input at the script's end.
  bool RunViewer(Console& con, const std::string& name) {
    prog.UseConsole(con);
    return RunUntilScriptEnd([&] { DocumentViewer(prog, name, kTitle); });
  }

  ScratchDir dir_;
};

// A document of `count` lines, line k given by `line(k)`, each ending with CR LF.
inline void WriteDocument(const std::string& name, int count,
                          const std::function<std::string(int)>& line) {
  std::string bytes;
  for (int k = 1; k <= count; ++k) bytes += line(k) + "\r\n";
  WriteFileBytes(name, bytes);
}

inline std::string NumberedLine(int k) { return "Line " + std::to_string(k); }

// The raw bytes of the document window's row (columns 2..78), trailing blanks removed.
inline std::string WindowRow(const Console& con, int row) {
  std::string text = RowBytes(con.Screen(), row, 2, 77);
  while (!text.empty() && text.back() == ' ') text.pop_back();
  return text;
}

// Rows 3..23 hold lines first..last of the document, shown from position `offset` on, and the
// rows below the last one are blank.
inline void ExpectWindow(const Console& con, const std::vector<std::string>& document, int first,
                         int last, int offset = 1) {
  for (int row = 3; row <= 23; ++row) {
    const int k = first + row - 3;
    std::string expected;
    if (k <= last) {
      const std::string& line = document[static_cast<std::size_t>(k - 1)];
      if (offset <= static_cast<int>(line.size())) {
        expected = line.substr(static_cast<std::size_t>(offset - 1), 77);
      }
    }
    while (!expected.empty() && expected.back() == ' ') expected.pop_back();
    EXPECT_EQ(WindowRow(con, row), expected) << "row " << row;
  }
}

// The run of cells on `row` in the mark colours: its first column and its characters.
inline std::pair<int, std::string> MarkedSpan(const Program& prog, const Console& con,
                                              int row = 3) {
  const ScreenModel& screen = con.Screen();
  int first = 0;
  std::string text;
  for (int col = 1; col <= 80; ++col) {
    const Cell& cell = screen.At(row, col);
    if (cell.fg == prog.colors.MarkColor && cell.bg == prog.colors.MarkBackColor) {
      if (first == 0) first = col;
      text += static_cast<char>(cell.ch);
    }
  }
  return {first, text};
}

}  // namespace quilto::test
