// The three outputs over the book: the list on screen, the printed card and the export file.
// Each shows the mailing block of an entry: its name as a mailing name and lines 3 to 7.
#include <string>

#include "address/address_internal.h"
#include "base/record_file.h"
#include "console/input.h"
#include "console/keys.h"
#include "console/pointer.h"
#include "program/program.h"

namespace quilto::address {

namespace {

constexpr int kFirstBlockLine = 3;
constexpr int kLastBlockLine = 7;
constexpr int kEntriesPerPage = 3;

void DrawListFooter(Program& prog) {
  SetViewerColors(prog);
  WriteBar(prog, 25, 20, "PRESS ENTER TO CONTINUE OR ESCAPE TO QUIT");
}

// Seven lines from the cursor: the mailing block, each line after a blank, and an empty line.
// A longer line from a hand-edited book is cut at column 79, so it never wraps onto the next
// row and pushes the page (and the rows clicks pick entries by) out of place.
void WriteListEntry(Program& prog, const AddressTables& book, int entry) {
  Console& con = prog.con();
  constexpr std::size_t kListWidth = 79;
  con.WriteText((" " + MailingName(book.Entries[entry][1])).substr(0, kListWidth), true);
  for (int k = kFirstBlockLine; k <= kLastBlockLine; ++k) {
    con.WriteText((" " + book.Entries[entry][k]).substr(0, kListWidth), true);
  }
  con.WriteText("", true);
}

// Returns the escape flag of the wait.
int ListWait(CardView& view) { return view.Wait(); }

// The row the last wait reported picks one of the page's entries (first is the page's first
// entry) as the current one; true when the list is to give way to that entry's card.
bool SelectFromPage(CardView& view, int before, int first) {
  int picked = 0;
  if (view.Row >= 4 && view.Row <= 10) picked = first;
  if (view.Row >= 11 && view.Row <= 17) picked = first + 1;
  if (view.Row >= 18 && view.Row <= 22) picked = first + 2;
  // The last page may hold fewer than three entries; rows below them pick nothing, so the
  // view never shows or deletes a slot behind the last entry.
  if (picked == 0 || picked > view.book.EntryCount) return false;
  view.CurrentEntry = picked;
  return picked != before && view.Key != std::string(1, keys::kEnter) && view.ClickChar != " ";
}

}  // namespace

void ListNames(CardView& view) {
  Program& prog = view.prog;
  Console& con = view.con;
  const AddressTables& book = view.book;
  const int before = view.CurrentEntry;
  con.ClearScreen();
  SetViewerColors(prog);
  WriteBar(prog, 1, 26, "LIST ALL NAMES IN ADDRESS BOOK");
  DrawRule(prog, 2);
  DrawListFooter(prog);
  DrawRule(prog, 24);
  SetTextColors(prog);
  con.PlaceCursor(4, 1);
  for (int i = 1; i <= book.EntryCount; ++i) {
    WriteListEntry(prog, book, i);
    if (i % kEntriesPerPage != 0 || i == book.EntryCount) continue;
    if (ListWait(view) == 1) {
      SetTextColors(prog);
      con.ClearScreen();
      return;
    }
    for (int row = 3; row <= 23; ++row) {
      con.PlaceCursor(row, 1);
      con.WriteText(std::string(78, ' '));
    }
    DrawListFooter(prog);
    SetTextColors(prog);
    con.PlaceCursor(4, 1);
    if (SelectFromPage(view, before, i - 2)) {
      con.ClearScreen();
      return;
    }
  }
  ListWait(view);
  const int earlier = book.EntryCount > 0 ? (book.EntryCount - 1) / kEntriesPerPage * 3 : 0;
  if (!SelectFromPage(view, before, earlier + 1)) view.CurrentEntry = before;
  SetTextColors(prog);
  con.ClearScreen();
}

void PrintEntry(CardView& view) {
  Console& con = view.con;
  const AddressTables& book = view.book;
  const int entry = view.CurrentEntry;
  auto print_line = [&](const std::string& text) { con.PrinterWrite(text, true); };
  HideMouse(con);
  print_line("");
  print_line("  " + view.Header);
  print_line("");
  for (int k = 1; k <= book.layout.LinesPerEntry; ++k) {
    print_line("  " + book.CardLabels[k] + book.Entries[entry][k]);
  }
  for (int i = 0; i < 3; ++i) print_line("");
  print_line(MailingName(book.Entries[entry][1]));
  for (int k = kFirstBlockLine; k <= kLastBlockLine; ++k) print_line(book.Entries[entry][k]);
  print_line("\f");
  ShowMouse(con);
}

void ExportAddresses(CardView& view) {
  Program& prog = view.prog;
  const AddressTables& book = view.book;
  const std::string name = ExportFileName(view.file_name);
  const int file = prog.files.NextFileNumber();
  prog.files.OpenOutput(name, file);
  for (int i = 1; i <= book.EntryCount; ++i) {
    prog.files.WriteItem(file, " " + MailingName(book.Entries[i][1]), Separator::kLineEnd);
    for (int k = kFirstBlockLine; k <= kLastBlockLine; ++k) {
      prog.files.WriteItem(file, " " + book.Entries[i][k], Separator::kLineEnd);
    }
  }
  prog.files.CloseAll();
  SetViewerColors(prog);
  WriteBar(prog, 25, 21, name + " CREATED IN DEFAULT DIRECTORY");
  view.Wait();
  SetTextColors(prog);
}

}  // namespace quilto::address
