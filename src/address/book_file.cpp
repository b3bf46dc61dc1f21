// The book file and the label file: reading, writing, the default files and the repair the
// error trap runs when one of them is missing.
#include <array>
#include <filesystem>
#include <functional>
#include <string>

#include "address/address_internal.h"
#include "base/errors.h"
#include "base/record_file.h"
#include "console/input.h"
#include "program/program.h"
#include "program/trap.h"

namespace quilto::address {

namespace {

// Performs `op` under the trap; a missing file is repaired (only the book when the book was
// missing) and `op` performed again.
void WithTrap(Program& prog, BookOpen which, const std::function<void()>& op) {
  if (RetryUnderTrap(prog, op, [&] { CreateAddressDefaults(prog, which); })) throw ViewAbandoned{};
}

}  // namespace

AddressTables MakeAddressTables() { return AddressTables{}; }

void DeleteAddressBook(Program& prog) {
  WithTrap(prog, BookOpen::kBook, [&] { prog.files.DeleteFile(prog.AddressFileName); });
}

bool LoadAddressBook(Program& prog, AddressTables& book) {
  Console& con = prog.con();
  const AddressLayout& layout = book.layout;
  ::quilto::AddressBook file;
  WithTrap(prog, BookOpen::kBook, [&] {
    file = ReadAddressBook(prog.files, prog.files.NextFileNumber(), prog.AddressFileName);
  });
  if (file.count > layout.MaxEntries) {
    con.Tone(500, 3);
    con.SetColors(prog.colors.FrameColor, prog.colors.BackColor);
    con.ClearScreen();
    con.PlaceCursor(12, 24);
    con.WriteText("Sorry, only" + NumberItem(layout.MaxEntries) + "names are allowed.");
    WaitKeyOrClick(con);
    return false;
  }
  std::move(file.entries.begin(), file.entries.end(), book.Entries.begin() + 1);
  book.EntryCount = file.count;
  return true;
}

void SaveAddressBook(Program& prog, AddressTables& book) {
  WriteAddressBook(prog.files, prog.files.NextFileNumber(), prog.AddressFileName, book.InUse());
}

void DrawCardLabels(Program& prog, AddressTables& book) {
  Console& con = prog.con();
  const AddressLayout& layout = book.layout;
  WithTrap(prog, BookOpen::kLabels, [&] {
    book.CardLabels = ReadCardLabels(prog.files, prog.files.NextFileNumber(), prog.LabelFileName);
  });
  con.SetColors(prog.colors.AddressLabelColor, prog.colors.BackColor);
  for (int row = layout.CardTopRow; row <= layout.CardBottomRow; ++row) {
    con.PlaceCursor(row, 2);
    con.WriteText(book.CardLabels[row - layout.CardTopRow + 1]);
  }
}

void CreateAddressDefaults(Program& prog, BookOpen missing) {
  // A user's own label file is kept when only the book is missing (say after the last card
  // was deleted).
  std::error_code ec;
  const bool labels_exist = std::filesystem::exists(prog.LabelFileName, ec);
  if (missing == BookOpen::kBook) {
    WriteNewAddressBook(prog.files, prog.files.NextFileNumber(), prog.AddressFileName);
  }
  if (missing == BookOpen::kBook && labels_exist) {
    prog.ErrorTag = TrapTag::kNone;
    return;
  }
  WriteDefaultCardLabels(prog.files, prog.files.NextFileNumber(), prog.LabelFileName);
  prog.ErrorTag = TrapTag::kNone;
}

}  // namespace quilto::address
