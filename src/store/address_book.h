#pragma once
// The address book file (ADDRESS.CAL, or NAME.CAL for another book): a count line, then 21 lines
// per entry; and its label file (ADDRESS.BGR): the 21 card labels, one quoted item per line.
#include <array>
#include <span>
#include <string>
#include <vector>

#include "base/record_file.h"

namespace quilto {

inline constexpr int kLinesPerEntry = 21;
inline constexpr int kMaxEntries = 100;
inline constexpr std::size_t kValueWidth = 68;  // characters of a line on the card

// Lines 1..21 of one entry in code page 437 (element 0 unused). Line 1 is the name.
using BookEntry = std::array<std::string, kLinesPerEntry + 1>;
// Labels 1..21 (element 0 unused).
using CardLabels = std::array<std::string, kLinesPerEntry + 1>;

// What a book file holds. `count` is the count line as written, or the number of entries when
// more follow it (a count edited by hand); when it is above kMaxEntries `entries` is empty (the
// book is too big to show).
struct AddressBook {
  int count = 0;
  std::vector<BookEntry> entries;
};

// Reads a book file as `number` and closes it. Throws QuiltoError: 53 when it does not exist,
// 62 (a FileFormatError naming the line) when the count line is no number or the file ends
// before the entries it counts.
AddressBook ReadAddressBook(RecordFiles& files, int number, const std::string& name);
// The same, but a missing book is an empty one.
AddressBook ReadAddressBookIfPresent(RecordFiles& files, int number, const std::string& name);
// Writes the entries as `number` and closes the file, each line without its trailing blanks.
void WriteAddressBook(RecordFiles& files, int number, const std::string& name,
                      std::span<const BookEntry> entries);
// The book a missing one is replaced with: one entry of blank lines.
void WriteNewAddressBook(RecordFiles& files, int number, const std::string& name);

// Reads the 21 labels as `number` and closes the file. Throws QuiltoError: 53 when it does not
// exist, 62 (a FileFormatError) when it ends early.
CardLabels ReadCardLabels(RecordFiles& files, int number, const std::string& name);
// The labels, or the labels of a new label file when there is none.
CardLabels ReadCardLabelsIfPresent(RecordFiles& files, int number, const std::string& name);
// The labels of a new label file.
const CardLabels& DefaultCardLabels();
void WriteDefaultCardLabels(RecordFiles& files, int number, const std::string& name);

// A name line "Last, First" as "First Last"; a name without a comma as it is.
std::string MailingName(const std::string& name);
// Upper-cases the letters a to z only.
std::string UpperAZ(std::string text);
// Sorts entries by name, the case of a..z ignored, in code page 437 byte order; stable.
void SortBook(std::span<BookEntry> entries);

}  // namespace quilto
