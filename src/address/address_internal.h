#pragma once
// The address book's tables, its card view state and the steps the view is built from.
// Shared by the files of this folder and their tests; the exchange modes use its sort and
// name formatting, so that exported and imported books follow the card view.
#include <array>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "console/input.h"
#include "program/program.h"
#include "program/unsaved_edits.h"
#include "store/address_book.h"

namespace quilto::address {

// The book's layout, set by the sequence before every visit.
struct AddressLayout {
  int LinesPerEntry = 21;
  int MaxEntries = 100;
  int CardTopRow = 3;
  int CardBottomRow = 23;
  int ValueColumn = 12;
  int ValueWidth = 68;
};
inline constexpr int kEntrySlots = 102;  // entries 0..101: 100 entries, the empty slot and slot 0

// The in-memory book. Entries[i][k] is line k of entry i. Invariant: entry EntryCount + 1
// (the slot just behind the last entry) holds 21 empty strings; add relies on it.
struct AddressTables {
  std::vector<BookEntry> Entries = std::vector<BookEntry>(kEntrySlots);
  int EntryCount = 0;
  ::quilto::CardLabels CardLabels;  // 1..21
  AddressLayout layout;
  // Entries 1..EntryCount, as the book file holds them.
  std::span<BookEntry> InUse() { return std::span(Entries).subspan(1, EntryCount); }
};
// Tables of the right size with every string empty.
AddressTables MakeAddressTables();

void SaveAddressBook(Program& prog, AddressTables& book);

// The card view's state, set afresh each time the view opens.
struct CardView {
  CardView(Program& program, AddressTables& tables, std::string book_name)
      : prog(program),
        con(program.con()),
        book(tables),
        file_name(std::move(book_name)),
        edits(program, [this] { SaveAddressBook(prog, book); }) {}
  Program& prog;
  Console& con;
  AddressTables& book;
  std::string file_name;
  int CurrentEntry = 1;
  std::string LastSearch;
  Sheet CardCells = MakeSheet(25, 80);
  // Waits for a key or a click and keeps what it reported; returns its escape flag.
  int Wait() {
    const KeyOrClick in = WaitKeyOrClick(con, PointerCell{Row, Col});
    ClickChar = in.click_char;
    Key = in.key;
    Row = in.at.row;
    Col = in.at.col;
    return in.esc_flag;
  }
  // What the last wait reported; Row and Col carry over from wait to wait.
  std::string ClickChar;
  std::string Key;
  int Row = 0;
  int Col = 0;
  int EscFlag = 0;
  std::string Header;  // the header of the last card drawn, for the printout
  // The visit is kept in memory and saved when the view is left: pending from the start.
  UnsavedEdits edits;
};

// --- the two files (book_file.cpp) ---
// Which open a missing file came from, so the repair writes only what is missing.
enum class BookOpen { kBook, kLabels };
// Reads the book; false when it holds more than MaxEntries entries (the message was shown).
bool LoadAddressBook(Program& prog, AddressTables& book);
void SaveAddressBook(Program& prog, AddressTables& book);
// Reads the labels into CardLabels and prints them at column 2 of the card rows.
void DrawCardLabels(Program& prog, AddressTables& book);
// The repair for a missing file under the tag "address": the default label file, and an
// empty book too when the book was the file missing.
void CreateAddressDefaults(Program& prog, BookOpen missing);
// Deletes the book file (after the last entry was deleted).
void DeleteAddressBook(Program& prog);
// Thrown when a file operation failed and the trap has shown its message.
struct ViewAbandoned {};

// --- the card view (card_view.cpp) ---
// Runs the view until Esc (book saved), the last entry deleted (book file deleted) or an
// oversized book. Failures escape as QuiltoError or ViewAbandoned.
void AddressBook(Program& prog, const std::string& file_name, AddressTables& book);
void DrawCard(CardView& view);
void EntryToCells(CardView& view, int entry);
void CellsToEntry(CardView& view, int entry);
// Fills a row with 80 blanks, then writes `text` from (row, col), in the current colours.
void WriteBar(Program& prog, int row, int col, const std::string& text);
void SetViewerColors(Program& prog);
void SetTextColors(Program& prog);
void DrawRule(Program& prog, int row);

// --- sorting and outputs (sort.cpp, book_output.cpp) ---
// The decimal value, with a blank before it when it is not negative.
std::string NumberText(int value);
// `text` as shown in a space of `width` characters: whole when it fits, else cut with "..." at
// its end. Only the screen is shortened; the book keeps the whole text.
std::string ShownPart(const std::string& text, std::size_t width);
// The card's title row: book name, date and "Screen # n of m", never wider than the screen.
std::string CardHeader(const std::string& file_name, const std::string& date, int entry, int count);
// Sorts the book by name; returns where the first entry named `name` went (EntryCount + 1
// when there is none).
int SortEntries(AddressTables& book, const std::string& name);
// Whether `line`, upper-cased, contains `needle`, upper-cased; an empty needle matches any
// non-empty line.
bool LineMatches(const std::string& line, const std::string& needle);
void ListNames(CardView& view);
void PrintEntry(CardView& view);
void ExportAddresses(CardView& view);
std::string ExportFileName(const std::string& book_name);

}  // namespace quilto::address
