#include "console/window/x11_guard.h"

#include <X11/Xlib.h>
#include <dlfcn.h>

#include <atomic>
#include <csetjmp>
#include <cstdlib>

namespace quilto::window {
namespace {

std::atomic<bool> lost{false};
std::atomic<bool> end_if_lost{false};
::Window guarded = 0;

int IgnoreProtocolError(::Display*, XErrorEvent*) { return 0; }

// Returning from Xlib's first handler hands the matter to the connection's exit handler.
int ReturnFromIoError(::Display*) { return 0; }

// Where a wait in SDL goes when the server goes away under it; set only during such a wait.
std::jmp_buf escape;
volatile bool escaping = false;

void OnConnectionLost(::Display*, void*) {
  if (end_if_lost) std::_Exit(0);
  lost = true;
  // SDL's wait would go on polling the dead connection for ever (waking it with an event
  // would touch SDL's other connection, whose loss ends the process): it is left here.
  // Nothing that called into SDL or Xlib is used again.
  if (escaping) std::longjmp(escape, 1);
  // Elsewhere, returning leaves the connection marked dead, so Xlib's calls do nothing from
  // now on and the next wait reports the window closed.
}

}  // namespace

bool GuardX11Connection(SDL_Window* window) {
  SDL_SysWMinfo info;
  SDL_VERSION(&info.version);
  if (!SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_X11) return false;
  void* xlib = dlopen("libX11.so.6", RTLD_LAZY | RTLD_NOLOAD);
  if (!xlib) return false;
  using ErrorSetter = XErrorHandler (*)(XErrorHandler);
  using IoErrorSetter = XIOErrorHandler (*)(XIOErrorHandler);
  using ExitSetter = void (*)(::Display*, XIOErrorExitHandler, void*);
  auto set_error = reinterpret_cast<ErrorSetter>(dlsym(xlib, "XSetErrorHandler"));
  auto set_io_error = reinterpret_cast<IoErrorSetter>(dlsym(xlib, "XSetIOErrorHandler"));
  auto set_exit = reinterpret_cast<ExitSetter>(dlsym(xlib, "XSetIOErrorExitHandler"));
  dlclose(xlib);  // SDL still holds it
  if (set_error) set_error(&IgnoreProtocolError);
  if (set_io_error && set_exit) {
    set_io_error(&ReturnFromIoError);
    set_exit(info.info.x11.display, &OnConnectionLost, nullptr);
  }
  guarded = info.info.x11.window;

  lost = false;
  SDL_EventState(SDL_SYSWMEVENT, SDL_ENABLE);
  return true;
}

bool X11ConnectionLost() { return lost; }

bool WaitUnlessX11Lost(SDL_Event& event, int timeout_ms) {
  if (lost) return false;
  if (setjmp(escape) != 0) {
    escaping = false;
    return false;
  }
  escaping = true;
  const int got = timeout_ms < 0 ? SDL_WaitEvent(&event) : SDL_WaitEventTimeout(&event, timeout_ms);
  escaping = false;
  return got != 0;
}

void EndProcessIfX11Lost(bool end) { end_if_lost = end; }

bool WindowDestroyed(const SDL_SysWMmsg& message) {
  if (message.subsystem != SDL_SYSWM_X11) return false;
  const XEvent& e = message.msg.x11.event;
  return e.type == DestroyNotify && e.xdestroywindow.window == guarded;
}

bool ConfiguredSize(const SDL_SysWMmsg& message, int& width, int& height) {
  if (message.subsystem != SDL_SYSWM_X11) return false;
  const XEvent& e = message.msg.x11.event;
  if (e.type != ConfigureNotify || e.xconfigure.window != guarded) return false;
  width = e.xconfigure.width;
  height = e.xconfigure.height;
  return true;
}

}  // namespace quilto::window
