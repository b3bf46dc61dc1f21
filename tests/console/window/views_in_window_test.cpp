// The whole program in a window on a virtual X server: the window's pixels for the desktop, a
// month and the address card against pixels worked out from the screen model; keys and clicks
// pushed through SDL reach the views; closing the window, or the X server going away, ends the
// program, saving what leaving the view would save.
#include <gtest/gtest.h>

#include <array>
#include <cstdlib>
#include <filesystem>
#include <memory>

#include "console/script/scripted_backend.h"
#include "png.h"
#include "probed_window.h"
#include "program/program.h"
#include "shell/startup.h"
#include "support/scratch_dir.h"
#include "xvfb_suite.h"

namespace quilto::window {
namespace {

constexpr std::array<std::uint32_t, 16> kMonitorColors{
    0x000000, 0x0000AA, 0x00AA00, 0x00AAAA, 0xAA0000, 0xAA00AA, 0xAA5500, 0xAAAAAA,
    0x555555, 0x5555FF, 0x55FF55, 0x55FFFF, 0xFF5555, 0xFF55FF, 0xFFFF55, 0xFFFFFF};

// What a VGA monitor shows for the model, worked out pixel by pixel: the surface through the
// palette on a graphics screen, each cell's glyph in its colours on a text screen.
Frame Expected(const ScreenModel& s, const Glyphs* text_glyphs) {
  Frame f;
  if (s.mode != kTextMode) {
    f.width = s.pixel_width, f.height = s.pixel_height;
    auto six = [](std::uint32_t v) { return ((v & 63) * 255 + 31) / 63; };
    const std::uint32_t zero =
        six(s.palette0) << 16 | six(s.palette0 >> 8) << 8 | six(s.palette0 >> 16);
    for (std::uint8_t c : s.pixels) f.pixels.push_back(c == 0 ? zero : kMonitorColors[c & 15]);
    return f;
  }
  const int h = text_glyphs->height;
  f.width = 640, f.height = s.rows * h;
  f.pixels.resize(static_cast<std::size_t>(f.width) * f.height);
  for (int y = 0; y < f.height; ++y) {
    for (int x = 0; x < f.width; ++x) {
      const Cell& c = s.At(y / h + 1, x / 8 + 1);
      const bool lit = text_glyphs->rows[c.ch * 16 + y % h] & (0x80 >> (x % 8));
      f.pixels[y * f.width + x] = kMonitorColors[lit ? c.fg & 15 : c.bg & 7];
    }
  }
  return f;
}

class ViewsInWindow : public test::XvfbSuite {
 protected:
  std::unique_ptr<test::ProbedWindow> Open(bool mouse) {
    WindowOptions options;
    options.scale = 1;
    options.mouse = mouse;
    return std::make_unique<test::ProbedWindow>(options);
  }
  // Runs the program from start-up on the window, at a fixed time (Sunday 13 December 2026).
  int Run(test::ProbedWindow& window) {
    ScriptedBackend::Options o;
    o.clock = ClockReading{2026, 12, 13, 10, 8, 30, 0.0};
    ScriptedBackend host(o);
    Console con(window, host, "");
    Program prog(con);
    try {
      return RunQuilto(prog);
    } catch (const DisplayClosed&) {
      return 0;  // the program's own end after the window closed, as main() takes it
    }
  }
  // Compares what the window shows with the model it was given; on a difference both pictures
  // are written beside the test as PNG files.
  static void ExpectShownAsModel(test::ProbedWindow& w, const std::string& name) {
    const ScreenModel& s = w.Presented();
    const Frame want = Expected(s, w.TextGlyphs(s.rows == 25 ? 16 : 8));
    const Frame got = w.ReadWindowPixels();
    ASSERT_EQ(got.width, want.width) << name;
    ASSERT_EQ(got.height, want.height) << name;
    int wrong = 0;
    for (std::size_t i = 0; i < want.pixels.size(); ++i) wrong += got.pixels[i] != want.pixels[i];
    EXPECT_EQ(wrong, 0) << name;
    if (wrong) {
      test::WritePng(name + ".actual.png", got);
      test::WritePng(name + ".expected.png", want);
    }
  }

  quilto::test::ScratchDir dir_;
};

bool OnDesktop(const ScreenModel& s) { return s.mode == kGraphics640x480; }
// A calendar view on the 50-row screen showing the text.
bool OnCalendarView(const ScreenModel& s, const char* title) {
  return s.mode == kTextMode && s.rows == 50 && test::ShowsText(s, title);
}

TEST_F(ViewsInWindow, DesktopMonthAndCardArePixelsOfTheModel) {
  std::unique_ptr<test::ProbedWindow> w = Open(false);
  bool card_seen = false;
  w->When(OnDesktop,
          [](test::ProbedWindow& p) {
            ExpectShownAsModel(p, "desktop");
            p.Type("m");
          })
      .When([](const ScreenModel& s) { return OnCalendarView(s, "DECEMBER 2026"); },
            [](test::ProbedWindow& p) {
              ExpectShownAsModel(p, "month");
              p.Press(SDLK_ESCAPE);
            })
      .When(OnDesktop, [](test::ProbedWindow& p) { p.Type("a"); })
      .When([](const ScreenModel& s) { return s.mode == kTextMode && s.rows == 25; },
            [&card_seen](test::ProbedWindow& p) {
              card_seen = true;
              ExpectShownAsModel(p, "card");
              p.Close();
            });
  Run(*w);
  EXPECT_TRUE(card_seen);
  EXPECT_TRUE(w->AllStepsRan());
  EXPECT_FALSE(w->TimedOut());
}

TEST_F(ViewsInWindow, KeysAndClicksReachTheViewsAndClosingSavesTheNotes) {
  std::unique_ptr<test::ProbedWindow> w = Open(true);
  w->When(OnDesktop, [](test::ProbedWindow& p) { p.Type("m"); })
      .When([](const ScreenModel& s) { return OnCalendarView(s, "DECEMBER 2026"); },
            [](test::ProbedWindow& p) { p.Press(SDLK_PAGEDOWN); })
      .When([](const ScreenModel& s) { return OnCalendarView(s, "JANUARY 2027"); },
            [](test::ProbedWindow& p) { p.Press(SDLK_PAGEUP); })
      .When([](const ScreenModel& s) { return OnCalendarView(s, "DECEMBER 2026"); },
            [](test::ProbedWindow& p) {
              // A click in the free space of a day cell starts typing there (50-row screen:
              // 8 by 8 pixel cells); the text typed goes where the cursor is.
              p.Click(4 * 8 + 3, 9 * 8 + 3);
              p.Type("Hi");
            })
      .When([](const ScreenModel& s) { return test::ShowsText(s, "Hi"); },
            [](test::ProbedWindow& p) { p.Close(); });
  // Closing the window in the middle of typing ends the run; the notes are saved first.
  EXPECT_EQ(Run(*w), 0);
  EXPECT_TRUE(w->AllStepsRan());
  EXPECT_FALSE(w->TimedOut());
  const std::string notes = quilto::test::ReadFileBytes("DEC26.cal");
  for (char c : std::string("Hi")) EXPECT_NE(notes.find(c), std::string::npos) << notes;
}

TEST_F(ViewsInWindow, ClosingTheWindowWhileTypingSavesTheSchedule) {
  std::unique_ptr<test::ProbedWindow> w = Open(true);
  w->When(OnDesktop, [](test::ProbedWindow& p) { p.Type("w"); })
      .When([](const ScreenModel& s) { return OnCalendarView(s, "     FRI     "); },
            [](test::ProbedWindow& p) {
              p.Press(SDLK_RETURN);  // starts typing on the sheet
              p.Type("Gym");
            })
      .When([](const ScreenModel& s) { return test::ShowsText(s, "Gym"); },
            [](test::ProbedWindow& p) { p.Close(); });
  EXPECT_EQ(Run(*w), 0);
  EXPECT_TRUE(w->AllStepsRan());
  EXPECT_FALSE(w->TimedOut());
  const std::string saved = quilto::test::ReadFileBytes("week.cal");
  for (char c : std::string("Gym")) EXPECT_NE(saved.find(c), std::string::npos) << saved;
}

// Another client destroying the window (a task manager, `xdotool windowclose`) ends the run as
// closing it does: what was typed is saved, and the program ends normally.
TEST_F(ViewsInWindow, AWindowDestroyedByAnotherClientSavesTheNotes) {
  std::unique_ptr<test::ProbedWindow> w = Open(true);
  w->When(OnDesktop, [](test::ProbedWindow& p) { p.Type("m"); })
      .When([](const ScreenModel& s) { return OnCalendarView(s, "DECEMBER 2026"); },
            [](test::ProbedWindow& p) {
              p.Click(4 * 8 + 3, 9 * 8 + 3);
              p.Type("Hi");
            })
      .When([](const ScreenModel& s) { return test::ShowsText(s, "Hi"); },
            [](test::ProbedWindow& p) { test::DestroyFromAnotherClient(p.window()); });
  EXPECT_EQ(Run(*w), 0);
  EXPECT_TRUE(w->AllStepsRan());
  EXPECT_FALSE(w->TimedOut());
  const std::string notes = quilto::test::ReadFileBytes("DEC26.cal");
  for (char c : std::string("Hi")) EXPECT_NE(notes.find(c), std::string::npos) << notes;
}

// The X server going away in the middle of typing is a hang-up, not a crash: the notes are
// saved and the program ends normally. Run in a child process of its own, as SDL's state for
// a dead server cannot be used again.
using ViewsInWindowDeathTest = ViewsInWindow;
TEST_F(ViewsInWindowDeathTest, TheXServerGoingAwayWhileTypingSavesTheNotes) {
  GTEST_FLAG_SET(death_test_style, "fast");  // the child works in this test's folder
  EXPECT_EXIT(
      {
        test::Xvfb own;  // the server this run's window is on, ended by the last step
        if (!own.running()) std::_Exit(3);
        std::unique_ptr<test::ProbedWindow> w = Open(true);
        w->When(OnDesktop, [](test::ProbedWindow& p) { p.Type("m"); })
            .When([](const ScreenModel& s) { return OnCalendarView(s, "DECEMBER 2026"); },
                  [](test::ProbedWindow& p) {
                    p.Click(4 * 8 + 3, 9 * 8 + 3);
                    p.Type("Hi");
                  })
            .When([](const ScreenModel& s) { return test::ShowsText(s, "Hi"); },
                  [&own](test::ProbedWindow&) { own.Stop(); });
        const int status = Run(*w);
        const bool clean = w->AllStepsRan() && !w->TimedOut();
        w->Shutdown();
        w.reset();
        std::exit(status == 0 && clean ? 0 : 2);
      },
      ::testing::ExitedWithCode(0), "");
  const std::string notes = quilto::test::ReadFileBytes("DEC26.cal");
  for (char c : std::string("Hi")) EXPECT_NE(notes.find(c), std::string::npos) << notes;
  // The save went all the way: no temporary file is left beside the notes.
  for (const auto& entry : std::filesystem::directory_iterator("."))
    EXPECT_NE(entry.path().filename().string().rfind(".DEC26", 0), 0u) << entry.path();
}

}  // namespace
}  // namespace quilto::window
