/*
 * Reads and writes a month's notes file: a header of month and year, then one item per cell of the
 * note area, row by row. Each reader opens the file by number, reads the header, matches the count
 * of remaining lines against the 50-row and 43-row grids to learn the height, reads exactly that
 * many cells and closes. Every error path closes the file before it throws a FileFormatError.
 * NoteRunFrom measures one run of note text across the borders between day cells.
 */
#include "store/month_notes.h"

#include <algorithm>
#include <span>

#include "base/errors.h"

namespace quilto {

namespace {

// The height a file of `lines` note lines was written on; throws for any other count.
int NotesRows(RecordFiles& files, int number, int lines, int week_count) {
  // Each expected count is the grid's NoteRows times the 76 columns 3..78; 50 is tried first, so
  // it wins if both heights give the same count.
  for (int rows : {50, 43}) {
    if (lines == NotesGrid(rows, week_count).NoteRows() * kNoteColumns) return rows;
  }
  // Closed before the throw so the error does not leave the file open under this number.
  files.CloseFile(number);
  const int tall = NotesGrid(50, week_count).NoteRows() * kNoteColumns;
  const int short_ = NotesGrid(43, week_count).NoteRows() * kNoteColumns;
  // The line named is lines + 1, the file's last line once the header is counted.
  throw FileFormatError(kInputPastEnd, lines + 1,
                        "has " + std::to_string(lines) + " note lines, not " +
                            std::to_string(tall) + " (50 rows) or " + std::to_string(short_) +
                            " (43 rows)");
}

// The first line: the month and the year.
void ReadHeader(RecordFiles& files, int number, int& month, int& year) {
  try {
    month = files.ReadItemInt(number);
    year = files.ReadItemInt(number);
  } catch (const QuiltoError& e) {
    files.CloseFile(number);
    throw FileFormatError(e.code(), 1, "is not a month notes file: its first line is incomplete");
  }
}

void ReadOpenNotes(RecordFiles& files, int number, int week_count, MonthNotes& into) {
  // Filled in a local and moved into `into` only at the end, so any throw on the way leaves `into`
  // untouched.
  MonthNotes notes;
  ReadHeader(files, number, notes.month, notes.year);
  // Lines, not items, tell the heights apart: a typed comma makes a line of two items.
  notes.rows = NotesRows(files, number, files.LinesLeft(number), week_count);
  // Sized to the count NotesRows has just matched, which keeps the MonthNotes invariant on cells.
  notes.cells.resize(NotesGrid(notes.rows, week_count).NoteRows() * kNoteColumns);
  files.ReadItemTexts(number, notes.cells);
  files.CloseFile(number);
  into = std::move(notes);
}

}  // namespace

MonthNotes ReadMonthNotes(RecordFiles& files, int number, const std::string& name, int week_count) {
  files.OpenInput(name, number);
  MonthNotes notes;
  ReadOpenNotes(files, number, week_count, notes);
  return notes;
}

bool ReadMonthNotesIfPresent(RecordFiles& files, int number, const std::string& name,
                             int week_count, MonthNotes& into) {
  if (!files.OpenInputIfPresent(name, number)) return false;
  ReadOpenNotes(files, number, week_count, into);
  return true;
}

bool ReadMonthNotesTextIfPresent(RecordFiles& files, int number, const std::string& name,
                                 int week_count, MonthNotesText& into) {
  if (!files.OpenInputIfPresent(name, number)) return false;
  // Unlike ReadOpenNotes, month and year go straight into `into`, and its cells are cleared before
  // the count is checked.
  ReadHeader(files, number, into.month, into.year);
  into.cells.clear();
  // The number of characters ReadLineChars returned stands for the number of lines, one per cell.
  if (files.ReadLineChars(number, into.cells)) {
    into.rows = NotesRows(files, number, static_cast<int>(into.cells.size()), week_count);
    files.CloseFile(number);
    return true;
  }
  // When ReadLineChars reports false, the full item read of ReadOpenNotes is used and then reduced
  // to characters.
  MonthNotes notes;
  notes.month = into.month;
  notes.year = into.year;
  notes.rows = NotesRows(files, number, files.LinesLeft(number), week_count);
  notes.cells.resize(NotesGrid(notes.rows, week_count).NoteRows() * kNoteColumns);
  files.ReadItemTexts(number, notes.cells);
  files.CloseFile(number);
  into.rows = notes.rows;
  // An empty cell becomes a blank, and any other cell its first character.
  for (const std::string& cell : notes.cells) into.cells.push_back(cell.empty() ? ' ' : cell[0]);
  return true;
}

void WriteMonthNotes(RecordFiles& files, int number, const std::string& name,
                     const MonthNotes& notes) {
  files.OpenOutput(name, number);
  files.WriteItem(number, notes.month, Separator::kZone);
  files.WriteItem(number, notes.year, Separator::kLineEnd);
  bool any = false;
  for (const std::string& cell : notes.cells) {
    if (!cell.empty()) any = true;
    files.WriteItem(number, cell, Separator::kLineEnd);
  }
  files.CloseFile(number);
  // The file is written in full and closed first, so a sheet with no text ends with no file at all
  // rather than a file of empty lines.
  if (!any) files.DeleteFile(name);
}

// Walks right from `cell` while the border column after each cell holds a character. Stops at cell
// 7 or at a border past the row's end, with width capped at the row. Example: from cell 2 with a
// character at border 21 and a blank at 32, left is 11, last_cell is 3 and width is 33 - 11 = 22.
NoteRun NoteRunFrom(std::string_view row, int cell) {
  NoteRun run;
  run.first_cell = cell;
  run.left = kNoteCellPitch * (cell - 1);
  for (;; ++cell) {
    const int left = kNoteCellPitch * (cell - 1);
    run.last_cell = cell;
    run.width = std::min(left + kNoteCellPitch, kNoteColumns) - run.left;
    const int border = left + kNoteCellColumns;
    if (cell == 7 || border >= kNoteColumns || row[border] == ' ') break;
  }
  return run;
}

}  // namespace quilto
