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

#include <memory>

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
  // Sends a rectangle of the window surface (SDL's framebuffer of the window) to the window
  // and flushes, without waiting for an answer: through memory shared with the server when it
  // runs on this machine, else in the request itself. False when this surface cannot be sent this
  // way; then SDL's own update is the way.
  bool Put(const SDL_Surface* surface, const SDL_Rect& rect);

  // Waits up to `timeout_ms` (negative: for ever) until the server has sent something, after
  // sending what is still buffered; true when something is there to read (or already read and
  // queued, or the connection broke), false on timeout.
  bool WaitReadable(int timeout_ms);

  struct State;  // the connection's parts; also what the exit handler is given

 private:
  explicit X11Link(std::unique_ptr<State> state);
  // Put through a shared memory segment, so the pixels do not travel through the socket; false
  // when the server cannot share memory with this process.
  bool PutShared(const SDL_Surface* surface, const SDL_Rect& rect);

  std::unique_ptr<State> state_;  // never null
};

}  // namespace quilto::window
