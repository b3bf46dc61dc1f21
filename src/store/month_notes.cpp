#include "store/month_notes.h"

#include <span>

#include "base/errors.h"

namespace quilto {

namespace {

// The notes that follow the first line, once it has been read.
void ReadCells(RecordFiles& files, int number, int week_count, MonthNotes& notes) {
  // Lines, not items, tell the heights apart: a typed comma makes a line of two items.
  const int lines = files.LinesLeft(number);
  for (int rows : {50, 43}) {
    const MonthGrid grid = NotesGrid(rows, week_count);
    const int needed = grid.NoteRows() * kNoteColumns;
    if (lines != needed) continue;
    notes.rows = rows;
    notes.cells.resize(needed);
    files.ReadItemTexts(number, notes.cells);
    files.CloseFile(number);
    return;
  }
  files.CloseFile(number);
  const int tall = NotesGrid(50, week_count).NoteRows() * kNoteColumns;
  const int short_ = NotesGrid(43, week_count).NoteRows() * kNoteColumns;
  throw FileFormatError(kInputPastEnd, lines + 1,
                        "has " + std::to_string(lines) + " note lines, not " +
                            std::to_string(tall) + " (50 rows) or " + std::to_string(short_) +
                            " (43 rows)");
}

void ReadOpenNotes(RecordFiles& files, int number, int week_count, MonthNotes& into) {
  MonthNotes notes;
  try {
    notes.month = files.ReadItemInt(number);
    notes.year = files.ReadItemInt(number);
  } catch (const QuiltoError& e) {
    files.CloseFile(number);
    throw FileFormatError(e.code(), 1, "is not a month notes file: its first line is incomplete");
  }
  ReadCells(files, number, week_count, notes);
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
  if (!any) files.DeleteFile(name);
}

}  // namespace quilto
