#include "console/window/x11_link.h"

#include <SDL_syswm.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <poll.h>
#include <signal.h>
#include <sys/socket.h>
#include <xcb/render.h>
#include <xcb/xcb.h>
#include <xcb/xcbext.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace quilto::window {

struct X11Link::State {
  ::Display* display = nullptr;
  Window window = 0;
  int depth = 0;
  XIOErrorHandler previous_handler = nullptr;
  struct sigaction previous_pipe {};
  bool lost = false;
  // The number of the first request made after the last flush: while XNextRequest still gives
  // it, Xlib holds nothing unsent and has read what had arrived.
  unsigned long flushed_before = 0;
  // A connection of its own for the picture, null when the server cannot scale it. Nothing is
  // ever read from it while drawing (it selects no events), so sending costs one write and
  // the events on SDL's connection stay SDL's.
  xcb_connection_t* draw = nullptr;
  xcb_render_pictformat_t format = 0;
  xcb_gcontext_t gc = 0;
  xcb_render_picture_t window_picture = 0;
  // The picture's copy on the server; 0 while there is none (none sent yet).
  xcb_pixmap_t copy = 0;
  xcb_render_picture_t copy_picture = 0;
  int copy_w = 0, copy_h = 0;
  int copy_scale = 1;  // the scale the copy's picture is set to show at
  // A change is sent as one write of its requests, straight to the picture connection's
  // socket, taken from XCB for that (XCB's own sending takes locks, polls the socket and
  // wakes other readers for every flush). XCB is told how many requests went meanwhile when
  // it needs the socket back for a request of its own.
  std::uint8_t render_opcode = 0;
  bool taken = false;
  std::uint64_t unreported = 0;
  std::vector<std::uint8_t> out;  // requests not yet written
  bool broken = false;            // a write failed: the server is gone
};

namespace {

// Xlib's own handler ends the process at once; returning hands the matter to the connection's
// exit handler below.
int ReturnFromIoError(::Display*) { return 0; }

void OnConnectionLost(::Display*, void* state) {
  // Returning tells Xlib to carry on with the connection marked dead: its calls then do
  // nothing, and the next wait reports the window closed.
  static_cast<X11Link::State*>(state)->lost = true;
}

// Sends what Xlib holds unsent. Flushing also reads what has arrived, two reads that find
// nothing on an idle tick; with no request made since the last flush there is nothing to send
// and nothing read since, so the flush is left out.
void Flush(X11Link::State& s) {
  if (s.lost || XNextRequest(s.display) == s.flushed_before) return;
  XFlush(s.display);
  s.flushed_before = XNextRequest(s.display);
}

// Whether the server takes the picture's pixels as they are: 0x00RRGGBB in a 32-bit word for
// the window's visual, so no conversion is needed on either side.
bool TakesXRgb(::Display* display, const XWindowAttributes& window) {
  const Visual* v = window.visual;
  if (!v || v->red_mask != 0xFF0000 || v->green_mask != 0xFF00 || v->blue_mask != 0xFF) {
    return false;
  }
  int count = 0;
  XPixmapFormatValues* formats = XListPixmapFormats(display, &count);
  bool found = false;
  for (int i = 0; i < count; ++i) {
    if (formats[i].depth == window.depth) found = formats[i].bits_per_pixel == 32;
  }
  if (formats) XFree(formats);
  return found;
}

// The pictformat of the window's visual, or 0 when the server has no RENDER.
xcb_render_pictformat_t FormatOf(xcb_connection_t* c, xcb_visualid_t visual) {
  const xcb_query_extension_reply_t* render = xcb_get_extension_data(c, &xcb_render_id);
  if (!render || !render->present) return 0;
  xcb_render_query_pict_formats_reply_t* reply =
      xcb_render_query_pict_formats_reply(c, xcb_render_query_pict_formats(c), nullptr);
  if (!reply) return 0;
  xcb_render_pictformat_t found = 0;
  for (auto screen = xcb_render_query_pict_formats_screens_iterator(reply); screen.rem && !found;
       xcb_render_pictscreen_next(&screen)) {
    for (auto depth = xcb_render_pictscreen_depths_iterator(screen.data); depth.rem && !found;
         xcb_render_pictdepth_next(&depth)) {
      for (auto v = xcb_render_pictdepth_visuals_iterator(depth.data); v.rem;
           xcb_render_pictvisual_next(&v)) {
        if (v.data->visual == visual) found = v.data->format;
      }
    }
  }
  std::free(reply);
  return found;
}

void DropCopy(X11Link::State& s) {
  if (!s.copy) return;
  xcb_render_free_picture(s.draw, s.copy_picture);
  xcb_free_pixmap(s.draw, s.copy);
  s.copy = 0;
  s.copy_picture = 0;
  s.copy_w = s.copy_h = 0;
}

xcb_render_fixed_t Fixed(int n) { return static_cast<xcb_render_fixed_t>(n * 65536); }

// The server's copy sized for the picture, made anew when the size changed, and set to show
// at `scale`. The server samples the copy at each window pixel's centre divided by the scale
// (the matrix's last row scales the divisor), which for a whole factor is the copy's pixel
// under it: every copy pixel becomes a square, as it would be drawn here.
void FitCopy(X11Link::State& s, int width, int height, int scale) {
  if (s.copy && (s.copy_w != width || s.copy_h != height)) DropCopy(s);
  if (!s.copy) {
    s.copy = xcb_generate_id(s.draw);
    xcb_create_pixmap(s.draw, static_cast<std::uint8_t>(s.depth), s.copy,
                      static_cast<xcb_drawable_t>(s.window), static_cast<std::uint16_t>(width),
                      static_cast<std::uint16_t>(height));
    s.copy_picture = xcb_generate_id(s.draw);
    xcb_render_create_picture(s.draw, s.copy_picture, s.copy, s.format, 0, nullptr);
    static constexpr char kNearest[] = "nearest";
    xcb_render_set_picture_filter(s.draw, s.copy_picture, sizeof kNearest - 1, kNearest, 0,
                                  nullptr);
    s.copy_w = width;
    s.copy_h = height;
    s.copy_scale = 1;
  }
  if (scale != s.copy_scale) {
    xcb_render_set_picture_transform(
        s.draw, s.copy_picture,
        xcb_render_transform_t{Fixed(1), 0, 0, 0, Fixed(1), 0, 0, 0, Fixed(scale)});
    s.copy_scale = scale;
  }
}

void Put8(std::vector<std::uint8_t>& out, unsigned v) {
  out.push_back(static_cast<std::uint8_t>(v));
}
// The connection was made in this machine's byte order, which is the server's (checked).
void Put16(std::vector<std::uint8_t>& out, unsigned v) {
  Put8(out, v & 0xFF);
  Put8(out, (v >> 8) & 0xFF);
}
void Put32(std::vector<std::uint8_t>& out, std::uint32_t v) {
  Put16(out, v & 0xFFFF);
  Put16(out, v >> 16);
}

void WriteOut(X11Link::State& s);

// XCB wants to write a request of its own: what is queued goes first, then XCB learns how
// many requests went past it.
void GiveBack(void* closure) {
  auto& s = *static_cast<X11Link::State*>(closure);
  WriteOut(s);
  xcb_writev(s.draw, nullptr, 0, s.unreported);
  s.unreported = 0;
  s.taken = false;
}

// Writes the queued requests to the socket, whole.
void WriteOut(X11Link::State& s) {
  if (s.out.empty() || s.broken) return;
  std::uint64_t sent = 0;
  if (!s.taken) s.broken = !xcb_take_socket(s.draw, &GiveBack, &s, 0, &sent);
  s.taken = !s.broken;
  const int fd = xcb_get_file_descriptor(s.draw);
  for (std::size_t done = 0; done < s.out.size() && !s.broken;) {
    const ssize_t n = send(fd, s.out.data() + done, s.out.size() - done, MSG_NOSIGNAL);
    if (n > 0) {
      done += static_cast<std::size_t>(n);
    } else if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
      pollfd writable{fd, POLLOUT, 0};  // XCB's socket does not block; the server reads on
      poll(&writable, 1, -1);
    } else if (!(n < 0 && errno == EINTR)) {
      s.broken = true;
    }
  }
  // A whole picture's requests need not stay in memory.
  if (s.out.capacity() > 16384) {
    s.out = {};
  } else {
    s.out.clear();
  }
}

// Queues a part of the picture for the copy (PutImage requests), in bands that keep each
// request well inside the size every server takes.
void Upload(X11Link::State& s, const Frame& part) {
  constexpr unsigned kPutImage = 72, kZPixmap = 2, kHeaderWords = 6;
  const std::size_t row_bytes = static_cast<std::size_t>(part.width) * 4;
  const int band = std::max(1, static_cast<int>(65536 / row_bytes));
  for (int top = 0; top < part.height; top += band) {
    const int rows = std::min(band, part.height - top);
    const std::size_t bytes = row_bytes * rows;
    Put8(s.out, kPutImage);
    Put8(s.out, kZPixmap);
    Put16(s.out, static_cast<unsigned>(kHeaderWords + bytes / 4));
    Put32(s.out, s.copy);
    Put32(s.out, s.gc);
    Put16(s.out, static_cast<unsigned>(part.width));
    Put16(s.out, static_cast<unsigned>(rows));
    Put16(s.out, static_cast<std::uint16_t>(part.x));
    Put16(s.out, static_cast<std::uint16_t>(part.y + top));
    Put8(s.out, 0);  // left pad
    Put8(s.out, static_cast<unsigned>(s.depth));
    Put16(s.out, 0);
    const auto* data = reinterpret_cast<const std::uint8_t*>(
        &part.pixels[static_cast<std::size_t>(top) * part.width]);
    s.out.insert(s.out.end(), data, data + bytes);
    ++s.unreported;
    if (s.out.size() >= 65536) WriteOut(s);
  }
}

// Queues showing an area of the copy in the window, scaled (RENDER's Composite request).
void Composite(X11Link::State& s, const Area& a, const Placement& at) {
  constexpr unsigned kComposite = 8, kWords = 9;
  const int k = at.scale;
  Put8(s.out, s.render_opcode);
  Put8(s.out, kComposite);
  Put16(s.out, kWords);
  Put8(s.out, XCB_RENDER_PICT_OP_SRC);
  Put8(s.out, 0);
  Put16(s.out, 0);
  Put32(s.out, s.copy_picture);
  Put32(s.out, XCB_RENDER_PICTURE_NONE);
  Put32(s.out, s.window_picture);
  Put16(s.out, static_cast<std::uint16_t>(a.x * k));
  Put16(s.out, static_cast<std::uint16_t>(a.y * k));
  Put16(s.out, 0);
  Put16(s.out, 0);
  Put16(s.out, static_cast<std::uint16_t>(at.x + a.x * k));
  Put16(s.out, static_cast<std::uint16_t>(at.y + a.y * k));
  Put16(s.out, static_cast<std::uint16_t>(a.w * k));
  Put16(s.out, static_cast<std::uint16_t>(a.h * k));
  ++s.unreported;
}

// A connection for the picture when the server can hold and scale it for this window.
void OpenDrawing(X11Link::State& s, const XWindowAttributes& attributes) {
  if (!TakesXRgb(s.display, attributes)) return;
  xcb_connection_t* c = xcb_connect(DisplayString(s.display), nullptr);
  // The pixels go as they are, so the server must also keep them least significant byte first.
  const int native_order =
      SDL_BYTEORDER == SDL_BIG_ENDIAN ? XCB_IMAGE_ORDER_MSB_FIRST : XCB_IMAGE_ORDER_LSB_FIRST;
  if (xcb_connection_has_error(c) || xcb_get_setup(c)->image_byte_order != native_order) {
    xcb_disconnect(c);
    return;
  }
  s.format = FormatOf(c, static_cast<xcb_visualid_t>(XVisualIDFromVisual(attributes.visual)));
  if (!s.format) {
    xcb_disconnect(c);
    return;
  }
  s.render_opcode = xcb_get_extension_data(c, &xcb_render_id)->major_opcode;
  s.draw = c;
  s.gc = xcb_generate_id(c);
  xcb_create_gc(c, s.gc, static_cast<xcb_drawable_t>(s.window), 0, nullptr);
  s.window_picture = xcb_generate_id(c);
  xcb_render_create_picture(c, s.window_picture, static_cast<xcb_drawable_t>(s.window), s.format, 0,
                            nullptr);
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
  OpenDrawing(*state, attributes);
  std::unique_ptr<X11Link> link(new X11Link(std::move(state)));
  // Without these Xlib ends the process when the server goes, and what was typed is lost.
  link->state_->previous_handler = XSetIOErrorHandler(&ReturnFromIoError);
  XSetIOErrorExitHandler(link->state_->display, &OnConnectionLost, link->state_.get());
  // A server that goes away between two waits must fail the next write (then the connection
  // is marked broken), not end the process with SIGPIPE before what was typed is saved.
  struct sigaction ignore {};
  ignore.sa_handler = SIG_IGN;
  sigaction(SIGPIPE, &ignore, &link->state_->previous_pipe);
  return link;
}

X11Link::~X11Link() {
  State& s = *state_;
  if (s.draw) {
    if (!s.lost) {
      DropCopy(s);
      xcb_render_free_picture(s.draw, s.window_picture);
      xcb_free_gc(s.draw, s.gc);
    }
    xcb_disconnect(s.draw);  // waits for nothing, so also safe when the server is gone
  }
  if (s.lost) return;  // SIGPIPE stays ignored: the dead connection may still be written to
  sigaction(SIGPIPE, &s.previous_pipe, nullptr);
  XSetIOErrorExitHandler(s.display, nullptr, nullptr);
  XSetIOErrorHandler(s.previous_handler);
}

bool X11Link::Lost() const { return state_->lost; }

bool X11Link::Scales() const { return state_->draw != nullptr; }

void X11Link::Send(const Frame& part, int width, int height, int scale) {
  State& s = *state_;
  if (s.lost || !s.draw || s.broken || part.width <= 0 || part.height <= 0) return;
  FitCopy(s, width, height, scale);
  Upload(s, part);
}

void X11Link::Show(const Area& area, const Placement& at) {
  State& s = *state_;
  if (s.lost || !s.draw || s.broken || !s.copy || area.Empty()) return;
  Composite(s, area, at);
  WriteOut(s);
}

void X11Link::Repaint(const Placement& at, int window_w, int window_h) {
  State& s = *state_;
  if (s.lost || !s.draw || s.broken || !s.copy) return;
  // Errors for requests on a window already gone (while it closes) would pile up unread.
  while (xcb_generic_event_t* e = xcb_poll_for_event(s.draw)) std::free(e);
  // The bars: above and below the picture across the window, then left and right beside it.
  const int w = s.copy_w * at.scale, h = s.copy_h * at.scale;
  const auto rect = [](int x, int y, int rw, int rh) {
    return xcb_rectangle_t{static_cast<std::int16_t>(x), static_cast<std::int16_t>(y),
                           static_cast<std::uint16_t>(std::max(rw, 0)),
                           static_cast<std::uint16_t>(std::max(rh, 0))};
  };
  const xcb_rectangle_t bars[4] = {
      rect(0, 0, window_w, at.y), rect(0, at.y + h, window_w, window_h - at.y - h),
      rect(0, at.y, at.x, h), rect(at.x + w, at.y, window_w - at.x - w, h)};
  xcb_render_fill_rectangles(s.draw, XCB_RENDER_PICT_OP_SRC, s.window_picture,
                             xcb_render_color_t{0, 0, 0, 0xFFFF}, 4, bars);
  xcb_flush(s.draw);
  Composite(s, Area{0, 0, s.copy_w, s.copy_h}, at);
  WriteOut(s);
}

Frame X11Link::ReadBack(int width, int height, const Placement& at) {
  State& s = *state_;
  Frame out;
  if (s.lost || !s.draw || width <= 0 || height <= 0) return out;
  // Asked on the picture's own connection, so the answer comes after everything drawn. A
  // window not all on the screen cannot be read: the server answers with an error.
  xcb_get_image_reply_t* image = xcb_get_image_reply(
      s.draw,
      xcb_get_image(s.draw, XCB_IMAGE_FORMAT_Z_PIXMAP, static_cast<xcb_drawable_t>(s.window),
                    static_cast<std::int16_t>(at.x), static_cast<std::int16_t>(at.y),
                    static_cast<std::uint16_t>(width * at.scale),
                    static_cast<std::uint16_t>(height * at.scale), ~0u),
      nullptr);
  if (!image) return out;
  const std::size_t stride = static_cast<std::size_t>(width) * at.scale * 4;
  if (static_cast<std::size_t>(xcb_get_image_data_length(image)) >= stride * height * at.scale) {
    const std::uint8_t* data = xcb_get_image_data(image);
    out.width = width;
    out.height = height;
    out.pixels.resize(static_cast<std::size_t>(width) * height);
    for (int y = 0; y < height; ++y)
      for (int x = 0; x < width; ++x) {
        std::uint32_t value = 0;
        std::memcpy(&value,
                    data + stride * y * at.scale + static_cast<std::size_t>(x) * at.scale * 4, 4);
        out.pixels[static_cast<std::size_t>(y) * width + x] = value & 0xFFFFFF;
      }
  }
  std::free(image);
  return out;
}

bool X11Link::WaitReadable(int timeout_ms) {
  // Flushing also reads what has arrived, so the queue is looked at after it.
  Flush(*state_);
  if (state_->lost || XEventsQueued(state_->display, QueuedAlready) > 0) return true;
  pollfd watch{ConnectionNumber(state_->display), POLLIN, 0};
  // Interrupted or failed: report readiness, so that SDL's pump finds out what happened.
  return poll(&watch, 1, timeout_ms) != 0;
}

}  // namespace quilto::window
