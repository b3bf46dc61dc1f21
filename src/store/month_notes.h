#pragma once
// A month's notes file (e.g. MAR97.cal): the month and year on the first line, then one line per
// cell of the month view's note area (rows NoteTop..NoteBottom, columns 3..78) of the screen
// height it was written on. Which height that was is told by the number of lines.
#include <string>
#include <string_view>
#include <vector>

#include "base/record_file.h"
#include "store/month_layout.h"

namespace quilto {

inline constexpr int kNoteLeftCol = 3;
inline constexpr int kNoteRightCol = 78;
inline constexpr int kNoteColumns = kNoteRightCol - kNoteLeftCol + 1;

// Invariant: cells holds grid.NoteRows() * kNoteColumns items in file order (row by row) for the
// grid of `rows`; an empty string is an empty cell.
struct MonthNotes {
  int month = 1;
  int year = 2000;
  int rows = 50;  // the screen height the file was written on: 50 or 43
  std::vector<std::string> cells;
  // The cells of one note row (0-based within the note area).
  const std::string* Row(int index) const { return cells.data() + index * kNoteColumns; }
};

// A notes file's cells as characters, row by row: each cell's first character, a blank for an
// empty one. What readers of the text need, without a string per cell.
struct MonthNotesText {
  int month = 1;
  int year = 2000;
  int rows = 50;
  std::string cells;
  std::string_view Row(int index) const {
    return std::string_view(cells).substr(index * kNoteColumns, kNoteColumns);
  }
};

// A note row's day cells are 11 characters apart: 10 of text and the border column after them.
// Text typed over a border runs on into the next cell while the border holds a character, and
// the whole run belongs to the day whose cell it started in, as the screen shows it.
inline constexpr int kNoteCellPitch = 11;
inline constexpr int kNoteCellColumns = 10;
struct NoteRun {
  int first_cell = 1;  // 1..7
  int last_cell = 1;
  int left = 0;   // index of its first character in the row
  int width = 0;  // its characters, the borders it runs over included
};
// The run that starts at `cell` (1..7) of a note row of kNoteColumns characters.
NoteRun NoteRunFrom(std::string_view row, int cell);
// Whether the text of `cell` goes on from the cell to its left (the border between holds a
// character), so that it is that day's and not this one's.
inline bool ContinuesRun(std::string_view row, int cell) {
  return cell > 1 && row[kNoteCellPitch * (cell - 1) - 1] != ' ';
}

// The grid a month of `week_count` weeks has on a screen of `rows` rows.
inline MonthGrid NotesGrid(int rows, int week_count) { return MonthGridFor(rows, week_count); }

// Reads a notes file as `number`, laid out for a month of `week_count` weeks, and closes it.
// Throws QuiltoError: 53 when it does not exist, 62 (a FileFormatError naming the line) when
// the first line is incomplete or the count of lines fits neither screen height. The month and
// year are returned as written, unchecked.
MonthNotes ReadMonthNotes(RecordFiles& files, int number, const std::string& name, int week_count);
// The same, but a missing file is no error: false, and `into` is left alone.
bool ReadMonthNotesIfPresent(RecordFiles& files, int number, const std::string& name,
                             int week_count, MonthNotes& into);
// ReadMonthNotesIfPresent for the characters of the cells alone.
bool ReadMonthNotesTextIfPresent(RecordFiles& files, int number, const std::string& name,
                                 int week_count, MonthNotesText& into);
// Writes the notes as `number` and closes the file; deletes the file instead when every cell
// is empty. A failed write leaves the old file whole.
void WriteMonthNotes(RecordFiles& files, int number, const std::string& name,
                     const MonthNotes& notes);

}  // namespace quilto
