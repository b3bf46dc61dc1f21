// The scripted back-end: steps play in order, clicks are a press and a release, the clock
// carries correctly, and the run ends with ScriptEnd when the steps are used up.
#include "console/script/scripted_backend.h"

#include <gtest/gtest.h>

#include <string>

#include "console/keys.h"

namespace quilto {
namespace {

TEST(ScriptedBackend, StepsPlayInOrderThenTheScriptEnds) {
  ScriptedBackend backend;
  // Each builder call appends steps and returns the backend, so the chain fixes the order of play;
  // Keys gives one event per character of its text.
  backend.Keys("ab").Ext(keys::kUp).Enter().Esc().Key("\x08");
  // Ext yields a two-byte key that starts with NUL, so it is built with an explicit length; the
  // literal alone would end at the NUL.
  const std::string expected[] = {"a", "b", std::string("\0H", 2), "\r", "\x1b", "\b"};
  for (const std::string& key : expected) {
    // Each wait consumes the next step in order.
    auto event = backend.WaitEvent(-1);
    ASSERT_TRUE(event.has_value());
    EXPECT_EQ(event->kind, InputEvent::Kind::kKey);
    EXPECT_EQ(event->key, key);
  }
  EXPECT_TRUE(backend.Exhausted());
  // Once every step is used, waiting throws ScriptEnd instead of returning an empty result.
  EXPECT_THROW(backend.WaitEvent(100), ScriptEnd);
}

TEST(ScriptedBackend, ClickIsAPressThenAReleaseAtTheSameCell) {
  ScriptedBackend backend;
  // Click and ClickPixel each yield two events, a press carrying the button and a release with 0;
  // Move keeps whatever button Press left held.
  backend.Click(12, 7, 2).Press(3, 4, 1).Move(5, 6).Release(5, 6).ClickPixel(100, 200);
  struct {
    bool in_cells;
    int x, y, buttons;
  } const expected[] = {
      {true, 12, 7, 2}, {true, 12, 7, 0},     {true, 3, 4, 1},      {true, 5, 6, 1},
      {true, 5, 6, 0},  {false, 100, 200, 1}, {false, 100, 200, 0},
  };
  for (const auto& want : expected) {
    auto event = backend.WaitEvent(-1);
    ASSERT_TRUE(event.has_value());
    EXPECT_EQ(event->kind, InputEvent::Kind::kPointer);
    EXPECT_EQ(event->in_cells, want.in_cells);
    EXPECT_EQ(event->x, want.x);
    EXPECT_EQ(event->y, want.y);
    EXPECT_EQ(event->buttons, want.buttons) << "at " << want.x << "," << want.y;
  }
}

TEST(ScriptedBackend, AdvanceStepMovesTheClockAndDeliversNoEvent) {
  ScriptedBackend backend;
  // Advance(61) is a step of its own: the first wait consumes it, returns no event and moves the
  // clock 61 seconds, which carries into 1 minute 1 second.
  backend.Advance(61).Key("k");
  EXPECT_FALSE(backend.WaitEvent(1000).has_value());
  EXPECT_EQ(backend.Clock().minute, 1);
  EXPECT_EQ(backend.Clock().second, 1);
  // The key step follows on the next wait.
  EXPECT_EQ(backend.WaitEvent(1000)->key, "k");
}

TEST(ScriptedBackend, SleepMovesTheClockWithoutUsingSteps) {
  ScriptedBackend backend;
  backend.Key("k");
  // Sleep is not a step, so the key step stays unused and Exhausted remains false.
  backend.Sleep(0.25);
  backend.Sleep(0.25);
  EXPECT_DOUBLE_EQ(backend.Clock().fraction, 0.5);
  EXPECT_FALSE(backend.Exhausted());
}

// One clock case: a start reading, the seconds to sleep and the reading expected afterwards,
// fields in the order year, month, day, hour, minute, second, fraction.
struct ClockCase {
  const char* name;
  ClockReading start;
  double seconds;
  ClockReading expect;
};

TEST(ScriptedBackend, ClockCarriesIntoMinutesHoursDaysMonthsAndYears) {
  // In the year-end case 23:59:30 plus 45 s passes midnight to 00:00:15 and 31 December carries
  // into 1 January of the next year; 2024 and 2000 get 29 February while 2023 and 1900 do not, and
  // 365 days from 1 January 2026 land on 1 January 2027.
  const ClockCase cases[] = {
      {"second", {2026, 12, 13, 10, 0, 0, 0}, 1, {2026, 12, 13, 10, 0, 1, 0}},
      {"fraction carries", {2026, 12, 13, 10, 0, 0, 0.75}, 0.5, {2026, 12, 13, 10, 0, 1, 0.25}},
      {"midnight", {2026, 12, 13, 23, 59, 59, 0}, 1, {2026, 12, 14, 0, 0, 0, 0}},
      {"year end", {1999, 12, 31, 23, 59, 30, 0}, 45, {2000, 1, 1, 0, 0, 15, 0}},
      {"leap day", {2024, 2, 28, 12, 0, 0, 0}, 86400, {2024, 2, 29, 12, 0, 0, 0}},
      {"no leap day", {2023, 2, 28, 12, 0, 0, 0}, 86400, {2023, 3, 1, 12, 0, 0, 0}},
      {"century without leap day", {1900, 2, 28, 0, 0, 0, 0}, 86400, {1900, 3, 1, 0, 0, 0, 0}},
      {"400-year leap day", {2000, 2, 28, 0, 0, 0, 0}, 86400, {2000, 2, 29, 0, 0, 0, 0}},
      {"30-day month", {2026, 4, 30, 8, 0, 0, 0}, 86400 * 2, {2026, 5, 2, 8, 0, 0, 0}},
      {"a whole year", {2026, 1, 1, 0, 0, 0, 0}, 86400.0 * 365, {2027, 1, 1, 0, 0, 0, 0}},
      {"negative is ignored", {2026, 1, 1, 5, 0, 0, 0}, -10, {2026, 1, 1, 5, 0, 0, 0}},
  };
  for (const ClockCase& c : cases) {
    SCOPED_TRACE(c.name);
    ScriptedBackend backend;
    // Each case starts from a fresh backend so no time carries over between cases.
    backend.SetClock(c.start);
    backend.Sleep(c.seconds);
    const ClockReading& got = backend.Clock();
    EXPECT_EQ(got.year, c.expect.year);
    EXPECT_EQ(got.month, c.expect.month);
    EXPECT_EQ(got.day, c.expect.day);
    EXPECT_EQ(got.hour, c.expect.hour);
    EXPECT_EQ(got.minute, c.expect.minute);
    EXPECT_EQ(got.second, c.expect.second);
    // The fraction is compared with a tolerance because it is summed as a double, as when 0.75
    // plus 0.5 leaves 0.25 after the carry.
    EXPECT_NEAR(got.fraction, c.expect.fraction, 1e-9);
  }
}

TEST(ScriptedBackend, RecordsTonesPrintingAndPresents) {
  ScriptedBackend backend;
  // Tones keeps every call as a (frequency, ticks) pair in call order, repeated calls included.
  backend.Bell(500, 3);
  backend.Bell(500, 1);
  EXPECT_EQ(backend.Tones(), (std::vector<std::pair<int, int>>{{500, 3}, {500, 1}}));
  EXPECT_EQ(backend.Print("abc"), 0);
  // Once an error code is set, Print returns it and its bytes are not recorded, so Printed still
  // holds only abc.
  backend.SetPrintError(57);
  EXPECT_EQ(backend.Print("def"), 57);
  EXPECT_EQ(backend.Printed(), "abc");
  ScreenModel screen;
  backend.Present(screen);
  // Each Present call is counted, even when the screen is unchanged.
  backend.Present(screen);
  EXPECT_EQ(backend.PresentCount(), 2);
}

TEST(ScriptedBackend, OptionsDescribeTheDisplay) {
  ScriptedBackend::Options options;
  options.max_text_rows = 43;
  options.pointer = false;
  // The options are taken at construction; SetMaxTextRows can change the row count afterwards.
  ScriptedBackend backend(options);
  EXPECT_EQ(backend.MaxTextRows(), 43);
  EXPECT_FALSE(backend.PointerAvailable());
  backend.SetMaxTextRows(25);
  EXPECT_EQ(backend.MaxTextRows(), 25);
}

}  // namespace
}  // namespace quilto
