#include "console/input.h"

#include <algorithm>

#include "console/keys.h"
#include "console/pointer.h"

namespace quilto {

namespace {

const std::string kEscKey(1, keys::kEsc);
const std::string kEndMark = ".@";

char UpperAscii(int code) {
  if (code >= 'a' && code <= 'z') code -= 'a' - 'A';
  return static_cast<char>(code);
}

void WriteAt(Console& con, int row, int col, const std::string& text) {
  con.PlaceCursor(row, col);
  con.WriteText(text);
}

// The cell [row][col] of a sheet, or nothing when the table does not reach that far.
std::string* CellAt(Sheet& cells, int row, int col) {
  if (row < 0 || col < 0 || row >= static_cast<int>(cells.size())) return nullptr;
  auto& line = cells[static_cast<std::size_t>(row)];
  if (col >= static_cast<int>(line.size())) return nullptr;
  return &line[static_cast<std::size_t>(col)];
}

}  // namespace

Sheet MakeSheet(int last_row, int last_col) {
  auto rows = static_cast<std::size_t>(std::max(last_row + 1, 0));
  auto cols = static_cast<std::size_t>(std::max(last_col + 1, 0));
  return Sheet(rows, std::vector<std::string>(cols));
}

// ---------------------------------------------------------------------------------------------
// WaitKeyOrClick

KeyOrClick WaitKeyOrClick(Console& con, PointerCell at, int esc_flag) {
  KeyOrClick in;
  in.at = at;
  in.esc_flag = esc_flag;
  ShowMouse(con);
  int code = 0;
  int buttons = 0;
  for (;;) {
    in.key = con.PollKey();
    if (in.key == kEscKey) {
      in.esc_flag = 1;
      break;
    }
    if (!in.key.empty()) break;
    ReadMouseCell(con, in.at.col, in.at.row, buttons);
    if (buttons == kLeftButton) {
      WaitButtonsUp(con, kLeftButtonNumber);
      // Only the first 25 rows can be read back; a click below them is no character.
      if (in.at.row <= 25) code = con.ReadScreenChar(in.at.row, in.at.col);
      break;
    }
    if (buttons == kRightButton) {
      WaitButtonsUp(con, kRightButtonNumber);
      in.esc_flag = 1;
      in.key = kEscKey;
      break;
    }
    con.WaitInput();  // nothing this pass: sleep until the next key or pointer event
  }
  HideMouse(con);
  in.click_char = std::string(1, UpperAscii(code));
  return in;
}

// ---------------------------------------------------------------------------------------------
// EditLine

LineEdit EditLine(Console& con, int row, int col, const std::string& prompt, int max_len,
                  std::string text, PointerCell at) {
  LineEdit line;
  line.at = at;
  // How the line ended, with the text as it stands.
  const auto end = [&](std::string result) {
    line.result = std::move(result);
    line.text = std::move(text);
    return line;
  };
  int edits = 0;
  bool replaced = false;
  const int text_col = col + static_cast<int>(prompt.size());
  int cursor = text_col + static_cast<int>(text.size());

  WriteAt(con, row, col, prompt + text);
  for (;;) {
    con.PlaceCursor(row, cursor, 1, 6, 7);
    KeyOrClick in = WaitKeyOrClick(con, line.at);
    line.at = in.at;
    const std::string& key = in.key;
    if (in.click_char != kNoClick) {  // a left click ends the line with the clicked character
      WriteAt(con, row, cursor, " ");
      return end(in.click_char);
    }
    // A click that showed no character (below row 25) is no key: taking it as an empty one
    // would wipe a proposed value or move the cursor away from the end of the text.
    if (key.empty()) continue;
    if (key == std::string(1, keys::kEnter)) {
      WriteAt(con, row, cursor, " ");
      return end(kEndMark);
    }
    if (key == kEscKey) {
      WriteAt(con, row, cursor, " ");
      line.esc_flag = 1;
      return end(kEndMark);
    }
    bool rubout = key == std::string(1, keys::kBackspace) ||
                  (keys::IsExtended(key) && keys::Scan(key) == keys::kLeft);
    if (max_len > 0 && rubout) {
      if (cursor > text_col) --cursor;
      if (cursor > text_col && !text.empty()) text.pop_back();
      if (cursor == text_col) text.clear();
      WriteAt(con, row, cursor, "  ");
      ++edits;
      continue;
    }
    if (key.size() > 1) continue;  // any other extended key
    if (!text.empty() && edits == 0 && !replaced) {
      // The first key replaces a proposed value; the rest of the row is blanked.
      replaced = true;
      text = key;
      cursor = text_col + static_cast<int>(text.size());
      int blanks = 79 - col - static_cast<int>(prompt.size()) - static_cast<int>(text.size());
      WriteAt(con, row, col, prompt + text + std::string(std::max(blanks, 0), ' '));
      continue;
    }
    WriteAt(con, row, cursor, key);
    text += key;
    ++cursor;
    ++edits;
    if (static_cast<int>(text.size()) > max_len) {
      WriteAt(con, row, cursor, " ");
      return end(kEndMark);
    }
  }
}

// ---------------------------------------------------------------------------------------------
// EditGrid

namespace {

// The editor's cursor and the rectangle it moves in.
struct Grid {
  int top, bottom, left, right;
  int mode;
  int r, c;

  void Left() {
    if (--c < left) {
      if (r == top) {
        c = left;
      } else {
        c = right;
        --r;
      }
    }
  }
  void Right() {
    if (++c > right) {
      c = left;
      r = r == bottom ? top : r + 1;
    }
  }
  void Up() {
    if (--r < top) r = bottom;
  }
  void Down() {
    if (++r > bottom) r = top;
  }
  void Enter() {
    c = mode == kMonthMode ? c - (c - 3) % 11 : left;  // month: first column of the day cell
    Down();
  }
  // Brings a position into the rectangle: the row's bottom then top bound, then the column's
  // right then left bound.
  void MoveInto(int row, int col) {
    r = std::max(std::min(row, bottom), top);
    c = std::max(std::min(col, right), left);
  }
};

void ShowCell(Console& con, const Grid& g, const std::string& text) {
  HideMouse(con);
  WriteAt(con, g.r, g.c, text);
  ShowMouse(con);
}

void BlankCell(Console& con, const Grid& g, Sheet& cells) {
  if (std::string* cell = CellAt(cells, g.r, g.c)) *cell = " ";
  ShowCell(con, g, " ");
}

void TypeChar(Console& con, Grid& g, Sheet& cells, const std::string& key,
              const GridContext& context) {
  if (std::string* cell = CellAt(cells, g.r, g.c)) *cell = key;
  // Untouched cells up to the third column from the right become blanks, so the row's text
  // keeps its columns when it is saved. Nothing is redrawn for this.
  for (int col = g.left; col <= g.right - 3; ++col) {
    std::string* cell = CellAt(cells, g.r, col);
    if (cell != nullptr && cell->empty()) *cell = " ";
  }
  con.SetColors(context.text_color, context.back_color);
  ShowCell(con, g, key);
  g.Right();
}

// End in the address card: the first never-typed cell of the row, scanning right from the
// left edge. A full row leaves the cursor on the last column rather than outside the card.
int FirstUntypedColumn(const Grid& g, Sheet& cells) {
  for (int col = g.left; col <= g.right; ++col) {
    const std::string* cell = CellAt(cells, g.r, col);
    if (cell == nullptr || cell->empty()) return col;
  }
  return g.right;
}

// Acts on one key; keys that mean nothing here are ignored without a sound.
void ActOnKey(Console& con, Grid& g, Sheet& cells, const std::string& key,
              const GridContext& context) {
  if (keys::IsExtended(key)) {
    switch (keys::Scan(key)) {
      case keys::kLeft:
        g.Left();
        break;
      case keys::kRight:
        g.Right();
        break;
      case keys::kUp:
        g.Up();
        break;
      case keys::kDown:
        g.Down();
        break;
      case keys::kPgUp:
        g.r = g.top;
        break;
      case keys::kPgDn:
        g.r = g.bottom;
        break;
      case keys::kDel:
        BlankCell(con, g, cells);
        break;
      case keys::kHome:
        if (g.mode != kFormMode) g.r = g.top;
        g.c = g.left;
        break;
      case keys::kEnd:
        if (g.mode == kFormMode) {
          g.c = FirstUntypedColumn(g, cells);
        } else {
          g.r = g.bottom;
          g.c = g.right;
        }
        break;
      default:
        break;  // Ins, function keys and the rest are ignored
    }
    return;
  }
  if (key.size() != 1) return;
  auto code = static_cast<unsigned char>(key[0]);
  if (code == keys::kEnter) {
    g.Enter();
  } else if (code == keys::kBackspace) {
    g.Left();
    BlankCell(con, g, cells);
  } else if (code < 32) {
    // other control characters are ignored
  } else if ((code == ',' || code == '"') && g.mode != kFormMode) {
    // the sheet files use these as field marks
  } else {
    TypeChar(con, g, cells, key, context);
  }
}

}  // namespace

void EditGrid(Console& con, int top_row, int bottom_row, int left_col, int right_col, int mode,
              Sheet& cells, const GridContext& context) {
  Grid g{top_row, bottom_row, left_col, right_col, mode, top_row, left_col};
  if (mode == kMonthMode || mode == kSheetMode) {
    g.r = context.screen_rows / 2;
    g.c = 40;
  }
  if (mode != kFormMode && con.pointer_flags().MousePresent == kTrue) {
    int col = 0, row = 0, buttons = 0;
    MouseTextState(con, col, row, buttons);
    g.r = std::clamp(row, top_row, std::max(top_row, bottom_row));
    g.c = std::clamp(col, left_col, std::max(left_col, right_col));
  }
  con.PlaceCursor(g.r, g.c, 1, 1, 7);
  ShowMouse(con);

  for (;;) {
    int buttons = 0;
    bool acted = false;
    if (con.pointer_flags().MousePresent == kTrue) {
      int col = g.c, row = g.r;
      ReadMouseCell(con, col, row, buttons);
      if (buttons == kLeftButton) {
        while (MouseButtonsUp(con, kLeftButtonNumber) == kFalse) con.WaitInput();
        g.MoveInto(row, col);
        buttons = 0;
        acted = true;
      }
    }
    std::string key = con.PollKey();
    if (key == kEscKey || buttons == kRightButton) break;  // no wait for the right release
    if (!key.empty()) {
      ActOnKey(con, g, cells, key, context);
      continue;
    }
    con.PlaceCursor(g.r, g.c);
    if (!acted) con.WaitInput();
  }

  HideMouse(con);
  con.PlaceCursor(g.r, g.c, 0);
  if (const std::string* cell = CellAt(cells, g.r, g.c)) con.WriteText(*cell);
}

}  // namespace quilto
