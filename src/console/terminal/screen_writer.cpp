#include "console/terminal/screen_writer.h"

#include <algorithm>
#include <array>
#include <cstdlib>
#include <cstring>

#include "base/cp437.h"

namespace quilto::terminal {
namespace {

constexpr std::uint32_t kRgbFlag = 0x01000000u;
constexpr std::uint32_t kIndexFlag = 0x02000000u;  // a 256-colour palette index
constexpr char32_t kBrailleBlank = 0x2800;

constexpr std::array<std::uint32_t, 16> kVga = {
    0x000000, 0x0000aa, 0x00aa00, 0x00aaaa, 0xaa0000, 0xaa00aa, 0xaa5500, 0xaaaaaa,
    0x555555, 0x5555ff, 0x55ff55, 0x55ffff, 0xff5555, 0xff55ff, 0xffff55, 0xffffff};
// PC colour order (blue before red) to ANSI order (red before blue).
constexpr std::array<int, 8> kAnsiOf = {0, 4, 2, 6, 1, 5, 3, 7};

void AppendNumber(std::string& out, unsigned value) { out += std::to_string(value); }

int NearestVga(std::uint32_t rgb) {
  int best = 0;
  long best_distance = -1;
  for (int i = 0; i < 16; ++i) {
    long distance = 0;
    for (int shift : {0, 8, 16}) {
      long d =
          static_cast<long>((rgb >> shift) & 0xff) - static_cast<long>((kVga[i] >> shift) & 0xff);
      distance += d * d;
    }
    if (best_distance < 0 || distance < best_distance) {
      best = i;
      best_distance = distance;
    }
  }
  return best;
}

bool IsBlankByte(std::uint8_t ch) { return ch == 0 || ch == ' ' || ch == 255; }

}  // namespace

int Nearest256(std::uint32_t rgb) {
  static constexpr int kLevels[6] = {0, 95, 135, 175, 215, 255};
  auto entry_rgb = [](int index) -> std::uint32_t {
    if (index >= 232) {
      const auto grey = static_cast<std::uint32_t>(8 + 10 * (index - 232));
      return grey * 0x010101u;
    }
    const int cube = index - 16;
    return static_cast<std::uint32_t>(kLevels[cube / 36] << 16 | kLevels[cube / 6 % 6] << 8 |
                                      kLevels[cube % 6]);
  };
  int best = 16;
  long best_distance = -1;
  for (int index = 16; index < 256; ++index) {
    const std::uint32_t candidate = entry_rgb(index);
    long distance = 0;
    for (int shift : {0, 8, 16}) {
      const long d =
          static_cast<long>((rgb >> shift) & 0xff) - static_cast<long>((candidate >> shift) & 0xff);
      distance += d * d;
    }
    if (best_distance < 0 || distance < best_distance) {
      best = index;
      best_distance = distance;
    }
  }
  return best;
}

std::uint32_t VgaRgb(int color) { return kVga[color & 15]; }

std::uint32_t PaletteRgb(std::uint32_t palette_value) {
  auto scale = [](std::uint32_t six) { return ((six & 63) << 2) | ((six & 63) >> 4); };
  std::uint32_t red = scale(palette_value), green = scale(palette_value >> 8),
                blue = scale(palette_value >> 16);
  return (red << 16) | (green << 8) | blue;
}

void ScreenWriter::SetTerminalSize(int cols, int rows) {
  term_cols_ = std::max(cols, 0);
  term_rows_ = std::max(rows, 0);
  size_known_ = true;
  valid_ = false;
}

ScreenWriter::ScreenWriter(ColorMode mode, PictureGlyphs glyphs) : mode_(mode), glyphs_(glyphs) {
  for (int color = 0; color < 16; ++color) {
    pc_keys_[color] =
        mode_ == ColorMode::kAnsi16 ? static_cast<std::uint32_t>(color) : RgbKey(kVga[color]);
  }
}

std::uint32_t ScreenWriter::Key(int color) const { return pc_keys_[color & 15]; }

std::uint32_t ScreenWriter::RgbKey(std::uint32_t rgb) const {
  switch (mode_) {
    case ColorMode::kTrueColor:
      return kRgbFlag | rgb;
    case ColorMode::kAnsi256:
      return kIndexFlag | static_cast<std::uint32_t>(Nearest256(rgb));
    case ColorMode::kAnsi16:
      break;
  }
  return static_cast<std::uint32_t>(NearestVga(rgb));
}

void ScreenWriter::Compose(const ScreenModel& screen, std::vector<Shown>& out, RowSet& rows) {
  // Every element is written below; the buffer is reused from frame to frame.
  out.resize(static_cast<std::size_t>(screen.rows) * ScreenModel::kColumns);
  const bool graphics = screen.mode != kTextMode && !screen.pixels.empty();
  // On 640x480 the background is whatever palette entry 0 holds; elsewhere the cell's colour.
  const bool palette_background = screen.mode == kGraphics640x480;
  // (The nearest 256-colour entry is a search: worked out again only when the palette changes.)
  if (palette_background && (!palette_key_known_ || palette_key_of_ != screen.palette0)) {
    palette_key_ = RgbKey(PaletteRgb(screen.palette0));
    palette_key_of_ = screen.palette0;
    palette_key_known_ = true;
  }
  const std::uint32_t palette_bg = palette_background ? palette_key_ : 0;
  // Dot cells are worked out again only where their pixels changed: the clock redraws its
  // face every second, but only a few cells actually differ. last_pixels_ is the surface the
  // cached dot cells were made from.
  const bool same_surface = graphics && last_pixels_.size() == screen.pixels.size() &&
                            last_pixel_width_ == screen.pixel_width && dots_.size() == out.size();
  if (!same_surface) {
    dots_.assign(graphics ? out.size() : 0, DotCell{});
    if (graphics) rows = kAllRows;  // no dot cells to keep
  }
  for (int row = 1; row <= screen.rows; ++row) {
    if (((rows >> (row - 1)) & 1) == 0) continue;
    if (!graphics) {
      ComposeTextRow(screen, row, &out[static_cast<std::size_t>(row - 1) * ScreenModel::kColumns]);
      continue;
    }
    // The cells under which pixels changed, found line by line (cheap), then looked at cell by
    // cell.
    int first_changed = 0, last_changed = -1;
    if (same_surface) ChangedPixelColumns(screen, row, first_changed, last_changed);
    for (int col = 1; col <= ScreenModel::kColumns; ++col) {
      const bool band_changed = col >= first_changed && col <= last_changed;
      const Cell& cell = screen.At(row, col);
      const std::size_t i = static_cast<std::size_t>(row - 1) * ScreenModel::kColumns + (col - 1);
      Shown& shown = out[i];
      shown.bg = graphics && palette_background ? palette_bg : Key(cell.bg);
      if (graphics && IsBlankByte(cell.ch)) {
        // A cleared 640x350 screen is filled with its background colour, 640x480 with 0.
        const int back_pixel = palette_background ? 0 : cell.bg;
        const std::uint64_t order =
            i < screen.cell_draw_order.size() ? screen.cell_draw_order[i] : 0;
        DotCell& cached = dots_[i];
        if (!cached.valid || cached.back_pixel != back_pixel || cached.shown.bg != shown.bg ||
            cached.order != order || (band_changed && !CellPixelsUnchanged(screen, row, col))) {
          const PixelLook look{back_pixel, order, BackgroundColors(screen, shown.bg, cell.bg)};
          cached.shown = GraphicsCell(screen, row, col, look, shown.bg);
          cached.back_pixel = back_pixel;
          cached.order = order;
          cached.valid = true;
        }
        shown = cached.shown;
      } else if (IsBlankByte(cell.ch)) {
        shown.glyph = U' ';
        shown.fg = kAnyColor;
      } else {
        shown.glyph = Cp437ToUnicode(cell.ch);
        shown.fg = Key(cell.fg);
        // Pixels under text are not followed; work the cell out afresh when the text goes.
        if (graphics && band_changed) dots_[i].valid = false;
      }
    }
    if (last_changed >= first_changed) KeepPixels(screen, row, first_changed, last_changed);
  }
  if (graphics && !same_surface) {
    last_pixels_ = screen.pixels;
    last_pixel_width_ = screen.pixel_width;
  } else if (!graphics) {
    last_pixels_.clear();
    last_pixels_.shrink_to_fit();
  }
}

void ScreenWriter::ComposeTextRow(const ScreenModel& screen, int row, Shown* out) const {
  const Cell* cells = &screen.At(row, 1);
  for (int col = 0; col < ScreenModel::kColumns; ++col) {
    const Cell& cell = cells[col];
    Shown& shown = out[col];
    shown.bg = Key(cell.bg);
    if (IsBlankByte(cell.ch)) {
      shown.glyph = U' ';
      shown.fg = kAnyColor;
    } else {
      shown.glyph = Cp437ToUnicode(cell.ch);
      shown.fg = Key(cell.fg);
    }
  }
}

// The first and last text column under which a pixel of this row's band differs from
// last_pixels_ (last < first when none does).
void ScreenWriter::ChangedPixelColumns(const ScreenModel& screen, int row, int& first,
                                       int& last) const {
  const int cell_h = screen.CellPixelHeight();
  const std::size_t width = static_cast<std::size_t>(screen.pixel_width);
  const int cells = static_cast<int>(width / 8);
  first = cells + 1;
  last = 0;
  for (int y = (row - 1) * cell_h; y < std::min(row * cell_h, screen.pixel_height); ++y) {
    const std::uint8_t* now = &screen.pixels[static_cast<std::size_t>(y) * width];
    const std::uint8_t* was = &last_pixels_[static_cast<std::size_t>(y) * width];
    if (std::memcmp(now, was, width) == 0) continue;
    int c = 0;
    while (c < cells && std::memcmp(now + c * 8, was + c * 8, 8) == 0) ++c;
    first = std::min(first, c + 1);
    c = cells - 1;
    while (c >= 0 && std::memcmp(now + c * 8, was + c * 8, 8) == 0) --c;
    last = std::max(last, c + 1);
  }
  // A last part narrower than a cell is never compared by cells: count it as changed.
  if (width % 8 != 0 && last >= first) last = ScreenModel::kColumns;
}

// Takes the pixels under columns first..last of the row into last_pixels_.
void ScreenWriter::KeepPixels(const ScreenModel& screen, int row, int first, int last) {
  const int cell_h = screen.CellPixelHeight();
  const std::size_t x0 = static_cast<std::size_t>(first - 1) * 8;
  const std::size_t x1 =
      std::min(static_cast<std::size_t>(last) * 8, static_cast<std::size_t>(screen.pixel_width));
  if (x1 <= x0) return;
  for (int y = (row - 1) * cell_h; y < std::min(row * cell_h, screen.pixel_height); ++y) {
    const std::size_t at = static_cast<std::size_t>(y) * screen.pixel_width + x0;
    std::memcpy(&last_pixels_[at], &screen.pixels[at], x1 - x0);
  }
}

bool ScreenWriter::CellPixelsUnchanged(const ScreenModel& screen, int row, int col) const {
  const int cell_h = screen.CellPixelHeight();
  const int x0 = (col - 1) * 8;
  if (x0 + 8 > screen.pixel_width) return false;
  for (int y = (row - 1) * cell_h; y < std::min(row * cell_h, screen.pixel_height); ++y) {
    const std::size_t at = static_cast<std::size_t>(y) * screen.pixel_width + x0;
    if (std::memcmp(&screen.pixels[at], &last_pixels_[at], 8) != 0) return false;
  }
  return true;
}

// The colours whose pixels show the same as a cell's background `bg`: on 640x480 colour 0 shows
// palette entry 0, on 640x350 the cell's own background colour.
std::uint16_t ScreenWriter::BackgroundColors(const ScreenModel& screen, std::uint32_t bg,
                                             int cell_bg) const {
  std::uint16_t mask = 0;
  for (int color = 0; color < 16; ++color) {
    const bool palette = color == 0 && screen.mode == kGraphics640x480;
    const std::uint32_t shows = palette ? bg : Key(color);
    if (shows == bg || (color == cell_bg && screen.mode == kGraphics640x350)) {
      mask = static_cast<std::uint16_t>(mask | (1u << color));
    }
  }
  return mask;
}

// A cell without text on a graphics screen, from the pixels that do not show as its
// background: as 2x4 Braille dots (one for each 4x4 block holding such a pixel) or as half
// blocks, in the colour drawn last among those the cell holds. A cell without any is a blank.
ScreenWriter::Shown ScreenWriter::GraphicsCell(const ScreenModel& screen, int row, int col,
                                               const PixelLook& look, std::uint32_t bg) const {
  static constexpr int kDotBit[4][2] = {{0x01, 0x08}, {0x02, 0x10}, {0x04, 0x20}, {0x40, 0x80}};
  const int cell_h = screen.CellPixelHeight();
  const int x0 = (col - 1) * 8, y0 = (row - 1) * cell_h;
  std::array<int, 16> counts{};
  int dots = 0, halves = 0;
  const std::uint64_t background_row =
      0x0101010101010101ull * static_cast<std::uint8_t>(look.back_pixel);
  const bool whole_rows = x0 + 8 <= screen.pixel_width;
  for (int y = y0; y < std::min(y0 + cell_h, screen.pixel_height); ++y) {
    const std::size_t at = static_cast<std::size_t>(y) * screen.pixel_width + x0;
    if (whole_rows) {
      std::uint64_t bits;
      std::memcpy(&bits, &screen.pixels[at], 8);
      if (bits == background_row) continue;  // most rows of most cells are empty
    }
    for (int x = x0; x < std::min(x0 + 8, screen.pixel_width); ++x) {
      const int color = screen.pixels[static_cast<std::size_t>(y) * screen.pixel_width + x] & 15;
      if (look.background & (1u << color)) continue;
      ++counts[color];
      dots |= kDotBit[std::min((y - y0) / 4, 3)][(x - x0) / 4];
      halves |= (y - y0) * 2 < cell_h ? 1 : 2;
    }
  }
  Shown shown;
  shown.bg = bg;
  if (dots == 0) {
    shown.glyph = U' ';
    shown.fg = kAnyColor;
    return shown;
  }
  shown.fg = Key(LastDrawn(counts, look.order));
  if (glyphs_ == PictureGlyphs::kHalfBlocks) {
    shown.glyph = halves == 3 ? U'\u2588' : halves == 1 ? U'\u2580' : U'\u2584';
  } else {
    shown.glyph = kBrailleBlank + static_cast<char32_t>(dots);
  }
  return shown;
}

// The first colour of the draw order that the cell holds; without an order (a model made by
// hand), the most frequent one.
int ScreenWriter::LastDrawn(const std::array<int, 16>& counts, std::uint64_t order) {
  if (order != 0) {
    for (int k = 0; k < 16; ++k) {
      const int color = static_cast<int>((order >> (4 * k)) & 15);
      if (counts[color] > 0) return color;
    }
  }
  return static_cast<int>(std::max_element(counts.begin(), counts.end()) - counts.begin());
}

std::string ScreenWriter::Render(const ScreenModel& screen) {
  CursorState cursor;
  cursor.visible = screen.mode == kTextMode && screen.cursor_shown;
  cursor.row = screen.cursor_row;
  cursor.col = screen.cursor_col;
  cursor.block = screen.cursor_last_line - screen.cursor_first_line + 1 >= 4;
  // The rows kept from the last frame are still right only on the same kind of screen.
  RowSet rows = screen.changed_rows;
  const std::size_t size = static_cast<std::size_t>(screen.rows) * ScreenModel::kColumns;
  if (screen.rows != last_rows_ || screen.mode != last_mode_ || screen.palette0 != last_palette_ ||
      last_target_.size() != size || last_cells_.size() != size) {
    rows = kAllRows;
    last_cells_ = screen.cells;
  } else if (screen.mode == kTextMode) {
    // Rows written over with what they held already need nothing more.
    for (int row = 1; row <= screen.rows; ++row) {
      if (((rows >> (row - 1)) & 1) == 0) continue;
      Cell* was = &last_cells_[static_cast<std::size_t>(row - 1) * ScreenModel::kColumns];
      const Cell* now = &screen.At(row, 1);
      if (std::equal(now, now + ScreenModel::kColumns, was)) {
        rows &= ~(RowSet{1} << (row - 1));
      } else {
        std::copy(now, now + ScreenModel::kColumns, was);
      }
    }
  }
  Compose(screen, last_target_, rows);
  text_mode_ = screen.mode == kTextMode;
  last_rows_ = screen.rows;
  last_mode_ = screen.mode;
  last_palette_ = screen.palette0;
  last_cursor_ = cursor;
  return Show(rows);
}

std::string ScreenWriter::Redraw() {
  valid_ = false;
  notice_.clear();
  return Show(kAllRows);
}

// The last frame asked for, centred on a terminal larger than it (the margins stay cleared),
// or a notice while the terminal is too small to show it whole.
std::string ScreenWriter::Show(RowSet rows) {
  if (TooSmall()) return TooSmallNotice();
  notice_.clear();
  const int off_row = size_known_ ? (term_rows_ - last_rows_) / 2 : 0;
  const int off_col = size_known_ ? (term_cols_ - ScreenModel::kColumns) / 2 : 0;
  if (off_row != off_row_ || off_col != off_col_) {
    off_row_ = off_row;
    off_col_ = off_col;
    valid_ = false;
  }
  return Emit(last_target_, last_rows_, last_cursor_, valid_ ? rows : kAllRows);
}

bool ScreenWriter::TooSmall() const {
  return size_known_ && last_rows_ > 0 &&
         (term_cols_ < ScreenModel::kColumns || term_rows_ < last_rows_);
}

// One line on a cleared terminal, sent once; the frame is sent whole when there is room again.
std::string ScreenWriter::TooSmallNotice() {
  std::string text = "The terminal is too small: Quilto needs 80 x " + std::to_string(last_rows_) +
                     ", this one is " + std::to_string(term_cols_) + " x " +
                     std::to_string(term_rows_) + ".";
  if (static_cast<int>(text.size()) > term_cols_) text.resize(static_cast<std::size_t>(term_cols_));
  if (text == notice_) return "";
  notice_ = text;
  valid_ = false;
  sgr_known_ = false;
  cursor_known_ = false;
  return "\x1b[0m\x1b[?25l\x1b[H\x1b[2J" + text;
}

std::string ScreenWriter::Emit(const std::vector<Shown>& target, int rows,
                               const CursorState& cursor, RowSet check) {
  std::string out;
  if (!valid_ || rows != frame_rows_) {
    // Start from a known state: default colours, cleared, nothing in the last frame matching.
    out += "\x1b[0m\x1b[H\x1b[2J";
    sgr_known_ = false;
    at_row_ = off_row_ == 0 ? 1 : 0;
    at_col_ = off_col_ == 0 ? 1 : 0;
    frame_.assign(target.size(), Shown{0xffffffffu, 0, 0});
    frame_rows_ = rows;
    valid_ = true;
    check = kAllRows;
    hash_known_ = 0;
  } else if (text_mode_ && line_moves_ && term_cols_ >= ScreenModel::kColumns) {
    // Scrolling moves whole terminal lines, so only when every column shown is ours.
    MoveLines(out, target, std::min(rows, term_rows_), ScreenModel::kColumns, check);
  } else {
    hash_known_ = 0;
  }
  const int draw_rows = std::min(rows, term_rows_);
  const int draw_cols = std::min(ScreenModel::kColumns, term_cols_);
  for (int row = 1; row <= draw_rows; ++row) {
    if (((check >> (row - 1)) & 1) == 0) continue;
    for (int col = 1; col <= draw_cols; ++col) {
      std::size_t i = static_cast<std::size_t>(row - 1) * ScreenModel::kColumns + (col - 1);
      if (target[i] == frame_[i]) continue;
      MoveTo(out, row, col, target);
      SetColors(out, target[i]);
      AppendUtf8(out, target[i].glyph);
      frame_[i] = target[i];
      // After the last column the cursor waits to wrap: its position is no longer certain.
      at_col_ = col + off_col_ < term_cols_ ? col + 1 : 0;
      if (at_col_ == 0) at_row_ = 0;
    }
  }
  const bool can_show = cursor.visible && cursor.row <= term_rows_ && cursor.col <= term_cols_;
  if (can_show) {
    MoveTo(out, cursor.row, cursor.col, target);
    if (!cursor_known_ || cursor.block != cursor_.block || !cursor_.visible) {
      out += cursor.block ? "\x1b[1 q" : "\x1b[3 q";
    }
    if (!cursor_known_ || !cursor_.visible) out += "\x1b[?25h";
  } else if (!cursor_known_ || cursor_.visible) {
    out += "\x1b[?25l";
  }
  cursor_ = cursor;
  cursor_.visible = can_show;
  cursor_known_ = true;
  return out;
}

void ScreenWriter::MoveCursor(std::string& out, int row, int col,
                              const std::vector<Shown>& target) {
  if (at_row_ == row && at_col_ > 0 && col > at_col_) {
    const int gap = col - at_col_;
    // A short gap is cheaper to write over (when it needs no colour change) than to skip.
    bool fill = gap <= 3;
    for (int c = at_col_; fill && c < col; ++c) {
      const Shown& cell =
          frame_[static_cast<std::size_t>(row - 1) * ScreenModel::kColumns + (c - 1)];
      fill = cell == target[static_cast<std::size_t>(row - 1) * ScreenModel::kColumns + (c - 1)] &&
             sgr_known_ && cell.bg == sgr_bg_ && (cell.fg == kAnyColor || cell.fg == sgr_fg_);
    }
    if (fill) {
      for (int c = at_col_; c < col; ++c) {
        AppendUtf8(
            out, frame_[static_cast<std::size_t>(row - 1) * ScreenModel::kColumns + (c - 1)].glyph);
      }
    } else {
      out += "\x1b[";
      if (gap > 1) AppendNumber(out, static_cast<unsigned>(gap));
      out += 'C';
    }
  } else if (col == 1 && off_col_ == 0 && at_row_ > 0 && row == at_row_ + 1) {
    out += "\r\n";
  } else {
    // Absolute moves are where the terminal shows the screen (centred).
    const int term_row = row + off_row_, term_col = col + off_col_;
    out += "\x1b[";
    if (term_row != 1 || term_col != 1) AppendNumber(out, static_cast<unsigned>(term_row));
    if (term_col != 1) {
      out += ';';
      AppendNumber(out, static_cast<unsigned>(term_col));
    }
    out += 'H';
  }
  at_row_ = row;
  at_col_ = col;
}

void ScreenWriter::ChangeColors(std::string& out, const Shown& cell) {
  const bool fg_change = cell.fg != kAnyColor && (!sgr_known_ || cell.fg != sgr_fg_);
  const bool bg_change = !sgr_known_ || cell.bg != sgr_bg_;
  if (!fg_change && !bg_change) return;
  out += "\x1b[";
  if (fg_change) {
    AppendColor(out, cell.fg, false);
    sgr_fg_ = cell.fg;
  }
  if (bg_change) {
    if (fg_change) out += ';';
    AppendColor(out, cell.bg, true);
    sgr_bg_ = cell.bg;
  }
  out += 'm';
  if (!sgr_known_ && !fg_change) sgr_fg_ = kAnyColor;  // the foreground is still unknown
  sgr_known_ = true;
}

void ScreenWriter::AppendColor(std::string& out, std::uint32_t key, bool background) const {
  if (key & kIndexFlag) {
    out += background ? "48;5;" : "38;5;";
    AppendNumber(out, key & 0xff);
    return;
  }
  if (key & kRgbFlag) {
    out += background ? "48;2;" : "38;2;";
    AppendNumber(out, (key >> 16) & 0xff);
    out += ';';
    AppendNumber(out, (key >> 8) & 0xff);
    out += ';';
    AppendNumber(out, key & 0xff);
    return;
  }
  const int color = static_cast<int>(key & 15);
  const int base = (background ? 40 : 30) + (color >= 8 ? 60 : 0);
  AppendNumber(out, static_cast<unsigned>(base + kAnsiOf[color & 7]));
}

}  // namespace quilto::terminal
