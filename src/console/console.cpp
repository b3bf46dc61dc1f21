#include "console/console.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <type_traits>
#include <utility>

#include "base/errors.h"

namespace quilto {

namespace {

// A screen's worth of cells set to one value: the first few one by one, then copied over in
// doubling blocks, far cheaper than cell by cell for three-byte cells.
void FillCells(Cell* cells, std::size_t count, Cell value) {
  static_assert(std::is_trivially_copyable_v<Cell>);
  std::size_t done = std::min<std::size_t>(count, 16);
  std::fill(cells, cells + done, value);
  while (done < count) {
    const std::size_t n = std::min(done, count - done);
    std::memcpy(cells + done, cells, n * sizeof(Cell));
    done += n;
  }
}

constexpr int kTextPointerHeight = 200;  // the driver's virtual screen in text modes is 640x200
constexpr int kPointerWidth = 640;
// Coordinates are the program's 16-bit integers; anything wider is brought into that range so
// that a wild value can neither overflow nor make a drawing loop run for ever.
constexpr int kCoordLimit = 32767;

int Limit16(int v) { return std::clamp(v, -kCoordLimit, kCoordLimit); }

// Colour 0 in the lowest field up to colour 15 in the highest: nothing drawn yet.
constexpr std::uint64_t kFreshDrawOrder = 0xfedcba9876543210ull;

std::string TwoDigits(int v) {
  char buf[8];
  std::snprintf(buf, sizeof buf, "%02d", ((v % 100) + 100) % 100);
  return buf;
}

}  // namespace

int ScreenModel::CellPixelHeight() const {
  if (mode == kGraphics640x480) return 16;
  if (mode == kGraphics640x350) return 14;
  return 8;
}

Console::Console(Display& display, Host& host, std::string command_tail)
    : display_(display), host_(host) {
  // The tail as the program reads it: no leading blanks, letters a-z in upper case.
  const std::size_t first = command_tail.find_first_not_of(' ');
  if (first != std::string::npos) command_tail_ = command_tail.substr(first);
  for (char& c : command_tail_) {
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  }
  ResetSurface(kTextMode, 25, 0, 0);
}

// --- text console ---

void Console::SetColors(int fg, std::optional<int> bg) {
  screen_.fg = fg & 15;
  if (bg) screen_.bg = *bg & 7;
}

void Console::PlaceCursor(std::optional<int> row, std::optional<int> col, std::optional<int> shown,
                          std::optional<int> first_line, std::optional<int> last_line) {
  if (row) screen_.cursor_row = std::clamp(*row, 1, screen_.rows);
  if (col) screen_.cursor_col = std::clamp(*col, 1, ScreenModel::kColumns);
  if (row || col) wrap_pending_ = false;
  if (shown) screen_.cursor_shown = *shown != 0;
  if (first_line) screen_.cursor_first_line = *first_line & 31;
  if (last_line) screen_.cursor_last_line = *last_line & 31;
}

void Console::WriteText(std::string_view bytes, bool line_end) {
  while (!bytes.empty()) {
    if (wrap_pending_ || screen_.mode != kTextMode) {  // graphics text is drawn byte by byte
      PutByte(static_cast<std::uint8_t>(bytes.front()));
      bytes.remove_prefix(1);
      continue;
    }
    // The bytes that fit on the cursor's row go in as one run, and mark the row once.
    const std::size_t room = static_cast<std::size_t>(ScreenModel::kColumns - screen_.cursor_col);
    const std::size_t run = std::min(bytes.size(), room);
    Cell* cell = &screen_.At(screen_.cursor_row, screen_.cursor_col);
    const auto fg = static_cast<std::uint8_t>(screen_.fg);
    const auto bg = static_cast<std::uint8_t>(screen_.bg);
    for (std::size_t i = 0; i < run; ++i) {
      cell[i] = Cell{static_cast<std::uint8_t>(bytes[i]), fg, bg};
    }
    if (run > 0) screen_.MarkRow(screen_.cursor_row);
    screen_.cursor_col += static_cast<int>(run);
    bytes.remove_prefix(run);
    if (!bytes.empty()) {  // column 80 goes through the byte-by-byte path
      PutByte(static_cast<std::uint8_t>(bytes.front()));
      bytes.remove_prefix(1);
    }
  }
  if (line_end) LineEnd();
}

void Console::PutByte(std::uint8_t byte) {
  if (wrap_pending_) {
    LineEnd();
  }
  Cell& cell = screen_.At(screen_.cursor_row, screen_.cursor_col);
  screen_.MarkRow(screen_.cursor_row);
  cell.ch = byte;
  cell.fg = static_cast<std::uint8_t>(screen_.fg);
  cell.bg = static_cast<std::uint8_t>(screen_.bg);
  if (screen_.mode != kTextMode) DrawGlyph(screen_.cursor_row, screen_.cursor_col, cell);
  if (screen_.cursor_col == ScreenModel::kColumns) {
    wrap_pending_ = true;  // column 80 filled: no scroll until something follows
  } else {
    ++screen_.cursor_col;
  }
}

// Column 1 of the next row; the window scrolls when the cursor is on its bottom row. Below the
// window the cursor moves down to the last screen row and stays there.
void Console::LineEnd() {
  wrap_pending_ = false;
  screen_.cursor_col = 1;
  if (screen_.cursor_row == screen_.window_bottom) {
    ScrollWindowUp();
  } else if (screen_.cursor_row < screen_.rows) {
    ++screen_.cursor_row;
  }
}

void Console::ScrollWindowUp() {
  auto begin = screen_.cells.begin();
  auto window_end =
      begin + static_cast<std::ptrdiff_t>(screen_.window_bottom) * ScreenModel::kColumns;
  std::move(begin + ScreenModel::kColumns, window_end, begin);
  Cell blank{' ', static_cast<std::uint8_t>(screen_.fg), static_cast<std::uint8_t>(screen_.bg)};
  std::fill(window_end - ScreenModel::kColumns, window_end, blank);
  screen_.MarkRows(1, screen_.window_bottom);
}

void Console::ClearScreen() {
  Cell blank{' ', static_cast<std::uint8_t>(screen_.fg), static_cast<std::uint8_t>(screen_.bg)};
  if (screen_.mode == kTextMode) {
    FillCells(screen_.cells.data(),
              static_cast<std::size_t>(screen_.window_bottom) * ScreenModel::kColumns, blank);
    screen_.MarkRows(1, screen_.window_bottom);
  } else {
    FillCells(screen_.cells.data(), screen_.cells.size(), blank);
    screen_.MarkAllRows();
    // On 640x480 the background is palette entry 0; on 640x350 it is the colour given.
    std::uint8_t back =
        screen_.mode == kGraphics640x350 ? static_cast<std::uint8_t>(screen_.bg) : 0;
    std::fill(screen_.pixels.begin(), screen_.pixels.end(), back);
    std::fill(screen_.cell_draw_order.begin(), screen_.cell_draw_order.end(), kFreshDrawOrder);
  }
  screen_.cursor_row = 1;
  screen_.cursor_col = 1;
  wrap_pending_ = false;
}

void Console::SetTextWindow(int top, int bottom) {
  (void)top;  // the window always starts at row 1
  screen_.window_bottom = std::clamp(bottom, 1, screen_.rows);
  wrap_pending_ = false;
}

void Console::SetTextRows(int rows) {
  bool known = rows == 25 || rows == 43 || rows == 50;
  if (!known || (rows != 25 && rows > display_.MaxTextRows())) {
    throw QuiltoError(kIllegalFunctionCall);
  }
  ResetTextScreen(rows);
}

void Console::ResetTextScreen(int rows) { ResetSurface(kTextMode, rows, 0, 0); }

void Console::SetScreenMode(int mode) {
  switch (mode) {
    case kTextMode:
      screen_.fg = 7;
      screen_.bg = 0;
      ResetSurface(kTextMode, 25, 0, 0);
      break;
    case kGraphics640x350:
      screen_.fg = 15;
      screen_.bg = 0;
      ResetSurface(kGraphics640x350, 25, 640, 350);
      break;
    case kGraphics640x480:
      screen_.fg = 15;
      screen_.bg = 0;
      ResetSurface(kGraphics640x480, 30, 640, 480);
      break;
    default:
      throw QuiltoError(kIllegalFunctionCall);
  }
  screen_.palette0 = 0;
  if (mode != kTextMode) screen_.cursor_shown = false;
}

// A fresh, blank surface. The pointer driver follows the mode as a real driver does: its
// virtual screen is 640x200 in text modes and the pixel size on the graphics screens.
void Console::ResetSurface(int mode, int rows, int pixel_width, int pixel_height) {
  screen_.mode = mode;
  screen_.rows = rows;
  Cell blank{' ', static_cast<std::uint8_t>(screen_.fg), static_cast<std::uint8_t>(screen_.bg)};
  screen_.cells.resize(static_cast<std::size_t>(rows) * ScreenModel::kColumns);
  FillCells(screen_.cells.data(), screen_.cells.size(), blank);
  screen_.window_bottom = rows;
  screen_.cursor_row = 1;
  screen_.cursor_col = 1;
  screen_.pixel_width = pixel_width;
  screen_.pixel_height = pixel_height;
  screen_.pixels.assign(static_cast<std::size_t>(pixel_width) * pixel_height, 0);
  screen_.MarkAllRows();
  screen_.cell_draw_order.assign(
      mode == kTextMode ? 0 : static_cast<std::size_t>(rows) * ScreenModel::kColumns,
      kFreshDrawOrder);
  wrap_pending_ = false;

  pointer_.min_x = 0;
  pointer_.max_x = kPointerWidth - 1;
  pointer_.min_y = 0;
  pointer_.max_y = (mode == kTextMode ? kTextPointerHeight : pixel_height) - 1;
  ClampPointer();
}

int Console::ReadScreenChar(int row, int col) const {
  if (row < 1 || row > screen_.rows || col < 1 || col > ScreenModel::kColumns) return 0;
  return screen_.At(row, col).ch;
}

std::string Console::PollKey() {
  if (key_buffer_.empty()) return "";
  std::string key = std::move(key_buffer_.front());
  key_buffer_.pop_front();
  return key;
}

void Console::Tone(int frequency_hz, int ticks) {
  if (!closed_) display_.Bell(frequency_hz, ticks);
}

std::string Console::DateText() {
  ClockReading now = host_.Now();
  char buf[16];
  std::snprintf(buf, sizeof buf, "%s-%s-%04d", TwoDigits(now.month).c_str(),
                TwoDigits(now.day).c_str(), std::clamp(now.year, 0, 9999));
  return buf;
}

std::string Console::TimeText() {
  ClockReading now = host_.Now();
  return TwoDigits(now.hour) + ":" + TwoDigits(now.minute) + ":" + TwoDigits(now.second);
}

double Console::SecondsToday() {
  ClockReading now = host_.Now();
  return now.hour * 3600.0 + now.minute * 60.0 + now.second + now.fraction;
}

void Console::PrinterWrite(std::string_view bytes, bool line_end) {
  std::string out(bytes);
  if (line_end) out += "\r\n";
  int answer = host_.Print(out);
  if (answer != 0) throw QuiltoError(answer);
}

// --- graphics ---

// Text on a graphics screen as the adapter draws it: the glyph's pixels in the foreground,
// the rest of the cell in the screen's background (palette entry 0 on 640x480).
void Console::DrawGlyph(int row, int col, const Cell& cell) {
  const int height = screen_.CellPixelHeight();
  const Glyphs* glyphs = display_.TextGlyphs(height);
  if (glyphs == nullptr) return;
  const std::uint8_t back = screen_.mode == kGraphics640x350 ? cell.bg : 0;
  const int top = (row - 1) * height, left = (col - 1) * 8;
  screen_.MarkRow(row);
  for (int r = 0; r < height && top + r < screen_.pixel_height; ++r) {
    const std::uint8_t bits = glyphs->rows[cell.ch * 16 + std::min(r, 15)];
    std::uint8_t* out =
        &screen_.pixels[static_cast<std::size_t>(top + r) * screen_.pixel_width + left];
    for (int c = 0; c < 8; ++c) out[c] = (bits & (0x80 >> c)) ? cell.fg : back;
  }
}

void Console::SetPalette(int entry, std::uint32_t value) {
  if (entry == 0 && screen_.palette0 != value) {
    screen_.palette0 = value;
    screen_.MarkAllRows();  // the background of every cell on 640x480
  }
}

void Console::SetPixel(int x, int y, int color) {
  if (x < 0 || y < 0 || x >= screen_.pixel_width || y >= screen_.pixel_height) return;
  color &= 15;
  // On 640x350 colour 0 shows the background given to SetColors, the colour a clear fills
  // with, so drawing in it erases.
  if (color == 0 && screen_.mode == kGraphics640x350) color = screen_.bg;
  screen_.pixels[static_cast<std::size_t>(y) * screen_.pixel_width + x] =
      static_cast<std::uint8_t>(color);
  screen_.MarkRow(y / screen_.CellPixelHeight() + 1);
  NoteDrawn(x, y, color);
}

// Moves `color` to the front of the cell's draw order. Drawing mostly repeats the colour of
// the pixel before, so the common case is one comparison.
void Console::NoteDrawn(int x, int y, int color) {
  const std::size_t cell =
      static_cast<std::size_t>(y / screen_.CellPixelHeight()) * ScreenModel::kColumns +
      static_cast<std::size_t>(x / 8);
  if (cell >= screen_.cell_draw_order.size()) return;
  std::uint64_t& order = screen_.cell_draw_order[cell];
  const auto wanted = static_cast<std::uint64_t>(color);
  if ((order & 15) == wanted) return;
  int at = 1;
  while (at < 15 && ((order >> (4 * at)) & 15) != wanted) ++at;
  const std::uint64_t below = order & ((std::uint64_t{1} << (4 * at)) - 1);
  const std::uint64_t above = at == 15 ? 0 : order & ~((std::uint64_t{1} << (4 * at + 4)) - 1);
  order = above | (below << 4) | wanted;
}

void Console::DrawLine(int x1, int y1, int x2, int y2, int color, LineShape shape) {
  if (screen_.pixels.empty()) return;
  x1 = Limit16(x1);
  y1 = Limit16(y1);
  x2 = Limit16(x2);
  y2 = Limit16(y2);
  if (shape == LineShape::kFilledBox) {
    int left = std::max(std::min(x1, x2), 0);
    int right = std::min(std::max(x1, x2), screen_.pixel_width - 1);
    int top = std::max(std::min(y1, y2), 0);
    int bottom = std::min(std::max(y1, y2), screen_.pixel_height - 1);
    for (int y = top; y <= bottom; ++y) {
      for (int x = left; x <= right; ++x) SetPixel(x, y, color);
    }
    return;
  }
  if (shape == LineShape::kBox) {
    DrawLine(x1, y1, x2, y1, color);
    DrawLine(x2, y1, x2, y2, color);
    DrawLine(x2, y2, x1, y2, color);
    DrawLine(x1, y2, x1, y1, color);
    return;
  }
  // Bresenham: one pixel per step along the major axis.
  int dx = std::abs(x2 - x1), sx = x1 < x2 ? 1 : -1;
  int dy = -std::abs(y2 - y1), sy = y1 < y2 ? 1 : -1;
  int err = dx + dy;
  for (;;) {
    SetPixel(x1, y1, color);
    if (x1 == x2 && y1 == y2) break;
    int e2 = 2 * err;
    if (e2 >= dy) {
      err += dy;
      x1 += sx;
    }
    if (e2 <= dx) {
      err += dx;
      y1 += sy;
    }
  }
}

void Console::DrawCircle(int cx, int cy, int radius, int color) {
  if (screen_.pixels.empty() || radius < 0) return;
  cx = Limit16(cx);
  cy = Limit16(cy);
  long long rx = std::min(radius, kCoordLimit);
  double aspect = screen_.mode == kGraphics640x350 ? 0.73 : 1.0;
  long long ry = std::llround(static_cast<double>(rx) * aspect);
  auto plot4 = [&](long long x, long long y) {
    SetPixel(static_cast<int>(cx + x), static_cast<int>(cy + y), color);
    SetPixel(static_cast<int>(cx - x), static_cast<int>(cy + y), color);
    SetPixel(static_cast<int>(cx + x), static_cast<int>(cy - y), color);
    SetPixel(static_cast<int>(cx - x), static_cast<int>(cy - y), color);
  };
  if (rx == 0 || ry == 0) {  // degenerate: a horizontal run (or a single point)
    for (long long x = 0; x <= rx; ++x) plot4(x, 0);
    return;
  }
  // Midpoint ellipse, region 1 (slope above -1) then region 2.
  long long rx2 = rx * rx, ry2 = ry * ry;
  long long x = 0, y = ry;
  long long px = 0, py = 2 * rx2 * y;
  long long p = ry2 - rx2 * ry + rx2 / 4;
  while (px < py) {
    plot4(x, y);
    ++x;
    px += 2 * ry2;
    if (p < 0) {
      p += ry2 + px;
    } else {
      --y;
      py -= 2 * rx2;
      p += ry2 + px - py;
    }
  }
  double fx = static_cast<double>(x) + 0.5, fy = static_cast<double>(y) - 1.0;
  double p2 = static_cast<double>(ry2) * fx * fx + static_cast<double>(rx2) * fy * fy -
              static_cast<double>(rx2) * static_cast<double>(ry2);
  while (y >= 0) {
    plot4(x, y);
    --y;
    py -= 2 * rx2;
    if (p2 > 0) {
      p2 += static_cast<double>(rx2 - py);
    } else {
      ++x;
      px += 2 * ry2;
      p2 += static_cast<double>(rx2 - py + px);
    }
  }
}

// --- pointer driver ---

void Console::ClampPointer() {
  long long x = pointer_.x, y = pointer_.y;
  if (spot_.known) {
    x = spot_.x;
    y = spot_.y;
    if (spot_.in_cells) {
      x = (std::clamp<long long>(x, -kCoordLimit, kCoordLimit) - 1) * 8;
      y = (std::clamp<long long>(y, -kCoordLimit, kCoordLimit) - 1) * screen_.CellPixelHeight();
    }
  }
  pointer_.x = static_cast<int>(std::clamp<long long>(x, pointer_.min_x, pointer_.max_x));
  pointer_.y = static_cast<int>(std::clamp<long long>(y, pointer_.min_y, pointer_.max_y));
  MirrorPointer();
}

void Console::MirrorPointer() {
  screen_.pointer_shown = driver_installed_ && pointer_.shown_count >= 0;
  screen_.pointer_x = pointer_.x;
  screen_.pointer_y = pointer_.y;
}

int Console::DriverReset() {
  driver_installed_ = display_.PointerAvailable();
  pointer_.min_x = 0;
  pointer_.max_x = kPointerWidth - 1;
  pointer_.min_y = 0;
  pointer_.max_y = (screen_.mode == kTextMode ? kTextPointerHeight : screen_.pixel_height) - 1;
  pointer_.x = (pointer_.min_x + pointer_.max_x + 1) / 2;
  pointer_.y = (pointer_.min_y + pointer_.max_y + 1) / 2;
  pointer_.shown_count = -1;
  spot_ = PointerSpot{};
  ClampPointer();
  return driver_installed_ ? -1 : 0;
}

void Console::DriverShow() {
  if (!driver_installed_) return;
  if (pointer_.shown_count < 0) ++pointer_.shown_count;
  MirrorPointer();
}

void Console::DriverHide() {
  if (!driver_installed_) return;
  if (pointer_.shown_count > -32768) --pointer_.shown_count;
  MirrorPointer();
}

// A right button the program has already seen held may have been let go since: what has
// already arrived is taken in, up to the next change of the buttons, so a press and release
// that came together do not look like a held button to the next one who asks. A change not yet
// seen is reported first, so no click is missed. Only the right button needs this: it ends the
// grid editor without waiting for its release, while every left press is waited out.
void Console::CatchUpHeldButtons() {
  constexpr int kRightButtonBit = 2;
  if (buttons_seen_ && (pointer_.buttons & kRightButtonBit) != 0) {
    const int held = pointer_.buttons;
    while (pointer_.buttons == held) {
      std::optional<InputEvent> event = display_.TakeArrived();
      if (!event) break;
      TakeEvent(*event);
    }
  }
  buttons_seen_ = true;
}

PointerDriverState Console::DriverStatus() {
  if (driver_installed_) CatchUpHeldButtons();
  if (!driver_installed_) {
    PointerDriverState none;
    none.x = none.y = none.buttons = 0;
    none.min_x = none.max_x = none.min_y = none.max_y = 0;
    return none;
  }
  return pointer_;
}

void Console::DriverSetPosition(int x, int y) {
  if (!driver_installed_) return;
  spot_ = PointerSpot{true, false, x, y};
  ClampPointer();
}

int Console::DriverButtonStatus() {
  if (!driver_installed_) return 0;
  CatchUpHeldButtons();
  return pointer_.buttons;
}

void Console::DriverSetVerticalRange(int min_y, int max_y) {
  if (!driver_installed_) return;
  if (min_y > max_y) std::swap(min_y, max_y);
  pointer_.min_y = min_y;
  pointer_.max_y = max_y;
  ClampPointer();
}

// --- waiting ---

void Console::TakeEvent(const InputEvent& event) {
  if (event.kind == InputEvent::Kind::kKey) {
    if (!event.key.empty()) key_buffer_.push_back(event.key);
    return;
  }
  spot_ = PointerSpot{true, event.in_cells, event.x, event.y};
  ClampPointer();
  if ((event.buttons & 7) != pointer_.buttons) buttons_seen_ = false;
  pointer_.buttons = event.buttons & 7;
}

void Console::WaitInput(int timeout_ms) {
  if (closed_) throw DisplayClosed{};
  Present();
  std::optional<InputEvent> event = display_.WaitEvent(timeout_ms);
  if (!event) return;
  if (event->kind == InputEvent::Kind::kClosed) {
    closed_ = true;
    throw DisplayClosed{};
  }
  TakeEvent(*event);
}

void Console::Sleep(double seconds) {
  if (closed_) throw DisplayClosed{};
  Present();
  host_.Sleep(seconds);
}

void Console::Present() {
  if (closed_) return;
  display_.Present(screen_);
  screen_.changed_rows = 0;
}

}  // namespace quilto
