#include "store/hour_sheet.h"

#include "base/errors.h"

namespace quilto {

namespace {

[[noreturn]] void FailLineCount(int lines) {
  throw FileFormatError(kInputPastEnd, lines,
                        "has " + std::to_string(lines) + " lines, not " +
                            std::to_string(kTallFileRows * kSheetColumns) + " (50 rows) or " +
                            std::to_string(kShortFileRows * kSheetColumns) + " (43 rows)");
}

void ReadOpenSheet(RecordFiles& files, int number, HourSheet& into) {
  // Lines, not items, tell the heights apart: a typed comma makes a line of two items.
  const int lines = files.LinesLeft(number);
  const int rows = SheetFileRows(static_cast<std::size_t>(lines));
  if (rows == 0) {
    files.CloseFile(number);
    FailLineCount(lines);
  }
  into.rows = rows;
  into.cells.resize(static_cast<std::size_t>(rows) * kSheetColumns);
  files.ReadItemTexts(number, into.cells);
  files.CloseFile(number);
}

}  // namespace

HourSheet EmptyHourSheet(int rows) {
  HourSheet sheet;
  sheet.rows = rows;
  sheet.cells.resize(static_cast<std::size_t>(rows) * kSheetColumns);
  return sheet;
}

int SheetFileRows(std::size_t lines) {
  if (lines == kTallFileRows * kSheetColumns) return kTallFileRows;
  if (lines == kShortFileRows * kSheetColumns) return kShortFileRows;
  return 0;
}

int HourRowOf(int rows, int row) {
  if (rows == kTallFileRows) {
    // Groups of five rows from row 5: half line, hour, half line, hour, rule.
    if (row < 5) return 0;
    const int group = (row - 5) / 5;
    return 2 * group + ((row - 5) % 5 <= 2 ? 1 : 2);
  }
  // Groups of four rows from row 6: hour, half line, hour, rule.
  if (row < 6) return 0;
  const int group = (row - 6) / 4;
  return 2 * group + ((row - 6) % 4 <= 1 ? 1 : 2);
}

HourRowLines LinesOfHourRow(int rows, int hour_row) {
  HourRowLines lines;
  for (int row = 1; row <= rows; ++row) {
    if (HourRowOf(rows, row) != hour_row) continue;
    const bool rule = rows == kTallFileRows ? (row - 5) % 5 == 4 : (row - 6) % 4 == 3;
    if (rule) {
      lines.rule = row;
    } else {
      lines.text_rows.push_back(row);
    }
  }
  return lines;
}

int SheetRowOnHeight(int from_rows, int to_rows, int row) {
  if (from_rows == to_rows) return row;
  // The 50-row form: heading lines on rows 1..4, then bands of five rows from row 5 (half line,
  // hour, half line, hour, rule). The 43-row form: the same heading a row lower, on rows 2..5,
  // then bands of four rows from row 6 (hour, half line, hour, rule).
  if (from_rows == kTallFileRows) {
    if (row < 5) return row + 1;
    const int band = (row - 5) / 5, part = (row - 5) % 5;
    return part == 0 ? 0 : 6 + 4 * band + part - 1;
  }
  if (row < 2) return 0;
  if (row < 6) return row - 1;
  const int band = (row - 6) / 4, part = (row - 6) % 4;
  return 6 + 5 * band + part;
}

HourSheet ReadHourSheet(RecordFiles& files, int number, const std::string& name) {
  files.OpenInput(name, number);
  HourSheet sheet;
  ReadOpenSheet(files, number, sheet);
  return sheet;
}

bool ReadHourSheetIfPresent(RecordFiles& files, int number, const std::string& name,
                            HourSheet& into) {
  if (!files.OpenInputIfPresent(name, number)) return false;
  ReadOpenSheet(files, number, into);
  return true;
}

bool ReadHourSheetTextIfPresent(RecordFiles& files, int number, const std::string& name,
                                HourSheetText& into) {
  if (!files.OpenInputIfPresent(name, number)) return false;
  into.cells.clear();
  if (files.ReadLineChars(number, into.cells)) {
    files.CloseFile(number);
    const int rows = SheetFileRows(into.cells.size());
    if (rows == 0) FailLineCount(static_cast<int>(into.cells.size()));
    into.rows = rows;
    return true;
  }
  HourSheet sheet;
  ReadOpenSheet(files, number, sheet);
  into.rows = sheet.rows;
  for (const std::string& cell : sheet.cells) into.cells.push_back(cell.empty() ? ' ' : cell[0]);
  return true;
}

void WriteHourSheet(RecordFiles& files, int number, const std::string& name,
                    const HourSheet& sheet) {
  bool any = false;
  files.OpenOutput(name, number);
  for (const std::string& cell : sheet.cells) {
    if (!cell.empty()) any = true;
    files.WriteItem(number, cell, Separator::kLineEnd);
  }
  files.CloseFile(number);
  if (!any) files.DeleteFile(name);
}

}  // namespace quilto
