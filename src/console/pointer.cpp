#include "console/pointer.h"

#include <cstdint>

namespace quilto {

namespace {

// Pixels per text cell in pointer coordinates. Every text mode here is 80 columns wide, so a
// cell is 8 pixels wide; the 7-pixel height only ever applied to one old multitasking DOS
// box, never on this platform, so it is 8 as well.
constexpr int kCellWidth = 8;
constexpr int kCellHeight = 8;

// The pointer's vertical range that keeps it on the rows of a text screen of that height.
int LastPointerY(int rows) {
  if (rows == 43) return 336;
  if (rows == 50) return 392;
  return 192;
}

}  // namespace

// --- low-level layer ---

void ResetMouse(Console& con) {
  PointerFlags flags = con.pointer_flags();
  flags.MousePresent = con.DriverReset();
  con.SetPointerFlags(flags);
}

void MouseTextState(Console& con, int& col, int& row, int& buttons) {
  if (!con.DriverInstalled()) {
    col = row = buttons = 0;
    return;
  }
  PointerDriverState st = con.DriverStatus();
  buttons = st.buttons & 7;
  // The driver's registers are unsigned words here.
  row = static_cast<std::uint16_t>(st.y) / kCellHeight + 1;
  col = static_cast<std::uint16_t>(st.x) / kCellWidth + 1;
}

void SetMousePixel(Console& con, int x, int y) { con.DriverSetPosition(x, y); }

// --- wrappers ---

void ShowMouse(Console& con) {
  if (con.pointer_flags().MousePresent != kTrue || con.pointer_flags().MouseShown == kTrue) return;
  con.DriverShow();
  PointerFlags flags = con.pointer_flags();
  flags.MouseShown = kTrue;
  con.SetPointerFlags(flags);
}

void HideMouse(Console& con) {
  if (con.pointer_flags().MousePresent != kTrue || con.pointer_flags().MouseShown == kFalse) return;
  con.DriverHide();
  PointerFlags flags = con.pointer_flags();
  flags.MouseShown = kFalse;
  con.SetPointerFlags(flags);
}

void ReadMouseCell(Console& con, int& col, int& row, int& buttons) {
  if (con.pointer_flags().MousePresent != kTrue) {
    buttons = 0;
    return;
  }
  PointerDriverState st = con.DriverStatus();
  buttons = st.buttons;
  // Signed 16-bit words, truncating division, always 8 by 8 whatever the cell size.
  col = static_cast<std::int16_t>(st.x) / 8 + 1;
  row = static_cast<std::int16_t>(st.y) / 8 + 1;
}

int MouseButtonsUp(Console& con, int button) {
  (void)button;  // the button-status word covers every button, whichever one is asked about
  if (con.pointer_flags().MousePresent != kTrue) return kTrue;
  return con.DriverButtonStatus() == 0 ? kTrue : kFalse;
}

void SetScreenRows(Console& con, int rows) {
  con.SetTextRows(rows);
  con.DriverSetVerticalRange(0, LastPointerY(rows));
}

void WaitButtonsUp(Console& con, int button) {
  while (MouseButtonsUp(con, button) == kFalse) {
    HideMouse(con);
    con.WaitInput();
  }
}

}  // namespace quilto
