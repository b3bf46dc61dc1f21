#pragma once
// The picture an adapter puts on the monitor for a screen model, as 32-bit XRGB pixels: the
// pixel surface with its palette on the graphics screens; on the text screens every cell drawn
// from its glyph, the blinking text cursor in its scan lines, and the pointer driver's cursor
// (an inverted cell in text modes, an arrow on the graphics screens).
// Invariant of Frame: pixels.size() == width * height.
#include <cstdint>
#include <vector>

#include "console/console.h"
#include "console/display.h"

namespace quilto::window {

// A rectangle of the picture, in pixels.
struct Area {
  int x = 0, y = 0, w = 0, h = 0;
  bool Empty() const { return w <= 0 || h <= 0; }
  bool operator==(const Area&) const = default;
};

// A picture, or a part of one: (x, y) is where its top left pixel lies in the whole picture.
struct Frame {
  int x = 0, y = 0;
  int width = 0, height = 0;
  std::vector<std::uint32_t> pixels;  // row-major, 0x00RRGGBB
  Area Bounds() const { return Area{x, y, width, height}; }
};

// The glyphs the text screens are drawn with: 8 rows for 43 and 50 rows, 16 for 25 rows.
struct TextFonts {
  const Glyphs* rows8 = nullptr;
  const Glyphs* rows16 = nullptr;
};

// Cell height in pixels on a text screen of that many rows.
int TextCellHeight(int rows);
// Size of the picture for the model's mode: 640 wide, 480 or 350 high in graphics, rows times
// the cell height in text.
void FrameSize(const ScreenModel& screen, int& width, int& height);
// One of the 16 colours as the monitor shows it; on the graphics screens colour 0 is the
// palette entry the program set.
std::uint32_t ColorRgb(int color, const ScreenModel& screen);

// Draws the whole picture. `cursor_lit` is the text cursor's blink phase.
void RenderFrame(const ScreenModel& screen, const TextFonts& fonts, bool cursor_lit, Frame& out);
// Redraws what lies in `area` of a picture, or of a part of one, already drawn for the model.
void RenderArea(const ScreenModel& screen, const TextFonts& fonts, bool cursor_lit,
                const Area& area, Frame& out);
// The area within the picture, grown on a text screen to the whole cells it meets.
Area CoveredArea(const ScreenModel& screen, const Area& area);
// Draws only a part of the picture: `out` becomes the covered area, drawn.
void RenderPart(const ScreenModel& screen, const TextFonts& fonts, bool cursor_lit,
                const Area& area, Frame& out);
// Brings `shown` (the model on the screen, its cursor drawn in blink phase `lit_shown`) up to
// `next` and returns the smallest area outside which the two look the same, `next` with its
// cursor in phase `lit_next`: empty when nothing changed, the whole picture when the mode, size
// or palette changed. On the same surface only the text rows marked in next.changed_rows (the
// console marks every row it writes to) and the pixel rows under them are compared and copied.
// Leaves shown.changed_rows empty, so `shown` taken into itself shows no change of its own.
Area TakeChanges(ScreenModel& shown, bool lit_shown, const ScreenModel& next, bool lit_next);

// Where the picture goes in a window of that size: the largest whole factor that fits (at
// least 1), centred.
struct Placement {
  int scale = 1;
  int x = 0, y = 0;
};
Placement PlaceFrame(int window_w, int window_h, int frame_w, int frame_h);

// The pointer driver's position for a picture pixel (clamped to the picture): the same pixel on
// the graphics screens; in text modes the driver's 8 by 8 virtual cells, scaled within a cell.
void FrameToDriver(const ScreenModel& screen, int fx, int fy, int& x, int& y);

// Whether the text cursor is on the screen at all (it blinks only then).
bool CursorVisible(const ScreenModel& screen);

}  // namespace quilto::window
