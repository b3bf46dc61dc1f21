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
#include "console/window/glyph_set.h"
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

// The characters a text screen shows, read back from its pixels: in each cell, the byte whose
// glyph in the cell's colours (as `colours` has them) gives exactly those pixels; '?' when
// none does. Blank cells read as spaces (a blank looks the same whatever its byte).
std::vector<std::string> DecodeCells(const Frame& pixels, const ScreenModel& colours,
                                     const Glyphs& g) {
  std::vector<std::string> rows;
  const int h = g.height;
  for (int row = 1; row * h <= pixels.height && row <= colours.rows; ++row) {
    std::string text;
    for (int col = 1; col <= ScreenModel::kColumns; ++col) {
      const Cell& c = colours.At(row, col);
      const std::uint32_t fg = ColorRgb(c.fg & 15, colours), bg = ColorRgb(c.bg & 7, colours);
      const auto shows = [&](int byte) {
        for (int y = 0; y < h; ++y) {
          for (int x = 0; x < 8; ++x) {
            const bool lit = g.rows[byte * 16 + y] & (0x80 >> x);
            const std::size_t at = static_cast<std::size_t>((row - 1) * h + y) * pixels.width +
                                   static_cast<std::size_t>((col - 1) * 8 + x);
            if (pixels.pixels[at] != (lit ? fg : bg)) return false;
          }
        }
        return true;
      };
      char decoded = '?';
      if (shows(' ')) {
        decoded = ' ';
      } else {
        for (int byte = 1; byte < 256 && decoded == '?'; ++byte)
          if (shows(byte)) decoded = static_cast<char>(byte);
      }
      text += decoded;
    }
    rows.push_back(text);
  }
  return rows;
}

// The characters of a scripted screen's rows, blanks as spaces.
std::vector<std::string> CellsOf(const ScreenModel& s) {
  std::vector<std::string> rows;
  for (int row = 1; row <= s.rows; ++row) {
    std::string text = test::RowText(s, row);
    for (char& ch : text)
      if (ch == '\0' || ch == '\xFF') ch = ' ';
    rows.push_back(text);
  }
  return rows;
}

// The desktop's frame, a month and the manual in the viewer, read back as characters from what
// the X server shows in the window, are the screens the scripted console has for the same keys:
// every glyph tells its byte apart, double lines included.
TEST_F(ViewsInWindow, ScreensReadBackFromTheWindowAreTheScriptedConsolesScreens) {
  std::filesystem::copy_file(std::string(QUILTO_GOLDEN_DIR) + "/../../docs/QUILTO.DOC",
                             "QUILTO.DOC");
  // The scripted console first.
  std::vector<ScreenModel> scripted;
  {
    ScriptedBackend::Options o;
    o.clock = ClockReading{2026, 12, 13, 10, 8, 30, 0.0};
    o.pointer = false;  // as the window below, opened without a mouse
    ScriptedBackend backend(o);
    std::string error;
    const std::optional<Glyphs> g16 = LoadGlyphs(kConsoleFontDir, 16, error);
    ASSERT_TRUE(g16) << error;
    backend.SetGlyphs(&*g16);
    Console con(backend, backend, "");
    Program prog(con);
    const auto keep = [&] { scripted.push_back(con.Screen()); };
    backend.Then(keep).Keys("m").Then(keep).Esc().Keys("h").Then(keep).Close();
    try {
      RunQuilto(prog);
    } catch (const DisplayClosed&) {
    }
  }
  ASSERT_EQ(scripted.size(), 3u);

  std::vector<std::vector<std::string>> shown;
  std::unique_ptr<test::ProbedWindow> w = Open(false);
  const auto read = [&shown](test::ProbedWindow& p, const ScreenModel& colours) {
    const Glyphs& g = *p.TextGlyphs(colours.mode == kTextMode && colours.rows != 25 ? 8 : 16);
    shown.push_back(DecodeCells(test::ServerPixels(p), colours, g));
  };
  w->When(OnDesktop,
          [&](test::ProbedWindow& p) {
            read(p, scripted[0]);
            p.Type("m");
          })
      .When([](const ScreenModel& s) { return OnCalendarView(s, "DECEMBER 2026"); },
            [&](test::ProbedWindow& p) {
              read(p, scripted[1]);
              p.Press(SDLK_ESCAPE);
            })
      .When(OnDesktop, [](test::ProbedWindow& p) { p.Type("h"); })
      .When([](const ScreenModel& s) { return test::ShowsText(s, "QUILTO.DOC"); },
            [&](test::ProbedWindow& p) {
              read(p, scripted[2]);
              p.Close();
            });
  Run(*w);
  ASSERT_TRUE(w->AllStepsRan());
  ASSERT_EQ(shown.size(), 3u);
  // The desktop's frame: its top and bottom rows and both sides (the rest is drawn in pixels).
  const std::vector<std::string> desktop = CellsOf(scripted[0]);
  ASSERT_EQ(shown[0].size(), desktop.size());
  EXPECT_EQ(shown[0].front(), desktop.front());
  EXPECT_EQ(shown[0].back(), desktop.back());
  for (std::size_t row = 0; row < desktop.size(); ++row) {
    EXPECT_EQ(shown[0][row].front(), desktop[row].front()) << "row " << row + 1;
    EXPECT_EQ(shown[0][row].back(), desktop[row].back()) << "row " << row + 1;
  }
  EXPECT_NE(desktop.front().find("\xCD"), std::string::npos) << "a double line to read";
  EXPECT_EQ(shown[1], CellsOf(scripted[1]));
  EXPECT_EQ(shown[2], CellsOf(scripted[2]));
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

// The desktop (640x480) and the planner (640x400) lie differently in the window: after the
// change of screen, editing starts in the cell under where the pointer really is.
TEST_F(ViewsInWindow, EditingStartsUnderThePointerAfterTheScreenChanged) {
  std::unique_ptr<test::ProbedWindow> w = Open(true);
  int row = 0, col = 0;
  // The real pointer is moved (the window system reports where it is, whatever was pushed).
  w->When(OnDesktop, [](test::ProbedWindow& p) { SDL_WarpMouseInWindow(p.window(), 243, 323); })
      .When(
          [](const ScreenModel& s) {
            return OnDesktop(s) && s.pointer_x == 243 && s.pointer_y == 323;
          },
          [](test::ProbedWindow& p) { p.Type("d"); })
      .When([](const ScreenModel& s) { return OnCalendarView(s, "DAILY PLANNER"); },
            [](test::ProbedWindow& p) {
              p.Press(SDLK_RETURN);
              p.Type("Z");
            })
      .When([](const ScreenModel& s) { return test::ShowsText(s, "Z"); },
            [&](test::ProbedWindow& p) {
              for (int r = 1; r <= p.Presented().rows; ++r) {
                const std::size_t at = test::RowText(p.Presented(), r).find('Z');
                if (at != std::string::npos) row = r, col = static_cast<int>(at) + 1;
              }
              p.Close();
            });
  Run(*w);
  EXPECT_TRUE(w->AllStepsRan());
  // The text picture lies 40 pixels lower in the 480-pixel window: (243, 283) in 8x8 cells.
  EXPECT_EQ(row, 36);
  EXPECT_EQ(col, 31);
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

// Another client destroying the window (a task manager, `xdotool windowclose`) ends the run as
// closing it does: what was typed is saved, and the program ends normally. In a child process
// of its own, as SDL's state for the destroyed window is left to the end of the process.
TEST_F(ViewsInWindowDeathTest, AWindowDestroyedByAnotherClientSavesTheNotes) {
  GTEST_FLAG_SET(death_test_style, "fast");
  EXPECT_EXIT(
      {
        test::Xvfb own;
        if (!own.running()) std::_Exit(3);
        std::unique_ptr<test::ProbedWindow> w = Open(true);
        w->When(OnDesktop, [](test::ProbedWindow& p) { p.Type("m"); })
            .When([](const ScreenModel& s) { return OnCalendarView(s, "DECEMBER 2026"); },
                  [](test::ProbedWindow& p) {
                    p.Click(4 * 8 + 3, 9 * 8 + 3);
                    p.Type("Hi");
                  })
            .When([](const ScreenModel& s) { return test::ShowsText(s, "Hi"); },
                  [](test::ProbedWindow& p) { test::DestroyFromAnotherClient(p.window()); });
        const int status = Run(*w);
        const bool clean = w->AllStepsRan() && !w->TimedOut();
        w->Shutdown();
        w.reset();
        own.Stop();
        std::exit(status == 0 && clean ? 0 : 2);
      },
      ::testing::ExitedWithCode(0), "");
  const std::string notes = quilto::test::ReadFileBytes("DEC26.cal");
  for (char c : std::string("Hi")) EXPECT_NE(notes.find(c), std::string::npos) << notes;
}

}  // namespace
}  // namespace quilto::window
