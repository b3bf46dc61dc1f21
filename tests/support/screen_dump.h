#pragma once
// Screen dumps for golden files: the characters as UTF-8 text, one line per row, and a
// parallel layer of colours (two hex digits per cell: foreground, background), so a wrong
// colour fails a comparison too.
#include <string>

#include "console/console.h"

namespace quilto::test {

std::string DumpText(const ScreenModel& screen, int first_row = 1, int last_row = 0);
std::string DumpColors(const ScreenModel& screen, int first_row = 1, int last_row = 0);
// Text of one row (UTF-8), and the raw bytes of columns col..col+len-1 of a row.
std::string RowText(const ScreenModel& screen, int row);
std::string RowBytes(const ScreenModel& screen, int row, int col = 1, int len = 80);

// Compares `actual` with tests/golden/<name>; on a mismatch writes <name>.actual beside it and
// fails. With UPDATE_GOLDEN=1 in the environment it rewrites the golden file instead.
void ExpectGolden(const std::string& name, const std::string& actual);

}  // namespace quilto::test
