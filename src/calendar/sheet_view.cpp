#include "calendar/sheet_view.h"

#include <algorithm>

#include "console/errors.h"
#include "console/keys.h"
#include "console/pointer.h"
#include "console/record_file.h"
#include "shell/state.h"

namespace quilto {

namespace {

constexpr int kTallRows = 50;
constexpr int kFormWidth = 79;
constexpr int kHourGroups = 9;
constexpr int kPrintImageLast = 50;

bool TallScreen() { return app.ScreenRows == kTallRows; }

std::string HourLine(const std::string& label, const std::string& inner) {
  return std::string(" ") + glyph::kDoubleVertical + label + " " + glyph::kDoubleVertical + inner +
         glyph::kDoubleVertical;
}

std::string HalfLine(const std::string& inner) {
  return std::string(" ") + glyph::kDoubleVertical + std::string(6, ' ') + glyph::kDoubleVertical + inner +
         glyph::kDoubleVertical;
}

std::string RuleLine(const std::string& inner) {
  return std::string(" ") + glyph::kSingleTeeLeft + std::string(6, glyph::kSingleHorizontal) + glyph::kDoubleBarCross +
         inner + glyph::kSingleTeeRight;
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

std::vector<std::string> BuildSheetForm(const SheetFormParts& parts, int screen_rows) {
  const bool tall = screen_rows == kTallRows;
  std::vector<std::string> lines(1);
  std::string heading = parts.heading;
  if (static_cast<int>(heading.size()) < kFormWidth) heading.resize(kFormWidth, ' ');
  lines.push_back(heading);
  lines.push_back(std::string(8, ' ') + glyph::kDoubleTopLeft + parts.top_inner +
                  glyph::kDoubleTopRight);
  lines.push_back(std::string(8, ' ') + glyph::kDoubleVertical + parts.head_inner + glyph::kDoubleVertical);
  lines.push_back(std::string(" ") + glyph::kDoubleTopLeft + std::string(6, glyph::kDoubleHorizontal) +
                  glyph::kDoubleCross + parts.grid_inner + glyph::kDoubleTeeRight);
  for (int k = 0; k < kHourGroups; ++k) {
    // The tall screen has room for a half line above each group's first hour as well.
    if (tall) lines.push_back(HalfLine(parts.blank_inner));
    lines.push_back(HourLine(app.PlannerHourLabels[2 * k + 1], parts.blank_inner));
    lines.push_back(HalfLine(parts.blank_inner));
    lines.push_back(HourLine(app.PlannerHourLabels[2 * k + 2], parts.blank_inner));
    lines.push_back(k == kHourGroups - 1 ? BottomLine(parts.bottom_inner)
                                         : RuleLine(parts.rule_inner));
  }
  return lines;
}

int SheetFormRow(int line) { return TallScreen() ? line : line + 1; }
int SheetFormLine(int row) { return TallScreen() ? row : row - 1; }

void DrawSheetForm(Console& con, const std::vector<std::string>& form, const Sheet& cells) {
  const auto& colors = app.colors;
  SetScreenRows(con, app.ScreenRows);
  con.SetTextWindow(1, app.ScreenRows);
  con.SetColors(colors.FrameColor, colors.BackColor);
  con.ClearScreen();

  app.ScreenLines.assign(kPrintImageLast + 1, "");
  for (int line = 1; line < static_cast<int>(form.size()) && line <= kPrintImageLast; ++line) {
    app.ScreenLines[line] = form[line];
    const int row = SheetFormRow(line);
    if (row > app.ScreenRows) break;
    con.PlaceCursor(row, 1, 0);
    con.WriteText(form[line]);
  }

  con.SetColors(colors.TextColor, colors.BackColor);
  for (int row = 1; row <= app.SheetBottomRow && row < static_cast<int>(cells.size()); ++row) {
    for (int col = app.SheetLeftCol; col <= app.SheetRightCol; ++col) {
      const std::string& text = cells[row][col];
      if (text.empty()) continue;
      con.PlaceCursor(row, col, 0);
      con.WriteText(text.substr(0, 1));
      // A row above the form (row 1 of a file written on the tall screen) is shown, not printed.
      const int line = SheetFormLine(row);
      if (line >= 1) OverlayLine(app.ScreenLines[line], col, text);
    }
  }
  con.SetColors(colors.FrameColor, colors.BackColor);
}

Sheet MakeViewSheet() { return MakeSheet(app.ScreenRows, 79); }

void ReadSheetFile(const std::string& name, Sheet& cells) {
  files.OpenInput(name, 1);
  for (int row = 1; row <= app.SheetBottomRow; ++row) {
    for (int col = app.SheetLeftCol; col <= app.SheetRightCol; ++col) {
      cells[row][col] = files.ReadItemText(1);
    }
  }
  files.CloseFile(1);
}

void SaveSheetFile(const std::string& name, const Sheet& cells) {
  bool any_text = false;
  files.OpenOutput(name, 1);
  for (int row = 1; row <= app.SheetBottomRow; ++row) {
    for (int col = app.SheetLeftCol; col <= app.SheetRightCol; ++col) {
      const std::string& text = cells[row][col];
      if (!text.empty()) any_text = true;
      files.WriteItem(1, text, Separator::kLineEnd);
    }
  }
  files.CloseFile(1);
  if (!any_text) files.DeleteFile(name);
}

void PrintScreenLines(Console& con) {
  for (int i = 1; i <= app.ScreenRows; ++i) {
    const bool in_image = i < static_cast<int>(app.ScreenLines.size());
    con.PrinterWrite(in_image ? app.ScreenLines[i] : std::string(), true);
  }
  con.PrinterWrite("\x0c", true);
}

SheetCommand WaitSheetCommand(Console& con, int& click_row, int& click_col) {
  std::string click_char;
  std::string view_key;
  int esc_flag = 0;
  ShowMouse(con);
  WaitKeyOrClick(con, click_char, view_key, click_row, click_col, esc_flag);

  if (view_key == "P" || view_key == "p") return SheetCommand::kPrint;
  // A left click leaves the key text empty; Enter and a click both edit when the pointer is on
  // the sheet (without a pointer driver click_row is never written, so Enter always edits).
  const bool enter = view_key == std::string(1, keys::kEnter);
  if (view_key.empty() || enter) {
    return click_row <= app.SheetBottomRow ? SheetCommand::kEdit : SheetCommand::kLeave;
  }
  return SheetCommand::kLeave;
}

void EditSheet(Console& con, Sheet& cells) {
  int col_step = 1;
  int row_step = 1;
  EditGrid(con, app.SheetTopRow, app.SheetBottomRow, app.SheetLeftCol, app.SheetRightCol, col_step,
           row_step, kSheetMode, cells,
           GridContext{app.ScreenRows, app.colors.TextColor, app.colors.BackColor});
}

namespace {

void StartSheetView(const SheetViewSteps& steps, Sheet& cells) {
  cells = MakeViewSheet();
  app.ScreenLines.assign(kPrintImageLast + 1, "");
  app.ErrorTag = steps.error_tag;
}

// Saves the edited sheet. A failed save is always reported with the general message: under
// the view's tag a file-not-found would otherwise be taken for a day without a file, and the
// view would go on as if the edit had been kept.
bool SaveOrReport(Console& con, const std::string& name, const Sheet& cells) {
  try {
    SaveSheetFile(name, cells);
  } catch (const QuiltoError& e) {
    ShowGeneralMessage(con, e.code());
    return false;
  }
  return true;
}

}  // namespace

Next RunSheetView(Console& con, bool at_draw, const SheetViewSteps& steps) {
  Sheet cells;
  int click_row = 0;
  int click_col = 0;
  bool start = true;
  bool read_file = !at_draw;
  for (;;) {
    try {
      if (start) {
        StartSheetView(steps, cells);
        if (read_file) ReadSheetFile(steps.file_name, cells);
      }
      start = read_file = true;
      steps.draw(con, cells);
      switch (WaitSheetCommand(con, click_row, click_col)) {
        case SheetCommand::kPrint:
          PrintScreenLines(con);
          break;
        case SheetCommand::kEdit:
          EditSheet(con, cells);
          if (!SaveOrReport(con, steps.file_name, cells)) return Next::kDesktop;
          break;
        case SheetCommand::kLeave:
          return steps.leave();
      }
    } catch (const QuiltoError& e) {
      const Resume resume = ErrorTrap(con, e.code());
      if (resume != steps.draw_without_file) return NextFor(resume);
      start = false;  // drawn with the cells as they are: empty when the file is missing
    }
  }
}

}  // namespace quilto
