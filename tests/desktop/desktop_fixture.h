#pragma once
// The desktop as PrepareDesktop leaves it for Sunday 13 December 2026, 10:00:00, on either
// screen, with a pointer driver reset as start-up does.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "base/record_file.h"
#include "calendar/calendar_math.h"
#include "console/pointer.h"
#include "console/script/scripted_backend.h"
#include "desktop/desktop.h"
#include "program/program.h"
#include "support/program_fixture.h"
#include "support/run.h"
#include "support/scratch_dir.h"

namespace quilto::test {

class DesktopTest : public test::ProgramTest {
 protected:
  DesktopTest() {
    prog.ResetState();
    prog.files.AbandonAll();
  }
  ~DesktopTest() override { prog.files.AbandonAll(); }

  // Sets up the program state for a display kind and a clock; call before scripting.
  ScriptedBackend& Start(const std::string& kind = "V",
                         ClockReading clock = {2026, 12, 13, 10, 0, 0, 0.0}) {
    ScriptedBackend::Options options;
    options.clock = clock;
    backend_ = std::make_unique<ScriptedBackend>(options);
    con_ = std::make_unique<Console>(*backend_, *backend_, "");
    prog.UseConsole(*con_);
    prog.DisplayKind = kind;
    prog.SetLayoutFor(kind);
    ResetMouse(*con_);
    FillNameTables(prog);
    PrepareToday(prog, con_->DateText());
    prog.DesktopChoice.clear();
    return *backend_;
  }

  // Runs the desktop; the letter chosen, or "" when the script ran out first.
  std::string Run() {
    if (RunUntilScriptEnd([&] { Desktop(prog); })) return "";
    return prog.DesktopChoice;
  }

  // A left click at a pointer cell in 8-pixel units, as the desktop's hit areas count.
  void ClickPointerCell(int col, int row, int button = 1) {
    backend_->ClickPixel((col - 1) * 8, (row - 1) * 8, button);
  }

  int Pixel(int x, int y) const {
    const ScreenModel& s = con_->Screen();
    return s.pixels[static_cast<std::size_t>(y) * s.pixel_width + x];
  }

  ScratchDir scratch_;
  std::unique_ptr<ScriptedBackend> backend_;
  std::unique_ptr<Console> con_;
};

}  // namespace quilto::test
