#pragma once
// The console every screen is drawn through: an 80-column text screen of 25, 43 or 50 rows,
// two 16-colour graphics screens for the desktop, keys, a pointer driver, tone, clock,
// command line and printer. The Console owns one in-memory adapter model (ScreenModel) that
// every back-end shares; a Display only shows that model and supplies input, and a Host gives
// the time and the printer, so views never depend on which back-end runs.
#include <cstdint>
#include <deque>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "console/display.h"
#include "console/host.h"

namespace quilto {

// One text cell: a code page 437 byte with a foreground 0-15 and a background 0-7.
struct Cell {
  std::uint8_t ch = ' ';
  std::uint8_t fg = 7;
  std::uint8_t bg = 0;
  bool operator==(const Cell&) const = default;
};

enum class LineShape { kLine, kBox, kFilledBox };

// Screen modes as the program names them.
inline constexpr int kTextMode = 0;
inline constexpr int kGraphics640x350 = 9;
inline constexpr int kGraphics640x480 = 12;

// The adapter model. Invariant: cells.size() == rows * 80; in a graphics mode pixels.size() ==
// pixel_width * pixel_height, and in text mode pixels is empty. The cursor is kept inside the
// screen (1..rows, 1..80).
struct ScreenModel {
  static constexpr int kColumns = 80;
  int mode = kTextMode;
  int rows = 25;            // 25, 43, 50 in text; 30 or 25 on the graphics screens
  std::vector<Cell> cells;  // row-major, rows x 80
  int window_bottom = 25;   // text window is rows 1..window_bottom
  int cursor_row = 1;
  int cursor_col = 1;
  bool cursor_shown = false;
  int cursor_first_line = 6;  // cursor shape in scan lines; 6..7 is the underline
  int cursor_last_line = 7;
  int fg = 7;  // current colours (already masked to 0-15 / 0-7)
  int bg = 0;
  int pixel_width = 0;               // 640 in graphics modes
  int pixel_height = 0;              // 480 or 350
  std::vector<std::uint8_t> pixels;  // colour numbers 0-15, row-major
  // For each text cell of a graphics screen (row-major, rows x 80), the 16 colour numbers as
  // 4-bit fields, the one most recently drawn into the cell in the lowest: where a cell holds
  // pixels of several colours, the one drawn last is the one to show. Empty in text mode.
  std::vector<std::uint64_t> cell_draw_order;
  std::uint32_t palette0 = 0;  // blue*65536 + green*256 + red, 6-bit intensities
  bool pointer_shown = false;  // the pointer driver's cursor is visible
  int pointer_x = 0;           // pointer position in driver pixels
  int pointer_y = 0;

  // Text rows changed since the model was last shown, bit row - 1 for a row (rows never exceed
  // 50). Every change to the cells or pixels under a row marks that row, and a change that
  // affects the whole surface (mode, size, palette) marks them all; a new model starts with all
  // of them marked. The Console clears the set after each Present, so a display may compare
  // only these rows with what it showed last. The cursor and the pointer are not covered.
  std::uint64_t changed_rows = ~std::uint64_t{0};
  bool RowChanged(int row) const { return ((changed_rows >> (row - 1)) & 1) != 0; }
  void MarkRow(int row) { changed_rows |= std::uint64_t{1} << (row - 1); }
  void MarkRows(int first, int last) {
    for (int row = first; row <= last; ++row) MarkRow(row);
  }
  void MarkAllRows() { changed_rows = ~std::uint64_t{0}; }

  const Cell& At(int row, int col) const { return cells[(row - 1) * kColumns + (col - 1)]; }
  Cell& At(int row, int col) { return cells[(row - 1) * kColumns + (col - 1)]; }
  // Height in pixels of one text cell on the graphics screens (16 or 14); 8 in text mode.
  int CellPixelHeight() const;
};

// Pointer driver state as the INT 33h driver keeps it.
struct PointerDriverState {
  int x = 0, y = 0;  // virtual pixels
  int buttons = 0;   // bits 0 left, 1 right, 2 middle
  int min_y = 0, max_y = 199;
  int min_x = 0, max_x = 639;
  int shown_count = -1;  // driver's internal show counter: shown when >= 0
};

// The program's pointer flags. MousePresent is -1 until ResetMouse stores the driver's answer;
// the wrappers of pointer.h act only when it is exactly -1.
struct PointerFlags {
  int MousePresent = -1;
  int MouseShown = 0;
};

// Thrown by the waits once the display has gone (a hang-up, a closed window). Views that hold
// unsaved text catch it, save as leaving would, and let it go on to the top, which ends the
// program cleanly.
struct DisplayClosed {};

class Console {
 public:
  Console(Display& display, Host& host, std::string command_tail);
  Console(const Console&) = delete;
  Console& operator=(const Console&) = delete;

  // --- text console ---
  // Colours outside their ranges are masked as an adapter does: low 4 bits for a foreground,
  // low 3 bits for a background.
  void SetColors(int fg, std::optional<int> bg = std::nullopt);
  void PlaceCursor(std::optional<int> row, std::optional<int> col, std::optional<int> shown = {},
                   std::optional<int> first_line = {}, std::optional<int> last_line = {});
  void WriteText(std::string_view bytes, bool line_end = false);
  void ClearScreen();
  void SetTextWindow(int top, int bottom);
  // Throws QuiltoError(5) when the display cannot show that many rows.
  void SetTextRows(int rows);
  void SetScreenMode(int mode);
  int ReadScreenChar(int row, int col) const;
  std::string PollKey();
  void Tone(int frequency_hz, int ticks);
  std::string DateText();  // "MM-DD-YYYY"
  std::string TimeText();  // "HH:MM:SS"
  double SecondsToday();
  const std::string& CommandTail() const { return command_tail_; }
  // A line end is CR LF. Throws QuiltoError with the printer's error code on failure.
  void PrinterWrite(std::string_view bytes, bool line_end = false);

  // --- graphics (desktop only) ---
  void SetPalette(int entry, std::uint32_t value);
  void DrawLine(int x1, int y1, int x2, int y2, int color, LineShape shape = LineShape::kLine);
  // A circle outline with the screen's pixel aspect: round on 640x480, its vertical radius
  // 0.73 of the horizontal one on 640x350.
  void DrawCircle(int x, int y, int radius, int color);

  // --- pointer driver (the low-level services the wrappers in pointer.h call) ---
  int DriverReset();  // -1 when a pointer exists, else 0; rests at the centre
  void DriverShow();
  void DriverHide();
  PointerDriverState DriverStatus();  // position and buttons
  void DriverSetPosition(int x, int y);
  int DriverButtonStatus();  // the button-status word (function 6's AX)
  void DriverSetVerticalRange(int min_y, int max_y);
  bool DriverInstalled() const { return driver_installed_; }

  // --- waiting ---
  // Shows the screen, then blocks until one input event has been taken in (a key joins the
  // key buffer, a pointer event updates the driver state) or timeout_ms passes. Returns at
  // once, taking one event, when events are already pending. Loops that find nothing to do
  // call this instead of polling again, so waiting never busy-loops.
  void WaitInput(int timeout_ms = -1);
  // Shows the screen and pauses (the held-button repeats of the viewer).
  void Sleep(double seconds);
  // Sends the model to the back-end now.
  void Present();
  // Whether the display has gone; nothing is shown or read any more.
  bool Closed() const { return closed_; }

  const ScreenModel& Screen() const { return screen_; }
  // The pointer wrappers' flags (console/pointer.h), changed only through them.
  const PointerFlags& pointer_flags() const { return pointer_flags_; }
  void SetPointerFlags(const PointerFlags& flags) { pointer_flags_ = flags; }
  Display& display() { return display_; }
  Host& host() { return host_; }

 private:
  void TakeEvent(const InputEvent& event);
  void ScrollWindowUp();
  void PutByte(std::uint8_t byte);
  void SetPixel(int x, int y, int color);
  void NoteDrawn(int x, int y, int color);
  void ResetTextScreen(int rows);
  void ResetSurface(int mode, int rows, int pixel_width, int pixel_height);
  void LineEnd();
  void ClampPointer();
  void MirrorPointer();
  void DrawGlyph(int row, int col, const Cell& cell);
  void CatchUpHeldButtons();

  Display& display_;
  Host& host_;
  PointerFlags pointer_flags_;
  bool closed_ = false;
  std::string command_tail_;
  ScreenModel screen_;
  std::deque<std::string> key_buffer_;
  PointerDriverState pointer_;
  bool driver_installed_ = false;
  // Where the pointer was last put, by the back-end's report or by the program, before any
  // range clamped it: a new range clamps this rather than the position an older range left.
  struct PointerSpot {
    bool known = false;
    bool in_cells = false;
    long long x = 0, y = 0;
  };
  PointerSpot spot_;
  // The program has looked at the buttons since they last changed.
  bool buttons_seen_ = true;
  // Set when a write filled column 80: the cursor stays there until the next byte wraps it.
  bool wrap_pending_ = false;
};

}  // namespace quilto
