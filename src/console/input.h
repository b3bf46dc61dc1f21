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

// The pointer's text cell as the input routines last read it.
struct PointerCell {
  int row = 0;
  int col = 0;
};

// What WaitKeyOrClick took: a key (`key`, click_char kNoClick), a left click (key "", click_char
// the character under it, upper-cased, or kNoClick below row 25) or Esc and a right click
// (key Esc, esc_flag 1).
struct KeyOrClick {
  std::string click_char;
  std::string key;
  PointerCell at;    // written only while a pointer driver is present
  int esc_flag = 0;  // set by Esc and a right click, never cleared
};

// Waits for a key or a click. The result starts from the caller's pointer cell `at`, which stays
// as it was without a pointer driver, and its escape flag, which is set but never cleared.
KeyOrClick WaitKeyOrClick(Console& con, PointerCell at = {}, int esc_flag = 0);

// What EditLine returns: `text` as edited, and how the line ended: `result` is the end mark
// for Enter, Esc (esc_flag 1) or a text longer than max_len, or the character of a left click.
struct LineEdit {
  std::string result;
  std::string text;
  PointerCell at;
  int esc_flag = 0;
};

// Edits `text` (a proposed value, replaced by the first key) after `prompt` at (row, col).
LineEdit EditLine(Console& con, int row, int col, const std::string& prompt, int max_len,
                  std::string text, PointerCell at = {});

// Edits the cells of the rectangle until Esc or a right click.
void EditGrid(Console& con, int top_row, int bottom_row, int left_col, int right_col, int mode,
              Sheet& cells, const GridContext& context);

}  // namespace quilto
