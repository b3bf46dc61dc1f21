#pragma once
// The address book and its labels as the exchange modes see them: read and written through the
// program's record files, entries kept in the order the card view keeps them.
#include <array>
#include <string>
#include <vector>

namespace quilto::exchange {

inline constexpr int kLinesPerEntry = 21;
inline constexpr int kMaxEntries = 100;
inline constexpr std::size_t kValueWidth = 68;  // characters of a line on the card

// Lines 1..21 of one entry in code page 437 (element 0 unused). Line 1 is the name.
using Entry = std::array<std::string, kLinesPerEntry + 1>;

// Reads a book file; a book that does not exist is empty. Throws ExchangeError naming the line
// where a damaged book goes wrong (ends early, more than 100 entries).
std::vector<Entry> ReadBook(const std::string& file);
// Replaces the book file whole (or not at all), lines without their trailing blanks.
void WriteBook(const std::string& file, const std::vector<Entry>& entries);
// Sorts by name as the card view does: case of a..z ignored, stable.
void SortBook(std::vector<Entry>& entries);
// The 21 labels of a label file, or the default labels when there is none. Throws
// ExchangeError for a label file with fewer than 21 items.
std::array<std::string, kLinesPerEntry + 1> ReadLabels(const std::string& file);

// Replaces a whole file through the program's atomic writer. Throws ExchangeError.
void WriteWholeFile(const std::string& file, const std::string& bytes);

}  // namespace quilto::exchange
