// The terminal input decoder on any bytes, fed in pieces as reads from the terminal come: each
// byte of value 0xFF ends a piece. After the Esc timeout nothing may be left waiting.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "console/terminal/input_parser.h"
#include "fuzz_check.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using quilto::fuzz::Check;
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  quilto::terminal::InputDecoder decoder;
  std::size_t start = 0;
  while (start <= bytes.size()) {
    std::size_t stop = bytes.find('\xFF', start);
    if (stop == std::string_view::npos) stop = bytes.size();
    for (const quilto::InputEvent& e : decoder.Feed(bytes.substr(start, stop - start))) {
      if (e.kind == quilto::InputEvent::Kind::kPointer) {
        Check(e.x >= 1 && e.y >= 1, "pointer cells count from 1");
      }
    }
    if (stop < bytes.size() && stop + 1 < bytes.size() && bytes[stop + 1] == '\xFF') {
      decoder.Timeout();  // two in a row: the terminal fell silent
    }
    start = stop + 1;
  }
  decoder.Timeout();
  Check(!decoder.Pending(), "nothing waits after the timeout");
  Check((decoder.Buttons() & ~7) == 0, "only the three button bits are held");
  return 0;
}
