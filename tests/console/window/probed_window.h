#pragma once
// A window for tests that plays a list of steps while the program runs: before each wait, when
// the screen last shown meets the next step's condition, that step runs (it can read the
// window's pixels and push SDL events, as a user's keyboard and mouse would). A timer closes
// the window when a run takes too long, so a step that is never reached cannot hang a test.
#include <SDL.h>

#include <atomic>
#include <deque>
#include <functional>
#include <string>

#include "console/window/window_display.h"

namespace quilto::window::test {

class ProbedWindow : public WindowDisplay {
 public:
  using Condition = std::function<bool(const ScreenModel&)>;
  using Action = std::function<void(ProbedWindow&)>;

  explicit ProbedWindow(WindowOptions options, Uint32 time_limit_ms = 20000);
  ~ProbedWindow() override;

  ProbedWindow& When(Condition condition, Action action);
  bool AllStepsRan() const { return steps_.empty(); }
  bool TimedOut() const { return timed_out_; }

  std::optional<InputEvent> WaitEvent(int timeout_ms) override;

  // --- what a step does ---
  void Type(const std::string& utf8);            // text input
  void Press(SDL_Keycode key, Uint16 mods = 0);  // a key press and its release
  // A click at a pixel of the picture (left button 1, right 3), through the window's placement.
  void Click(int fx, int fy, Uint8 button = SDL_BUTTON_LEFT);
  void Move(int fx, int fy);  // the pointer moves there, no button held
  void Close();               // as the window manager's close button

 private:
  struct Step {
    Condition condition;
    Action action;
  };
  std::deque<Step> steps_;
  SDL_TimerID timer_ = 0;
  std::atomic<bool> timed_out_{false};  // set from SDL's timer thread
};

// What the X server itself shows of the window's picture (one pixel of every scaled square),
// read from the screen once the server has handled everything sent so far; empty when the
// window is not on an X server.
Frame ServerPixels(WindowDisplay& window);

// Destroys the window through a connection of its own to the X server, as another program
// (a task manager, `xdotool windowclose`) would.
void DestroyFromAnotherClient(SDL_Window* window);

// The text of one screen row (1-based), as code page 437 bytes.
std::string RowText(const ScreenModel& screen, int row);
// Whether any row of the screen holds the text.
bool ShowsText(const ScreenModel& screen, const std::string& text);

}  // namespace quilto::window::test
