#pragma once
// Writes month notes and planner files the way the program saves them, from typed text placed
// at screen rows and columns, so the readers can be tried on both screen heights.
#include <map>
#include <string>
#include <utility>

#include "base/record_file.h"
#include "store/month_layout.h"
#include "support/scratch_dir.h"

namespace quilto::exchange::test {

// Typed characters by (screen row, screen column).
using Typed = std::map<std::pair<int, int>, char>;

inline void Type(Typed& typed, int row, int col, const std::string& text) {
  for (std::size_t i = 0; i < text.size(); ++i) typed[{row, col + static_cast<int>(i)}] = text[i];
}

inline std::string Cells(const Typed& typed, int top, int bottom, int left, int right) {
  std::string bytes;
  for (int r = top; r <= bottom; ++r) {
    for (int c = left; c <= right; ++c) {
      const auto it = typed.find({r, c});
      if (it != typed.end()) bytes += it->second;
      bytes += "\r\n";
    }
  }
  return bytes;
}

inline void WriteMonthFile(const std::string& name, int month, int year, int screen_rows,
                           const Typed& typed) {
  const MonthLayout m = LayOutMonth(month, year, screen_rows);
  std::string header = NumberItem(month);
  header.resize(14, ' ');
  quilto::test::WriteFileBytes(
      name, header + NumberItem(year) + "\r\n" + Cells(typed, m.NoteTop, m.NoteBottom, 3, 78));
}

inline void WritePlannerFile(const std::string& name, int screen_rows, const Typed& typed) {
  quilto::test::WriteFileBytes(name, Cells(typed, 1, screen_rows == 50 ? 48 : 40, 10, 78));
}

// Screen row of line k (1-based) of week row w on the month view.
inline int WeekLineRow(const MonthLayout& m, int week, int line) {
  return m.NoteTop + (week - 1) * (m.CellHeight + 1) + line - 1;
}

}  // namespace quilto::exchange::test
