#include "console/window/x11_link.h"

#include <SDL_syswm.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XShm.h>
#include <poll.h>
#include <sys/ipc.h>
#include <sys/mman.h>
#include <sys/shm.h>

#include <cstring>

namespace quilto::window {

struct X11Link::State {
  Display* display = nullptr;
  Window window = 0;
  GC gc = nullptr;
  int depth = 0;
  Visual* visual = nullptr;
  XIOErrorHandler previous_handler = nullptr;
  bool lost = false;
  // The copy of the window's picture the server reads through shared memory; `mirror` is null
  // while there is none (not made yet, or the server cannot share memory with us).
  bool can_share = false;
  XImage* mirror = nullptr;
  XShmSegmentInfo segment{};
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

int IgnoreError(Display*, XErrorEvent*) { return 0; }

// Pixels as the window display draws them: 0x00RRGGBB in a 32-bit word of this machine's order.
bool XRgb(const XImage& image) {
  return image.bits_per_pixel == 32 && image.red_mask == 0xFF0000 && image.green_mask == 0xFF00 &&
         image.blue_mask == 0xFF &&
         image.byte_order == (SDL_BYTEORDER == SDL_BIG_ENDIAN ? MSBFirst : LSBFirst);
}

// Only a server on this machine can reach our memory; one across the network (ssh -X) would
// take the request and fail it later.
bool LocalServer(Display* display) {
  const char* name = DisplayString(display);
  return name && (name[0] == ':' || std::strncmp(name, "unix:", 5) == 0);
}

void DropMirror(X11Link::State& s) {
  if (!s.mirror) return;
  if (!s.lost) XShmDetach(s.display, &s.segment);
  shmdt(s.segment.shmaddr);
  s.mirror->data = nullptr;  // the segment is not Xlib's to free
  XDestroyImage(s.mirror);
  s.mirror = nullptr;
  s.segment = XShmSegmentInfo{};
}

// A segment of `width` by `height` pixels in the picture's own layout that the server has
// attached and can read, or nothing. The segment is marked for removal at once, so it goes with the
// last of the two processes that use it, however this one ends.
bool MakeMirror(X11Link::State& s, int width, int height) {
  // The image keeps a pointer to its segment's description, so that lives in the state.
  XShmSegmentInfo& segment = s.segment;
  segment = XShmSegmentInfo{};
  XImage* image =
      XShmCreateImage(s.display, s.visual, static_cast<unsigned>(s.depth), ZPixmap, nullptr,
                      &segment, static_cast<unsigned>(width), static_cast<unsigned>(height));
  if (!image) return false;
  if (!XRgb(*image)) {  // the server keeps its pixels in another layout than the picture's
    XDestroyImage(image);
    return false;
  }
  const std::size_t bytes = static_cast<std::size_t>(image->bytes_per_line) * height;
  segment.shmid = shmget(IPC_PRIVATE, bytes, IPC_CREAT | 0600);
  if (segment.shmid < 0) {
    XDestroyImage(image);
    return false;
  }
  segment.shmaddr = image->data = static_cast<char*>(shmat(segment.shmid, nullptr, 0));
  segment.readOnly = False;  // the probe below has the server write into it
  if (segment.shmaddr == reinterpret_cast<char*>(-1)) {
    shmctl(segment.shmid, IPC_RMID, nullptr);
    image->data = nullptr;
    XDestroyImage(image);
    return false;
  }
#ifdef MADV_POPULATE_WRITE
  // Mapped now in one go rather than a page at a time as the clock's hands first reach each
  // part of the window: a page fault per page would cost the idle desktop its first minute.
  // An older kernel refuses, and the pages come one by one as before.
  madvise(segment.shmaddr, bytes, MADV_POPULATE_WRITE);
#endif
  // A server that shares the display but not the memory (another container, another IPC
  // namespace) fails the attach with an error; the probe below reads through the segment and
  // so reports that failure as its own, while the error itself is ignored.
  XSync(s.display, False);
  XErrorHandler previous = XSetErrorHandler(&IgnoreError);
  bool attached = XShmAttach(s.display, &segment) != 0;
  if (attached) {
    // A one-pixel image over the start of the segment: the server reads as much of a drawable
    // as the image is big.
    XImage* pixel = XShmCreateImage(s.display, s.visual, static_cast<unsigned>(s.depth), ZPixmap,
                                    segment.shmaddr, &segment, 1, 1);
    const Pixmap probe = XCreatePixmap(s.display, s.window, 1, 1, static_cast<unsigned>(s.depth));
    attached = pixel && XShmGetImage(s.display, probe, pixel, 0, 0, AllPlanes) != 0;
    XFreePixmap(s.display, probe);
    if (pixel) {
      pixel->data = nullptr;
      XDestroyImage(pixel);
    }
    if (!attached) XShmDetach(s.display, &segment);
  }
  XSync(s.display, False);
  XSetErrorHandler(previous);
  shmctl(segment.shmid, IPC_RMID, nullptr);
  if (!attached || s.lost) {
    shmdt(segment.shmaddr);
    image->data = nullptr;
    XDestroyImage(image);
    segment = XShmSegmentInfo{};
    return false;
  }
  s.mirror = image;
  return true;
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
  state->visual = attributes.visual;
  state->can_share = LocalServer(state->display) && XShmQueryExtension(state->display);
  state->gc = XCreateGC(state->display, state->window, 0, nullptr);
  if (!state->gc) return nullptr;
  std::unique_ptr<X11Link> link(new X11Link(std::move(state)));
  // Without these Xlib ends the process when the server goes, and what was typed is lost.
  link->state_->previous_handler = XSetIOErrorHandler(&ReturnFromIoError);
  XSetIOErrorExitHandler(link->state_->display, &OnConnectionLost, link->state_.get());
  return link;
}

X11Link::~X11Link() {
  DropMirror(*state_);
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

std::optional<X11Link::Canvas> X11Link::SharedCanvas(int width, int height) {
  State& s = *state_;
  if (!s.can_share || s.lost || width <= 0 || height <= 0) return std::nullopt;
  if (s.mirror && (s.mirror->width != width || s.mirror->height != height)) DropMirror(s);
  if (!s.mirror && !MakeMirror(s, width, height)) {
    s.can_share = false;  // not this server: the socket it is, from now on
    return std::nullopt;
  }
  return Canvas{reinterpret_cast<std::uint8_t*>(s.mirror->data), s.mirror->bytes_per_line, width,
                height};
}

void X11Link::ShowShared(const SDL_Rect& rect) {
  State& s = *state_;
  if (s.lost || !s.mirror || rect.w <= 0 || rect.h <= 0) return;
  // The server reads the rectangle when it gets to the request; whatever was drawn there by
  // then is newer still, so it never shows anything older than this.
  XShmPutImage(s.display, s.window, s.gc, s.mirror, rect.x, rect.y, rect.x, rect.y,
               static_cast<unsigned>(rect.w), static_cast<unsigned>(rect.h), False);
  XFlush(s.display);
}

}  // namespace quilto::window
