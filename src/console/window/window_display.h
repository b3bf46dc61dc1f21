#pragma once
// The display in a window of its own (SDL2): the screen model drawn pixel for pixel, scaled by a
// whole factor with black bars, by the X server (RENDER) or else here into the window's own
// surface (only the changed area is drawn and sent to the window system, so a ticking clock
// costs a small rectangle), SDL's keyboard and mouse turned into PC key texts and pointer driver
// positions, the tone through SDL audio. A minute without input, it lets go of the pages it
// holds but does not use (see resident.h).
// Closing the window, or the X server going away, is the display's end. Owns SDL's video subsystem
// and the window; only one WindowDisplay may exist at a time, and it is used from the thread that
// made it.
#include <SDL.h>

#include <cstdint>
#include <deque>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "console/console.h"
#include "console/display.h"
#include "console/window/frame.h"
#include "console/window/tone.h"
#include "console/window/x11_link.h"

namespace quilto::window {

struct WindowOptions {
  bool mouse = true;  // false with --no-mouse: no pointer events, no pointer drawn
  std::string font_dir = "/usr/share/consolefonts";
  int scale = 0;  // first whole scale factor; 0 picks the largest that fits the desktop
};

// Thrown by the constructor when no window can be opened or no font is found; what() is a
// message for the user.
class WindowError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

class WindowDisplay : public Display {
 public:
  explicit WindowDisplay(WindowOptions options);
  // The same without an exception: nullptr and `error` set on failure.
  static std::unique_ptr<WindowDisplay> Open(WindowOptions options, std::string& error);
  ~WindowDisplay() override;
  WindowDisplay(const WindowDisplay&) = delete;
  WindowDisplay& operator=(const WindowDisplay&) = delete;

  int MaxTextRows() const override { return 50; }
  bool PointerAvailable() const override { return options_.mouse; }
  std::optional<InputEvent> WaitEvent(int timeout_ms) override;
  void Present(const ScreenModel& screen) override;
  void Bell(int frequency_hz, int ticks) override;
  void Shutdown() override;
  const Glyphs* TextGlyphs(int cell_height) const override;

  // The screen model last presented.
  const ScreenModel& Presented() const { return model_; }
  // The picture the window shows, before scaling: drawn anew from the model presented (no copy
  // of the whole picture is kept; only changed parts are drawn, then sent).
  Frame Shown() const;
  // The size of that picture, without drawing it.
  Area PictureBounds() const { return Area{0, 0, width_, height_}; }
  // Reads back the picture from what the window shows (one pixel of every scaled square);
  // empty when the window is gone or cannot be read.
  Frame ReadWindowPixels();
  // How many picture pixels the last Present redrew (only the changed area is redrawn).
  long long LastUploadPixels() const { return last_upload_; }
  SDL_Window* window() { return window_; }

 private:
  // Shows a model with the cursor in a blink phase, drawing only what changed.
  void Show(const ScreenModel& screen, bool cursor_lit);
  // Whether the X server keeps and scales the picture; otherwise it is drawn, scaled, into
  // SDL's surface of the window.
  bool ServerScales() const { return x11_ && x11_->Scales(); }
  // SDL's surface of the window, for drawing the picture when the server does not scale it.
  SDL_Surface* Surface();
  // Where the picture goes: in the window, or on SDL's surface of it.
  Placement Place();
  // Shows the whole picture anew, with its bars (after a resize, or when the window system lost
  // what the window showed).
  void Redraw();
  // Draws `area` of the picture into part_ and sends it to the window: to the server's copy
  // (shown there only when `show` is set), or scaled onto the window surface. Returns the
  // window rectangle drawn on the surface.
  SDL_Rect Draw(const Area& area, const Placement& p, bool show);
  // Draws part_ scaled onto the window surface; returns the window rectangle drawn.
  SDL_Rect Blit(SDL_Surface* surface, const Placement& p);
  TextFonts Fonts() const { return TextFonts{&glyphs8_, &glyphs16_}; }
  // Takes one SDL event, waiting up to `wait` ms for it (negative: for ever); false when none
  // came in time or the X server is gone.
  bool NextSdlEvent(SDL_Event& event, int wait);
  void Translate(const SDL_Event& event);
  void PushPointer(int wx, int wy, int buttons);
  void BlinkCursor();
  // Whether nothing can be shown any more: no window, or its X server is gone.
  bool Gone() const { return !window_ || (x11_ && x11_->Lost()); }

  WindowOptions options_;
  Glyphs glyphs8_, glyphs14_, glyphs16_;
  SDL_Window* window_ = nullptr;
  std::unique_ptr<X11Link> x11_;  // on an X server only
  std::unique_ptr<Tone> tone_;
  ScreenModel model_;           // the model shown (pointer left out without a mouse)
  int width_ = 0, height_ = 0;  // the size of its picture
  Frame part_;                  // the part of the picture being drawn and sent
  bool cursor_lit_ = true;
  Uint32 next_blink_ = 0;
  bool system_cursor_shown_ = true;
  int buttons_ = 0;
  std::deque<InputEvent> events_;
  int window_w_ = 0, window_h_ = 0;      // the window's size in pixels, as last reported
  std::vector<std::uint8_t> converted_;  // a row in the surface's format, when not the picture's
  long long last_upload_ = 0;
  bool closed_ = false;
  Uint32 last_input_ = 0;  // when the last input was handed out (SDL ticks)
  bool released_ = false;  // whether the idle pages were let go of since then
};

}  // namespace quilto::window
