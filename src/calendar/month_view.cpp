// The month view's loop: Start prepares the month and loads its notes, Show draws it, overlays
// the notes, waits for one input and acts on it. Every action that stays in the view goes back
// to Start, so the month is recomputed, reloaded and redrawn each time.
#include "calendar/month_view.h"

#include <cctype>
#include <cstddef>
#include <string>

#include "calendar/calendar_math.h"
#include "console/errors.h"
#include "console/input.h"
#include "console/keys.h"
#include "console/pointer.h"
#include "console/record_file.h"
#include "shell/state.h"
#include "shell/trap.h"

namespace quilto {

namespace {

constexpr int kNotesFile = 1;

struct MonthState {
  Sheet cells;              // MonthCells: the notes, rows 0..ScreenRows, columns 0..79
  CellDayTable cell_day{};  // CellDay
  std::string file_name;    // MonthFileName
};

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

Input Wait(Console& con) {
  Input in;
  WaitKeyOrClick(con, in.click_char, in.key, in.row, in.col, in.esc_flag);
  return in;
}

// A failure goes to the trap; a missing notes file comes back to Show, anything else leaves.
Step Trap(Console& con, const QuiltoError& e) {
  Resume resume = ErrorTrap(con, e.code());
  if (resume == Resume::kMonthShow) return Step::Show();
  return Step::Leave(NextFor(resume));
}

void CreateTables(MonthState& s) {
  s.cells = MakeSheet(app.ScreenRows, 79);
  s.cell_day = {};
  app.ScreenLines.assign(51, std::string());
}

// Start steps 3-8: the notes file replaces ViewMonth and ViewYear with its own first line.
void ReadNotes(MonthState& s) {
  app.ErrorTag = "date1";
  s.file_name = MonthFileName();
  files.OpenInput(s.file_name, kNotesFile);
  const int month = files.ReadItemInt(kNotesFile);
  const int year = files.ReadItemInt(kNotesFile);
  // A month number outside the name table would index past it on the next PrepareMonth.
  if (month < 1 || month > 12) throw QuiltoError(kSubscriptOutOfRange);
  app.ViewMonth = month;
  app.ViewYear = year;
  for (int row = app.NoteTop; row <= app.NoteBottom; ++row)
    for (int col = app.NoteLeft; col <= app.NoteRight; ++col)
      s.cells[row][col] = files.ReadItemText(kNotesFile);
  files.CloseFile(kNotesFile);
}

Step Start(Console& con, MonthState& s) {
  CreateTables(s);
  PrepareMonth(con.DateText());
  try {
    ReadNotes(s);
  } catch (const QuiltoError& e) {
    return Trap(con, e);
  }
  return Step::Show();
}

void OverlayNotes(Console& con, const MonthState& s) {
  con.SetColors(app.colors.TextColor, app.colors.BackColor);
  for (int row = app.NoteTop; row <= app.NoteBottom; ++row) {
    for (int col = app.NoteLeft; col <= app.NoteRight; ++col) {
      const std::string& cell = s.cells[row][col];
      if (cell.empty()) continue;
      con.PlaceCursor(row, col, 0);
      con.WriteText(cell);
      std::string& line = app.ScreenLines[row - app.GridTop + 1];
      if (line.size() < static_cast<std::size_t>(col)) line.resize(col, ' ');
      line[col - 1] = cell[0];
    }
  }
}

void PrintMonth(Console& con) {
  for (int i = 1; i <= app.ScreenRows; ++i) con.PrinterWrite(app.ScreenLines[i], true);
  con.PrinterWrite("\x0c", true);
}

// PgUp / PgDn: one month back or on; leaving the supported years leaves the view.
Step ChangeMonth(int delta) {
  app.ViewMonth += delta;
  if (app.ViewMonth < 1) {
    app.ViewMonth = 12;
    --app.ViewYear;
  } else if (app.ViewMonth > 12) {
    app.ViewMonth = 1;
    ++app.ViewYear;
  }
  if (app.ViewYear < 1899 || app.ViewYear > 2099) return Step::Leave(Next::kDesktop);
  return Step::Start();
}

Step OpenPlanner(const std::string& weekday_name, int day) {
  SelectDay(weekday_name, app.ViewMonth, day, app.ViewYear);
  app.ReturnToMonth = 1;
  return Step::Leave(Next::kPlanner);
}

// A first key "0".."3" and a second key or click make a day number. Numbers that name no day
// of the month show the month again.
Step TypedDaySelection(Console& con, const std::string& first_key) {
  Input second = Wait(con);
  if (second.esc_flag == 1) return Step::Start();
  const int number = LeadingNumber(first_key + second.key);
  if (number < 1 || number > app.MonthDays) return Step::Start();
  for (int w = 1; w <= app.WeekCount; ++w)
    for (int c = 1; c <= 7; ++c)
      if (app.DayGrid[7 * (w - 1) + c] == number) return OpenPlanner(app.WeekdayNames[c], number);
  return Step::Start();
}

// The last line of a week row, in the last two columns of a cell, where its number stands.
bool OnDayNumber(const Input& in) {
  const int line = in.row - app.NoteTop + 2;
  const int col = in.col - app.NoteLeft;
  return line % (app.CellHeight + 1) == 0 &&
         ((col + 2) % app.CellWidth == 0 || (col + 3) % app.CellWidth == 0);
}

Step ClickedDaySelection(const MonthState& s, const Input& in) {
  const int w = (in.row - app.NoteTop + 2) / (app.CellHeight + 1);
  const int c = in.col / 11;
  if (w < 1 || w > 7 || c < 1 || c > 7 || s.cell_day[w][c] == 0) return Step::Start();
  return OpenPlanner(app.WeekdayNames[c], s.cell_day[w][c]);
}

// Writes every note cell; the file is deleted again when no cell holds anything.
void SaveNotes(MonthState& s) {
  app.ErrorTag = "date2";
  s.file_name = MonthFileName();
  files.OpenOutput(s.file_name, kNotesFile);
  files.WriteItem(kNotesFile, app.ViewMonth, Separator::kZone);
  files.WriteItem(kNotesFile, app.ViewYear, Separator::kLineEnd);
  bool any = false;
  for (int row = app.NoteTop; row <= app.NoteBottom; ++row) {
    for (int col = app.NoteLeft; col <= app.NoteRight; ++col) {
      const std::string& cell = s.cells[row][col];
      if (!cell.empty()) any = true;
      files.WriteItem(kNotesFile, cell, Separator::kLineEnd);
    }
  }
  files.CloseFile(kNotesFile);
  if (!any) files.DeleteFile(s.file_name);
}

Step EditAndSave(Console& con, MonthState& s) {
  int row_step = app.CellHeight + 1;
  EditGrid(con, app.NoteTop, app.NoteBottom, app.NoteLeft, app.NoteRight, app.CellWidth, row_step,
           kMonthMode, s.cells,
           GridContext{app.ScreenRows, app.colors.TextColor, app.colors.BackColor});
  SaveNotes(s);
  return Step::Start();
}

Step ActOn(Console& con, MonthState& s, const Input& in) {
  const std::string key =
      in.key.size() == 1
          ? std::string(1, static_cast<char>(std::toupper(static_cast<unsigned char>(in.key[0]))))
          : in.key;
  const char scan = keys::IsExtended(in.key) ? keys::Scan(in.key) : 0;
  const bool click = in.key.empty() && in.esc_flag == 0;
  if (key == "P") {
    PrintMonth(con);
    return Step::Start();
  }
  if (scan == keys::kPgUp || (click && in.row == 1)) return ChangeMonth(-1);
  if (scan == keys::kPgDn || (click && in.row == app.ScreenRows)) return ChangeMonth(+1);
  if (key == "0" || key == "1" || key == "2" || key == "3") return TypedDaySelection(con, in.key);
  if (in.LeftClick() && OnDayNumber(in)) return ClickedDaySelection(s, in);
  if (key == std::string(1, keys::kEnter) || in.LeftClick()) return EditAndSave(con, s);
  return Step::Leave(Next::kDesktop);
}

Step Show(Console& con, MonthState& s) {
  try {
    DrawMonth(con, s.cell_day);
    OverlayNotes(con, s);
    ShowMouse(con);
    con.SetColors(app.colors.FrameColor, app.colors.BackColor);
    return ActOn(con, s, Wait(con));
  } catch (const QuiltoError& e) {
    return Trap(con, e);
  }
}

}  // namespace

Next MonthView(Console& con, Next entry) {
  MonthState s;
  Step step = Step::Start();
  if (entry == Next::kMonthShow) {
    // Straight to Show with empty notes, the month values describing ViewMonth again.
    CreateTables(s);
    PrepareMonth(con.DateText());
    step = Step::Show();
  }
  for (;;) {
    switch (step.to) {
      case Step::To::kStart:
        step = Start(con, s);
        break;
      case Step::To::kShow:
        step = Show(con, s);
        break;
      case Step::To::kLeave:
        return step.next;
    }
  }
}

}  // namespace quilto
