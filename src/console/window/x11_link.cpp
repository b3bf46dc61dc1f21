#include "console/window/x11_link.h"

#include <SDL_syswm.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <poll.h>

#include <cstring>

namespace quilto::window {

struct X11Link::State {
  Display* display = nullptr;
  Window window = 0;
  GC gc = nullptr;
  int depth = 0;
  XIOErrorHandler previous_handler = nullptr;
  bool lost = false;
};

namespace {

// Xlib's own handler ends the process at once; returning hands the matter to the connection's
// exit handler below.
int ReturnFromIoError(Display*) { return 0; }

void OnConnectionLost(Display*, void* state) {
  // Returning tells Xlib to carry on with the connection marked dead: its calls then do
  // nothing, and the next wait reports the window closed.
  static_cast<X11Link::State*>(state)->lost = true;
}

}  // namespace

X11Link::X11Link(std::unique_ptr<State> state) : state_(std::move(state)) {}

std::unique_ptr<X11Link> X11Link::For(SDL_Window* window) {
  const char* driver = SDL_GetCurrentVideoDriver();
  if (!window || !driver || std::strcmp(driver, "x11") != 0) return nullptr;
  SDL_SysWMinfo info;
  SDL_VERSION(&info.version);
  if (!SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_X11) return nullptr;
  auto state = std::make_unique<State>();
  state->display = info.info.x11.display;
  state->window = info.info.x11.window;
  XWindowAttributes attributes{};
  if (!state->display || !XGetWindowAttributes(state->display, state->window, &attributes)) {
    return nullptr;
  }
  state->depth = attributes.depth;
  state->gc = XCreateGC(state->display, state->window, 0, nullptr);
  if (!state->gc) return nullptr;
  std::unique_ptr<X11Link> link(new X11Link(std::move(state)));
  // Without these Xlib ends the process when the server goes, and what was typed is lost.
  link->state_->previous_handler = XSetIOErrorHandler(&ReturnFromIoError);
  XSetIOErrorExitHandler(link->state_->display, &OnConnectionLost, link->state_.get());
  return link;
}

X11Link::~X11Link() {
  if (state_->lost) return;
  XFreeGC(state_->display, state_->gc);
  XSetIOErrorExitHandler(state_->display, nullptr, nullptr);
  XSetIOErrorHandler(state_->previous_handler);
}

bool X11Link::Lost() const { return state_->lost; }

bool X11Link::WaitReadable(int timeout_ms) {
  // Flushing also reads what has arrived, so the queue is looked at after it.
  XFlush(state_->display);
  if (state_->lost || XEventsQueued(state_->display, QueuedAlready) > 0) return true;
  pollfd watch{ConnectionNumber(state_->display), POLLIN, 0};
  // Interrupted or failed: report readiness, so that SDL's pump finds out what happened.
  return poll(&watch, 1, timeout_ms) != 0;
}

bool X11Link::Put(const SDL_Surface* surface, const SDL_Rect& rect) {
  if (state_->lost) return true;  // nothing can be shown any more; SDL must not try either
  if (!surface || surface->format->BytesPerPixel != 4 || rect.w <= 0 || rect.h <= 0) return false;
  // An image header over the surface's own pixels: XPutImage copies the rectangle into the
  // request, so the surface may change as soon as the call returns.
  XImage image{};
  image.width = surface->w;
  image.height = surface->h;
  image.format = ZPixmap;
  image.data = static_cast<char*>(surface->pixels);
  image.byte_order = SDL_BYTEORDER == SDL_BIG_ENDIAN ? MSBFirst : LSBFirst;
  image.bitmap_unit = 32;
  image.bitmap_bit_order = image.byte_order;
  image.bitmap_pad = 32;
  image.depth = state_->depth;
  image.bytes_per_line = surface->pitch;
  image.bits_per_pixel = 32;
  image.red_mask = surface->format->Rmask;
  image.green_mask = surface->format->Gmask;
  image.blue_mask = surface->format->Bmask;
  if (!XInitImage(&image)) return false;
  XPutImage(state_->display, state_->window, state_->gc, &image, rect.x, rect.y, rect.x, rect.y,
            static_cast<unsigned>(rect.w), static_cast<unsigned>(rect.h));
  XFlush(state_->display);
  return true;
}

}  // namespace quilto::window
