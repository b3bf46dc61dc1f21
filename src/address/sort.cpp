// Name order, name formatting and the search match: the comparisons the whole book shares.
#include <algorithm>
#include <string>
#include <vector>

#include "address/address_internal.h"

namespace quilto::address {

namespace {

// Byte order as unsigned code page 437 values; a string that starts the other is smaller.
bool NameLess(const std::string& a, const std::string& b) {
  const std::size_t common = a.size() < b.size() ? a.size() : b.size();
  for (std::size_t i = 0; i < common; ++i) {
    const auto x = static_cast<unsigned char>(a[i]);
    const auto y = static_cast<unsigned char>(b[i]);
    if (x != y) return x < y;
  }
  return a.size() < b.size();
}

}  // namespace

std::string UpperAZ(std::string text) {
  for (char& c : text) {
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  }
  return text;
}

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
  const int count = book.EntryCount;
  const int lines = book.layout.LinesPerEntry;
  // copy[i][k]: line k of the entry that stood at i before the sort.
  std::vector<std::vector<std::string>> copy(count + 1, std::vector<std::string>(lines + 1));
  std::vector<std::string> keys(count + 1);
  for (int i = 1; i <= count; ++i) {
    for (int k = 1; k <= lines; ++k) copy[i][k] = book.EntryLines[k][i];
    keys[i] = UpperAZ(copy[i][1]);
  }
  std::vector<bool> placed(count + 1, false);
  for (int c = 1; c <= count; ++c) {
    int best = 0;
    // Strictly smaller only, so among equal names the one that stood first is taken.
    for (int i = 1; i <= count; ++i) {
      if (!placed[i] && (best == 0 || NameLess(keys[i], keys[best]))) best = i;
    }
    placed[best] = true;
    for (int k = 1; k <= lines; ++k) book.EntryLines[k][c] = std::move(copy[best][k]);
  }
  for (int i = 1; i <= count; ++i) {
    if (book.EntryLines[1][i] == name) return i;
  }
  return count + 1;
}

std::string MailingName(const std::string& name) {
  const std::size_t comma = name.find(',');
  if (comma == std::string::npos) return name;
  std::string first = name.substr(comma + 1);
  if (!first.empty()) first.erase(0, 1);  // the blank expected after the comma
  return first + " " + name.substr(0, comma);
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
