#pragma once
// What a display back-end provides: it shows the adapter model, reports how tall a text screen
// it can show and whether a pointer can be used, delivers input one event at a time, sounds a
// tone, and says when it is gone (a hang-up or a closed window). Time, sleeping and the printer
// are the host's (host.h), so they are written once for every real display.
// Back-ends report a missing capability through their answers; they never throw for it.
#include <array>
#include <cstdint>
#include <optional>
#include <string>

namespace quilto {

struct ScreenModel;

// Raw input as a display delivers it, one event at a time.
struct InputEvent {
  enum class Kind {
    kKey,
    kPointer,
    kClosed,  // the display is gone for good: nothing more can be shown or read
  };
  Kind kind = Kind::kKey;
  std::string key;        // kKey: the key text
  bool in_cells = false;  // kPointer: x/y are a text cell (column, row from 1) rather than pixels
  int x = 0, y = 0;       // kPointer: the pointer position after the event
  int buttons = 0;        // kPointer: button bits after the event (1 left, 2 right, 4 middle)
};

// The 256 code page 437 glyphs of one cell height. Row r of glyph c is rows[c * 16 + r]; bit 7
// is the leftmost of its 8 pixels. Rows at or past `height` are unused.
struct Glyphs {
  int height = 16;  // 8, 14 or 16
  std::array<std::uint8_t, 256 * 16> rows{};
};

class Display {
 public:
  virtual ~Display() = default;
  // The tallest 80-column text screen the display can show (0 when not even 80 columns fit).
  virtual int MaxTextRows() const = 0;
  // Whether a pointer device can be used at all (false with --no-mouse or without one).
  virtual bool PointerAvailable() const = 0;
  // Blocks until one input event arrives or timeout_ms passes (a negative timeout waits for
  // ever). Returns the event, or nothing on timeout. After kClosed it is not called again.
  virtual std::optional<InputEvent> WaitEvent(int timeout_ms) = 0;
  // An event that has already arrived, taken without waiting; nothing when none has. Lets the
  // console see a release that came with its press before telling anyone a button is held.
  virtual std::optional<InputEvent> TakeArrived() { return std::nullopt; }
  // Makes the display show the model; sends only what changed since the last call.
  virtual void Present(const ScreenModel& screen) = 0;
  virtual void Bell(int frequency_hz, int ticks) = 0;
  // Called once when the program ends, before the model is discarded: the display is put
  // back as the user had it.
  virtual void Shutdown() {}
  // A display that shows pixels returns the glyphs of that cell height; the console then also
  // draws text written on the graphics screens into the pixel surface, so the surface is the
  // whole frame. A display that shows text as text returns nullptr.
  virtual const Glyphs* TextGlyphs(int cell_height) const {
    (void)cell_height;
    return nullptr;
  }
};

}  // namespace quilto
