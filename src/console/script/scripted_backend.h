#pragma once
// An in-memory back-end driven by a script, for tests: keys, clicks, presses, releases, pointer
// moves and clock steps are played in order; the screen, the printer stream and the tones are
// recorded. When the script is exhausted and the program waits for more input, WaitEvent
// throws ScriptEnd, which ends the run cleanly (nothing in the program catches it). It is both
// the display and the host of a test, on the console layer; it never includes a view.
#include <deque>
#include <functional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "console/console.h"

namespace quilto {

// Thrown when the program waits for input after the last script step.
struct ScriptEnd {};

class ScriptedBackend : public Display, public Host {
 public:
  struct Options {
    int max_text_rows = 50;  // 50, 43 or 25: the tallest text screen the display can show
    bool pointer = true;     // whether a pointer driver is installed
    ClockReading clock{2026, 12, 13, 10, 0, 0, 0.0};
  };
  ScriptedBackend();
  explicit ScriptedBackend(Options options);

  // --- script steps (played in order; each returns *this for chaining) ---
  ScriptedBackend& Key(std::string key_text);     // one key text as PollKey returns it
  ScriptedBackend& Keys(std::string_view bytes);  // one ordinary key per byte
  ScriptedBackend& Ext(char scan);                // an extended key: NUL + scan code
  ScriptedBackend& Enter();
  ScriptedBackend& Esc();
  // A click at a text cell (column, row from 1): a press, then a release. button 1 left, 2 right.
  ScriptedBackend& Click(int col, int row, int button = 1);
  ScriptedBackend& RightClick(int col, int row) { return Click(col, row, 2); }
  ScriptedBackend& ClickPixel(int x, int y, int button = 1);
  ScriptedBackend& Press(int col, int row, int buttons);  // buttons held after the press
  ScriptedBackend& Release(int col, int row);             // all buttons up
  ScriptedBackend& Move(int col, int row);                // buttons unchanged
  ScriptedBackend& MovePixel(int x, int y);
  ScriptedBackend& Advance(double seconds);  // the clock moves on
  ScriptedBackend& Close();                  // the display goes (a hang-up)
  // Runs `action` when the script reaches it, as if the world outside changed (room is made on
  // the disk, a file appears) while the program waits.
  ScriptedBackend& Then(std::function<void()> action);

  // --- settings ---
  void SetClock(const ClockReading& clock) { clock_ = clock; }
  void SetPrintError(int code) { print_error_ = code; }  // printing fails with this code
  void SetMaxTextRows(int rows) { options_.max_text_rows = rows; }

  // --- records ---
  const std::string& Printed() const { return printed_; }  // raw code page 437 bytes
  const std::vector<std::pair<int, int>>& Tones() const { return tones_; }  // (Hz, ticks)
  int PresentCount() const { return present_count_; }
  bool Exhausted() const { return steps_.empty(); }
  const ClockReading& Clock() const { return clock_; }

  // Glyphs the console draws graphics-screen text with (none by default: text stays in cells).
  void SetGlyphs(const Glyphs* glyphs) { glyphs_ = glyphs; }

  // --- Display and Host ---
  int MaxTextRows() const override { return options_.max_text_rows; }
  bool PointerAvailable() const override { return options_.pointer; }
  std::optional<InputEvent> WaitEvent(int timeout_ms) override;
  // The next step when it is an input event; a clock step (time passing) and the end of the
  // script are "nothing has arrived yet".
  std::optional<InputEvent> TakeArrived() override;
  void Present(const ScreenModel& screen) override;
  void Sleep(double seconds) override;
  void Bell(int frequency_hz, int ticks) override;
  ClockReading Now() override { return clock_; }
  int Print(std::string_view bytes) override;

 private:
  struct Step {
    bool advance = false;
    double seconds = 0;
    std::function<void()> action;
    InputEvent event;
  };
  void AddPointer(bool in_cells, int x, int y, int buttons);
  void AdvanceClock(double seconds);

  Options options_;
  ClockReading clock_;
  std::deque<Step> steps_;
  int last_x_ = 0, last_y_ = 0;
  bool last_in_cells_ = true;
  int buttons_ = 0;
  std::string printed_;
  std::vector<std::pair<int, int>> tones_;
  int print_error_ = 0;
  int present_count_ = 0;
  const Glyphs* glyphs_ = nullptr;
};

}  // namespace quilto
