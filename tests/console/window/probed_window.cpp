/*
 * Drives a WindowDisplay from tests. WaitEvent first runs the front step when its condition holds
 * for Presented(), then waits in the base class, which reads the SDL events the steps push for
 * text, keys, mouse and quit. A timer set in the constructor sets timed_out_ and pushes a quit
 * once the limit passes. Mouse positions go from picture pixels to window points through
 * PlaceFrame and the window's size. Free helpers read back what the X server shows, destroy the
 * window over a second connection, and search the screen model's text.
 */
#include "probed_window.h"

#include <algorithm>

// Last: Xlib's headers define macros (None, Bool) that other headers use as names.
#include <SDL_syswm.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

namespace quilto::window::test {
namespace {

// Runs on SDL's timer thread; returning 0 stops the timer after this one call. The flag is set
// before the quit is pushed, so TimedOut already holds when the quit is handled.
Uint32 CloseOnTimeout(Uint32 /*interval*/, void* flag) {
  static_cast<std::atomic<bool>*>(flag)->store(true);
  SDL_Event quit{};
  quit.type = SDL_QUIT;
  SDL_PushEvent(&quit);
  return 0;
}

}  // namespace

ProbedWindow::ProbedWindow(WindowOptions options, Uint32 time_limit_ms)
    : WindowDisplay(std::move(options)) {
  SDL_InitSubSystem(SDL_INIT_TIMER);
  // The timer holds the address of timed_out_, so the destructor removes it before the member
  // goes.
  timer_ = SDL_AddTimer(time_limit_ms, CloseOnTimeout, &timed_out_);
}

ProbedWindow::~ProbedWindow() {
  if (timer_) SDL_RemoveTimer(timer_);
  SDL_QuitSubSystem(SDL_INIT_TIMER);
}

ProbedWindow& ProbedWindow::When(Condition condition, Action action) {
  steps_.push_back(Step{std::move(condition), std::move(action)});
  return *this;
}

std::optional<InputEvent> ProbedWindow::WaitEvent(int timeout_ms) {
  // Only the front step can run, at most one per wait, so steps run in the order they were added;
  // a step whose condition never holds keeps all later ones back until the time limit.
  if (!steps_.empty() && steps_.front().condition(Presented())) {
    Step step = std::move(steps_.front());
    steps_.pop_front();
    step.action(*this);
  }
  // The time limit's close comes from SDL's timer thread, which does not wake a wait on the X
  // connection: waits are cut into short ones so that it is seen.
  constexpr int kSlice = 100;
  const Uint32 start = SDL_GetTicks();
  for (;;) {
    int slice = kSlice;
    // A negative timeout waits in 100 ms slices with no end; a timeout of 250 gives slices of 100,
    // 100 and 50, then returns nothing.
    if (timeout_ms >= 0) {
      const int left = timeout_ms - static_cast<int>(SDL_GetTicks() - start);
      slice = std::max(0, std::min(left, kSlice));
    }
    std::optional<InputEvent> event = WindowDisplay::WaitEvent(slice);
    if (event || (timeout_ms >= 0 && SDL_GetTicks() - start >= static_cast<Uint32>(timeout_ms)))
      return event;
  }
}

void ProbedWindow::Type(const std::string& utf8) {
  SDL_Event e{};
  e.type = SDL_TEXTINPUT;
  // SDL_strlcpy cuts longer text to fit the event's buffer and always ends it with a null.
  SDL_strlcpy(e.text.text, utf8.c_str(), sizeof e.text.text);
  SDL_PushEvent(&e);
}

void ProbedWindow::Press(SDL_Keycode key, Uint16 mods) {
  SDL_Event e{};
  e.type = SDL_KEYDOWN;
  e.key.state = SDL_PRESSED;
  e.key.keysym.sym = key;
  e.key.keysym.mod = mods;
  SDL_PushEvent(&e);
  // The same event is reused, so the release carries the same key and modifiers as the press.
  e.type = SDL_KEYUP;
  e.key.state = SDL_RELEASED;
  SDL_PushEvent(&e);
}

namespace {
// The window point at the middle of a picture pixel.
SDL_Point WindowPoint(ProbedWindow& w, int fx, int fy) {
  int ww = 0, wh = 0;
  SDL_GetWindowSize(w.window(), &ww, &wh);
  const Placement p = PlaceFrame(ww, wh, w.PictureBounds().w, w.PictureBounds().h);
  // Adding half the scale aims at the middle of the scaled square: at scale 2 and offset (0, 80),
  // pixel (10, 5) becomes (21, 91).
  return SDL_Point{p.x + fx * p.scale + p.scale / 2, p.y + fy * p.scale + p.scale / 2};
}
}  // namespace

void ProbedWindow::Move(int fx, int fy) {
  const SDL_Point at = WindowPoint(*this, fx, fy);
  SDL_Event e{};
  e.type = SDL_MOUSEMOTION;
  e.motion.x = at.x;
  e.motion.y = at.y;
  SDL_PushEvent(&e);
}

void ProbedWindow::Click(int fx, int fy, Uint8 button) {
  const SDL_Point at = WindowPoint(*this, fx, fy);
  SDL_Event e{};
  e.button.button = button;
  e.button.x = at.x;
  e.button.y = at.y;
  e.type = SDL_MOUSEBUTTONDOWN;
  e.button.state = SDL_PRESSED;
  SDL_PushEvent(&e);
  e.type = SDL_MOUSEBUTTONUP;
  e.button.state = SDL_RELEASED;
  SDL_PushEvent(&e);
}

void ProbedWindow::Close() {
  SDL_Event e{};
  e.type = SDL_QUIT;
  SDL_PushEvent(&e);
}

Frame ServerPixels(WindowDisplay& d) {
  Frame out;
  SDL_SysWMinfo info;
  SDL_VERSION(&info.version);
  if (!SDL_GetWindowWMInfo(d.window(), &info) || info.subsystem != SDL_SYSWM_X11) return out;
  ::Display* x = info.info.x11.display;
  // Waits until the server has handled every request sent so far, so the image holds the latest
  // drawing.
  XSync(x, False);
  // The window's real size: SDL's own can run ahead of it.
  XWindowAttributes attributes{};
  XGetWindowAttributes(x, info.info.x11.window, &attributes);
  const int ww = attributes.width, wh = attributes.height;
  // Read from the screen where the window is (the root window can always be read).
  const Window root = DefaultRootWindow(x);
  int left = 0, top = 0;
  Window child = 0;
  // The window's origin in root coordinates, where the image is read.
  XTranslateCoordinates(x, info.info.x11.window, root, 0, 0, &left, &top, &child);
  XImage* image = XGetImage(x, root, left, top, static_cast<unsigned>(ww),
                            static_cast<unsigned>(wh), AllPlanes, ZPixmap);
  if (!image) return out;
  const Area picture = d.PictureBounds();
  const Placement p = PlaceFrame(ww, wh, picture.w, picture.h);
  out.width = picture.w;
  out.height = picture.h;
  for (int y = 0; y < out.height; ++y)
    for (int x0 = 0; x0 < out.width; ++x0)
      out.pixels.push_back(XGetPixel(image, p.x + x0 * p.scale, p.y + y * p.scale) & 0xFFFFFF);
  XDestroyImage(image);
  return out;
}

void DestroyFromAnotherClient(SDL_Window* window) {
  SDL_SysWMinfo info;
  SDL_VERSION(&info.version);
  if (!SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_X11) return;
  ::Display* other = XOpenDisplay(nullptr);
  if (!other) return;
  // A separate connection, so SDL sees the destruction as coming from outside its own connection.
  XDestroyWindow(other, info.info.x11.window);
  XCloseDisplay(other);
}

std::string RowText(const ScreenModel& screen, int row) {
  std::string text;
  // Columns run from 1 to kColumns, one byte per cell.
  for (int col = 1; col <= ScreenModel::kColumns; ++col)
    text += static_cast<char>(screen.At(row, col).ch);
  return text;
}

bool ShowsText(const ScreenModel& screen, const std::string& text) {
  // The text is matched within one row at a time, never across rows.
  for (int row = 1; row <= screen.rows; ++row)
    if (RowText(screen, row).find(text) != std::string::npos) return true;
  return false;
}

}  // namespace quilto::window::test
