/*
 * Plays a queue of scripted steps as a test's display and host. The builder methods append input
 * events, clock steps and callbacks to a deque, and WaitEvent pops them one at a time in order.
 * Pointer steps also record the buttons they leave held, so Move and MovePixel keep them
 * unchanged. Output calls are only recorded: frames are counted, tones and printed bytes kept, and
 * Sleep and clock steps advance a simulated calendar clock.
 */
#include "console/script/scripted_backend.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "console/keys.h"

namespace quilto {

namespace {

bool IsLeapYear(int year) { return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0; }

int DaysInMonth(int year, int month) {
  // Index 0 is unused so months index directly; the leap day is handled below, and a month outside
  // 1..12 is clamped rather than read out of range.
  static constexpr int kDays[13] = {0, 31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  if (month == 2 && IsLeapYear(year)) return 29;
  return kDays[std::clamp(month, 1, 12)];
}

}  // namespace

ScriptedBackend::ScriptedBackend() : ScriptedBackend(Options{}) {}

ScriptedBackend::ScriptedBackend(Options options) : options_(options), clock_(options.clock) {}

// --- script steps ---

ScriptedBackend& ScriptedBackend::Key(std::string key_text) {
  Step step;
  step.event.kind = InputEvent::Kind::kKey;
  step.event.key = std::move(key_text);
  steps_.push_back(std::move(step));
  return *this;
}

ScriptedBackend& ScriptedBackend::Keys(std::string_view bytes) {
  // Each byte becomes its own step, so Keys("ab") queues two key events.
  for (char c : bytes) Key(std::string(1, c));
  return *this;
}

ScriptedBackend& ScriptedBackend::Ext(char scan) { return Key(keys::Extended(scan)); }

ScriptedBackend& ScriptedBackend::Enter() { return Key(keys::Ordinary(keys::kEnter)); }

ScriptedBackend& ScriptedBackend::Esc() { return Key(keys::Ordinary(keys::kEsc)); }

ScriptedBackend& ScriptedBackend::Click(int col, int row, int button) {
  Press(col, row, button);
  return Release(col, row);
}

ScriptedBackend& ScriptedBackend::ClickPixel(int x, int y, int button) {
  // Unlike Click, the coordinates are pixels (in_cells false) and the release carries buttons 0 at
  // the same spot.
  AddPointer(false, x, y, button);
  AddPointer(false, x, y, 0);
  return *this;
}

ScriptedBackend& ScriptedBackend::Press(int col, int row, int buttons) {
  AddPointer(true, col, row, buttons);
  return *this;
}

ScriptedBackend& ScriptedBackend::Release(int col, int row) {
  AddPointer(true, col, row, 0);
  return *this;
}

ScriptedBackend& ScriptedBackend::Move(int col, int row) {
  // buttons_ is whatever the last pointer step left held, so Press(5, 3, 1) followed by Move(6, 3)
  // is a drag with button 1 still down.
  AddPointer(true, col, row, buttons_);
  return *this;
}

ScriptedBackend& ScriptedBackend::MovePixel(int x, int y) {
  AddPointer(false, x, y, buttons_);
  return *this;
}

ScriptedBackend& ScriptedBackend::Advance(double seconds) {
  Step step;
  step.advance = true;
  step.seconds = seconds;
  steps_.push_back(std::move(step));
  return *this;
}

ScriptedBackend& ScriptedBackend::Close() {
  Step step;
  step.event.kind = InputEvent::Kind::kClosed;
  steps_.push_back(std::move(step));
  return *this;
}

void ScriptedBackend::AddPointer(bool in_cells, int x, int y, int buttons) {
  Step step;
  step.event.kind = InputEvent::Kind::kPointer;
  step.event.in_cells = in_cells;
  step.event.x = x;
  step.event.y = y;
  step.event.buttons = buttons;
  steps_.push_back(std::move(step));
  last_in_cells_ = in_cells;
  last_x_ = x;
  last_y_ = y;
  buttons_ = buttons;
}

// --- Display and Host ---

ScriptedBackend& ScriptedBackend::Then(std::function<void()> action) {
  Step step;
  step.action = std::move(action);
  steps_.push_back(std::move(step));
  return *this;
}

std::optional<InputEvent> ScriptedBackend::WaitEvent(int /*timeout_ms*/) {
  if (steps_.empty()) throw ScriptEnd{};
  Step step = std::move(steps_.front());
  steps_.pop_front();
  // An action or clock step yields no event: the caller gets nullopt, as if the wait ended with
  // nothing arrived.
  if (step.action) {
    step.action();
    return std::nullopt;
  }
  if (step.advance) {
    AdvanceClock(step.seconds);
    return std::nullopt;
  }
  return step.event;
}

std::optional<InputEvent> ScriptedBackend::TakeArrived() {
  // Stops at action and clock steps, so callbacks run and time passes only through WaitEvent; an
  // empty script gives nullopt here rather than ScriptEnd.
  if (steps_.empty() || steps_.front().advance || steps_.front().action) return std::nullopt;
  InputEvent event = std::move(steps_.front().event);
  steps_.pop_front();
  return event;
}

void ScriptedBackend::Present(const ScreenModel& /*screen*/) { ++present_count_; }

void ScriptedBackend::Sleep(double seconds) { AdvanceClock(seconds); }

void ScriptedBackend::Bell(int frequency_hz, int ticks) {
  tones_.emplace_back(frequency_hz, ticks);
}

int ScriptedBackend::Print(std::string_view bytes) {
  // Once SetPrintError sets a nonzero code, every Print returns it and records nothing until the
  // code is set back to 0.
  if (print_error_ != 0) return print_error_;
  printed_.append(bytes);
  return 0;
}

// Moves the clock forward, carrying into minutes, hours, days, months and years so that the
// reading is always a valid calendar date and time. The clock never runs backwards.
void ScriptedBackend::AdvanceClock(double seconds) {
  // The negated test also rejects NaN, so zero, negative or NaN steps leave the clock untouched.
  if (!(seconds > 0)) return;
  seconds = std::min(seconds, 1e10);  // a few centuries at most
  double total = clock_.fraction + seconds;
  // Fractions carry: 0.75 + 1.5 gives whole 2 and fraction 0.25.
  double whole = std::floor(total);
  clock_.fraction = total - whole;
  if (clock_.fraction >= 1.0) clock_.fraction = 0.0;  // guard against rounding at the edge

  double day_seconds = clock_.hour * 3600.0 + clock_.minute * 60.0 + clock_.second + whole;
  // For 23:59:30 plus 45 s, day_seconds is 86415, so one day carries and rest 15 gives 00:00:15.
  double days = std::floor(day_seconds / 86400.0);
  long long rest = static_cast<long long>(day_seconds - days * 86400.0);
  clock_.hour = static_cast<int>(rest / 3600);
  clock_.minute = static_cast<int>(rest / 60 % 60);
  clock_.second = static_cast<int>(rest % 60);

  // Days are added one at a time so that each month's length and leap years apply: 28 February of
  // a leap year steps to the 29th, not 1 March.
  for (long long d = static_cast<long long>(days); d > 0; --d) {
    if (++clock_.day > DaysInMonth(clock_.year, clock_.month)) {
      clock_.day = 1;
      if (++clock_.month > 12) {
        clock_.month = 1;
        ++clock_.year;
      }
    }
  }
}

}  // namespace quilto
