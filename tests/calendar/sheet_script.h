#pragma once
// Helpers for driving the daily planner and the weekly schedule through the scripted console:
// a console with or without a pointer, moving the grid editor's cursor, sheet files built cell
// by cell, and the line split of files and printouts.
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "base/record_file.h"
#include "console/console.h"
#include "console/keys.h"
#include "console/pointer.h"
#include "console/script/scripted_backend.h"
#include "program/program.h"
#include "program/settings.h"
#include "support/program_fixture.h"

namespace quilto::test {

// The program as start-up leaves it for a 50-row ("V") or 43-row ("E") screen.
inline void PrepareSheetGlobals(Program& prog, const std::string& display_kind) {
  prog.ResetState();
  prog.SetLayoutFor(display_kind);
  BuildPlannerHourLabels(prog);
  prog.files.AbandonAll();
  prog.ReturnToMonth = 0;
}

inline ScriptedBackend::Options SheetOptions(bool with_pointer) {
  ScriptedBackend::Options options;
  options.pointer = with_pointer;
  options.clock = ClockReading{2026, 12, 13, 10, 0, 0, 0.0};  // Sunday 12-13-2026
  return options;
}

// A scripted console whose pointer driver has been reset the way start-up does it; the
// program runs on it from now on.
struct SheetSession {
  explicit SheetSession(Program& prog, bool with_pointer = false)
      : backend(SheetOptions(with_pointer)), con(backend, backend, "") {
    prog.UseConsole(con);
    ResetMouse(con);
  }
  ScriptedBackend backend;
  Console con;
};

// Grid editor keys that bring the cursor from wherever it starts to (row, col) of the sheet.
inline void MoveEditorTo(const Program& prog, ScriptedBackend& backend, int row, int col) {
  backend.Ext(keys::kHome);
  for (int r = prog.SheetTopRow; r < row; ++r) backend.Ext(keys::kDown);
  for (int c = prog.SheetLeftCol; c < col; ++c) backend.Ext(keys::kRight);
}

// Line number (from 1) of a cell in a sheet file.
inline int SheetLine(int row, int col) { return (row - 1) * 69 + (col - 10) + 1; }

// A sheet file for rows 1..last_row with the given cells typed, every other cell empty.
inline std::string SheetFile(int last_row,
                             const std::map<std::pair<int, int>, std::string>& typed) {
  std::string bytes;
  for (int row = 1; row <= last_row; ++row) {
    for (int col = 10; col <= 78; ++col) {
      auto found = typed.find({row, col});
      if (found != typed.end()) bytes += found->second;
      bytes += "\r\n";
    }
  }
  return bytes;
}

// The lines of CR LF text; a final CR LF ends the last line rather than starting another.
inline std::vector<std::string> CrLfLines(const std::string& bytes) {
  std::vector<std::string> lines;
  std::size_t start = 0;
  while (start < bytes.size()) {
    std::size_t end = bytes.find("\r\n", start);
    if (end == std::string::npos) {
      lines.push_back(bytes.substr(start));
      break;
    }
    lines.push_back(bytes.substr(start, end - start));
    start = end + 2;
  }
  return lines;
}

}  // namespace quilto::test
