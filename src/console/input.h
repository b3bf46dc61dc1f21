#pragma once
// The three input routines every view takes its input through. They draw nothing of their own
// and keep no state between calls.
#include <string>
#include <vector>

#include "console/console.h"

namespace quilto {

// A sheet of one-character cells indexed [screen row][screen column]: "" never typed on,
// " " blanked, or one character.
using Sheet = std::vector<std::vector<std::string>>;
Sheet MakeSheet(int last_row, int last_col);  // indices 0..last_row by 0..last_col, all ""

// Grid editor modes.
inline constexpr int kMonthMode = 3;
inline constexpr int kSheetMode = 4;
inline constexpr int kFormMode = 5;

// What EditGrid needs of the program's globals: the screen height (start row in month and
// sheet modes) and the colours it types in.
struct GridContext {
  int screen_rows = 50;
  int text_color = 15;
  int back_color = 1;
};

// The character reported after a click that is not a left click on rows 1-25.
inline const std::string kNoClick(1, '\0');

void WaitKeyOrClick(Console& con, std::string& click_char, std::string& key, int& row, int& col,
                    int& esc_flag);

void EditLine(Console& con, int row, int col, const std::string& prompt, int max_len,
              std::string& result, std::string& text, int& click_row, int& click_col,
              int& esc_flag);

void EditGrid(Console& con, int top_row, int bottom_row, int left_col, int right_col, int& col_step,
              int& row_step, int mode, Sheet& cells, const GridContext& context);

}  // namespace quilto
