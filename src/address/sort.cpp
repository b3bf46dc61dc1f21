// Name order, name formatting and the search match: the comparisons the whole book shares.
#include <algorithm>
#include <string>
#include <vector>

#include "address/address_internal.h"

namespace quilto::address {

std::string NumberText(int value) {
  return value >= 0 ? " " + std::to_string(value) : std::to_string(value);
}

std::string ShownPart(const std::string& text, std::size_t width) {
  if (text.size() <= width) return text;
  return width < 3 ? text.substr(0, width) : text.substr(0, width - 3) + "...";
}

// A long book name first gives up the gap after it (down to two blanks), then its own end.
std::string CardHeader(const std::string& file_name, const std::string& date, int entry,
                       int count) {
  const std::string tail =
      "Date: " + date + "           Screen #" + NumberText(entry) + " of" + NumberText(count);
  constexpr std::size_t kWidth = 80, kGap = 18, kLeastGap = 2;
  const std::size_t room = kWidth - std::min(tail.size(), kWidth - kLeastGap - 1) - 1;
  const std::size_t gap = file_name.size() + kGap <= room
                              ? kGap
                              : std::max(kLeastGap, room - std::min(room, file_name.size()));
  return " " + ShownPart(file_name, room - gap) + std::string(gap, ' ') + tail;
}

int SortEntries(AddressTables& book, const std::string& name) {
  SortBook(book.InUse());
  for (int i = 1; i <= book.EntryCount; ++i) {
    if (book.Entries[i][1] == name) return i;
  }
  return book.EntryCount + 1;
}

bool LineMatches(const std::string& line, const std::string& needle) {
  if (needle.empty()) return !line.empty();
  return UpperAZ(line).find(UpperAZ(needle)) != std::string::npos;
}

std::string ExportFileName(const std::string& book_name) {
  const std::size_t dot = book_name.find('.');
  return (dot == std::string::npos ? std::string() : book_name.substr(0, dot + 1)) + "EXP";
}

}  // namespace quilto::address
