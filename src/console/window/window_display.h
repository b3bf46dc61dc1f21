#pragma once
// The display in a window of its own (SDL2): the screen model drawn pixel for pixel into the
// window's surface, scaled by a whole factor with black bars (only the changed area is drawn
// and sent to the window system, so a ticking clock costs a small rectangle), SDL's keyboard
// and mouse turned into PC key texts and pointer driver positions, the tone through SDL audio.
// Closing the window, another client destroying it, or the X server going away is the
// display's end. Owns SDL's video subsystem and the window; only one WindowDisplay may exist
// at a time, and it is used from the thread that made it.
// Invariant: the window is never smaller than the picture at scale 1 (640 by 480).
#include <SDL.h>

#include <cstdint>
#include <deque>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "console/console.h"
#include "console/display.h"
#include "console/window/frame.h"
#include "console/window/tone.h"

namespace quilto::window {

struct WindowOptions {
  bool mouse = true;  // false with --no-mouse: no pointer events, no pointer drawn
  std::string font_dir = "/usr/share/consolefonts";
  int scale = 0;  // first whole scale factor; 0 picks the largest that fits the desktop
};

// Thrown by the constructor when there is no display to open a window on, no window can be
// opened or no font is found; what() is a message for the user.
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
  // Where the picture lies in the window, and at what scale.
  Placement PicturePlacement() const;
  // Reads back the picture from what the window shows (one pixel of every scaled square);
  // empty when the window is gone.
  Frame ReadWindowPixels();
  // How many picture pixels the last Present redrew (only the changed area is redrawn).
  long long LastUploadPixels() const { return last_upload_; }
  SDL_Window* window() { return window_; }

 private:
  // Shows a model with the cursor in a blink phase, drawing only what changed.
  void Show(const ScreenModel& screen, bool cursor_lit);
  // SDL's surface of the window, which the picture is drawn into.
  SDL_Surface* Surface();
  // Where the picture goes on that surface, by the size the window really has.
  Placement Place(const SDL_Surface& surface) const;
  // Shows the whole picture anew, with its bars (after a resize, or when the window system lost
  // what the window showed).
  void Redraw();
  // Draws `area` of the picture scaled onto the surface; returns the window rectangle drawn.
  SDL_Rect Draw(const Area& area, SDL_Surface* surface, const Placement& p);
  TextFonts Fonts() const { return TextFonts{&glyphs8_, &glyphs16_}; }
  void Translate(const SDL_Event& event);
  // The window now has that size: keep it at least the minimum, and draw the picture anew.
  void Resized(int width, int height);
  void PushPointer(int wx, int wy, int buttons);
  // After a change of screen: the pointer's position on the new picture, placed anew.
  void PlacePointerAgain();
  // The picture pixel under a window point (outside the picture when the point is on a bar).
  std::pair<int, int> PicturePixel(int wx, int wy) const;
  void BlinkCursor();
  // Whether nothing can be shown any more: no window, or its X server is gone.
  bool Gone() const;

  WindowOptions options_;
  Glyphs glyphs8_, glyphs14_, glyphs16_;
  SDL_Window* window_ = nullptr;
  std::unique_ptr<Tone> tone_;
  ScreenModel model_;           // the model shown (pointer left out without a mouse)
  int width_ = 0, height_ = 0;  // the size of its picture
  Frame part_;                  // the part of the picture being drawn
  bool cursor_lit_ = true;
  bool system_cursor_shown_ = true;
  int buttons_ = 0;
  bool pointer_known_ = false;           // the window system has told where the pointer is
  int pointer_wx_ = 0, pointer_wy_ = 0;  // there, in window pixels
  std::deque<InputEvent> events_;
  // The window's size as the window system last reported it: SDL's own idea can run ahead
  // (full screen asked for without a window manager to grant it).
  int window_w_ = 0, window_h_ = 0;
  bool on_x11_ = false;  // the window is on an X server, its size reported by raw events
  std::vector<std::uint8_t> converted_;  // a row in the surface's format, when not the picture's
  long long last_upload_ = 0;
  bool closed_ = false;
  bool destroyed_ = false;  // another client destroyed the window
  bool drop_text_ = false;  // the next text input belongs to the Alt key just pressed
};

}  // namespace quilto::window
