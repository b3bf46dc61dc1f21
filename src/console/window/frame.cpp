/*
 * Turns a screen model into 32-bit XRGB pictures and works out how little of one must be redrawn
 * when the model changes. RenderPart and RenderFrame size a Frame to the cell-aligned area they
 * are asked for and fill it through RenderArea, which sends graphics screens to DrawGraphics and
 * text screens to DrawText. TakeChanges keeps a `shown` model in step with `next`, comparing only
 * the text rows flagged in next.changed_rows and the pixel rows under them, and returns the area
 * whose pixels differ. PlaceFrame and FrameToDriver map between the picture and the window or the
 * pointer driver's coordinates.
 */
#include "console/window/frame.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <string_view>

namespace quilto::window {
namespace {

// The fixed 0x00RRGGBB value of each of the 16 colour numbers; ColorRgb indexes it with the number
// masked to 0..15.
constexpr std::array<std::uint32_t, 16> kColors{
    0x000000, 0x0000AA, 0x00AA00, 0x00AAAA, 0xAA0000, 0xAA00AA, 0xAA5500, 0xAAAAAA,
    0x555555, 0x5555FF, 0x55FF55, 0x55FFFF, 0xFF5555, 0xFF55FF, 0xFFFF55, 0xFFFFFF};

// The graphics pointer, drawn by the driver's two masks over the screen's colour numbers:
// 'X' clears the pixel to colour 0, 'o' sets it to colour 15, '.' leaves it alone.
constexpr std::array<std::string_view, 16> kArrow{
    "X...........", "XX..........", "XoX.........", "XooX........", "XoooX.......", "XooooX......",
    "XoooooX.....", "XooooooX....", "XoooooooX...", "XooooXXXXX..", "XoXooX......", "XX.XooX.....",
    "X...XooX....", "....XooX....", ".....XooX...", "......XX....",
};

// A graphics mode with no pixel surface is drawn as text.
bool IsGraphics(const ScreenModel& s) { return s.mode != kTextMode && !s.pixels.empty(); }

// Scales a 6-bit palette level to 8 bits with rounding: 63 gives 255, 32 gives (8160 + 31) / 63 =
// 130.
std::uint32_t Expand6(std::uint32_t v) { return ((v & 63) * 255 + 31) / 63; }

// Where a picture pixel lies in `out` (which holds it).
std::size_t At(const Frame& out, int x, int y) {
  // Callers must pass a pixel inside `out`; nothing here checks it.
  return static_cast<std::size_t>(y - out.y) * out.width + (x - out.x);
}

// Draws the cells that meet `area` (picture pixels, within `out`), as far as they lie in `out`.
void DrawText(const ScreenModel& s, const TextFonts& fonts, bool cursor_lit, const Area& area,
              Frame& out) {
  const int h = TextCellHeight(s.rows);
  // Glyph rows are read at a stride of 16 bytes per character whatever the height; a null font
  // draws every cell as plain background.
  const Glyphs* glyphs = h == 16 ? fonts.rows16 : fonts.rows8;
  // Cells are numbered from 1: with h = 16, area.y = 20 and area.h = 30, rows 2 to 4 are drawn,
  // capped at the model's row count.
  const int row0 = area.y / h + 1, row1 = std::min(s.rows, (area.y + area.h - 1) / h + 1);
  const int col0 = area.x / 8 + 1, col1 = std::min(80, (area.x + area.w - 1) / 8 + 1);
  // The part of a cell (pixel rows r0..r1, columns c0..c1 within it) that lies in `out`.
  const int out_x1 = out.x + out.width, out_y1 = out.y + out.height;
  // Gives the rows or columns [a, b) of a cell starting at `start` that fall within [lo, hi); a
  // cell outside leaves a >= b, so nothing is drawn.
  const auto span = [](int start, int size, int lo, int hi, int& a, int& b) {
    a = std::max(0, lo - start);
    b = std::min(size, hi - start);
  };
  // The driver's text pointer: the cell's attribute ANDed with 77h and XORed with 77h, so both
  // colours turn to their opposites and the bright bit goes.
  const int pointer_col = s.pointer_x / 8 + 1, pointer_row = s.pointer_y / 8 + 1;
  for (int row = row0; row <= row1; ++row) {
    int r0 = 0, r1 = 0;
    span((row - 1) * h, h, out.y, out_y1, r0, r1);
    for (int col = col0; col <= col1; ++col) {
      int c0 = 0, c1 = 0;
      span((col - 1) * 8, 8, out.x, out_x1, c0, c1);
      const Cell& cell = s.At(row, col);
      int fg = cell.fg & 15, bg = cell.bg & 7;
      if (s.pointer_shown && row == pointer_row && col == pointer_col) {
        // Keeping only the low three bits before the XOR drops brightness: fg 14 becomes 6 ^ 7 =
        // 1.
        fg = (fg & 7) ^ 7;
        bg ^= 7;
      }
      const std::uint32_t ink = ColorRgb(fg, s), paper = ColorRgb(bg, s);
      for (int r = r0; r < r1 && c0 < c1; ++r) {
        const std::uint8_t bits = glyphs ? glyphs->rows[cell.ch * 16 + r] : 0;
        std::uint32_t* px = &out.pixels[At(out, (col - 1) * 8 + c0, (row - 1) * h + r)];
        for (int x = c0; x < c1; ++x) px[x - c0] = (bits & (0x80 >> x)) ? ink : paper;
      }
    }
  }
  // The cursor is drawn last so it covers the glyph in its cell.
  if (!cursor_lit || !CursorVisible(s)) return;
  if (s.cursor_row < row0 || s.cursor_row > row1 || s.cursor_col < col0 || s.cursor_col > col1)
    return;
  // The cursor's scan lines are given for an 8-line cell; taller cells scale them.
  const int first = s.cursor_first_line * h / 8, last = (s.cursor_last_line + 1) * h / 8 - 1;
  const std::uint32_t ink = ColorRgb(s.At(s.cursor_row, s.cursor_col).fg & 15, s);
  int r0 = 0, r1 = 0, c0 = 0, c1 = 0;
  span((s.cursor_row - 1) * h, h, out.y, out_y1, r0, r1);
  span((s.cursor_col - 1) * 8, 8, out.x, out_x1, c0, c1);
  // Rows are also bounded by the cell and by what lies in `out`, so a shape with lines beyond the
  // cell stays inside it.
  for (int r = std::max({first, 0, r0}); r <= std::min({last, h - 1, r1 - 1}) && c0 < c1; ++r) {
    const std::size_t at = At(out, (s.cursor_col - 1) * 8 + c0, (s.cursor_row - 1) * h + r);
    std::fill_n(&out.pixels[at], c1 - c0, ink);
  }
}

void DrawGraphics(const ScreenModel& s, const Area& area, Frame& out) {
  std::array<std::uint32_t, 16> rgb;
  for (int c = 0; c < 16; ++c) rgb[c] = ColorRgb(c, s);
  for (int y = area.y; y < area.y + area.h; ++y) {
    // `area` is already clipped to the surface, so each source row is read only within
    // pixel_width.
    const std::uint8_t* from = &s.pixels[static_cast<std::size_t>(y) * s.pixel_width + area.x];
    std::uint32_t* to = &out.pixels[At(out, area.x, y)];
    for (int x = 0; x < area.w; ++x) to[x] = rgb[from[x] & 15];
  }
  // The arrow is drawn after the surface it covers, using the same palette as the pixels.
  if (!s.pointer_shown) return;
  for (int r = 0; r < static_cast<int>(kArrow.size()); ++r) {
    for (int c = 0; c < static_cast<int>(kArrow[r].size()); ++c) {
      const int x = s.pointer_x + c, y = s.pointer_y + r;
      // Only pixels of the arrow inside `area` are written, so a partial redraw never touches
      // pixels outside what it was asked to draw.
      if (kArrow[r][c] == '.' || x < area.x || y < area.y || x >= area.x + area.w ||
          y >= area.y + area.h) {
        continue;
      }
      out.pixels[At(out, x, y)] = rgb[kArrow[r][c] == 'X' ? 0 : 15];
    }
  }
}

Area Union(const Area& a, const Area& b) {
  // An empty side contributes nothing, so Union can start from an empty Area and accumulate.
  if (a.Empty()) return b;
  if (b.Empty()) return a;
  const int x0 = std::min(a.x, b.x), y0 = std::min(a.y, b.y);
  const int x1 = std::max(a.x + a.w, b.x + b.w), y1 = std::max(a.y + a.h, b.y + b.h);
  return Area{x0, y0, x1 - x0, y1 - y0};
}

Area Intersection(const Area& a, const Area& b) {
  const int x0 = std::max(a.x, b.x), y0 = std::max(a.y, b.y);
  const int x1 = std::min(a.x + a.w, b.x + b.w), y1 = std::min(a.y + a.h, b.y + b.h);
  // No overlap gives the default, empty Area.
  return x1 > x0 && y1 > y0 ? Area{x0, y0, x1 - x0, y1 - y0} : Area{};
}

Area Clip(const Area& a, int width, int height) {
  return Intersection(a, Area{0, 0, width, height});
}

Area ArrowArea(const ScreenModel& s) {
  if (!s.pointer_shown) return Area{};
  // The arrow's box is 12 by 16 pixels at the pointer's position, clipped to the surface.
  return Clip(Area{s.pointer_x, s.pointer_y, static_cast<int>(kArrow[0].size()),
                   static_cast<int>(kArrow.size())},
              s.pixel_width, s.pixel_height);
}

Area CellArea(const ScreenModel& s, int row, int col) {
  const int h = TextCellHeight(s.rows);
  // A position outside the grid gives an empty area, so Union ignores it.
  if (row < 1 || row > s.rows || col < 1 || col > ScreenModel::kColumns) return Area{};
  return Area{(col - 1) * 8, (row - 1) * h, 8, h};
}

Area PointerCell(const ScreenModel& s) {
  // The text pointer uses the driver's 8-pixel virtual cells, not the drawn cell height.
  return s.pointer_shown ? CellArea(s, s.pointer_y / 8 + 1, s.pointer_x / 8 + 1) : Area{};
}

Area CursorCell(const ScreenModel& s, bool lit) {
  return lit && CursorVisible(s) ? CellArea(s, s.cursor_row, s.cursor_col) : Area{};
}

// Which pixel rows of a graphics screen lie under a text row marked changed. A surface that the
// text rows do not tile exactly is compared whole.
struct PixelRows {
  // Defaults to every bit set with no cell height, which makes every pixel row count as marked.
  std::uint64_t rows = ~std::uint64_t{0};
  int cell_height = 0;
  // The shift takes the text row index of a pixel row, so bits above row 64 cannot be represented.
  bool operator()(int y) const { return cell_height == 0 || ((rows >> (y / cell_height)) & 1); }
};

PixelRows MarkedPixelRows(const ScreenModel& s) {
  const int h = s.CellPixelHeight();
  // The 64-bit mask limits this to 64 rows, and the rows must tile the surface exactly; otherwise
  // every row is compared.
  if (s.rows * h != s.pixel_height || s.rows > 64) return PixelRows{};
  return PixelRows{s.changed_rows, h};
}

// Where two byte rows known to differ first and last differ, eight bytes at a time: a clock
// hand changes a few pixels in the middle of a row.
int FirstDifference(const std::uint8_t* a, const std::uint8_t* b, int n) {
  int i = 0;
  // Stops at the first 8-byte block that differs, or when fewer than 8 bytes remain.
  for (std::uint64_t x = 0, y = 0; i + 8 <= n; i += 8) {
    std::memcpy(&x, a + i, 8);
    std::memcpy(&y, b + i, 8);
    if (x != y) break;
  }
  while (a[i] == b[i]) ++i;
  return i;
}

int LastDifference(const std::uint8_t* a, const std::uint8_t* b, int n) {
  int i = n;
  for (std::uint64_t x = 0, y = 0; i >= 8; i -= 8) {
    std::memcpy(&x, a + i - 8, 8);
    std::memcpy(&y, b + i - 8, 8);
    if (x != y) break;
  }
  // Walks back from the last byte of the differing block, or from the bytes left before the first
  // full block.
  for (--i; a[i] == b[i];) --i;
  return i;
}

}  // namespace

// 25 rows or fewer use 16-pixel cells; 43 and 50 rows use 8.
int TextCellHeight(int rows) { return rows <= 25 ? 16 : 8; }

void FrameSize(const ScreenModel& s, int& width, int& height) {
  if (IsGraphics(s)) {
    width = s.pixel_width;
    height = s.pixel_height;
  } else {
    width = ScreenModel::kColumns * 8;
    height = s.rows * TextCellHeight(s.rows);
  }
}

std::uint32_t ColorRgb(int color, const ScreenModel& s) {
  if (color == 0 && IsGraphics(s)) {
    const std::uint32_t p = s.palette0;
    // The low byte of palette0 becomes red, the next green, the third blue.
    return Expand6(p) << 16 | Expand6(p >> 8) << 8 | Expand6(p >> 16);
  }
  return kColors[color & 15];
}

bool CursorVisible(const ScreenModel& s) {
  return !IsGraphics(s) && s.cursor_shown && s.cursor_first_line <= s.cursor_last_line &&
         s.cursor_row >= 1 && s.cursor_row <= s.rows;
}

void RenderFrame(const ScreenModel& s, const TextFonts& fonts, bool cursor_lit, Frame& out) {
  int width = 0, height = 0;
  FrameSize(s, width, height);
  RenderPart(s, fonts, cursor_lit, Area{0, 0, width, height}, out);
}

void RenderArea(const ScreenModel& s, const TextFonts& fonts, bool cursor_lit, const Area& area,
                Frame& out) {
  int width = 0, height = 0;
  FrameSize(s, width, height);
  // The area is limited both to the part `out` holds and to the picture itself.
  const Area clipped = Clip(Intersection(area, out.Bounds()), width, height);
  if (clipped.Empty()) return;
  if (IsGraphics(s)) {
    DrawGraphics(s, clipped, out);
  } else {
    DrawText(s, fonts, cursor_lit, clipped, out);
  }
}

Area CoveredArea(const ScreenModel& s, const Area& area) {
  int width = 0, height = 0;
  FrameSize(s, width, height);
  const Area clipped = Clip(area, width, height);
  if (clipped.Empty() || IsGraphics(s)) return clipped;
  const int h = TextCellHeight(s.rows);
  // Snaps outward to the cell grid: x = 10, w = 4 gives x0 = 8, x1 = (14 + 7) / 8 * 8 = 16.
  const int x0 = clipped.x / 8 * 8, y0 = clipped.y / h * h;
  const int x1 = (clipped.x + clipped.w + 7) / 8 * 8, y1 = (clipped.y + clipped.h + h - 1) / h * h;
  return Clip(Area{x0, y0, x1 - x0, y1 - y0}, width, height);
}

void RenderPart(const ScreenModel& s, const TextFonts& fonts, bool cursor_lit, const Area& area,
                Frame& out) {
  const Area part = CoveredArea(s, area);
  out.x = part.x;
  out.y = part.y;
  out.width = part.w;
  out.height = part.h;
  // Zero-filling first means any pixel not drawn below stays black.
  out.pixels.assign(static_cast<std::size_t>(part.w) * part.h, 0);
  RenderArea(s, fonts, cursor_lit, part, out);
}

Area TakeChanges(ScreenModel& shown, bool lit_shown, const ScreenModel& next, bool lit_next) {
  int width = 0, height = 0;
  FrameSize(next, width, height);
  const Area whole{0, 0, width, height};
  // Any difference in mode, size, palette or buffer sizes, or more rows than the change mask
  // holds, forces a full copy and a full redraw.
  const bool same_surface =
      shown.mode == next.mode && shown.rows == next.rows && IsGraphics(shown) == IsGraphics(next) &&
      shown.pixel_width == next.pixel_width && shown.pixel_height == next.pixel_height &&
      shown.palette0 == next.palette0 && shown.cells.size() == next.cells.size() &&
      shown.pixels.size() == next.pixels.size() &&
      shown.cell_draw_order.size() == next.cell_draw_order.size() && next.rows <= 64;
  if (!same_surface) {
    // The guard skips assigning a model to itself.
    if (&shown != &next) shown = next;
    shown.changed_rows = 0;
    return whole;
  }
  // The pointer and the cursor are drawn over the picture: where they were and where they are.
  Area changed;
  if (IsGraphics(next)) {
    if (shown.pointer_shown != next.pointer_shown || shown.pointer_x != next.pointer_x ||
        shown.pointer_y != next.pointer_y) {
      changed = Union(ArrowArea(shown), ArrowArea(next));
    }
  } else {
    // Both the old and the new pointer cell are redrawn so the inverted cell is restored where the
    // pointer left.
    const Area pointer_then = PointerCell(shown), pointer_now = PointerCell(next);
    if (!(pointer_then == pointer_now)) changed = Union(pointer_then, pointer_now);
    const Area cursor_then = CursorCell(shown, lit_shown), cursor_now = CursorCell(next, lit_next);
    const bool shape_changed = shown.cursor_first_line != next.cursor_first_line ||
                               shown.cursor_last_line != next.cursor_last_line;
    // A change of the cursor's scan lines alone still needs its cell redrawn.
    if (!(cursor_then == cursor_now) || shape_changed) {
      changed = Union(changed, Union(cursor_then, cursor_now));
    }
  }
  // Copying or even comparing the whole surface for every clock tick would cost more than
  // drawing the tick: only the rows marked changed are compared, and only what differs copied.
  for (int row = 1; row <= next.rows; ++row) {
    if (!next.RowChanged(row)) continue;
    const std::size_t at = static_cast<std::size_t>(row - 1) * ScreenModel::kColumns;
    // Draw order is copied for every marked row even when the row's cells compare equal.
    if (!next.cell_draw_order.empty()) {
      std::copy_n(&next.cell_draw_order[at], ScreenModel::kColumns, &shown.cell_draw_order[at]);
    }
    Cell* was = &shown.cells[at];
    const Cell* now = &next.cells[at];
    if (std::equal(now, now + ScreenModel::kColumns, was)) continue;
    // Cells are still copied on graphics screens so `shown` stays in step with `next`.
    if (!IsGraphics(next)) {  // on the graphics screens the text is in the pixels already
      for (int col = 1; col <= ScreenModel::kColumns; ++col)
        if (!(now[col - 1] == was[col - 1])) changed = Union(changed, CellArea(next, row, col));
    }
    std::copy_n(now, ScreenModel::kColumns, was);
  }
  if (IsGraphics(next)) {
    const PixelRows marked = MarkedPixelRows(next);
    for (int y = 0; y < height; ++y) {
      if (!marked(y)) continue;
      std::uint8_t* a = &shown.pixels[static_cast<std::size_t>(y) * width];
      const std::uint8_t* b = &next.pixels[static_cast<std::size_t>(y) * width];
      // Only rows that differ reach FirstDifference and LastDifference, which depend on that.
      if (std::equal(b, b + width, a)) continue;
      const int left = FirstDifference(a, b, width), right = LastDifference(a, b, width);
      std::copy(b + left, b + right + 1, a + left);
      // Each differing row adds a one-pixel-high span from its first to its last differing byte.
      changed = Union(changed, Area{left, y, right - left + 1, 1});
    }
  }
  // These fields are copied after the comparisons above, which read the old pointer and cursor
  // from `shown`.
  shown.window_bottom = next.window_bottom;
  shown.cursor_row = next.cursor_row;
  shown.cursor_col = next.cursor_col;
  shown.cursor_shown = next.cursor_shown;
  shown.cursor_first_line = next.cursor_first_line;
  shown.cursor_last_line = next.cursor_last_line;
  shown.fg = next.fg;
  shown.bg = next.bg;
  shown.pointer_shown = next.pointer_shown;
  shown.pointer_x = next.pointer_x;
  shown.pointer_y = next.pointer_y;
  // Clearing the mask means a later TakeChanges of `shown` into itself compares no rows.
  shown.changed_rows = 0;
  return changed;
}

Placement PlaceFrame(int window_w, int window_h, int frame_w, int frame_h) {
  Placement p;
  if (frame_w <= 0 || frame_h <= 0) return p;
  // Window 1920 by 1080 and frame 640 by 400 give scale min(3, 2) = 2 and offset (320, 140); a
  // frame larger than the window keeps scale 1 and gets a negative offset.
  p.scale = std::max(1, std::min(window_w / frame_w, window_h / frame_h));
  p.x = (window_w - frame_w * p.scale) / 2;
  p.y = (window_h - frame_h * p.scale) / 2;
  return p;
}

void FrameToDriver(const ScreenModel& s, int fx, int fy, int& x, int& y) {
  int width = 0, height = 0;
  FrameSize(s, width, height);
  // Clamping keeps positions outside the picture on its nearest edge.
  fx = std::clamp(fx, 0, width - 1);
  fy = std::clamp(fy, 0, height - 1);
  x = fx;
  y = fy;
  if (!IsGraphics(s)) {
    const int h = TextCellHeight(s.rows);
    // Maps the cell row to 8 driver lines and scales within the cell: h = 16, fy = 37 gives 2 * 8
    // + 5 * 8 / 16 = 18.
    y = fy / h * 8 + fy % h * 8 / h;
  }
}

}  // namespace quilto::window
