// The Console marks the rows each operation changes, and the screen writer sends only those
// rows: a row some operation forgets to mark would stay stale on the terminal. Random runs of
// console operations are shown frame by frame and compared with the same model drawn whole.
#include <gtest/gtest.h>

#include <random>
#include <string>

#include "console/console.h"
#include "console/display.h"
#include "console/host.h"
#include "console/terminal/mini_terminal.h"
#include "console/terminal/screen_writer.h"

namespace quilto::terminal {
namespace {

using test::MiniTerminal;

// Shows every frame on a mini terminal through one writer, as the terminal back-end does.
class EchoDisplay : public Display {
 public:
  EchoDisplay() : writer_(ColorMode::kAnsi16), term_(80, 50) { writer_.SetTerminalSize(80, 50); }
  int MaxTextRows() const override { return 50; }
  bool PointerAvailable() const override { return false; }
  std::optional<InputEvent> WaitEvent(int /*timeout_ms*/) override { return std::nullopt; }
  void Present(const ScreenModel& screen) override { term_.Feed(writer_.Render(screen)); }
  void Bell(int /*frequency_hz*/, int /*ticks*/) override {}

  const MiniTerminal& term() const { return term_; }

 private:
  ScreenWriter writer_;
  MiniTerminal term_;
};

class QuietHost : public Host {
 public:
  ClockReading Now() override { return {}; }
  void Sleep(double /*seconds*/) override {}
  int Print(std::string_view /*bytes*/) override { return 0; }
};

// The terminal shows what a fresh writer draws for the model.
void ExpectSameAsWhole(const MiniTerminal& shown, const ScreenModel& model, int step) {
  ScreenWriter fresh(ColorMode::kAnsi16);
  fresh.SetTerminalSize(80, 50);
  MiniTerminal whole(80, 50);
  whole.Feed(fresh.Render(model));
  ASSERT_TRUE(shown.errors.empty()) << shown.errors.front();
  for (int r = 1; r <= model.rows; ++r) {
    for (int c = 1; c <= ScreenModel::kColumns; ++c) {
      const MiniTerminal::Cell& a = shown.At(r, c);
      const MiniTerminal::Cell& b = whole.At(r, c);
      ASSERT_EQ(a.glyph, b.glyph) << "step " << step << " row " << r << " col " << c;
      ASSERT_EQ(a.bg, b.bg) << "step " << step << " row " << r << " col " << c;
      if (b.glyph != U' ' && b.glyph != U'\u2800') {  // blanks show in any colour
        ASSERT_EQ(a.fg, b.fg) << "step " << step << " row " << r << " col " << c;
      }
    }
  }
}

TEST(ChangedRowsTest, EveryConsoleOperationReachesTheTerminal) {
  std::mt19937 rng(77);
  auto pick = [&](int low, int high) { return low + static_cast<int>(rng() % (high - low + 1)); };
  EchoDisplay display;
  QuietHost host;
  Console con(display, host, "");
  con.SetTextRows(50);
  for (int step = 0; step < 400; ++step) {
    const bool graphics = con.Screen().mode != kTextMode;
    switch (pick(0, 12)) {
      case 0:
      case 1:
      case 2: {  // text anywhere, sometimes past column 80 or with a line end (scrolls)
        con.SetColors(pick(0, 15), pick(0, 7));
        con.PlaceCursor(pick(1, con.Screen().rows), pick(1, 80));
        std::string text(static_cast<std::size_t>(pick(1, 120)), ' ');
        for (char& ch : text) ch = static_cast<char>(pick(33, 254));
        con.WriteText(text, pick(0, 1) == 1);
        break;
      }
      case 3:  // writes at the bottom of a window scroll it
        con.SetTextWindow(1, pick(2, con.Screen().rows));
        con.PlaceCursor(con.Screen().window_bottom, pick(1, 80));
        con.WriteText("scrolled", true);
        break;
      case 4:
        if (pick(0, 3) == 0) con.ClearScreen();
        break;
      case 5:
        if (pick(0, 5) == 0) con.SetTextRows(pick(0, 1) == 0 ? 25 : 50);
        break;
      case 6:
        if (pick(0, 7) == 0)
          con.SetScreenMode(pick(0, 1) == 0 ? kGraphics640x480 : kGraphics640x350);
        break;
      case 7:
        if (graphics && pick(0, 3) == 0) con.SetScreenMode(kTextMode);
        break;
      case 8:
      case 9:
        con.DrawLine(pick(0, 639), pick(0, 479), pick(0, 639), pick(0, 479), pick(0, 15),
                     static_cast<LineShape>(pick(0, 2)));
        break;
      case 10:
        con.DrawCircle(pick(0, 639), pick(0, 479), pick(1, 60), pick(0, 15));
        break;
      case 11:
        con.SetPalette(0, static_cast<std::uint32_t>(pick(0, 63) * 65536 + pick(0, 63)));
        break;
      case 12:  // nothing changed at all
        break;
    }
    con.Present();
    ExpectSameAsWhole(display.term(), con.Screen(), step);
  }
}

}  // namespace
}  // namespace quilto::terminal
