#pragma once
// The window's own use of SDL's X server connection, when SDL draws through X11: changed
// rectangles are sent to the window without waiting for the server to answer (SDL's update
// waits for a round trip every time, a second wake-up for every clock tick), and the server
// going away is noticed instead of ending the process.
// Owns a graphics context on the window and the connection's exit handler; does not own the
// connection or the window (SDL does). Invariant: once Lost(), nothing here touches the
// connection again; the handler stays installed, pointing into this object, and the dead
// connection is never closed (SDL's teardown would wait for ever on it).
#include <SDL.h>

#include <cstdint>
#include <memory>
#include <optional>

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
  // The window's picture kept in memory shared with the server: `width` by `height` pixels,
  // 0x00RRGGBB in 32 bits, `pitch` bytes from one row to the next.
  struct Canvas {
    std::uint8_t* pixels = nullptr;
    int pitch = 0, width = 0, height = 0;
  };
  // The shared picture for a window of that size (made, or made anew after a resize; its
  // pixels are then undefined); nothing when the server cannot share memory with this process
  // (another machine, another container) or keeps its pixels in another layout.
  std::optional<Canvas> SharedCanvas(int width, int height);
  // Shows a rectangle of the shared picture in the window and flushes, without waiting for an
  // answer. The picture may be drawn on again at once: the server shows what it finds there.
  void ShowShared(const SDL_Rect& rect);

  // Sends a rectangle of the window surface (SDL's framebuffer of the window) to the window
  // and flushes, without waiting for an answer; for a server that cannot share memory. False when
  // this surface cannot be sent this way; then SDL's own update is the way.
  bool Put(const SDL_Surface* surface, const SDL_Rect& rect);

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
