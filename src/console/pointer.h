#pragma once
// The pointer wrappers the views use: balanced show/hide, the pointer's text cell and buttons,
// the release test, and the text screen height together with the pointer's vertical range.
// The wrappers act only when the console's MousePresent flag is exactly -1.
#include "console/console.h"

namespace quilto {

inline constexpr int kTrue = -1;
inline constexpr int kFalse = 0;
inline constexpr int kLeftButton = 1;  // button state codes
inline constexpr int kRightButton = 2;
inline constexpr int kLeftButtonNumber = 0;  // button numbers for MouseButtonsUp
inline constexpr int kRightButtonNumber = 1;

// Low-level layer.
// Resets the pointer driver; the console's MousePresent becomes its answer (-1 installed).
void ResetMouse(Console& con);
void MouseTextState(Console& con, int& col, int& row, int& buttons);
void SetMousePixel(Console& con, int x, int y);

// Wrappers.
void ShowMouse(Console& con);
void HideMouse(Console& con);
void ReadMouseCell(Console& con, int& col, int& row, int& buttons);
int MouseButtonsUp(Console& con, int button);
void SetScreenRows(Console& con, int rows);

// Waits, without busy-looping, until MouseButtonsUp(button) reports true, hiding the pointer
// on every pass as the views' release loops do.
void WaitButtonsUp(Console& con, int button);

}  // namespace quilto
