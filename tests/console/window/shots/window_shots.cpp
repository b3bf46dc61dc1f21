// Takes a screenshot of every view in the window, on a virtual X server at a fixed time, for
// the documentation: window_shots OUTPUT_FOLDER [MANUAL]. Run by scripts/screenshots.sh.
#include <cstdio>
#include <filesystem>
#include <string>

#include "console/script/scripted_backend.h"
#include "png.h"
#include "probed_window.h"
#include "program/program.h"
#include "shell/startup.h"
#include "xvfb.h"

namespace {

using quilto::ScreenModel;
using quilto::window::test::ProbedWindow;
using quilto::window::test::ShowsText;

// True for a text screen of exactly that many rows showing the text; the steps below use 50 rows
// for the calendar views and 25 for the address card and the manual.
bool Text(const ScreenModel& s, int rows, const char* text) {
  return s.mode == quilto::kTextMode && s.rows == rows && ShowsText(s, text);
}
bool Desktop(const ScreenModel& s) { return s.mode == quilto::kGraphics640x480; }

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: window_shots OUTPUT_FOLDER [MANUAL]\n");
    return 2;
  }
  // Made absolute before current_path moves into the work folder, where a relative output path
  // would otherwise land.
  const std::filesystem::path out = std::filesystem::absolute(argv[1]);
  const std::filesystem::path work = std::filesystem::temp_directory_path() / "quilto-shots";
  // Each run starts in an empty folder, so nothing a previous run saved is read back.
  std::filesystem::remove_all(work);
  std::filesystem::create_directories(work);
  // Without the MANUAL argument no QUILTO.DOC is put in the work folder.
  if (argc > 2) std::filesystem::copy_file(argv[2], work / "QUILTO.DOC");
  std::filesystem::current_path(work);

  quilto::window::test::Xvfb server;
  if (!server.running()) {
    std::fprintf(stderr, "window_shots: %s\n", server.error().c_str());
    return 1;
  }
  quilto::window::WindowOptions options;
  // Scale 1 keeps window pixels one to one with the picture, so a shot is the 640-pixel-wide
  // picture itself.
  options.scale = 1;
  ProbedWindow w(options, 60000);
  int taken = 0;
  // Each shot writes OUTPUT_FOLDER/name.png from the window's pixels and adds what WritePng
  // returns to taken, the count printed at the end.
  auto shot = [&](const char* name) {
    return [&, name](ProbedWindow& p) {
      taken += quilto::window::test::WritePng((out / name).string() + ".png", p.ReadWindowPixels());
    };
  };
  // Joins two steps into one that runs first, then second, on the same window.
  auto then = [](auto first, auto second) {
    return [first, second](ProbedWindow& p) { first(p), second(p); };
  };
  auto type = [](const char* text) { return [text](ProbedWindow& p) { p.Type(text); }; };
  auto esc = [](ProbedWindow& p) { p.Press(SDLK_ESCAPE); };
  // The pointer rests on the desktop's menu, where a user's hand would be.
  w.When(Desktop, [](ProbedWindow& p) { p.Move(500, 420); })
      .When(Desktop, then(shot("desktop"), type("m")))
      .When([](const ScreenModel& s) { return Text(s, 50, "DECEMBER 2026"); },
            [](ProbedWindow& p) {
              // On the 50-row screen cells are 8 by 8 pixels, so (35, 75) lies 3 pixels into
              // column 5, row 10: the free space of a day cell, where typing starts.
              p.Click(4 * 8 + 3, 9 * 8 + 3);
              p.Type("Lunch with Ann");
            })
      .When([](const ScreenModel& s) { return Text(s, 50, "Lunch with Ann"); }, esc)
      .When([](const ScreenModel& s) { return Text(s, 50, "Lunch with Ann") && !s.cursor_shown; },
            then(shot("month"), esc))
      .When(Desktop, type("y"))
      .When([](const ScreenModel& s) { return Text(s, 50, "JANUARY"); }, then(shot("year"), esc))
      .When(Desktop, type("d"))
      .When([](const ScreenModel& s) { return Text(s, 50, "12-13-2026"); }, then(shot("day"), esc))
      .When(Desktop, type("w"))
      .When([](const ScreenModel& s) { return Text(s, 50, "     FRI     "); },
            then(shot("week"), esc))
      .When(Desktop, type("a"))
      .When([](const ScreenModel& s) { return s.mode == quilto::kTextMode && s.rows == 25; },
            then(shot("address"), esc))
      .When(Desktop, type("h"))
      .When([](const ScreenModel& s) { return Text(s, 25, "User Manual"); },
            then(shot("manual"), esc))
      .When(Desktop, [](ProbedWindow& p) { p.Close(); });

  // A fixed clock reading makes every run show the same views, with the titles the steps wait for.
  quilto::ScriptedBackend::Options clock;
  clock.clock = quilto::ClockReading{2026, 12, 13, 10, 8, 30, 0.0};
  quilto::ScriptedBackend host(clock);
  quilto::Console con(w, host, "");
  quilto::Program prog(con);
  // The last step closes the window, which ends the run with DisplayClosed; it is caught so the
  // count is still printed.
  try {
    quilto::RunQuilto(prog);
  } catch (const quilto::DisplayClosed&) {
  }
  std::printf("window_shots: %d screenshots in %s%s\n", taken, out.c_str(),
              w.AllStepsRan() ? "" : " (not every view was reached)");
  // Exit status 1 when some step never ran; the shots already written stay.
  return w.AllStepsRan() ? 0 : 1;
}
