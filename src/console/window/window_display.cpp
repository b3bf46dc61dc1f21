#include "console/window/window_display.h"

#include <algorithm>
#include <cstring>

#include "console/window/glyph_set.h"
#include "console/window/key_map.h"
#include "console/window/resident.h"

namespace quilto::window {
namespace {

constexpr int kBaseWidth = 640, kBaseHeight = 480;
// An adapter turns the text cursor on and off every 16 frames of its 70 Hz picture.
constexpr Uint32 kBlinkMs = 16 * 1000 / 70;
// How long the program waits without input before it lets go of the pages it does not use.
// Letting go costs about as much as a minute of holding them (dropping a page from the page
// tables costs more than a wake-up does per resident page), so it waits for an idle spell
// likely to last.
constexpr Uint32 kIdleReleaseMs = 60 * 1000;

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

WindowDisplay::WindowDisplay(WindowOptions options)
    : options_(std::move(options)),
      glyphs8_(Load(options_.font_dir, 8)),
      glyphs14_(Load(options_.font_dir, 14)),
      glyphs16_(Load(options_.font_dir, 16)) {
  // The picture is drawn by the processor into the window system's own buffer; a GPU texture
  // in between would only add a copy of the whole window for every small change.
  SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
  if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
    throw WindowError(std::string("cannot open a window: ") + SDL_GetError());
  }
  int scale = options_.scale;
  SDL_Rect usable{};
  if (scale <= 0) {
    scale = 1;
    if (SDL_GetDisplayUsableBounds(0, &usable) == 0) {
      scale = std::max(1, std::min(usable.w / kBaseWidth, usable.h / kBaseHeight));
    }
  }
  window_ = SDL_CreateWindow("Quilto", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                             kBaseWidth * scale, kBaseHeight * scale, SDL_WINDOW_RESIZABLE);
  if (window_) {
    SDL_SetWindowMinimumSize(window_, kBaseWidth, kBaseHeight);
    SDL_GetWindowSize(window_, &window_w_, &window_h_);
    x11_ = X11Link::For(window_);
  }
  if (!window_ || !(ServerScales() || Surface())) {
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
  if (x11_ && x11_->Lost()) {
    // SDL's teardown waits for answers that a dead server never sends (it would spin for
    // ever), so the window and SDL's video state are left to the end of the process.
    window_ = nullptr;
    return;
  }
  x11_.reset();
  SDL_DestroyWindow(window_);
  window_ = nullptr;
  SDL_QuitSubSystem(SDL_INIT_VIDEO);
}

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
  int width = 0, height = 0;
  FrameSize(screen, width, height);
  if (width != width_ || height != height_) {
    TakeChanges(model_, cursor_lit_, screen, cursor_lit);
    cursor_lit_ = cursor_lit;
    width_ = width;
    height_ = height;
    last_upload_ = static_cast<long long>(width) * height;
    Redraw();
    return;
  }
  // Only what differs from the picture already shown is drawn again and sent to the window.
  const Area changed = TakeChanges(model_, cursor_lit_, screen, cursor_lit);
  cursor_lit_ = cursor_lit;
  if (changed.Empty() || Gone()) return;
  const SDL_Rect dst = Draw(changed, Place(), true);
  last_upload_ = static_cast<long long>(part_.width) * part_.height;
  if (dst.w > 0) SDL_UpdateWindowSurfaceRects(window_, &dst, 1);
}

SDL_Surface* WindowDisplay::Surface() {
  if (Gone()) return nullptr;
  return SDL_GetWindowSurface(window_);
}

Placement WindowDisplay::Place() {
  if (ServerScales()) return PlaceFrame(window_w_, window_h_, width_, height_);
  SDL_Surface* surface = Surface();
  return surface ? PlaceFrame(surface->w, surface->h, width_, height_) : Placement{};
}

SDL_Rect WindowDisplay::Draw(const Area& area, const Placement& p, bool show) {
  RenderPart(model_, Fonts(), cursor_lit_, area, part_);
  if (ServerScales()) {
    x11_->Send(part_, width_, height_, p.scale);
    if (show) x11_->Show(part_.Bounds(), p);
    return SDL_Rect{0, 0, 0, 0};
  }
  SDL_Surface* surface = Surface();
  return surface ? Blit(surface, p) : SDL_Rect{0, 0, 0, 0};
}

SDL_Rect WindowDisplay::Blit(SDL_Surface* surface, const Placement& p) {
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
  if (Gone() || width_ <= 0 || height_ <= 0) return;
  SDL_GetWindowSize(window_, &window_w_, &window_h_);
  if (!ServerScales()) {
    SDL_Surface* surface = Surface();
    if (!surface) return;
    SDL_FillRect(surface, nullptr, SDL_MapRGB(surface->format, 0, 0, 0));
  }
  const Placement p = Place();
  // In bands of whole text rows, so that no copy of the whole picture is ever held.
  constexpr int kBandRows = 48;
  for (int top = 0; top < height_; top += kBandRows) {
    Draw(Area{0, top, width_, std::min(kBandRows, height_ - top)}, p, false);
  }
  part_ = Frame{};
  if (ServerScales()) {
    x11_->Repaint(p, window_w_, window_h_);
  } else {
    SDL_UpdateWindowSurface(window_);
  }
}

Frame WindowDisplay::Shown() const {
  Frame out;
  if (width_ > 0 && height_ > 0) RenderFrame(model_, Fonts(), cursor_lit_, out);
  return out;
}

Frame WindowDisplay::ReadWindowPixels() {
  if (Gone()) return Frame{};
  if (ServerScales()) return x11_->ReadBack(width_, height_, Place());
  Frame out;
  SDL_Surface* surface = Surface();
  if (!surface) return out;
  const Placement p = Place();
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
    if (x11_ && x11_->Lost()) closed_ = true;  // the X server is gone: as if the window closed
    if (closed_) return InputEvent{InputEvent::Kind::kClosed, "", false, 0, 0, 0};
    int wait = -1;
    if (timeout_ms >= 0) {
      const Uint32 spent = SDL_GetTicks() - start;
      wait = spent >= static_cast<Uint32>(timeout_ms) ? 0 : timeout_ms - static_cast<int>(spent);
    }
    if (CursorVisible(model_)) {
      const Uint32 now = SDL_GetTicks();
      const int to_blink = static_cast<int>(kBlinkMs - now % kBlinkMs);
      wait = wait < 0 ? to_blink : std::min(wait, to_blink);
    }
    if (!released_) {
      const Uint32 idle_for = SDL_GetTicks() - last_input_;
      if (idle_for >= kIdleReleaseMs) {
        ReleaseIdlePages();
        released_ = true;
        continue;
      }
      const int to_release = static_cast<int>(kIdleReleaseMs - idle_for);
      wait = wait < 0 ? to_release : std::min(wait, to_release);
    }
    SDL_Event event;
    if (NextSdlEvent(event, wait)) {
      Translate(event);
      continue;
    }
    BlinkCursor();
    if (timeout_ms >= 0 && SDL_GetTicks() - start >= static_cast<Uint32>(timeout_ms)) break;
  }
  if (events_.empty()) return std::nullopt;
  // Input brings in the code and data its view needs; the next idle spell lets go of them.
  last_input_ = SDL_GetTicks();
  released_ = false;
  InputEvent event = std::move(events_.front());
  events_.pop_front();
  return event;
}

bool WindowDisplay::NextSdlEvent(SDL_Event& event, int wait) {
  if (!x11_) return wait < 0 ? SDL_WaitEvent(&event) != 0 : SDL_WaitEventTimeout(&event, wait) != 0;
  // SDL's own wait reads the connection a dozen times before it sleeps; watching the
  // connection here lets a wait that ends with nothing arrived cost a single poll. Only the
  // server wakes it: an event pushed from another thread (the program pushes none) waits.
  const Uint32 start = SDL_GetTicks();
  for (;;) {
    if (SDL_PeepEvents(&event, 1, SDL_GETEVENT, SDL_FIRSTEVENT, SDL_LASTEVENT) == 1) return true;
    if (x11_->Lost()) return false;
    int left = -1;
    if (wait >= 0) {
      const Uint32 spent = SDL_GetTicks() - start;
      left = spent >= static_cast<Uint32>(wait) ? 0 : wait - static_cast<int>(spent);
    }
    if (!x11_->WaitReadable(left)) return false;
    SDL_PumpEvents();
    if (SDL_PeepEvents(&event, 1, SDL_GETEVENT, SDL_FIRSTEVENT, SDL_LASTEVENT) == 1) return true;
    if (wait >= 0 && SDL_GetTicks() - start >= static_cast<Uint32>(wait)) return false;
  }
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
      } else if (e.window.event == SDL_WINDOWEVENT_EXPOSED ||
                 e.window.event == SDL_WINDOWEVENT_SIZE_CHANGED ||
                 e.window.event == SDL_WINDOWEVENT_RESTORED) {
        Redraw();  // the window system lost the picture or the size changed: place it anew
      }
      break;
    case SDL_KEYDOWN: {
      if (IsFullScreenToggle(e.key.keysym.sym, e.key.keysym.mod)) {
        if (Gone()) break;
        const bool full = SDL_GetWindowFlags(window_) & SDL_WINDOW_FULLSCREEN;
        SDL_SetWindowFullscreen(window_, full ? 0 : SDL_WINDOW_FULLSCREEN_DESKTOP);
        break;
      }
      std::string key = KeyTextForPress(e.key.keysym.sym, e.key.keysym.mod);
      if (!key.empty()) events_.push_back(InputEvent{InputEvent::Kind::kKey, key, false, 0, 0, 0});
      break;
    }
    case SDL_TEXTINPUT:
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

void WindowDisplay::PushPointer(int wx, int wy, int buttons) {
  int w = 0, h = 0;
  SDL_GetWindowSize(window_, &w, &h);
  int fw = 0, fh = 0;
  FrameSize(model_, fw, fh);
  const Placement p = PlaceFrame(w, h, fw, fh);
  const int fx = FloorDiv(wx - p.x, p.scale), fy = FloorDiv(wy - p.y, p.scale);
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
