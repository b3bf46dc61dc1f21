// The book file and the label file: reading, writing, the default files and the repair the
// error trap runs when one of them is missing.
#include <array>
#include <string>

#include "address/address_internal.h"
#include "console/errors.h"
#include "console/input.h"
#include "console/record_file.h"
#include "shell/state.h"
#include "shell/trap.h"

namespace quilto::address {

namespace {

// The open that last failed: the repair writes the book only when the book was missing.
BookOpen failed_open = BookOpen::kBook;

constexpr std::array<const char*, 21> kDefaultLabels = {
    "NAME    : ", "        - ", "ADDRESS : ", "        : ", "        : ", "        : ",
    "        - ", "PHONE #1: ", "        - ", "PHONE #2: ", "        - ", "FAX     : ",
    "        - ", "E-MAIL  : ", "        - ", "NOTES   : ", "        : ", "        : ",
    "        : ", "        : ", "        : "};

std::string WithoutTrailingBlanks(std::string text) {
  while (!text.empty() && text.back() == ' ') text.pop_back();
  return text;
}

// Performs `op`; on failure asks the trap, and performs it again when the trap repaired.
template <class Op>
void WithTrap(Console& con, BookOpen which, Op op) {
  for (;;) {
    try {
      op();
      return;
    } catch (const QuiltoError& e) {
      failed_open = which;
      if (ErrorTrap(con, e.code()) != Resume::kRetry) throw ViewAbandoned{};
    }
  }
}

}  // namespace

AddressTables MakeAddressTables() {
  AddressTables book;
  book.EntryLines.assign(kLineSlots, std::vector<std::string>(kEntrySlots));
  book.CardLabels.assign(kLineSlots, std::string());
  return book;
}

void OpenWithTrap(Console& con, BookOpen which, const std::string& name, int number) {
  WithTrap(con, which, [&] { files.OpenInput(name, number); });
}

void DeleteAddressBook(Console& con) {
  WithTrap(con, BookOpen::kBook, [&] { files.DeleteFile(app.AddressFileName); });
}

bool LoadAddressBook(Console& con, AddressTables& book) {
  const AddressLayout& layout = book.layout;
  const int file = files.NextFileNumber();
  OpenWithTrap(con, BookOpen::kBook, app.AddressFileName, file);
  int count = files.ReadItemInt(file);
  if (count > layout.MaxEntries) {
    files.CloseAll();
    con.Tone(500, 3);
    con.SetColors(app.colors.FrameColor, app.colors.BackColor);
    con.ClearScreen();
    con.PlaceCursor(12, 24);
    con.WriteText("Sorry, only" + NumberItem(layout.MaxEntries) + "names are allowed.");
    std::string click_char, key;
    int row = 0, col = 0, esc_flag = 0;
    WaitKeyOrClick(con, click_char, key, row, col, esc_flag);
    return false;
  }
  // A negative count would index before the first entry; the book is read as empty.
  if (count < 0) count = 0;
  for (int i = 1; i <= count; ++i) {
    for (int k = 1; k <= layout.LinesPerEntry; ++k) book.EntryLines[k][i] = files.ReadLine(file);
  }
  files.CloseFile(file);
  book.EntryCount = count;
  return true;
}

void SaveAddressBook(Console&, const AddressTables& book) {
  const int file = files.NextFileNumber();
  files.OpenOutput(app.AddressFileName, file);
  files.WriteItem(file, book.EntryCount, Separator::kLineEnd);
  for (int i = 1; i <= book.EntryCount; ++i) {
    for (int k = 1; k <= book.layout.LinesPerEntry; ++k) {
      files.WriteItem(file, WithoutTrailingBlanks(book.EntryLines[k][i]), Separator::kLineEnd);
    }
  }
  files.CloseAll();
}

void DrawCardLabels(Console& con, AddressTables& book) {
  const AddressLayout& layout = book.layout;
  const int file = files.NextFileNumber();
  OpenWithTrap(con, BookOpen::kLabels, app.LabelFileName, file);
  con.SetColors(app.colors.AddressLabelColor, app.colors.BackColor);
  for (int row = layout.CardTopRow; row <= layout.CardBottomRow; ++row) {
    const int k = row - layout.CardTopRow + 1;
    book.CardLabels[k] = files.ReadItemText(file);
    con.PlaceCursor(row, 2);
    con.WriteText(book.CardLabels[k]);
  }
  files.CloseFile(file);
}

void CreateAddressDefaults() {
  if (failed_open == BookOpen::kBook) {
    const int file = files.NextFileNumber();
    files.OpenOutput(app.AddressFileName, file);
    files.WriteQuoted(file, {1});
    for (int k = 1; k <= 21; ++k) files.WriteItem(file, std::string(" "), Separator::kLineEnd);
    files.CloseFile(file);
  }
  const int file = files.NextFileNumber();
  files.OpenOutput(app.LabelFileName, file);
  for (const char* label : kDefaultLabels) files.WriteQuoted(file, {std::string(label)});
  files.CloseFile(file);
  app.ErrorTag = "";
}

}  // namespace quilto::address
