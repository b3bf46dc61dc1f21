/*
 * Holds a grid of cells, each with a glyph plus foreground and background kept as SGR parameter
 * text, together with a cursor, a pending-wrap flag, a scroll region and the current colours. Feed
 * walks the bytes: printable UTF-8 goes through Put into the cell under the cursor in the current
 * colours, CR and LF move the cursor, and Esc hands over to Escape. Escape parses one CSI sequence
 * and updates the cursor, the colours through Sgr, the region, or the cell contents through
 * Scroll. Anything a screen writer should not depend on, such as line wrap or scrolling by LF,
 * lands in errors instead of being emulated.
 */
#pragma once
// A tiny terminal for tests: it understands exactly the sequences the screen writer may send
// (cursor position and forward, CR LF, clear, SGR colours (16, 256 and 24-bit), cursor shape and
// visibility, scroll region with scroll up/down and insert/delete lines) and records anything else
// as an error, so tests can check what a byte stream puts on a screen.
#include <algorithm>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

namespace quilto::terminal::test {

class MiniTerminal {
 public:
  struct Cell {
    char32_t glyph = U' ';
    std::string fg = "default";  // "34", "91", "38;2;170;85;0", ...
    std::string bg = "default";
  };

  // All cells start blank in default colours, the scroll region covers the whole screen, and rows
  // and columns are counted from 1.
  MiniTerminal(int cols, int rows)
      : cols_(cols), rows_(rows), cells_(cols * rows), top_(1), bottom_(rows) {}

  void Feed(std::string_view bytes) {
    std::size_t i = 0;
    while (i < bytes.size()) {
      unsigned char b = static_cast<unsigned char>(bytes[i]);
      if (b == 0x1b) {
        i = Escape(bytes, i);
      } else if (b == '\r') {
        col_ = 1;
        wrap_ = false;
        ++i;
      } else if (b == '\n') {
        // LF on the bottom row does not scroll; it is recorded as an error, so output must never
        // depend on it.
        if (row_ < rows_)
          ++row_;
        else
          errors.push_back("scrolled");
        ++i;
      } else if (b == '\a') {
        ++bells;
        ++i;
      } else if (b < 0x20) {
        // Every other control byte, tab and backspace included, is an error.
        errors.push_back("control byte " + std::to_string(b));
        ++i;
      } else {
        // The lead byte sets the length and the mask keeps its payload bits: a lead byte from 0xC0
        // to 0xDF gives two bytes, and 0x3f >> 1 = 0x1f keeps five bits; each continuation byte
        // then adds six bits, and the loop stops at the end of the buffer.
        int len = b < 0x80 ? 1 : b < 0xe0 ? 2 : b < 0xf0 ? 3 : 4;
        char32_t cp = len == 1 ? b : b & (0x3f >> (len - 1));
        for (int k = 1; k < len && i + k < bytes.size(); ++k)
          cp = (cp << 6) | (bytes[i + k] & 0x3f);
        Put(cp);
        i += len;
      }
    }
  }

  // Row and column count from 1 and are not range-checked, so callers must stay within the screen.
  const Cell& At(int row, int col) const { return cells_[(row - 1) * cols_ + (col - 1)]; }
  int cursor_row() const { return row_; }
  int cursor_col() const { return col_; }
  int scroll_top() const { return top_; }
  int scroll_bottom() const { return bottom_; }

  // Each byte or sequence the writer should not send adds a message here; the tests expect this to
  // stay empty.
  std::vector<std::string> errors;
  bool cursor_visible = true;
  // First parameter of the last cursor-shape sequence, 0 when it had none.
  int cursor_shape = 0;
  int bells = 0;

 private:
  void Put(char32_t cp) {
    // Writing the last column leaves the cursor there with a wrap pending, and only the next glyph
    // wraps and records an error, so a writer must reposition or end the line after the last
    // column.
    if (wrap_) {
      errors.push_back("relied on line wrap");
      wrap_ = false;
      col_ = 1;
      if (row_ < rows_) ++row_;
    }
    // A glyph at a cursor placed past the screen by a position sequence is dropped.
    if (row_ > rows_ || col_ > cols_) {
      errors.push_back("wrote outside the screen");
      return;
    }
    Cell& cell = cells_[(row_ - 1) * cols_ + (col_ - 1)];
    cell.glyph = cp;
    cell.fg = fg_;
    cell.bg = bg_;
    if (col_ == cols_)
      wrap_ = true;
    else
      ++col_;
  }

  std::size_t Escape(std::string_view s, std::size_t i) {
    // Only CSI sequences are accepted; any other escape is an error, and only the Esc byte is
    // skipped.
    if (i + 1 >= s.size() || s[i + 1] != '[') {
      errors.push_back("unexpected escape");
      return i + 1;
    }
    std::size_t j = i + 2;
    std::string params, inter;
    while (j < s.size() && s[j] >= 0x30 && s[j] <= 0x3f) params += s[j++];
    while (j < s.size() && s[j] >= 0x20 && s[j] <= 0x2f) inter += s[j++];
    // A sequence cut off at the end of the input is not kept for the next Feed, so each fed chunk
    // must hold whole sequences.
    if (j >= s.size()) {
      errors.push_back("cut sequence");
      return j;
    }
    char final = s[j];
    std::vector<int> p = Numbers(params);
    // A missing or zero parameter takes the fallback, so ESC [ H and ESC [ 0 ; 0 H both put the
    // cursor at row 1, column 1.
    auto arg = [&](std::size_t k, int fallback) {
      return k < p.size() && p[k] > 0 ? p[k] : fallback;
    };
    if (!inter.empty()) {
      // Space followed by q sets the cursor shape; any other intermediate byte is an error.
      if (inter == " " && final == 'q')
        cursor_shape = arg(0, 0);
      else
        errors.push_back("sequence");
    } else if (!params.empty() && params[0] == '?') {
      // Private mode 25 with h or l shows or hides the cursor; the alternate-screen and
      // mouse-reporting modes listed are accepted with no effect, and any other private mode is an
      // error.
      if (params == "?25" && (final == 'h' || final == 'l'))
        cursor_visible = final == 'h';
      else if (params != "?1049" && params != "?1000" && params != "?1002" && params != "?1003" &&
               params != "?1006")
        errors.push_back("mode " + params);
    } else if (final == 'H') {
      // The position is row then column and is not clamped, so a bad position shows up only when
      // Put writes.
      row_ = arg(0, 1);
      col_ = arg(1, 1);
      wrap_ = false;
    } else if (final == 'C') {
      // Forward motion stops at the last column.
      col_ = std::min(cols_, col_ + arg(0, 1));
      wrap_ = false;
    } else if (final == 'J' && params == "2") {
      // Only the full clear is handled; it blanks every cell in the current colours, not the
      // defaults.
      for (Cell& c : cells_) c = Cell{U' ', fg_, bg_};
    } else if (final == 'm') {
      Sgr(p);
    } else if (final == 'r') {
      const int top = arg(0, 1), bottom = arg(1, rows_);
      // A region needs at least two rows and must end on the screen: 5;10 is kept, while 10;5 is
      // an error.
      if (top < bottom && bottom <= rows_) {
        top_ = top;
        bottom_ = bottom;
      } else {
        errors.push_back("bad scroll region");
      }
      row_ = col_ = 1;  // setting the region homes the cursor
      wrap_ = false;
    } else if (final == 'S' || final == 'T') {
      // S and T shift the whole region, up for S and down for T.
      Scroll(top_, final == 'S' ? arg(0, 1) : -arg(0, 1));
    } else if (final == 'L' || final == 'M') {
      // L and M work from the cursor row to the region's bottom and only inside the region, M
      // deleting lines by shifting up and L inserting by shifting down.
      if (row_ < top_ || row_ > bottom_)
        errors.push_back("insert/delete lines outside the scroll region");
      else
        Scroll(row_, final == 'M' ? arg(0, 1) : -arg(0, 1));
      col_ = 1;
      wrap_ = false;
    } else {
      errors.push_back(std::string("final ") + final);
    }
    return j + 1;
  }

  void Sgr(const std::vector<int>& p) {
    // An empty parameter list, as in ESC [ m, resets both colours just like 0.
    if (p.empty()) {
      fg_ = bg_ = "default";
      return;
    }
    for (std::size_t k = 0; k < p.size(); ++k) {
      int v = p[k];
      if (v == 0) {
        fg_ = bg_ = "default";
      } else if ((v == 38 || v == 48) && k + 4 < p.size() && p[k + 1] == 2) {
        std::string rgb = std::to_string(v) + ";2;" + std::to_string(p[k + 2]) + ";" +
                          std::to_string(p[k + 3]) + ";" + std::to_string(p[k + 4]);
        (v == 38 ? fg_ : bg_) = rgb;
        k += 4;
      } else if ((v == 38 || v == 48) && k + 2 < p.size() && p[k + 1] == 5) {
        (v == 38 ? fg_ : bg_) = std::to_string(v) + ";5;" + std::to_string(p[k + 2]);
        k += 2;
      } else if ((v >= 30 && v <= 37) || (v >= 90 && v <= 97)) {
        fg_ = std::to_string(v);
      } else if ((v >= 40 && v <= 47) || (v >= 100 && v <= 107)) {
        bg_ = std::to_string(v);
      } else {
        // Any attribute other than reset and the colours, bold included, is an error.
        errors.push_back("SGR " + std::to_string(v));
      }
    }
  }

  // Lines from `from` to the region's bottom move up by n (down when n < 0); the lines freed
  // are blank in the current background, as on a terminal that erases in the current colour.
  void Scroll(int from, int n) {
    // Only the rows from `from` to the region's bottom move; a shift larger than that span blanks
    // them all.
    const int height = bottom_ - from + 1;
    const int span = std::min(std::abs(n), height);
    auto line = [&](int r) { return cells_.begin() + (r - 1) * cols_; };
    // With from 1, bottom 5 and n 2, rows 3 to 5 are copied to rows 1 to 3, then rows 4 and 5 are
    // blanked.
    if (n > 0) {
      for (int r = from; r + span <= bottom_; ++r)
        std::copy(line(r + span), line(r + span) + cols_, line(r));
      for (int r = bottom_ - span + 1; r <= bottom_; ++r)
        std::fill(line(r), line(r) + cols_, Cell{U' ', fg_, bg_});
    } else {
      // Downward shifts copy from the bottom up so each source row is read before it is
      // overwritten.
      for (int r = bottom_; r - span >= from; --r)
        std::copy(line(r - span), line(r - span) + cols_, line(r));
      for (int r = from; r < from + span; ++r)
        std::fill(line(r), line(r) + cols_, Cell{U' ', fg_, bg_});
    }
  }

  // Splits the parameter text at semicolons, empty fields and fields starting with ? becoming 0:
  // ?25 gives {0}, 1;;5 gives {1, 0, 5}, and a trailing semicolon adds a final 0.
  static std::vector<int> Numbers(const std::string& text) {
    std::vector<int> out;
    if (text.empty()) return out;
    std::size_t start = 0;
    while (start <= text.size()) {
      std::size_t end = text.find(';', start);
      if (end == std::string::npos) end = text.size();
      std::string field = text.substr(start, end - start);
      out.push_back(field.empty() || field[0] == '?' ? 0 : std::stoi(field));
      start = end + 1;
    }
    return out;
  }

  int cols_, rows_;
  std::vector<Cell> cells_;
  int top_, bottom_;  // the scroll region
  int row_ = 1, col_ = 1;
  // Set after writing the last column; cleared by CR and by the sequences that move the cursor.
  bool wrap_ = false;
  // Applied to each glyph Put writes and to the blanks made by clearing and scrolling.
  std::string fg_ = "default", bg_ = "default";
};

}  // namespace quilto::terminal::test
