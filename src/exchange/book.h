#pragma once
// The address book and its labels as the exchange modes see them: read and written through the
// store, with a failure turned into the one-line message of the modes.
#include <string>
#include <vector>

#include "store/address_book.h"

namespace quilto::exchange {

using Entry = BookEntry;

// Reads a book file; a book that does not exist is empty. Throws ExchangeError naming the line
// where a damaged book goes wrong (ends early, more than 100 entries).
std::vector<Entry> ReadBook(const std::string& file);
// Replaces the book file whole (or not at all), lines without their trailing blanks.
void WriteBook(const std::string& file, const std::vector<Entry>& entries);
// The 21 labels of a label file, or the default labels when there is none. Throws
// ExchangeError for a label file with fewer than 21 items.
CardLabels ReadLabels(const std::string& file);

// Replaces a whole file through the program's atomic writer. Throws ExchangeError.
void WriteWholeFile(const std::string& file, const std::string& bytes);

}  // namespace quilto::exchange
