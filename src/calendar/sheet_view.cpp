#include "calendar/sheet_view.h"

#include <algorithm>

#include "base/errors.h"
#include "base/record_file.h"
#include "console/keys.h"
#include "console/pointer.h"
#include "program/program.h"
#include "program/unsaved_edits.h"

namespace quilto {

namespace {

constexpr int kTallRows = 50;
constexpr int kFormWidth = 79;
constexpr int kHourGroups = 9;
constexpr int kPrintImageLast = 50;

bool TallScreen(const Program& prog) { return prog.ScreenRows == kTallRows; }

std::string HourLine(const std::string& label, const std::string& inner) {
  return std::string(" ") + glyph::kDoubleVertical + label + " " + glyph::kDoubleVertical + inner +
         glyph::kDoubleVertical;
}

std::string HalfLine(const std::string& inner) {
  return std::string(" ") + glyph::kDoubleVertical + std::string(6, ' ') + glyph::kDoubleVertical +
         inner + glyph::kDoubleVertical;
}

std::string RuleLine(const std::string& inner) {
  return std::string(" ") + glyph::kSingleTeeLeft + std::string(6, glyph::kSingleHorizontal) +
         glyph::kDoubleBarCross + inner + glyph::kSingleTeeRight;
}

std::string BottomLine(const std::string& inner) {
  return std::string(" ") + glyph::kDoubleBottomLeft + std::string(6, glyph::kDoubleHorizontal) +
         glyph::kDoubleUpTee + inner + glyph::kDoubleBottomRight;
}

// Puts a typed cell into a print-image line, widening a line that a short hour label left
// narrower than the column.
void OverlayLine(std::string& line, int col, const std::string& text) {
  if (static_cast<int>(line.size()) < col) line.resize(col, ' ');
  line[col - 1] = text[0];
}

}  // namespace

std::vector<std::string> BuildSheetForm(const Program& prog, const SheetFormParts& parts) {
  const bool tall = TallScreen(prog);
  std::vector<std::string> lines(1);
  std::string heading = parts.heading;
  if (static_cast<int>(heading.size()) < kFormWidth) heading.resize(kFormWidth, ' ');
  lines.push_back(heading);
  lines.push_back(std::string(8, ' ') + glyph::kDoubleTopLeft + parts.top_inner +
                  glyph::kDoubleTopRight);
  lines.push_back(std::string(8, ' ') + glyph::kDoubleVertical + parts.head_inner +
                  glyph::kDoubleVertical);
  lines.push_back(std::string(" ") + glyph::kDoubleTopLeft +
                  std::string(6, glyph::kDoubleHorizontal) + glyph::kDoubleCross +
                  parts.grid_inner + glyph::kDoubleTeeRight);
  for (int k = 0; k < kHourGroups; ++k) {
    // The tall screen has room for a half line above each group's first hour as well.
    if (tall) lines.push_back(HalfLine(parts.blank_inner));
    lines.push_back(HourLine(prog.PlannerHourLabels[2 * k + 1], parts.blank_inner));
    lines.push_back(HalfLine(parts.blank_inner));
    lines.push_back(HourLine(prog.PlannerHourLabels[2 * k + 2], parts.blank_inner));
    lines.push_back(k == kHourGroups - 1 ? BottomLine(parts.bottom_inner)
                                         : RuleLine(parts.rule_inner));
  }
  return lines;
}

int SheetFormRow(const Program& prog, int line) { return TallScreen(prog) ? line : line + 1; }
int SheetFormLine(const Program& prog, int row) { return TallScreen(prog) ? row : row - 1; }

void DrawSheetForm(Program& prog, const std::vector<std::string>& form, const Sheet& cells) {
  Console& con = prog.con();
  const auto& colors = prog.colors;
  SetScreenRows(con, prog.ScreenRows);
  con.SetTextWindow(1, prog.ScreenRows);
  con.SetColors(colors.FrameColor, colors.BackColor);
  con.ClearScreen();

  prog.ScreenLines.assign(kPrintImageLast + 1, "");
  for (int line = 1; line < static_cast<int>(form.size()) && line <= kPrintImageLast; ++line) {
    prog.ScreenLines[line] = form[line];
    const int row = SheetFormRow(prog, line);
    if (row > prog.ScreenRows) break;
    con.PlaceCursor(row, 1, 0);
    con.WriteText(form[line]);
  }

  con.SetColors(colors.TextColor, colors.BackColor);
  for (int row = 1; row <= prog.SheetBottomRow && row < static_cast<int>(cells.size()); ++row) {
    for (int col = prog.SheetLeftCol; col <= prog.SheetRightCol; ++col) {
      const std::string& text = cells[row][col];
      if (text.empty()) continue;
      con.PlaceCursor(row, col, 0);
      con.WriteText(text.substr(0, 1));
      // A row above the form (row 1 of a file written on the tall screen) is shown, not printed.
      const int line = SheetFormLine(prog, row);
      if (line >= 1) OverlayLine(prog.ScreenLines[line], col, text);
    }
  }
  con.SetColors(colors.FrameColor, colors.BackColor);
}

Sheet MakeViewSheet(Program& prog) { return MakeSheet(std::max(prog.ScreenRows, kTallRows), 79); }

HourSheet ReadSheetFile(Program& prog, const std::string& name, Sheet& cells) {
  HourSheet file = ReadHourSheet(prog.files, 1, name);
  const int screen_rows = prog.SheetBottomRow;
  for (int row = 1; row <= file.rows; ++row) {
    const int shown = SheetRowOnHeight(file.rows, screen_rows, row);
    if (shown == 0) continue;
    for (int col = kSheetLeftCol; col <= kSheetRightCol; ++col) {
      cells[shown][col] = file.At(row, col);
    }
  }
  return file;
}

void SaveSheetFile(Program& prog, const std::string& name, const Sheet& cells,
                   const HourSheet& file) {
  const int screen_rows = prog.SheetBottomRow;
  HourSheet out = file;
  bool stranded = false;  // text on a row the file's height has none of
  for (int row = 1; row <= screen_rows; ++row) {
    const int file_row = SheetRowOnHeight(screen_rows, file.rows, row);
    for (int col = kSheetLeftCol; col <= kSheetRightCol; ++col) {
      if (file_row != 0) {
        out.At(file_row, col) = cells[row][col];
      } else if (!cells[row][col].empty()) {
        stranded = true;
      }
    }
  }
  if (stranded) {
    // Rather than lose it, the file takes this screen's height (what it could not show goes with
    // it where this height has the row).
    out = EmptyHourSheet(screen_rows);
    for (int row = 1; row <= file.rows; ++row) {
      const int shown = SheetRowOnHeight(file.rows, screen_rows, row);
      if (shown == 0) continue;
      for (int col = kSheetLeftCol; col <= kSheetRightCol; ++col) {
        out.At(shown, col) = file.At(row, col);
      }
    }
    for (int row = 1; row <= screen_rows; ++row) {
      for (int col = kSheetLeftCol; col <= kSheetRightCol; ++col)
        out.At(row, col) = cells[row][col];
    }
  }
  WriteHourSheet(prog.files, 1, name, out);
}

void PrintScreenLines(Program& prog) {
  Console& con = prog.con();
  for (int i = 1; i <= prog.ScreenRows; ++i) {
    const bool in_image = i < static_cast<int>(prog.ScreenLines.size());
    con.PrinterWrite(in_image ? prog.ScreenLines[i] : std::string(), true);
  }
  con.PrinterWrite("\x0c", true);
}

SheetCommand WaitSheetCommand(Program& prog, int& click_row, int& click_col) {
  Console& con = prog.con();
  ShowMouse(con);
  const KeyOrClick in = WaitKeyOrClick(con, PointerCell{click_row, click_col});
  const std::string& view_key = in.key;
  click_row = in.at.row;
  click_col = in.at.col;

  if (view_key == "P" || view_key == "p") return SheetCommand::kPrint;
  // A left click leaves the key text empty; Enter and a click both edit when the pointer is on
  // the sheet (without a pointer driver click_row is never written, so Enter always edits).
  const bool enter = view_key == std::string(1, keys::kEnter);
  if (view_key.empty() || enter) {
    return click_row <= prog.SheetBottomRow ? SheetCommand::kEdit : SheetCommand::kLeave;
  }
  return SheetCommand::kLeave;
}

void EditSheet(Program& prog, Sheet& cells) {
  Console& con = prog.con();
  EditGrid(con, prog.SheetTopRow, prog.SheetBottomRow, prog.SheetLeftCol, prog.SheetRightCol,
           kSheetMode, cells,
           GridContext{prog.ScreenRows, prog.colors.TextColor, prog.colors.BackColor});
}

namespace {

void StartSheetView(Program& prog, const SheetViewSteps& steps, Sheet& cells, HourSheet& file) {
  // A new file is written for the screen it is made on.
  file = EmptyHourSheet(prog.SheetBottomRow);
  cells = MakeViewSheet(prog);
  prog.ScreenLines.assign(kPrintImageLast + 1, "");
  prog.ErrorTag = steps.error_tag;
}

}  // namespace

Next RunSheetView(Program& prog, bool at_draw, const SheetViewSteps& steps) {
  Sheet cells;
  HourSheet file;
  int click_row = 0;
  int click_col = 0;
  bool start = true;
  bool read_file = !at_draw;
  UnsavedEdits edits(prog, [&] { SaveSheetFile(prog, steps.file_name, cells, file); });
  try {
    for (;;) {
      bool leave_view = false;
      std::optional<Next> leave;  // after a failure: where the trap goes on
      try {
        if (start) {
          StartSheetView(prog, steps, cells, file);
          if (read_file) file = ReadSheetFile(prog, steps.file_name, cells);
        }
        start = read_file = true;
        steps.draw(prog, cells);
        switch (WaitSheetCommand(prog, click_row, click_col)) {
          case SheetCommand::kPrint:
            PrintScreenLines(prog);
            break;
          case SheetCommand::kEdit:
            edits.Typing();
            EditSheet(prog, cells);
            edits.Save();
            break;
          case SheetCommand::kLeave:
            leave_view = true;
            break;
        }
      } catch (const QuiltoError& e) {
        const Resume resume = ErrorTrap(prog, e.code());
        if (resume != steps.draw_without_file) leave = NextFor(resume);
        start = false;  // drawn with the cells as they are: empty when the file is missing
      }
      // Text that could not be saved stays on screen: it is not read over from the file, and
      // whatever leaves it behind settles it first.
      if (edits.pending()) start = false;
      if ((leave_view || leave) && edits.Leave()) return leave ? *leave : steps.leave(prog);
    }
  } catch (const DisplayClosed&) {
    edits.SaveOnClose();  // the display went away: save as leaving the editor would
    throw;
  }
}

}  // namespace quilto
