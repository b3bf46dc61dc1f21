/*
 * Checks TerminalBackend::MaxRowsForSize: 50 rows need at least 80x50, 43 rows fit 80x43 up to
 * 80x49, and any other size gets 25, even 0x0.
 */
#include <gtest/gtest.h>

#include "console/terminal/terminal_backend.h"

namespace quilto::terminal {
namespace {

TEST(TerminalSizeTest, TallestScreenThatFitsTheTerminal) {
  const struct {
    int cols, rows, max_rows;
  } cases[] = {
      {80, 50, 50}, {200, 60, 50}, {80, 49, 43}, {80, 43, 43},  {132, 44, 43},
      {80, 42, 25}, {80, 24, 25},  {79, 50, 25}, {40, 100, 25}, {0, 0, 25},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(TerminalBackend::MaxRowsForSize(c.cols, c.rows), c.max_rows)
        << c.cols << "x" << c.rows;
  }
}

}  // namespace
}  // namespace quilto::terminal
