// A small program on the real terminal back-end, for end-to-end tests and measurements in a
// pseudo-terminal: it draws a frame of code page 437 box characters, echoes every decoded key
// and pointer event, moves a highlighted bar with Up/Down, shows a ticking clock, and quits on
// q. "X" ends it with an uncaught exception, to check the terminal is restored even then; "."
// toggles one cell and echoes nothing, to measure what a one-cell change costs. With --poll it
// never blocks in a wait: it sleeps a little and takes in input with waits of no time at all,
// as a view does while it repeats the command of a held button.
// With --rows=25 it shows 25 rows whatever the terminal's height.
//   terminal_probe [--no-mouse] [--no-clock] [--poll] [--rows=25]
#include <unistd.h>

#include <cstdio>
#include <stdexcept>
#include <string>

#include "console/console.h"
#include "console/host/system_host.h"
#include "console/keys.h"
#include "console/terminal/terminal_backend.h"

namespace {

using quilto::Console;

constexpr int kBarTop = 12, kBarCount = 20;

std::string Padded(std::string text, std::size_t width) {
  text.resize(width, ' ');
  return text;
}

void WriteAt(Console& con, int row, int col, const std::string& text, int fg = 15, int bg = 1) {
  con.SetColors(fg, bg);
  con.PlaceCursor(row, col);
  con.WriteText(text);
}

void DrawFrame(Console& con, int rows) {
  con.SetColors(14, 1);
  con.ClearScreen();
  WriteAt(con, 1, 1, "\xc9" + std::string(78, '\xcd') + "\xbb", 14);
  for (int r = 2; r < rows; ++r) {
    WriteAt(con, r, 1, "\xba", 14);
    WriteAt(con, r, 80, "\xba", 14);
  }
  WriteAt(con, rows, 1, "\xc8" + std::string(78, '\xcd') + "\xbc", 14);
  WriteAt(con, 2, 3,
          "PROBE READY  rows " + std::to_string(rows) + "  pid " +
              std::to_string(static_cast<long>(getpid())));
  WriteAt(con, 3, 3, "glyphs: \xc4\xb3\xc5 \xcd\xba\xce \xc9\xbb\xc8\xbc \x18\x19 \x82\x81");
  for (int i = 0; i < kBarCount; ++i) {
    WriteAt(con, kBarTop + i, 3, Padded("line " + std::to_string(i + 1), 40), 7, 1);
  }
}

void DrawBar(Console& con, int bar, int previous) {
  if (previous >= 0)
    WriteAt(con, kBarTop + previous, 3, Padded("line " + std::to_string(previous + 1), 40), 7, 1);
  WriteAt(con, kBarTop + bar, 3, Padded("line " + std::to_string(bar + 1), 40), 15, 4);
}

std::string Describe(const std::string& key) {
  if (quilto::keys::IsExtended(key)) {
    return "0;" + std::to_string(static_cast<unsigned char>(key[1]));
  }
  return std::to_string(static_cast<unsigned char>(key[0]));
}

int Run(Console& con, quilto::terminal::TerminalBackend& backend, bool clock, bool poll,
        int shown_rows) {
  const int rows = shown_rows > 0 ? shown_rows : backend.MaxTextRows();
  con.SetTextRows(rows);
  con.DriverReset();
  con.DriverSetVerticalRange(0, (rows - 1) * 8);
  DrawFrame(con, rows);
  int bar = 0, keys_seen = 0, pointer_events = 0;
  bool dot = false;
  DrawBar(con, bar, -1);
  quilto::PointerDriverState last = con.DriverStatus();
  std::string shown_time;
  for (;;) {
    if (clock && con.TimeText() != shown_time) {
      shown_time = con.TimeText();
      WriteAt(con, 2, 70, shown_time, 11);
    }
    double seconds = con.SecondsToday();
    int to_next_second =
        clock ? static_cast<int>((1.0 - (seconds - static_cast<long>(seconds))) * 1000) + 1 : -1;
    if (poll) {
      con.Sleep(0.02);
      con.WaitInput(0);
    } else {
      con.WaitInput(to_next_second);
    }
    for (std::string key = con.PollKey(); !key.empty(); key = con.PollKey()) {
      if (key == ".") {
        dot = !dot;
        WriteAt(con, 8, 3, dot ? "*" : ".");
        continue;
      }
      ++keys_seen;
      WriteAt(con, 5, 3, Padded("KEY#" + std::to_string(keys_seen) + " " + Describe(key), 30));
      if (key == "q") return 0;
      if (key == "X") throw std::runtime_error("probe asked to fail");
      if (quilto::keys::IsExtended(key) &&
          (key[1] == quilto::keys::kDown || key[1] == quilto::keys::kUp)) {
        int previous = bar;
        bar = (bar + (key[1] == quilto::keys::kDown ? 1 : kBarCount - 1)) % kBarCount;
        DrawBar(con, bar, previous);
      }
    }
    quilto::PointerDriverState now = con.DriverStatus();
    if (now.x != last.x || now.y != last.y || now.buttons != last.buttons) {
      ++pointer_events;
      WriteAt(con, 6, 3,
              Padded("PTR#" + std::to_string(pointer_events) + " col " +
                         std::to_string(now.x / 8 + 1) + " row " + std::to_string(now.y / 8 + 1) +
                         " buttons " + std::to_string(now.buttons),
                     40));
      last = now;
    }
  }
}

}  // namespace

int main(int argc, char** argv) {
  quilto::terminal::TerminalOptions options;
  bool clock = true, poll = false;
  int rows = 0;
  for (int i = 1; i < argc; ++i) {
    std::string arg = argv[i];
    if (arg == "--no-mouse") options.mouse = false;
    if (arg == "--no-clock") clock = false;
    if (arg == "--poll") poll = true;
    if (arg == "--rows=25") rows = 25;
  }
  std::string error;
  auto backend = quilto::terminal::TerminalBackend::Open(options, error);
  if (!backend) {
    std::fprintf(stderr, "terminal_probe: %s\n", error.c_str());
    return 1;
  }
  quilto::host::SystemHost host("", false);
  Console con(*backend, host, "");
  int status = 0;
  try {
    status = Run(con, *backend, clock, poll, rows);
  } catch (const quilto::DisplayClosed&) {
  }
  backend->Shutdown();
  return status;
}
