#pragma once
// A planner day (e.g. WED0312.cal) and the weekly schedule (week.cal) share one file form: one
// line per cell of the hour form's rows 1..48 (written on the 50-row screen) or 1..40 (on the
// 43-row screen), columns 10..78, row by row. Which height it was is told by the number of lines.
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "base/record_file.h"

namespace quilto {

inline constexpr int kTallFileRows = 48;
inline constexpr int kShortFileRows = 40;
inline constexpr int kSheetLeftCol = 10;
inline constexpr int kSheetRightCol = 78;
inline constexpr int kSheetColumns = kSheetRightCol - kSheetLeftCol + 1;
inline constexpr int kHourRows = 18;
// The weekly schedule's sheet holds five day columns, Monday to Friday, of 13 columns each with
// a divider column between them.
inline constexpr int kScheduleDayColumns = 13;
// Where weekday `weekday` (1 Monday .. 5 Friday) starts within a sheet row.
constexpr int ScheduleDayOffset(int weekday) { return (weekday - 1) * (kScheduleDayColumns + 1); }

// Invariant: cells holds rows * kSheetColumns items, row 1 first; "" is an empty cell.
struct HourSheet {
  int rows = kTallFileRows;
  std::vector<std::string> cells;
  // The cell at form row 1..rows and screen column 10..78.
  std::string& At(int row, int col) {
    return cells[(row - 1) * kSheetColumns + (col - kSheetLeftCol)];
  }
  const std::string& At(int row, int col) const {
    return cells[(row - 1) * kSheetColumns + (col - kSheetLeftCol)];
  }
};
using PlannerDay = HourSheet;
using WeekSchedule = HourSheet;

// A sheet's cells as characters, row by row: each cell's first character, a blank for an empty
// one. What readers of the text need, without a string per cell.
struct HourSheetText {
  int rows = kTallFileRows;
  std::string cells;  // rows * kSheetColumns characters
  // The 69 cells of form row 1..rows.
  std::string_view Row(int row) const {
    return std::string_view(cells).substr((row - 1) * kSheetColumns, kSheetColumns);
  }
};

// An empty sheet for a screen of `rows` form rows (48 or 40).
HourSheet EmptyHourSheet(int rows);
// The rows a file of `lines` cell lines was written with (48 or 40), 0 for any other count.
int SheetFileRows(std::size_t lines);
// Which hour row (1..18) a form row of a sheet of `rows` rows belongs to: the hour's own line,
// the half line beside it and the rule under its group; 0 for the rows above the first hour.
int HourRowOf(int rows, int row);
// The form rows of hour row `hour_row` (1..18) on a sheet of `rows` rows: the lines its text is
// written on, in order, and the rule under its band, which one may type on too (0 for the
// first hour of a band, and for the last band, whose rule is the form's frame).
struct HourRowLines {
  std::vector<int> text_rows;
  int rule = 0;
};
HourRowLines LinesOfHourRow(int rows, int hour_row);

// The row of a sheet of `to_rows` rows (48 or 40) that shows row `row` of a sheet of `from_rows`
// rows: the same line of the heading, or the same part (hour line, half line, rule) of the same
// hour band. 0 when the other height has no such row: the half line above each band's first
// hour on the 50-row screen, the row above the form on the 43-row screen.
int SheetRowOnHeight(int from_rows, int to_rows, int row);

// Reads a sheet file as `number` and closes it. Throws QuiltoError: 53 when it does not exist,
// 62 (a FileFormatError) when its count of lines fits neither screen height.
HourSheet ReadHourSheet(RecordFiles& files, int number, const std::string& name);
// The same, but a missing file is no error: false, and `into` is left alone.
bool ReadHourSheetIfPresent(RecordFiles& files, int number, const std::string& name,
                            HourSheet& into);
// ReadHourSheetIfPresent for the characters of the cells alone.
bool ReadHourSheetTextIfPresent(RecordFiles& files, int number, const std::string& name,
                                HourSheetText& into);
// Writes the sheet as `number` and closes it; deletes the file instead when every cell is empty.
// A failed write leaves the old file whole.
void WriteHourSheet(RecordFiles& files, int number, const std::string& name,
                    const HourSheet& sheet);

}  // namespace quilto
