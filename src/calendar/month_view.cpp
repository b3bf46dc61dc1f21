// The month view's loop: Start prepares the month and loads its notes, Show draws it, overlays
// the notes, waits for one input and acts on it. Every action that stays in the view goes back
// to Start, so the month is recomputed, reloaded and redrawn each time.
#include "calendar/month_view.h"

#include <algorithm>
#include <cctype>
#include <cstddef>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "base/errors.h"
#include "base/record_file.h"
#include "calendar/calendar_math.h"
#include "calendar/sheet_view.h"
#include "console/input.h"
#include "console/keys.h"
#include "console/pointer.h"
#include "program/program.h"
#include "program/trap.h"
#include "program/unsaved_edits.h"
#include "store/calendar_names.h"
#include "store/month_notes.h"

namespace quilto {

namespace {

constexpr int kNotesFile = 1;

void SaveNotes(Program& prog, struct MonthState& s);

struct MonthState {
  explicit MonthState(Program& prog) : edits(prog, [this, &prog] { SaveNotes(prog, *this); }) {}
  Sheet cells;              // MonthCells: the notes, rows 0..ScreenRows, columns 0..79
  CellDayTable cell_day{};  // CellDay
  std::string file_name;    // MonthFileName
  // The notes file as read, in its own layout: a file written on the other screen height keeps
  // it, so a save puts the cells shown here back in their places and writes every other cell
  // unchanged. No cells until a file was read.
  MonthNotes file;
  UnsavedEdits edits;  // what was typed in `cells` and is not in the file yet
};

// Calls visit(index, row) for each row of the file's note area that shows here: its 0-based
// index in the file and the screen row it shows on.
template <typename Visit>
void ForEachShownRow(const Program& prog, const MonthNotes& file, Visit visit) {
  const MonthGrid here = prog.month.Grid();
  const MonthGrid there = NotesGrid(file.rows, prog.month.WeekCount);
  for (int index = 0; index < there.NoteRows(); ++index) {
    const int row = there.NoteTop + index;
    const int shown = file.rows == prog.ScreenRows ? row : MapNoteRow(there, here, row);
    if (shown != 0) visit(index, shown);
  }
}

// What one step decided: go to Start, go to Show, or leave the view.
struct Step {
  enum class To { kStart, kShow, kLeave } to = To::kStart;
  Next next = Next::kDesktop;
  static Step Start() { return {}; }
  static Step Show() { return {To::kShow, Next::kDesktop}; }
  static Step Leave(Next next) { return {To::kLeave, next}; }
};

// What the wait handed back.
struct Input {
  std::string key;
  std::string click_char;
  int row = 0, col = 0;
  int esc_flag = 0;
  bool LeftClick() const { return key.empty() && esc_flag != 1; }
};

Input Wait(Program& prog) {
  const KeyOrClick in = WaitKeyOrClick(prog.con());
  return Input{in.key, in.click_char, in.at.row, in.at.col, in.esc_flag};
}

// A failure goes to the trap; a missing notes file comes back to Show, anything else leaves.
Step Trap(Program& prog, const QuiltoError& e) {
  Resume resume = ErrorTrap(prog, e.code());
  if (resume == Resume::kMonthShow) return Step::Show();
  return Step::Leave(NextFor(resume));
}

void CreateTables(Program& prog, MonthState& s) {
  // The sheet of the last month is emptied rather than made again: paging is the commonest
  // key here, and its strings keep their storage for the next month's notes.
  if (s.cells.size() == static_cast<std::size_t>(prog.ScreenRows) + 1) {
    for (auto& row : s.cells)
      for (auto& cell : row) cell.clear();
  } else {
    s.cells = MakeSheet(prog.ScreenRows, 79);
  }
  s.file = MonthNotes{};
  s.cell_day = {};
  // Emptied in place too: the print image is made again for every month shown.
  prog.ScreenLines.resize(51);
  for (std::string& line : prog.ScreenLines) line.clear();
}

// Start steps 3-8: the notes file replaces ViewMonth and ViewYear with its own first line.
void ReadNotes(Program& prog, MonthState& s) {
  prog.ErrorTag = TrapTag::kDate1;
  s.file_name = MonthFileName(prog);
  MonthNotes file = ReadMonthNotes(prog.files, kNotesFile, s.file_name, prog.month.WeekCount);
  // A month number outside the name table would index past it on the next PrepareMonth, and a
  // year outside the calendar would name the file after no month at all.
  if (file.month < 1 || file.month > 12 || file.year < 1899 || file.year > 2099) {
    throw QuiltoError(kSubscriptOutOfRange);
  }
  prog.ViewMonth = file.month;
  prog.ViewYear = file.year;
  s.file = std::move(file);
  ForEachShownRow(prog, s.file, [&](int index, int row) {
    std::copy_n(s.file.Row(index), kNoteColumns, s.cells[row].begin() + kNoteLeftCol);
  });
}

Step Start(Program& prog, MonthState& s) {
  Console& con = prog.con();
  CreateTables(prog, s);
  PrepareMonth(prog, con.DateText());
  try {
    ReadNotes(prog, s);
  } catch (const QuiltoError& e) {
    return Trap(prog, e);
  }
  return Step::Show();
}

void OverlayNotes(Program& prog, const MonthState& s) {
  Console& con = prog.con();
  con.SetColors(prog.colors.TextColor, prog.colors.BackColor);
  std::string run;
  for (int row = prog.month.NoteTop; row <= prog.month.NoteBottom; ++row) {
    std::string& line = prog.ScreenLines[row - prog.month.GridTop + 1];
    // Each run of filled cells goes to the screen in one write.
    for (int col = prog.month.NoteLeft; col <= prog.month.NoteRight; ++col) {
      const int first = col;
      run.clear();
      for (; col <= prog.month.NoteRight && !s.cells[row][col].empty(); ++col) {
        // A hand-edited cell may hold more than one character: only the first is shown.
        run += s.cells[row][col][0];
      }
      if (run.empty()) continue;
      con.PlaceCursor(row, first, 0);
      con.WriteText(run);
      if (line.size() < static_cast<std::size_t>(col - 1)) line.resize(col - 1, ' ');
      line.replace(first - 1, run.size(), run);
    }
  }
}

void PrintMonth(Program& prog) {
  Console& con = prog.con();
  for (int i = 1; i <= prog.ScreenRows; ++i) con.PrinterWrite(prog.ScreenLines[i], true);
  con.PrinterWrite("\x0c", true);
}

// PgUp / PgDn: one month back or on; leaving the supported years leaves the view.
Step ChangeMonth(Program& prog, int delta) {
  prog.ViewMonth += delta;
  if (prog.ViewMonth < 1) {
    prog.ViewMonth = 12;
    --prog.ViewYear;
  } else if (prog.ViewMonth > 12) {
    prog.ViewMonth = 1;
    ++prog.ViewYear;
  }
  if (prog.ViewYear < 1899 || prog.ViewYear > 2099) return Step::Leave(Next::kDesktop);
  return Step::Start();
}

Step OpenPlanner(Program& prog, const std::string& weekday_name, int day) {
  SelectDay(prog, weekday_name, prog.ViewMonth, day, prog.ViewYear);
  prog.ReturnToMonth = 1;
  return Step::Leave(Next::kPlanner);
}

// A first key "0".."3" and a second key or click make a day number. Numbers that name no day
// of the month show the month again.
Step TypedDaySelection(Program& prog, const std::string& first_key) {
  Input second = Wait(prog);
  if (second.esc_flag == 1) return Step::Start();
  const int number = LeadingNumber(first_key + second.key);
  if (number < 1 || number > prog.month.MonthDays) return Step::Start();
  for (int w = 1; w <= prog.month.WeekCount; ++w)
    for (int c = 1; c <= 7; ++c)
      if (prog.month.DayGrid[7 * (w - 1) + c] == number)
        return OpenPlanner(prog, prog.WeekdayNames[c], number);
  return Step::Start();
}

// The last line of a week row, in the last two columns of a cell, where its number stands.
bool OnDayNumber(Program& prog, const Input& in) {
  const int line = in.row - prog.month.NoteTop + 2;
  const int col = in.col - prog.month.NoteLeft;
  return line % (prog.month.CellHeight + 1) == 0 &&
         ((col + 2) % prog.month.CellWidth == 0 || (col + 3) % prog.month.CellWidth == 0);
}

Step ClickedDaySelection(Program& prog, const MonthState& s, const Input& in) {
  const int w = (in.row - prog.month.NoteTop + 2) / (prog.month.CellHeight + 1);
  const int c = in.col / 11;
  if (w < 1 || w > 7 || c < 1 || c > 7 || s.cell_day[w][c] == 0) return Step::Start();
  return OpenPlanner(prog, prog.WeekdayNames[c], s.cell_day[w][c]);
}

// Writes every note cell; the file is deleted again when no cell holds anything.
// A file written on the other height is written for that height again, with the cells shown
// here put back in their places.
void SaveNotes(Program& prog, MonthState& s) {
  prog.ErrorTag = TrapTag::kDate2;
  s.file_name = MonthFileName(prog);
  if (s.file.cells.empty()) {
    s.file.rows = prog.ScreenRows;
    s.file.cells.resize(prog.month.Grid().NoteRows() * kNoteColumns);
  }
  s.file.month = prog.ViewMonth;
  s.file.year = prog.ViewYear;
  ForEachShownRow(prog, s.file, [&](int index, int row) {
    std::copy_n(s.cells[row].begin() + kNoteLeftCol, kNoteColumns,
                s.file.cells.begin() + index * kNoteColumns);
  });
  WriteMonthNotes(prog.files, kNotesFile, s.file_name, s.file);
}

Step EditAndSave(Program& prog, MonthState& s) {
  Console& con = prog.con();
  s.edits.Typing();
  EditGrid(con, prog.month.NoteTop, prog.month.NoteBottom, prog.month.NoteLeft,
           prog.month.NoteRight, kMonthMode, s.cells,
           GridContext{prog.ScreenRows, prog.colors.TextColor, prog.colors.BackColor});
  // A failed save is reported and the month shown again with the notes as typed.
  return s.edits.Save() ? Step::Start() : Step::Show();
}

Step ActOn(Program& prog, MonthState& s, const Input& in) {
  const std::string key =
      in.key.size() == 1
          ? std::string(1, static_cast<char>(std::toupper(static_cast<unsigned char>(in.key[0]))))
          : in.key;
  const char scan = keys::IsExtended(in.key) ? keys::Scan(in.key) : 0;
  const bool click = in.key.empty() && in.esc_flag == 0;
  if (key == "P") {
    PrintMonth(prog);
    // Notes that could not be saved stay on screen rather than being read over from the file.
    return s.edits.pending() ? Step::Show() : Step::Start();
  }
  if (scan == keys::kPgUp || (click && in.row == 1)) return ChangeMonth(prog, -1);
  if (scan == keys::kPgDn || (click && in.row == prog.ScreenRows)) return ChangeMonth(prog, +1);
  if (key == "0" || key == "1" || key == "2" || key == "3") return TypedDaySelection(prog, in.key);
  if (in.LeftClick() && OnDayNumber(prog, in)) return ClickedDaySelection(prog, s, in);
  if (key == std::string(1, keys::kEnter) || in.LeftClick()) return EditAndSave(prog, s);
  return Step::Leave(Next::kDesktop);
}

Step Show(Program& prog, MonthState& s) {
  Console& con = prog.con();
  const int month = prog.ViewMonth, year = prog.ViewYear;
  Step step = Step::Show();
  try {
    DrawMonth(prog, s.cell_day);
    OverlayNotes(prog, s);
    ShowMouse(con);
    con.SetColors(prog.colors.FrameColor, prog.colors.BackColor);
    step = ActOn(prog, s, Wait(prog));
  } catch (const QuiltoError& e) {
    step = Trap(prog, e);
  }
  // Whatever leaves the notes behind settles them first; staying shows this month again.
  if (step.to != Step::To::kShow && !s.edits.Leave()) {
    prog.ViewMonth = month;
    prog.ViewYear = year;
    return Step::Show();
  }
  return step;
}

}  // namespace

Next MonthView(Program& prog, Next entry) {
  Console& con = prog.con();
  MonthState s(prog);
  Step step = Step::Start();
  if (entry == Next::kMonthShow) {
    // Straight to Show with empty notes, the month values describing ViewMonth again.
    CreateTables(prog, s);
    PrepareMonth(prog, con.DateText());
    step = Step::Show();
  }
  try {
    for (;;) {
      switch (step.to) {
        case Step::To::kStart:
          step = Start(prog, s);
          break;
        case Step::To::kShow:
          step = Show(prog, s);
          break;
        case Step::To::kLeave:
          return step.next;
      }
    }
  } catch (const DisplayClosed&) {
    s.edits.SaveOnClose();  // the display went away: save as leaving would
    throw;
  }
}

}  // namespace quilto
