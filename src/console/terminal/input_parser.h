#pragma once
// Turns the bytes a terminal sends into the program's input events: key texts (one byte, or
// NUL + scan code for an extended key, Alt with a letter or digit included) and pointer
// reports in text cells. The decoder has no
// I/O of its own: it is fed bytes and told when the short escape timeout has passed, so it is
// tested with tables of byte strings.
#include <string>
#include <string_view>
#include <vector>

#include "console/console.h"

namespace quilto::terminal {

// How long an Esc may wait for the rest of a sequence before it counts as the Esc key alone.
inline constexpr int kEscTimeoutMs = 30;

class InputDecoder {
 public:
  // Decodes every complete input in `bytes` (after whatever was left over from earlier calls).
  // An incomplete sequence or UTF-8 character at the end is kept for the next call.
  std::vector<InputEvent> Feed(std::string_view bytes);
  // Called when kEscTimeoutMs passed without more bytes: a lone Esc becomes the Esc key, Esc
  // with one byte after it becomes Alt with that key when both came in one read, else Esc and
  // that key; a longer incomplete sequence (a torn report) is dropped whole, so nothing is ever
  // left waiting.
  std::vector<InputEvent> Timeout();
  // Whether bytes are held back waiting for the rest of a sequence.
  bool Pending() const { return !pending_.empty(); }
  // Button bits currently held, as the pointer reports left them.
  int Buttons() const { return buttons_; }

 private:
  // Decodes from the front of pending_ until it is empty or incomplete.
  void Drain(std::vector<InputEvent>& out);
  // Length of the input at the front of `s` and its event (if any); 0 when incomplete.
  std::size_t DecodeOne(std::string_view s, std::vector<InputEvent>& out);
  std::size_t DecodeCsi(std::string_view s, std::vector<InputEvent>& out);
  std::size_t DecodeSs3(std::string_view s, std::vector<InputEvent>& out);
  std::size_t DecodeUtf8(std::string_view s, std::vector<InputEvent>& out);
  void PointerReport(int code, int col, int row, bool release, std::vector<InputEvent>& out);

  std::string pending_;
  // Whether the Esc at the front of pending_ came alone in an earlier read: a terminal sends
  // Alt with a key as Esc and the key at once, so a byte read after it is a key of its own.
  bool esc_alone_ = false;
  int buttons_ = 0;
};

// A terminal taller than the screen the program shows reports clicks below it too; a pointer
// driver would have stopped the pointer at the last row and made such a click one on the
// command row there. A press on a cell the screen does not show is therefore taken as a mere
// move, and so is everything up to its release (a drag back onto the screen included).
class OffScreenPressFilter {
 public:
  // The event as the program should see it, on a screen of `shown_rows` rows of 80 columns.
  InputEvent Pass(InputEvent event, int shown_rows);

 private:
  bool ignoring_ = false;  // a press off the screen is still down
  int buttons_ = 0;        // the buttons the program was last told of
};

}  // namespace quilto::terminal
