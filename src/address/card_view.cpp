// The card view: one entry at a time on the 25-row screen, with paging, edit, add, search,
// delete and the three output commands.
#include <optional>
#include <string>

#include "address/address_internal.h"
#include "console/input.h"
#include "console/keys.h"
#include "console/pointer.h"
#include "program/program.h"
#include "program/trap.h"

namespace quilto::address {

namespace {

const std::string kRuleChar = "\xC4";  // ─
const std::string kCommandRow =
    " \x18\x19=Next  F1=Edit  F3=Add  F5=Srch  F7=Del  P=Print  L=List  F=File    ESC=Quit";
const std::string kEscKey(1, keys::kEsc);
const std::string kEnterKey(1, keys::kEnter);

std::string& Line(CardView& view, int line, int entry) { return view.book.Entries[entry][line]; }

// A message on the command row has been shown; waits for a key or click to take it away.
void WaitMessage(CardView& view) { view.Wait(); }

// The key a left click on the command row stands for ("" where no command lies).
std::string CommandRowKey(int col) {
  if (col == 2) return keys::Extended(keys::kUp);
  if (col >= 3 && col <= 10) return keys::Extended(keys::kDown);
  if (col >= 11 && col <= 19) return kEnterKey;
  if (col >= 20 && col <= 27) return keys::Extended(keys::kF3);
  if (col >= 28 && col <= 36) return keys::Extended(keys::kF5);
  if (col >= 37 && col <= 43) return keys::Extended(keys::kF7);
  if (col >= 44 && col <= 52) return "P";
  if (col >= 53 && col <= 58) return "L";
  if (col >= 59 && col <= 68) return "F";
  if (col >= 72 && col <= 80) return kEscKey;
  return "";
}

// What the card view's wait reported, as the key of the command it means.
std::string CommandKey(const CardView& view) {
  if (view.EscFlag == 1) return kEscKey;
  if (view.Key == kEnterKey || (view.Key.empty() && view.Row != 25)) return kEnterKey;
  if (view.Key.empty()) {
    return view.con.pointer_flags().MousePresent == kTrue ? CommandRowKey(view.Col) : std::string();
  }
  return view.Key;
}

// Stores the edited cells in the current entry and sorts. Typing into the empty slot of an empty
// book ("Screen # 1 of 0") makes it entry 1, so it is saved like any new entry; the slot stays
// empty when nothing was typed.
void StoreEditedCells(CardView& view) {
  AddressTables& book = view.book;
  CellsToEntry(view, view.CurrentEntry);
  if (view.CurrentEntry > book.EntryCount) {
    bool typed = false;
    for (int k = 1; k <= book.layout.LinesPerEntry; ++k)
      typed = typed || Line(view, k, view.CurrentEntry).find_first_not_of(' ') != std::string::npos;
    if (!typed) {
      for (int k = 1; k <= book.layout.LinesPerEntry; ++k)
        book.Entries[view.CurrentEntry][k].clear();
      return;
    }
    book.EntryCount = view.CurrentEntry;
  }
  const std::string name = Line(view, 1, view.CurrentEntry);
  view.CurrentEntry = SortEntries(book, name);
}

// Edit steps from the grid editor on: edit the cells, store them, sort, show the entry.
void EditCurrentCells(CardView& view) {
  SetTextColors(view.prog);
  const AddressLayout& layout = view.book.layout;
  try {
    EditGrid(view.con, layout.CardTopRow, layout.CardBottomRow, layout.ValueColumn,
             ScreenModel::kColumns - 1, kFormMode, view.CardCells,
             GridContext{25, view.prog.colors.TextColor, view.prog.colors.BackColor});
  } catch (const DisplayClosed&) {
    StoreEditedCells(view);  // the visit is saved on the way out
    throw;
  }
  StoreEditedCells(view);
}

void ShowEditFooter(Program& prog) {
  SetViewerColors(prog);
  WriteBar(prog, 25, 28, "PRESS ESCAPE WHEN FINISHED");
}

void EditEntry(CardView& view) {
  EntryToCells(view, view.CurrentEntry);
  ShowEditFooter(view.prog);
  EditCurrentCells(view);
}

void AddEntry(CardView& view) {
  Program& prog = view.prog;
  Console& con = view.con;
  AddressTables& book = view.book;
  if (book.EntryCount >= book.layout.MaxEntries) {
    con.Tone(500, 3);
    SetViewerColors(prog);
    WriteBar(prog, 25, 2, "SORRY," + NumberText(book.layout.MaxEntries) + " ENTRIES MAXIMUM");
    WaitMessage(view);
    return;
  }
  ++book.EntryCount;
  view.CurrentEntry = book.EntryCount;  // the empty slot behind the last entry
  con.ClearScreen();
  SetViewerColors(prog);
  WriteBar(prog, 1, 27, "CREATE NEW ADDRESS BOOK ENTRY");
  DrawRule(prog, 2);
  DrawCardLabels(prog, book);
  EntryToCells(view, view.CurrentEntry);
  ShowEditFooter(prog);
  DrawRule(prog, 24);
  EditCurrentCells(view);
}

// The first entry after the current one, wrapping round, with a line containing LastSearch;
// the current entry comes last. 0 when none has.
int FindNext(CardView& view) {
  const int count = view.book.EntryCount;
  auto matches = [&](int entry) {
    for (int k = 1; k <= view.book.layout.LinesPerEntry; ++k) {
      if (LineMatches(Line(view, k, entry), view.LastSearch)) return true;
    }
    return false;
  };
  for (int i = view.CurrentEntry + 1; i <= count; ++i) {
    if (matches(i)) return i;
  }
  for (int i = 1; i <= view.CurrentEntry; ++i) {
    if (matches(i)) return i;
  }
  return 0;
}

void SearchEntries(CardView& view) {
  Program& prog = view.prog;
  Console& con = view.con;
  SetViewerColors(prog);
  WriteBar(prog, 25, 1, "");
  // The field takes 41 characters after the prompt, and all of it must stay on the row.
  const LineEdit line =
      EditLine(con, 25, 2, "ENTER SEARCH STRING: [" + ShownPart(view.LastSearch, 13) + "] ", 40, "",
               PointerCell{view.Row, view.Col});
  view.Row = line.at.row;
  view.Col = line.at.col;
  if (line.esc_flag == 1) return;
  if (!line.text.empty()) view.LastSearch = line.text;
  if (const int found = FindNext(view); found != 0) {
    SetTextColors(prog);
    con.ClearScreen();
    view.CurrentEntry = found;
    return;
  }
  WriteBar(prog, 25, 2, "NOT FOUND ... PRESS ANY KEY ");
  con.Tone(500, 1);
  WaitMessage(view);
}

// Returns false when the last entry went and the view ends.
bool DeleteEntry(CardView& view) {
  Program& prog = view.prog;
  Console& con = view.con;
  AddressTables& book = view.book;
  SetViewerColors(prog);
  WriteBar(prog, 25, 1, "");
  const LineEdit line = EditLine(
      con, 25, 2, "DELETE: " + ShownPart(Line(view, 1, view.CurrentEntry), 60) + "? [Y/*N] ", 0, "",
      PointerCell{view.Row, view.Col});
  view.Row = line.at.row;
  view.Col = line.at.col;
  const std::string answer = line.result == "Y" ? line.result : line.text;
  SetTextColors(prog);
  con.ClearScreen();
  if (UpperAZ(answer) != "Y") return true;
  // Every later entry moves down; the empty slot behind the last one fills the last used slot.
  for (int i = view.CurrentEntry; i <= book.EntryCount; ++i) {
    for (int k = 1; k <= book.layout.LinesPerEntry; ++k) {
      book.Entries[i][k] = book.Entries[i + 1][k];
    }
  }
  --book.EntryCount;
  if (view.CurrentEntry > book.EntryCount) view.CurrentEntry = book.EntryCount;
  if (book.EntryCount < 1) {
    DeleteAddressBook(prog);
    return false;
  }
  return true;
}

// Saves the visit on the way out; false when the view ends. A save that fails is reported and
// the visit goes on with everything typed; leaving again saves again, and when that fails too
// only Y gives the visit up.
bool LeaveCardView(CardView& view) {
  if (view.edits.Leave()) return false;
  SetScreenRows(view.con, 25);
  return true;
}

// Acts on one command; false when the view ends.
bool RunCommand(CardView& view) {
  Program& prog = view.prog;
  Console& con = view.con;
  AddressTables& book = view.book;
  const std::string key = CommandKey(view);
  const std::string upper = UpperAZ(key);
  const char scan = keys::Scan(key);
  if (upper == "L") {
    ListNames(view);
  } else if (upper == "F" || upper == "P") {
    // A printer or export that fails is reported, and the view is left as Esc leaves it.
    const std::optional<int> failed = FailureCode([&] {
      if (upper == "F") {
        ExportAddresses(view);
      } else {
        PrintEntry(view);
      }
    });
    if (failed) {
      ShowGeneralMessage(prog, *failed);
      return LeaveCardView(view);
    }
  } else if (scan == keys::kF1 || key == kEnterKey) {
    EditEntry(view);
  } else if (scan == keys::kF3) {
    AddEntry(view);
  } else if (scan == keys::kF5) {
    SearchEntries(view);
  } else if (scan == keys::kF7) {
    return DeleteEntry(view);
  } else if (scan == keys::kDown || scan == keys::kPgDn) {
    con.ClearScreen();
    if (++view.CurrentEntry > book.EntryCount) view.CurrentEntry = 1;
  } else if (scan == keys::kUp || scan == keys::kPgUp) {
    con.ClearScreen();
    if (--view.CurrentEntry < 1) view.CurrentEntry = book.EntryCount;
  } else if (key == kEscKey) {
    return LeaveCardView(view);
  }
  return true;
}

}  // namespace

void SetViewerColors(Program& prog) {
  Console& con = prog.con();
  con.SetColors(prog.colors.ViewerColor, prog.colors.ViewerBackColor);
}

void SetTextColors(Program& prog) {
  Console& con = prog.con();
  con.SetColors(prog.colors.TextColor, prog.colors.BackColor);
}

void WriteBar(Program& prog, int row, int col, const std::string& text) {
  Console& con = prog.con();
  con.PlaceCursor(row, 1);
  con.WriteText(std::string(ScreenModel::kColumns, ' '));
  con.PlaceCursor(row, col);
  con.WriteText(text);
}

void DrawRule(Program& prog, int row) {
  Console& con = prog.con();
  con.SetColors(prog.colors.AddressRuleColor, prog.colors.BackColor);
  std::string rule;
  for (int i = 0; i < ScreenModel::kColumns; ++i) rule += kRuleChar;
  con.PlaceCursor(row, 1);
  con.WriteText(rule);
}

void EntryToCells(CardView& view, int entry) {
  const AddressLayout& layout = view.book.layout;
  for (int row = layout.CardTopRow; row <= layout.CardBottomRow; ++row) {
    const std::string& line = Line(view, row - layout.CardTopRow + 1, entry);
    for (int col = layout.ValueColumn; col < ScreenModel::kColumns; ++col) {
      const std::size_t j = static_cast<std::size_t>(col - layout.ValueColumn);
      view.CardCells[row][col] = j < line.size() ? line.substr(j, 1) : std::string();
    }
  }
}

void CellsToEntry(CardView& view, int entry) {
  view.con.ClearScreen();
  const AddressLayout& layout = view.book.layout;
  for (int row = layout.CardTopRow; row <= layout.CardBottomRow; ++row) {
    std::string line;
    for (int col = layout.ValueColumn; col < ScreenModel::kColumns; ++col) {
      line += view.CardCells[row][col];
    }
    while (!line.empty() && line.back() == ' ') line.pop_back();
    // A line longer than the card (from a hand-edited file) stays whole unless its row was
    // changed: the row shows only its start.
    std::string& stored = Line(view, row - layout.CardTopRow + 1, entry);
    const std::size_t width = static_cast<std::size_t>(ScreenModel::kColumns - layout.ValueColumn);
    if (stored.size() > width) {
      std::string shown = stored.substr(0, width);
      while (!shown.empty() && shown.back() == ' ') shown.pop_back();
      if (shown == line) continue;
    }
    stored = line;
  }
}

void DrawCard(CardView& view) {
  Program& prog = view.prog;
  Console& con = view.con;
  AddressTables& book = view.book;
  const AddressLayout& layout = book.layout;
  view.Key.clear();
  view.ClickChar.clear();
  WaitButtonsUp(con, kRightButtonNumber);
  WaitButtonsUp(con, kLeftButtonNumber);
  view.Header = CardHeader(view.file_name, con.DateText(), view.CurrentEntry, book.EntryCount);
  SetViewerColors(prog);
  WriteBar(prog, 1, 1, view.Header);
  DrawRule(prog, 2);
  DrawCardLabels(prog, book);
  SetTextColors(prog);
  for (int k = 1; k <= layout.LinesPerEntry; ++k) {
    // A longer line from a hand-edited file shows its first ValueWidth characters only.
    con.PlaceCursor(layout.CardTopRow + k - 1, layout.ValueColumn);
    con.WriteText(Line(view, k, view.CurrentEntry).substr(0, layout.ValueWidth));
  }
  SetViewerColors(prog);
  WriteBar(prog, 25, 1, kCommandRow);
  DrawRule(prog, 24);
  SetTextColors(prog);
  con.PlaceCursor(std::nullopt, std::nullopt, 0);
}

void AddressBook(Program& prog, const std::string& file_name, AddressTables& book) {
  Console& con = prog.con();
  SetScreenRows(con, 25);
  con.SetTextWindow(1, 25);
  SetTextColors(prog);
  con.ClearScreen();
  if (!LoadAddressBook(prog, book)) return;
  CardView view(prog, book, file_name);
  view.CurrentEntry = 1;
  view.edits.Typing();
  try {
    for (;;) {
      DrawCard(view);
      view.EscFlag = view.Wait();
      if (!RunCommand(view)) return;
    }
  } catch (const DisplayClosed&) {
    // The display went away (a hang-up, a closed window): save the visit as leaving would.
    view.edits.SaveOnClose();
    throw;
  }
}

}  // namespace quilto::address
