#pragma once
// The back-end for xterm-compatible terminals (and tmux): it talks to the controlling terminal
// /dev/tty directly, so redirected standard input and output do not matter. While it lives, the
// terminal is in raw mode on the alternate screen with pointer reporting on; every way out
// (destruction, Shutdown, SIGQUIT, a fatal signal such as the abort of an uncaught exception)
// puts the terminal back as it was before anything else is printed. A hang-up, SIGTERM or
// SIGINT is not fatal here: the next wait reports the display closed, so the program can save
// what the user typed and end cleanly.
// Only one TerminalBackend may exist at a time. It is a display on the console layer: it includes
// only the console and never a view.
#include <cstdint>
#include <deque>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>

#include "console/console.h"
#include "console/terminal/input_parser.h"
#include "console/terminal/screen_writer.h"

namespace quilto::terminal {

struct TerminalOptions {
  bool mouse = true;     // false with --no-mouse: no pointer, reporting left off
  std::string pictures;  // "braille", "blocks", or "" to guess from TERM
};

// Thrown by the constructor when the terminal cannot be used; what() is a message for the user.
class TerminalError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

class TerminalBackend : public Display {
 public:
  // Opens /dev/tty and takes over the terminal. Throws TerminalError when there is no
  // controlling terminal or it cannot be set up.
  explicit TerminalBackend(TerminalOptions options);
  // The same without an exception: nullptr and `error` set on failure.
  static std::unique_ptr<TerminalBackend> Open(TerminalOptions options, std::string& error);
  ~TerminalBackend() override;
  TerminalBackend(const TerminalBackend&) = delete;
  TerminalBackend& operator=(const TerminalBackend&) = delete;

  int MaxTextRows() const override;
  bool PointerAvailable() const override { return options_.mouse; }
  std::optional<InputEvent> WaitEvent(int timeout_ms) override;
  std::optional<InputEvent> TakeArrived() override;
  void Present(const ScreenModel& screen) override;
  void Bell(int frequency_hz, int ticks) override;
  // Restores the terminal; after a SIGHUP, SIGTERM or SIGINT it then ends the process by that
  // signal.
  void Shutdown() override;

  // The tallest 80-column screen a terminal of this size can show: 50, 43, or else 25.
  static int MaxRowsForSize(int cols, int rows);

 private:
  void QuerySize();
  void WriteOut(std::string_view bytes);
  void HandleSignals();
  void ReadInput();
  void Queue(InputEvent e);
  // After the screen's placement on the terminal changed: the pointer's cell on the new screen.
  void PlacePointerAgain(int old_row_offset, int old_col_offset);
  void Restore();

  TerminalOptions options_;
  int tty_ = -1;
  int cols_ = 80, rows_ = 25;
  ScreenWriter writer_;
  InputDecoder decoder_;
  OffScreenPressFilter off_screen_;
  int shown_rows_ = 25;  // rows of the screen last presented
  // The tallest screen the terminal has been large enough for: the program keeps a screen it
  // chose when the terminal shrinks (the size notice shows until it is large enough again),
  // so a resize never makes a screen change fail.
  int max_rows_ = 0;
  // Where the terminal last reported the pointer, in its own cells, and the buttons then held;
  // a new screen placed elsewhere (a centred desktop, a taller view) is told where it is.
  struct TerminalPointer {
    bool known = false;
    int col = 0, row = 0, buttons = 0;
  };
  TerminalPointer pointer_;
  std::deque<InputEvent> events_;
  bool restored_ = false;
  bool hung_up_ = false;           // the terminal has gone: nothing more can be read or shown
  std::int64_t last_byte_ms_ = 0;  // when input bytes last arrived (for the Esc timeout)
};

}  // namespace quilto::terminal
