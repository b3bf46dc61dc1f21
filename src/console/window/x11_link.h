#pragma once
// The window's own use of SDL's X server connection, when SDL draws through X11. The picture
// is kept on the server at its own size and the server scales it into the window (RENDER), so
// a change costs its own few pixels in the request, and nothing the size of the window is kept
// in this process. Changes are sent without waiting for the server to answer (SDL's update
// waits for a round trip every time, a second wake-up for every clock tick), and the server
// going away is noticed instead of ending the process.
// Owns the picture's copy on the server, a graphics context and the connection's exit handler;
// does not own the connection or the window (SDL does). Invariant: once Lost(), nothing here
// touches the connection again; the handler stays installed, pointing into this object, and
// the dead connection is never closed (SDL's teardown would wait for ever on it).
#include <SDL.h>

#include <memory>

#include "console/window/frame.h"

namespace quilto::window {

class X11Link {
 public:
  // Nothing when the window is not on an X server (another video driver, or no window info).
  static std::unique_ptr<X11Link> For(SDL_Window* window);
  // Gives the connection back as it was (Xlib's handlers) unless it was lost; then no Xlib
  // call may be made on the connection afterwards.
  ~X11Link();
  X11Link(const X11Link&) = delete;
  X11Link& operator=(const X11Link&) = delete;

  // Whether the connection to the server broke; then no more SDL video call may be made
  // except closing the window and the subsystem.
  bool Lost() const;
  // Whether the server can hold and scale the picture (RENDER, and a window that takes
  // 0x00RRGGBB pixels as they are); otherwise the picture is drawn into SDL's window surface.
  bool Scales() const;
  // Sends a part of the picture (the picture is width by height, to be shown at `scale`) to the
  // server's copy; nothing shows yet. `part` may change at once after. A copy of another size
  // is made anew, so after a change of size the whole picture must be sent.
  void Send(const Frame& part, int width, int height, int scale);
  // Shows `area` of the server's copy in the window, scaled and placed as `at` says, without
  // waiting for an answer.
  void Show(const Area& area, const Placement& at);
  // Shows the whole copy, with black bars around it in a window of that size.
  void Repaint(const Placement& at, int window_w, int window_h);
  // What the window shows of the picture placed at `at` (one pixel of every scaled square);
  // empty when it cannot be read (the window is not all on the screen, or the server is gone).
  Frame ReadBack(int width, int height, const Placement& at);

  // Waits up to `timeout_ms` (negative: for ever) until the server has sent something, after
  // sending what is still buffered; true when something is there to read (or already read and
  // queued, or the connection broke), false on timeout.
  bool WaitReadable(int timeout_ms);

  struct State;  // the connection's parts; also what the exit handler is given

 private:
  explicit X11Link(std::unique_ptr<State> state);

  std::unique_ptr<State> state_;  // never null
};

}  // namespace quilto::window
