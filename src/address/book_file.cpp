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

std::string WithoutTrailingBlanks(std::string text) {
  while (!text.empty() && text.back() == ' ') text.pop_back();
  return text;
}

// Performs `op` under the trap; a missing file is repaired (only the book when the book was
// missing) and `op` performed again.
void WithTrap(Program& prog, BookOpen which, const std::function<void()>& op) {
  if (RetryUnderTrap(prog, op, [&] { CreateAddressDefaults(prog, which); })) throw ViewAbandoned{};
}

}  // namespace

AddressTables MakeAddressTables() {
  AddressTables book;
  book.EntryLines.assign(kLineSlots, std::vector<std::string>(kEntrySlots));
  book.CardLabels.assign(kLineSlots, std::string());
  return book;
}

void OpenWithTrap(Program& prog, BookOpen which, const std::string& name, int number) {
  WithTrap(prog, which, [&] { prog.files.OpenInput(name, number); });
}

void DeleteAddressBook(Program& prog) {
  WithTrap(prog, BookOpen::kBook, [&] { prog.files.DeleteFile(prog.AddressFileName); });
}

bool LoadAddressBook(Program& prog, AddressTables& book) {
  Console& con = prog.con();
  const AddressLayout& layout = book.layout;
  const int file = prog.files.NextFileNumber();
  OpenWithTrap(prog, BookOpen::kBook, prog.AddressFileName, file);
  // A count line that is no number, empty or negative is a damaged book: reading it as 0 and
  // saving on leaving would wipe every entry, so it is reported and left as it is.
  const std::string count_text = prog.files.ReadItemText(file);
  const bool digits = !count_text.empty() && count_text.size() <= 9 &&
                      count_text.find_first_not_of("0123456789") == std::string::npos;
  if (!digits) {
    prog.files.CloseAll();
    throw QuiltoError(kInputPastEnd);
  }
  const int count = std::stoi(count_text);
  if (count > layout.MaxEntries) {
    prog.files.CloseAll();
    con.Tone(500, 3);
    con.SetColors(prog.colors.FrameColor, prog.colors.BackColor);
    con.ClearScreen();
    con.PlaceCursor(12, 24);
    con.WriteText("Sorry, only" + NumberItem(layout.MaxEntries) + "names are allowed.");
    std::string click_char, key;
    int row = 0, col = 0, esc_flag = 0;
    WaitKeyOrClick(con, click_char, key, row, col, esc_flag);
    return false;
  }
  for (int i = 1; i <= count; ++i) {
    for (int k = 1; k <= layout.LinesPerEntry; ++k)
      book.EntryLines[k][i] = prog.files.ReadLine(file);
  }
  prog.files.CloseFile(file);
  book.EntryCount = count;
  return true;
}

void SaveAddressBook(Program& prog, const AddressTables& book) {
  const int file = prog.files.NextFileNumber();
  prog.files.OpenOutput(prog.AddressFileName, file);
  prog.files.WriteItem(file, book.EntryCount, Separator::kLineEnd);
  for (int i = 1; i <= book.EntryCount; ++i) {
    for (int k = 1; k <= book.layout.LinesPerEntry; ++k) {
      prog.files.WriteItem(file, WithoutTrailingBlanks(book.EntryLines[k][i]), Separator::kLineEnd);
    }
  }
  prog.files.CloseAll();
}

void DrawCardLabels(Program& prog, AddressTables& book) {
  Console& con = prog.con();
  const AddressLayout& layout = book.layout;
  const int file = prog.files.NextFileNumber();
  OpenWithTrap(prog, BookOpen::kLabels, prog.LabelFileName, file);
  con.SetColors(prog.colors.AddressLabelColor, prog.colors.BackColor);
  for (int row = layout.CardTopRow; row <= layout.CardBottomRow; ++row) {
    const int k = row - layout.CardTopRow + 1;
    book.CardLabels[k] = prog.files.ReadItemText(file);
    con.PlaceCursor(row, 2);
    con.WriteText(book.CardLabels[k]);
  }
  prog.files.CloseFile(file);
}

void CreateAddressDefaults(Program& prog, BookOpen missing) {
  // A user's own label file is kept when only the book is missing (say after the last card
  // was deleted).
  std::error_code ec;
  const bool labels_exist = std::filesystem::exists(prog.LabelFileName, ec);
  if (missing == BookOpen::kBook) {
    const int file = prog.files.NextFileNumber();
    prog.files.OpenOutput(prog.AddressFileName, file);
    prog.files.WriteQuoted(file, {1});
    for (int k = 1; k <= 21; ++k) prog.files.WriteItem(file, std::string(" "), Separator::kLineEnd);
    prog.files.CloseFile(file);
  }
  if (missing == BookOpen::kBook && labels_exist) {
    prog.ErrorTag = "";
    return;
  }
  const int file = prog.files.NextFileNumber();
  prog.files.OpenOutput(prog.LabelFileName, file);
  for (const char* label : kDefaultCardLabels) prog.files.WriteQuoted(file, {std::string(label)});
  prog.files.CloseFile(file);
  prog.ErrorTag = "";
}

}  // namespace quilto::address
