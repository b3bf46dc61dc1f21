#pragma once
// Turns the adapter model into the bytes an xterm-compatible terminal needs to show it. The
// writer remembers what it sent last, so each frame carries only the cells that changed, with
// colour changes and cursor moves only where they are needed. On text screens, lines the
// terminal already shows at another row (a scrolled document, a grid whose rows change height)
// are moved there by the terminal first. It does no I/O: the back-end writes what Render
// returns, and tests read it.
#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "console/console.h"

namespace quilto::terminal {

enum class ColorMode {
  kAnsi16,     // the 16 ANSI colours (30-37/90-97, 40-47/100-107)
  kAnsi256,    // the nearest fixed entries (16-255) of the 256-colour palette
  kTrueColor,  // 24-bit SGR with the VGA palette
};

// How pixels on the graphics screens become glyphs: each text cell as 2x4 Braille dots, or as
// an upper and a lower half block for fonts without Braille (the Linux console).
enum class PictureGlyphs { kBraille, kHalfBlocks };

// The entry of the 256-colour palette (16-255: the 6x6x6 cube and the grey ramp, which unlike
// 0-15 no terminal theme changes) nearest to 0xRRGGBB.
int Nearest256(std::uint32_t rgb);

// The VGA colour of a PC colour number 0-15, as 0xRRGGBB.
std::uint32_t VgaRgb(int color);
// A 6-bit palette value (blue*65536 + green*256 + red) as 0xRRGGBB.
std::uint32_t PaletteRgb(std::uint32_t palette_value);

class ScreenWriter {
 public:
  explicit ScreenWriter(ColorMode mode, PictureGlyphs glyphs = PictureGlyphs::kBraille);

  // The terminal's size. A larger terminal shows the screen centred with cleared margins; a
  // smaller one shows only a one-line notice of the size needed until it is large enough.
  // The next frame is sent whole.
  void SetTerminalSize(int cols, int rows);
  // Whether the last frame asked for does not fit the terminal (the notice is shown instead).
  bool TooSmall() const;
  // Where the screen's row 1 and column 1 are on the terminal, less one (0 when not centred).
  int RowOffset() const { return off_row_; }
  int ColOffset() const { return off_col_; }
  // Line moves on text screens are on by default; off, frames are sent cell by cell only.
  void AllowLineMoves(bool allowed) { line_moves_ = allowed; }
  // Bytes that bring the terminal from the last frame to `screen`. Only the rows the model marks
  // as changed are composed and compared (all of them when the screen's size, mode or palette
  // changed, or the terminal's state is unknown).
  std::string Render(const ScreenModel& screen);
  // Bytes that draw the last frame again whole (after a resize spoilt the terminal).
  std::string Redraw();
  // Forgets what the terminal shows, so the next frame is sent whole.
  void Invalidate() { valid_ = false; }

 private:
  // One terminal cell as shown: a glyph with colour keys (see Key()); blanks carry kAnyColor as
  // their foreground, so blanks differing only in an invisible foreground are not resent.
  struct Shown {
    char32_t glyph = 0;
    std::uint32_t fg = 0;
    std::uint32_t bg = 0;
    bool operator==(const Shown&) const = default;
  };
  // A blank's foreground: any colour shows it the same.
  static constexpr std::uint32_t kAnyColor = 0xffffffffu;
  // The terminal's own default background, which lines scrolled in are filled with; no frame
  // asks for it, so such cells are always written over.
  static constexpr std::uint32_t kDefaultBg = 0xfffffffeu;
  // A set of screen rows, bit row - 1 for a row (as ScreenModel::changed_rows).
  using RowSet = std::uint64_t;
  static constexpr RowSet kAllRows = ~RowSet{0};
  struct CursorState {
    bool visible = false;
    int row = 1, col = 1;
    bool block = false;
  };

  std::string Show(RowSet rows);
  std::string TooSmallNotice();
  std::uint32_t Key(int color) const;
  std::uint32_t RgbKey(std::uint32_t rgb) const;
  // Composes the rows in `rows` into `out`; widens `rows` to all when the pixel surface is new.
  void Compose(const ScreenModel& screen, std::vector<Shown>& out, RowSet& rows);
  void ComposeTextRow(const ScreenModel& screen, int row, Shown* out) const;
  bool CellPixelsUnchanged(const ScreenModel& screen, int row, int col) const;
  void ChangedPixelColumns(const ScreenModel& screen, int row, int& first, int& last) const;
  void KeepPixels(const ScreenModel& screen, int row, int first, int last);
  // What decides how a graphics cell's pixels look: the colour a cleared cell holds, the
  // cell's draw order and the set of colours (bit per colour) that show as its background.
  struct PixelLook {
    int back_pixel = 0;
    std::uint64_t order = 0;
    std::uint16_t background = 0;
  };
  std::uint16_t BackgroundColors(const ScreenModel& screen, std::uint32_t bg, int cell_bg) const;
  Shown GraphicsCell(const ScreenModel& screen, int row, int col, const PixelLook& look,
                     std::uint32_t bg) const;
  static int LastDrawn(const std::array<int, 16>& counts, std::uint64_t order);
  // Sends the cells of the rows in `check` that differ from what the terminal shows.
  std::string Emit(const std::vector<Shown>& target, int rows, const CursorState& cursor,
                   RowSet check);
  // Line moves (line_moves.cpp): rows of the new frame that the terminal already shows
  // elsewhere are moved there with a scroll region instead of being sent again (text screens
  // only). Rows a move touches join `check`.
  struct LineMove {
    int top = 0, bottom = 0;  // the scroll region, rows 1-based
    int shift = 0;            // > 0: content moves down, < 0: up
    long gain = 0;            // estimated bytes saved, after the cost of the move itself
  };
  struct RowFacts;
  void MoveLines(std::string& out, const std::vector<Shown>& target, int rows, int cols,
                 RowSet& check);
  LineMove BestLineMove(const std::vector<Shown>& target, int rows, int cols,
                        RowFacts& facts) const;
  long MovedGain(const std::vector<Shown>& target, int row, int from, int cols,
                 RowFacts& facts) const;
  void ApplyLineMove(std::string& out, const LineMove& move, int cols);
  long RowCost(const Shown* from, const Shown* to, int cols) const;
  long BlankRowCost(const Shown* to, int cols) const;
  long PairCost(const Shown* from, std::uint64_t from_hash, const Shown* to, std::uint64_t to_hash,
                int cols, RowFacts& facts) const;
  long BlankCost(const Shown* to, std::uint64_t to_hash, int cols, RowFacts& facts) const;
  static std::uint64_t RowHash(const Shown* row, int cols);
  // MoveTo and SetColors send nothing for most cells of a row: those checks are made here.
  void MoveTo(std::string& out, int row, int col, const std::vector<Shown>& target) {
    if (at_row_ != row || at_col_ != col) MoveCursor(out, row, col, target);
  }
  void SetColors(std::string& out, const Shown& cell) {
    if (!sgr_known_ || cell.bg != sgr_bg_ || (cell.fg != kAnyColor && cell.fg != sgr_fg_)) {
      ChangeColors(out, cell);
    }
  }
  void MoveCursor(std::string& out, int row, int col, const std::vector<Shown>& target);
  void ChangeColors(std::string& out, const Shown& cell);
  void AppendColor(std::string& out, std::uint32_t key, bool background) const;

  ColorMode mode_;
  PictureGlyphs glyphs_;
  std::array<std::uint32_t, 16> pc_keys_{};  // Key() of each PC colour in this mode
  // The key of palette entry 0's colour, for the palette0 it was worked out from.
  std::uint32_t palette_key_ = 0;
  std::uint32_t palette_key_of_ = 0;
  bool palette_key_known_ = false;
  bool text_mode_ = false;  // the last frame asked for is a text screen
  // Dot cells as last worked out, and the pixels they were made from.
  struct DotCell {
    Shown shown;
    int back_pixel = 0;
    std::uint64_t order = 0;
    bool valid = false;
  };
  std::vector<DotCell> dots_;
  std::vector<std::uint8_t> last_pixels_;
  int last_pixel_width_ = 0;
  // The last frame asked for, whole (the terminal may show only part of it), and the model's
  // mode and palette it was composed with.
  std::vector<Shown> last_target_;
  std::vector<Cell> last_cells_;  // the model's cells last composed
  int last_rows_ = 0;
  int last_mode_ = -1;
  std::uint32_t last_palette_ = 0;
  CursorState last_cursor_;
  int term_cols_ = ScreenModel::kColumns;
  int term_rows_ = 50;
  bool size_known_ = false;        // until told, frames are drawn from the top left
  int off_row_ = 0, off_col_ = 0;  // placement of the frame on the terminal
  std::string notice_;             // the too-small notice on the terminal now, if any
  bool line_moves_ = true;
  // What the terminal shows (valid_): frame_rows_ x 80 cells, the cursor and the colour state.
  bool valid_ = false;
  std::vector<Shown> frame_;
  // RowHash of frame_'s rows, kept by the line-move search for the next frame; a row's bit in
  // hash_known_ is cleared whenever the row may have changed without its hash.
  std::array<std::uint64_t, 64> frame_hash_{};
  RowSet hash_known_ = 0;
  int frame_rows_ = 0;
  CursorState cursor_;
  bool cursor_known_ = false;
  // Where the terminal's cursor is now; 0 when unknown (e.g. after the last column was filled).
  int at_row_ = 0, at_col_ = 0;
  std::uint32_t sgr_fg_ = 0, sgr_bg_ = 0;
  bool sgr_known_ = false;
};

}  // namespace quilto::terminal
