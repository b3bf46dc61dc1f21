#include "store/address_book.h"

#include <algorithm>
#include <string_view>
#include <variant>

#include "base/errors.h"

namespace quilto {

namespace {

// The count line: digits only. Anything else (empty, a sign, words) is a damaged book: read as 0
// and saved again, it would wipe every entry.
int ReadCount(RecordFiles& files, int number) {
  std::string text;
  try {
    text = files.ReadItemText(number);
  } catch (const QuiltoError& e) {
    throw FileFormatError(e.code(), 1, "is empty: the count of entries is missing");
  }
  if (!text.empty() && text[0] == '-') {
    throw FileFormatError(kInputPastEnd, 1, "counts a negative number of entries");
  }
  if (text.empty() || text.size() > 9 ||
      text.find_first_not_of("0123456789") != std::string::npos) {
    throw FileFormatError(kInputPastEnd, 1,
                          "has no count of entries on its first line: \"" + text + "\"");
  }
  return std::stoi(text);
}

AddressBook ReadOpenBook(RecordFiles& files, int number) {
  AddressBook book;
  try {
    book.count = ReadCount(files, number);
    if (book.count > kMaxEntries) {
      files.CloseFile(number);
      return book;
    }
    book.entries.resize(book.count);
    int line = 1;
    for (BookEntry& entry : book.entries) {
      for (int k = 1; k <= kLinesPerEntry; ++k) {
        ++line;
        try {
          entry[k] = files.ReadLine(number);
        } catch (const QuiltoError& e) {
          throw FileFormatError(
              e.code(), line,
              "ends before its " + std::to_string(book.count) + " entries are complete");
        }
      }
    }
    // A count line edited by hand may count fewer entries than follow it: the entries that are
    // there are read (saved again, the book gets its true count), or the rest would be lost. Blank
    // lines after the last whole entry are no entry.
    while (!files.AtEnd(number)) {
      BookEntry entry;
      int lines = 0;
      bool text = false;
      for (int k = 1; k <= kLinesPerEntry && !files.AtEnd(number); ++k, ++lines) {
        entry[k] = files.ReadLine(number);
        text = text || entry[k].find_first_not_of(' ') != std::string::npos;
      }
      if (lines < kLinesPerEntry && !text) break;
      book.entries.push_back(std::move(entry));
    }
    if (static_cast<int>(book.entries.size()) > book.count) {
      book.count = static_cast<int>(book.entries.size());
      if (book.count > kMaxEntries) book.entries.clear();  // too many to show, and left alone
    }
  } catch (const QuiltoError&) {
    files.CloseFile(number);
    throw;
  }
  files.CloseFile(number);
  return book;
}

CardLabels ReadOpenLabels(RecordFiles& files, int number) {
  CardLabels labels;
  for (int k = 1; k <= kLinesPerEntry; ++k) {
    try {
      labels[k] = files.ReadItemText(number);
    } catch (const QuiltoError& e) {
      files.CloseFile(number);
      throw FileFormatError(e.code(), k, "ends early: 21 labels expected");
    }
  }
  files.CloseFile(number);
  return labels;
}

// Byte order as unsigned code page 437 values; a string that starts the other is smaller. This
// is how std::string compares (its characters compare as unsigned char).
bool NameLess(const std::string& a, const std::string& b) { return a.compare(b) < 0; }

}  // namespace

AddressBook ReadAddressBook(RecordFiles& files, int number, const std::string& name) {
  files.OpenInput(name, number);
  return ReadOpenBook(files, number);
}

AddressBook ReadAddressBookIfPresent(RecordFiles& files, int number, const std::string& name) {
  if (!files.OpenInputIfPresent(name, number)) return {};
  return ReadOpenBook(files, number);
}

void WriteAddressBook(RecordFiles& files, int number, const std::string& name,
                      std::span<const BookEntry> entries) {
  files.OpenOutput(name, number);
  files.WriteItem(number, static_cast<int>(entries.size()), Separator::kLineEnd);
  // An entry's lines go out as one item: the same bytes as a line at a time, for less work.
  Item lines = std::string();
  std::string& text = std::get<std::string>(lines);
  for (const BookEntry& entry : entries) {
    text.clear();
    for (int k = 1; k <= kLinesPerEntry; ++k) {
      std::string_view line = entry[k];
      while (!line.empty() && line.back() == ' ') line.remove_suffix(1);
      text.append(line);
      text.append("\r\n");
    }
    files.WriteItem(number, lines, Separator::kNone);
  }
  files.CloseFile(number);
}

void WriteNewAddressBook(RecordFiles& files, int number, const std::string& name) {
  files.OpenOutput(name, number);
  files.WriteQuoted(number, {1});
  for (int k = 1; k <= kLinesPerEntry; ++k) {
    files.WriteItem(number, std::string(" "), Separator::kLineEnd);
  }
  files.CloseFile(number);
}

CardLabels ReadCardLabels(RecordFiles& files, int number, const std::string& name) {
  files.OpenInput(name, number);
  return ReadOpenLabels(files, number);
}

CardLabels ReadCardLabelsIfPresent(RecordFiles& files, int number, const std::string& name) {
  if (!files.OpenInputIfPresent(name, number)) return DefaultCardLabels();
  return ReadOpenLabels(files, number);
}

const CardLabels& DefaultCardLabels() {
  static const CardLabels kLabels = {
      "",           "NAME    : ", "        - ", "ADDRESS : ", "        : ", "        : ",
      "        : ", "        - ", "PHONE #1: ", "        - ", "PHONE #2: ", "        - ",
      "FAX     : ", "        - ", "E-MAIL  : ", "        - ", "NOTES   : ", "        : ",
      "        : ", "        : ", "        : ", "        : "};
  return kLabels;
}

void WriteDefaultCardLabels(RecordFiles& files, int number, const std::string& name) {
  files.OpenOutput(name, number);
  for (int k = 1; k <= kLinesPerEntry; ++k) {
    files.WriteQuoted(number, {DefaultCardLabels()[k]});
  }
  files.CloseFile(number);
}

std::string MailingName(const std::string& name) {
  const std::size_t comma = name.find(',');
  if (comma == std::string::npos) return name;
  std::string first = name.substr(comma + 1);
  if (!first.empty()) first.erase(0, 1);  // the blank expected after the comma
  return first + " " + name.substr(0, comma);
}

std::string UpperAZ(std::string text) {
  for (char& c : text) {
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  }
  return text;
}

void SortBook(std::span<BookEntry> entries) {
  std::vector<std::string> keys;
  std::vector<std::size_t> order(entries.size());
  keys.reserve(entries.size());
  for (std::size_t i = 0; i < entries.size(); ++i) {
    keys.push_back(UpperAZ(entries[i][1]));
    order[i] = i;
  }
  std::stable_sort(order.begin(), order.end(),
                   [&](std::size_t a, std::size_t b) { return NameLess(keys[a], keys[b]); });
  // A book in order already (as most are) stays where it is.
  bool moved = false;
  for (std::size_t i = 0; i < order.size() && !moved; ++i) moved = order[i] != i;
  if (!moved) return;
  std::vector<BookEntry> sorted;
  sorted.reserve(entries.size());
  for (std::size_t i : order) sorted.push_back(std::move(entries[i]));
  std::move(sorted.begin(), sorted.end(), entries.begin());
}

}  // namespace quilto
