/*
 * Turns a ScreenModel into text for golden-file tests and compares that text with stored files.
 * DumpText and DumpColors walk a clamped row range: the first builds each row with RowText, which
 * converts RowBytes from CP437 to UTF-8, and the second writes two hex digits per cell.
 * ExpectGolden reads tests' expected text from the golden folder and leaves a .actual file beside
 * it when the comparison fails. With UPDATE_GOLDEN set to 1 it overwrites the golden file instead
 * of comparing.
 */
#include "support/screen_dump.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "base/cp437.h"

namespace quilto::test {

namespace {

// Rows first_row..last_row (last_row 0 = the screen's last row), kept inside the screen.
std::pair<int, int> RowRange(const ScreenModel& screen, int first_row, int last_row) {
  // A last_row of 0 or below means the screen's last row, and larger values are clamped to it. A
  // first_row below 1 becomes 1.
  int last = last_row <= 0 ? screen.rows : std::min(last_row, screen.rows);
  return {std::max(first_row, 1), last};
}

std::string ReadWhole(const std::filesystem::path& path, bool& found) {
  std::ifstream in(path, std::ios::binary);
  // Reports whether the file opened, so a missing golden file is not mistaken for an empty one.
  found = static_cast<bool>(in);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

void WriteWhole(const std::filesystem::path& path, const std::string& text) {
  std::filesystem::create_directories(path.parent_path());
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out << text;
}

// The first line where two texts differ, for a readable failure message.
std::string FirstDifference(const std::string& expected, const std::string& actual) {
  std::istringstream e(expected), a(actual);
  std::string le, la;
  for (int line = 1;; ++line) {
    bool more_e = static_cast<bool>(std::getline(e, le));
    bool more_a = static_cast<bool>(std::getline(a, la));
    // getline drops the newline, so "a\n" against "a" reads the same lines and reaches this
    // message.
    if (!more_e && !more_a) return "texts differ only in their line ends";
    if (!more_e || !more_a || le != la) {
      return "line " + std::to_string(line) + ":\n  expected: " + (more_e ? le : "<end>") +
             "\n  actual:   " + (more_a ? la : "<end>");
    }
  }
}

}  // namespace

std::string DumpText(const ScreenModel& screen, int first_row, int last_row) {
  auto [first, last] = RowRange(screen, first_row, last_row);
  std::string out;
  for (int row = first; row <= last; ++row) {
    out += RowText(screen, row);
    out += '\n';
  }
  return out;
}

std::string DumpColors(const ScreenModel& screen, int first_row, int last_row) {
  // For a cell with fg 7 and bg 1 the pair is "71". The & 15 keeps each index inside the table.
  static constexpr char kHex[] = "0123456789ABCDEF";
  auto [first, last] = RowRange(screen, first_row, last_row);
  std::string out;
  for (int row = first; row <= last; ++row) {
    for (int col = 1; col <= ScreenModel::kColumns; ++col) {
      const Cell& cell = screen.At(row, col);
      out += kHex[cell.fg & 15];
      out += kHex[cell.bg & 15];
    }
    out += '\n';
  }
  return out;
}

std::string RowText(const ScreenModel& screen, int row) {
  return Cp437ToUtf8(RowBytes(screen, row));
}

std::string RowBytes(const ScreenModel& screen, int row, int col, int len) {
  std::string out;
  // An out-of-range row gives an empty string rather than touching the model.
  if (row < 1 || row > screen.rows) return out;
  int first = std::max(col, 1);
  // Only first is clamped to 1, so col 0 with len 5 yields columns 1 to 4, which is four bytes.
  int last = std::min(col + len - 1, ScreenModel::kColumns);
  for (int c = first; c <= last; ++c) out += static_cast<char>(screen.At(row, c).ch);
  return out;
}

void ExpectGolden(const std::string& name, const std::string& actual) {
  std::filesystem::path golden = std::filesystem::path(QUILTO_GOLDEN_DIR) / name;
  std::filesystem::path actual_path = golden;
  actual_path += ".actual";

  const char* update = std::getenv("UPDATE_GOLDEN");
  // Only the exact value "1" switches to rewrite mode. Any other value compares as usual.
  if (update != nullptr && std::string(update) == "1") {
    WriteWhole(golden, actual);
    // Drops a .actual file left over from an earlier failing run.
    std::filesystem::remove(actual_path);
    std::printf("[golden] wrote %s\n", golden.string().c_str());
    return;
  }
  bool found = false;
  std::string expected = ReadWhole(golden, found);
  if (!found) {
    // Writing the output even when the golden file is missing lets it be inspected or copied into
    // place.
    WriteWhole(actual_path, actual);
    ADD_FAILURE() << "golden file " << golden << " is missing; the output is in " << actual_path
                  << " (run with UPDATE_GOLDEN=1 to create it)";
    return;
  }
  if (expected != actual) {
    WriteWhole(actual_path, actual);
    ADD_FAILURE() << "screen differs from " << golden << " (output in " << actual_path << ")\n"
                  << FirstDifference(expected, actual);
    return;
  }
  // On a match any stale .actual file is removed, so one present always comes from the latest
  // failure.
  std::filesystem::remove(actual_path);
}

}  // namespace quilto::test
