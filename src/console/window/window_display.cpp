#include "console/window/window_display.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "console/window/glyph_set.h"
#include "console/window/key_map.h"
#include "console/window/x11_guard.h"

namespace quilto::window {
namespace {

constexpr int kBaseWidth = 640, kBaseHeight = 480;
// An adapter turns the text cursor on and off every 16 frames of its 70 Hz picture.
constexpr Uint32 kBlinkMs = 16 * 1000 / 70;

// Whether a window system is there to open a window on. Without one SDL would pick a driver
// that shows nothing (the console's frame buffer, or none at all) and the program would run
// unseen, holding the folder.
bool HasWindowSystem() {
  const char* driver = std::getenv("SDL_VIDEODRIVER");
  if (driver && *driver) return true;  // chosen on purpose (the tests' own X server, or none)
  for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY"}) {
    const char* value = std::getenv(name);
    if (value && *value) return true;
  }
  return false;
}

// The first scale: the largest whole factor at which the window and its decorations fit the
// desktop's usable area.
int FirstScale(SDL_Window* window) {
  SDL_Rect usable{};
  if (SDL_GetDisplayUsableBounds(SDL_GetWindowDisplayIndex(window), &usable) != 0) return 1;
  int top = 0, left = 0, bottom = 0, right = 0;
  if (SDL_GetWindowBordersSize(window, &top, &left, &bottom, &right) != 0) {
    top = left = bottom = right = 0;
  }
  const int w = usable.w - left - right, h = usable.h - top - bottom;
  return std::max(1, std::min(w / kBaseWidth, h / kBaseHeight));
}

int ButtonBitsFromSdlState(Uint32 state) {
  int bits = 0;
  if (state & SDL_BUTTON_LMASK) bits |= 1;
  if (state & SDL_BUTTON_RMASK) bits |= 2;
  if (state & SDL_BUTTON_MMASK) bits |= 4;
  return bits;
}

int ButtonBit(Uint8 sdl_button) {
  switch (sdl_button) {
    case SDL_BUTTON_LEFT:
      return 1;
    case SDL_BUTTON_RIGHT:
      return 2;
    case SDL_BUTTON_MIDDLE:
      return 4;
    default:
      return 0;
  }
}

int FloorDiv(int a, int b) { return a >= 0 ? a / b : -((-a + b - 1) / b); }

Glyphs Load(const std::string& dir, int height) {
  std::string error;
  std::optional<Glyphs> glyphs = LoadGlyphs(dir, height, error);
  if (!glyphs) throw WindowError(error);
  return *glyphs;
}

}  // namespace

WindowDisplay::WindowDisplay(WindowOptions options) : options_(std::move(options)) {
  if (!HasWindowSystem()) {
    throw WindowError(
        "no window system to open a window on (neither DISPLAY nor "
        "WAYLAND_DISPLAY is set); start quilto without --window to use the terminal");
  }
  glyphs8_ = Load(options_.font_dir, 8);
  glyphs14_ = Load(options_.font_dir, 14);
  glyphs16_ = Load(options_.font_dir, 16);
  // The picture is drawn by the processor into the window system's own buffer; a GPU texture
  // in between would only add a copy of the whole window for every small change.
  SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
  if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
    throw WindowError(std::string("cannot open a window: ") + SDL_GetError());
  }
  window_ = SDL_CreateWindow("Quilto", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, kBaseWidth,
                             kBaseHeight, SDL_WINDOW_RESIZABLE);
  if (window_) {
    on_x11_ = GuardX11Connection(window_);
    SDL_SetWindowMinimumSize(window_, kBaseWidth, kBaseHeight);
    const int scale = options_.scale > 0 ? options_.scale : FirstScale(window_);
    if (scale > 1) {
      SDL_SetWindowSize(window_, kBaseWidth * scale, kBaseHeight * scale);
      SDL_SetWindowPosition(window_, SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED);
    }
    SDL_GetWindowSize(window_, &window_w_, &window_h_);
  }
  if (!window_ || !Surface()) {
    const std::string why = SDL_GetError();
    Shutdown();
    throw WindowError("cannot open a window: " + why);
  }
  tone_ = std::make_unique<Tone>();
  model_.cells.assign(static_cast<std::size_t>(model_.rows) * ScreenModel::kColumns, Cell{});
}

std::unique_ptr<WindowDisplay> WindowDisplay::Open(WindowOptions options, std::string& error) {
  try {
    return std::make_unique<WindowDisplay>(std::move(options));
  } catch (const WindowError& e) {
    error = e.what();
    return nullptr;
  }
}

WindowDisplay::~WindowDisplay() { Shutdown(); }

void WindowDisplay::Shutdown() {
  tone_.reset();
  if (!window_) return;
  if (X11ConnectionLost() || destroyed_) {
    // SDL's teardown waits for answers that a dead server never sends (it would spin for
    // ever), and a destroyed window's ends in requests the server refuses once SDL has put
    // back Xlib's handler, which ends the process for them: the window and SDL's video state
    // are left to the end of the process.
    window_ = nullptr;
    return;
  }
  // The server may go away while the window is taken down (the session ending): nothing is
  // left to save then, and the process ends rather than wait on it for ever.
  EndProcessIfX11Lost(true);
  SDL_DestroyWindow(window_);
  window_ = nullptr;
  SDL_QuitSubSystem(SDL_INIT_VIDEO);
  EndProcessIfX11Lost(false);
}

bool WindowDisplay::Gone() const { return !window_ || X11ConnectionLost(); }

const Glyphs* WindowDisplay::TextGlyphs(int cell_height) const {
  if (cell_height == 8) return &glyphs8_;
  if (cell_height == 14) return &glyphs14_;
  if (cell_height == 16) return &glyphs16_;
  return nullptr;
}

void WindowDisplay::Present(const ScreenModel& screen) {
  if (Gone()) return;
  const bool lit = (SDL_GetTicks() / kBlinkMs) % 2 == 0;
  Show(screen, lit);
}

void WindowDisplay::Show(const ScreenModel& screen, bool cursor_lit) {
  last_upload_ = 0;
  if (screen.pointer_shown && !options_.mouse) {
    ScreenModel without = screen;  // no mouse, so no pointer drawn whatever the model says
    without.pointer_shown = false;
    Show(without, cursor_lit);
    return;
  }
  // Another mode or height moves the picture in the window, or the driver's cells on it.
  const bool new_screen = screen.mode != model_.mode || screen.rows != model_.rows;
  int width = 0, height = 0;
  FrameSize(screen, width, height);
  if (width != width_ || height != height_) {
    TakeChanges(model_, cursor_lit_, screen, cursor_lit);
    cursor_lit_ = cursor_lit;
    width_ = width;
    height_ = height;
    last_upload_ = static_cast<long long>(width) * height;
    Redraw();
    if (new_screen) PlacePointerAgain();
    return;
  }
  // Only what differs from the picture already shown is drawn again and sent to the window.
  const Area changed = TakeChanges(model_, cursor_lit_, screen, cursor_lit);
  cursor_lit_ = cursor_lit;
  if (new_screen) PlacePointerAgain();
  if (changed.Empty()) return;
  SDL_Surface* surface = Surface();
  if (!surface) return;
  const SDL_Rect dst = Draw(changed, surface, Place(*surface));
  last_upload_ = static_cast<long long>(part_.width) * part_.height;
  part_ = Frame{};
  if (dst.w > 0) SDL_UpdateWindowSurfaceRects(window_, &dst, 1);
}

SDL_Surface* WindowDisplay::Surface() {
  if (Gone()) return nullptr;
  return SDL_GetWindowSurface(window_);
}

Placement WindowDisplay::PicturePlacement() const {
  return PlaceFrame(window_w_, window_h_, width_, height_);
}

Placement WindowDisplay::Place(const SDL_Surface& surface) const {
  // The surface may be larger than the window (SDL sizes it for a full screen no window
  // manager granted); what shows is its top left corner, the window's size.
  return PlaceFrame(std::min(window_w_, surface.w), std::min(window_h_, surface.h), width_,
                    height_);
}

SDL_Rect WindowDisplay::Draw(const Area& area, SDL_Surface* surface, const Placement& p) {
  RenderPart(model_, Fonts(), cursor_lit_, area, part_);
  // Whole-factor scaling: each picture pixel becomes a square of scale by scale window pixels.
  const Frame& part = part_;
  const SDL_Rect dst{p.x + part.x * p.scale, p.y + part.y * p.scale, part.width * p.scale,
                     part.height * p.scale};
  const SDL_Rect clip{0, 0, surface->w, surface->h};
  SDL_Rect visible{};
  if (!SDL_IntersectRect(&dst, &clip, &visible)) return SDL_Rect{0, 0, 0, 0};
  const int bpp = surface->format->BytesPerPixel;
  // The usual case is the picture's own format, pixel for pixel: no conversion at all.
  const bool direct = bpp == 4 && surface->format->Rmask == 0xFF0000 &&
                      surface->format->Gmask == 0xFF00 && surface->format->Bmask == 0xFF;
  const std::size_t row_bytes = static_cast<std::size_t>(visible.w) * bpp;
  if (SDL_MUSTLOCK(surface)) SDL_LockSurface(surface);
  auto* pixels = static_cast<std::uint8_t*>(surface->pixels);
  const std::uint8_t* built = nullptr;  // the window row that holds picture row `built_for`
  int built_for = -1;
  for (int wy = visible.y; wy < visible.y + visible.h; ++wy) {
    std::uint8_t* out = pixels + static_cast<std::size_t>(wy) * surface->pitch +
                        static_cast<std::size_t>(visible.x) * bpp;
    const int fy = (wy - p.y) / p.scale;
    if (fy == built_for) {
      std::memcpy(out, built, row_bytes);  // the next window row of the same picture row
      continue;
    }
    const std::uint32_t* src = &part.pixels[static_cast<std::size_t>(fy - part.y) * part.width];
    const auto source = [&](int i) { return src[(visible.x + i - p.x) / p.scale - part.x]; };
    if (direct) {
      std::uint32_t* px = reinterpret_cast<std::uint32_t*>(out);
      for (int i = 0; i < visible.w; ++i) px[i] = source(i);
    } else {
      converted_.resize(row_bytes);
      for (int i = 0; i < visible.w; ++i) {
        const std::uint32_t rgb = source(i);
        const Uint32 value =
            SDL_MapRGB(surface->format, (rgb >> 16) & 0xFF, (rgb >> 8) & 0xFF, rgb & 0xFF);
        std::memcpy(&converted_[static_cast<std::size_t>(i) * bpp], &value, bpp);
      }
      std::memcpy(out, converted_.data(), row_bytes);
    }
    built = out;
    built_for = fy;
  }
  if (SDL_MUSTLOCK(surface)) SDL_UnlockSurface(surface);
  return visible;
}

void WindowDisplay::Redraw() {
  if (width_ <= 0 || height_ <= 0) return;
  SDL_Surface* surface = Surface();
  if (!surface) return;
  SDL_FillRect(surface, nullptr, SDL_MapRGB(surface->format, 0, 0, 0));
  const Placement p = Place(*surface);
  // In bands of whole text rows, so that no copy of the whole picture is ever held.
  constexpr int kBandRows = 48;
  for (int top = 0; top < height_; top += kBandRows) {
    Draw(Area{0, top, width_, std::min(kBandRows, height_ - top)}, surface, p);
  }
  part_ = Frame{};
  SDL_UpdateWindowSurface(window_);
}

Frame WindowDisplay::Shown() const {
  Frame out;
  if (width_ > 0 && height_ > 0) RenderFrame(model_, Fonts(), cursor_lit_, out);
  return out;
}

Frame WindowDisplay::ReadWindowPixels() {
  Frame out;
  SDL_Surface* surface = Surface();
  if (!surface) return out;
  const Placement p = Place(*surface);
  out.width = width_;
  out.height = height_;
  out.pixels.resize(static_cast<std::size_t>(out.width) * out.height);
  const int bpp = surface->format->BytesPerPixel;
  if (SDL_MUSTLOCK(surface)) SDL_LockSurface(surface);
  for (int y = 0; y < out.height; ++y) {
    for (int x = 0; x < out.width; ++x) {
      const int wx = p.x + x * p.scale, wy = p.y + y * p.scale;
      Uint32 value = 0;
      if (wx >= 0 && wy >= 0 && wx < surface->w && wy < surface->h) {
        std::memcpy(&value,
                    static_cast<const std::uint8_t*>(surface->pixels) +
                        static_cast<std::size_t>(wy) * surface->pitch +
                        static_cast<std::size_t>(wx) * bpp,
                    bpp);
      }
      Uint8 r = 0, g = 0, b = 0;
      SDL_GetRGB(value, surface->format, &r, &g, &b);
      out.pixels[static_cast<std::size_t>(y) * out.width + x] =
          static_cast<std::uint32_t>(r) << 16 | g << 8 | b;
    }
  }
  if (SDL_MUSTLOCK(surface)) SDL_UnlockSurface(surface);
  return out;
}

void WindowDisplay::Bell(int frequency_hz, int ticks) {
  if (tone_) tone_->Play(frequency_hz, ticks);
}

void WindowDisplay::BlinkCursor() {
  const bool lit = (SDL_GetTicks() / kBlinkMs) % 2 == 0;
  if (lit != cursor_lit_ && !Gone() && CursorVisible(model_)) Show(model_, lit);
}

std::optional<InputEvent> WindowDisplay::WaitEvent(int timeout_ms) {
  const Uint32 start = SDL_GetTicks();
  while (events_.empty()) {
    if (Gone()) closed_ = true;  // the X server is gone: as if the window closed
    if (closed_) return InputEvent{InputEvent::Kind::kClosed, "", false, 0, 0, 0};
    int wait = -1;
    if (timeout_ms >= 0) {
      const Uint32 spent = SDL_GetTicks() - start;
      wait = spent >= static_cast<Uint32>(timeout_ms) ? 0 : timeout_ms - static_cast<int>(spent);
    }
    if (CursorVisible(model_)) {
      const int to_blink = static_cast<int>(kBlinkMs - SDL_GetTicks() % kBlinkMs);
      wait = wait < 0 ? to_blink : std::min(wait, to_blink);
    }
    SDL_Event event;
    if (WaitUnlessX11Lost(event, wait)) {
      Translate(event);
      continue;
    }
    BlinkCursor();
    if (timeout_ms >= 0 && SDL_GetTicks() - start >= static_cast<Uint32>(timeout_ms)) break;
  }
  if (events_.empty()) return std::nullopt;
  InputEvent event = std::move(events_.front());
  events_.pop_front();
  return event;
}

void WindowDisplay::Translate(const SDL_Event& e) {
  switch (e.type) {
    case SDL_QUIT:
      closed_ = true;
      break;
    case SDL_WINDOWEVENT:
      if (e.window.event == SDL_WINDOWEVENT_CLOSE) {
        closed_ = true;
      } else if (e.window.event == SDL_WINDOWEVENT_LEAVE && !system_cursor_shown_) {
        SDL_ShowCursor(SDL_ENABLE);
        system_cursor_shown_ = true;
      } else if (e.window.event == SDL_WINDOWEVENT_SIZE_CHANGED) {
        if (on_x11_) {
          Redraw();  // its size came with the raw event before
        } else {
          Resized(e.window.data1, e.window.data2);
        }
      } else if (e.window.event == SDL_WINDOWEVENT_EXPOSED ||
                 e.window.event == SDL_WINDOWEVENT_RESTORED) {
        Redraw();  // the window system lost the picture: show it anew
      }
      break;
    case SDL_SYSWMEVENT: {
      int w = 0, h = 0;
      if (WindowDestroyed(*e.syswm.msg)) {
        closed_ = destroyed_ = true;  // another client destroyed it: nothing can be shown
      } else if (ConfiguredSize(*e.syswm.msg, w, h) && (w != window_w_ || h != window_h_)) {
        Resized(w, h);
      }
      break;
    }
    case SDL_KEYDOWN: {
      if (IsFullScreenToggle(e.key.keysym.sym, e.key.keysym.mod)) {
        if (Gone()) break;
        const bool full = SDL_GetWindowFlags(window_) & SDL_WINDOW_FULLSCREEN;
        SDL_SetWindowFullscreen(window_, full ? 0 : SDL_WINDOW_FULLSCREEN_DESKTOP);
        break;
      }
      std::string key = KeyTextForPress(e.key.keysym.sym, e.key.keysym.mod);
      if (!key.empty()) events_.push_back(InputEvent{InputEvent::Kind::kKey, key, false, 0, 0, 0});
      drop_text_ = PressTakesItsText(e.key.keysym.sym, e.key.keysym.mod);
      break;
    }
    case SDL_TEXTINPUT:
      if (drop_text_) {  // the letter of an Alt key, already taken
        drop_text_ = false;
        break;
      }
      for (std::string& key : KeyTextsForInput(e.text.text))
        events_.push_back(InputEvent{InputEvent::Kind::kKey, std::move(key), false, 0, 0, 0});
      break;
    case SDL_MOUSEMOTION:
      if (e.motion.which != SDL_TOUCH_MOUSEID) {
        PushPointer(e.motion.x, e.motion.y, ButtonBitsFromSdlState(e.motion.state));
      }
      break;
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP: {
      if (e.button.which == SDL_TOUCH_MOUSEID) break;
      const int bit = ButtonBit(e.button.button);
      const int buttons = e.type == SDL_MOUSEBUTTONDOWN ? (buttons_ | bit) : (buttons_ & ~bit);
      PushPointer(e.button.x, e.button.y, buttons);
      break;
    }
    default:
      break;
  }
}

void WindowDisplay::Resized(int width, int height) {
  window_w_ = width;
  window_h_ = height;
  if (closed_ || Gone()) return;
  // A window manager keeps to the minimum size; without one, another client can still make the
  // window smaller, and it is given its minimum back.
  if (width < kBaseWidth || height < kBaseHeight) {
    SDL_SetWindowSize(window_, std::max(width, kBaseWidth), std::max(height, kBaseHeight));
  }
  Redraw();
}

void WindowDisplay::PlacePointerAgain() {
  if (!pointer_known_ || !options_.mouse) return;
  // Ahead of what is waiting: keys typed since act where the pointer really is.
  InputEvent event{InputEvent::Kind::kPointer, "", false, 0, 0, buttons_};
  const auto [fx, fy] = PicturePixel(pointer_wx_, pointer_wy_);
  FrameToDriver(model_, fx, fy, event.x, event.y);
  events_.push_front(event);
}

std::pair<int, int> WindowDisplay::PicturePixel(int wx, int wy) const {
  int fw = 0, fh = 0;
  FrameSize(model_, fw, fh);
  const Placement p = PlaceFrame(window_w_, window_h_, fw, fh);
  return {FloorDiv(wx - p.x, p.scale), FloorDiv(wy - p.y, p.scale)};
}

void WindowDisplay::PushPointer(int wx, int wy, int buttons) {
  pointer_known_ = true;
  pointer_wx_ = wx;
  pointer_wy_ = wy;
  int fw = 0, fh = 0;
  FrameSize(model_, fw, fh);
  const auto [fx, fy] = PicturePixel(wx, wy);
  // The driver draws its own pointer over the picture; the system's shows over the bars only.
  const bool over = fx >= 0 && fy >= 0 && fx < fw && fy < fh;
  if (over == system_cursor_shown_ && options_.mouse) {
    SDL_ShowCursor(over ? SDL_DISABLE : SDL_ENABLE);
    system_cursor_shown_ = !over;
  }
  if (!options_.mouse) return;
  InputEvent event{InputEvent::Kind::kPointer, "", false, 0, 0, buttons};
  FrameToDriver(model_, fx, fy, event.x, event.y);
  // Moves with no change of buttons are merged, so a quick mouse never queues a backlog.
  if (!events_.empty() && events_.back().kind == InputEvent::Kind::kPointer &&
      events_.back().buttons == buttons && buttons_ == buttons) {
    events_.back() = event;
  } else {
    events_.push_back(event);
  }
  buttons_ = buttons;
}

}  // namespace quilto::window
