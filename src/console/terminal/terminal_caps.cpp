/*
 * Reads a terminal type's colour count and direct-colour capabilities from the terminfo database,
 * then picks the colour mode and the picture glyphs. COLORTERM outranks terminfo, and an explicit
 * picture choice outranks the guess from TERM.
 */
#include "console/terminal/terminal_caps.h"

#include <fcntl.h>
#include <term.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>

namespace quilto::terminal {

TerminfoColors ReadTerminfoColors(const char* term) {
  TerminfoColors entry;
  if (term == nullptr || *term == '\0') return entry;
  // setupterm wants a file descriptor to measure; /dev/null keeps it away from the terminal.
  const int null_fd = ::open("/dev/null", O_RDWR | O_CLOEXEC);
  int error = 0;
  // setupterm replaces cur_term, so the previous one is kept and restored, and the entry loaded
  // here is freed.
  TERMINAL* previous = cur_term;
  const bool ok = setupterm(term, null_fd, &error) == 0;  // 0 is OK, -1 ERR
  if (ok) {
    entry.found = true;
    entry.colors = std::max(tigetnum(const_cast<char*>("colors")), 0);
    char* rgb_text = tigetstr(const_cast<char*>("RGB"));
    // RGB may be a flag, a number or a string; tigetstr returns (char*)-1 when the name is not a
    // string capability.
    entry.rgb = tigetflag(const_cast<char*>("RGB")) > 0 || tigetnum(const_cast<char*>("RGB")) > 0 ||
                (rgb_text != nullptr && rgb_text != reinterpret_cast<char*>(-1)) ||
                tigetflag(const_cast<char*>("Tc")) > 0;
    TERMINAL* loaded = cur_term;
    set_curterm(previous);
    del_curterm(loaded);
  }
  if (null_fd >= 0) ::close(null_fd);
  return entry;
}

ColorMode ChooseColorMode(const char* colorterm, const TerminfoColors& entry) {
  if (colorterm != nullptr &&
      (std::strcmp(colorterm, "truecolor") == 0 || std::strcmp(colorterm, "24bit") == 0)) {
    return ColorMode::kTrueColor;
  }
  if (entry.found && entry.rgb) return ColorMode::kTrueColor;
  // An entry with 88 colours falls through to kAnsi16.
  if (entry.found && entry.colors >= 256) return ColorMode::kAnsi256;
  return ColorMode::kAnsi16;
}

PictureGlyphs ChoosePictureGlyphs(const std::string& asked, const char* term) {
  if (asked == "braille") return PictureGlyphs::kBraille;
  if (asked == "blocks") return PictureGlyphs::kHalfBlocks;
  // Any TERM starting with "linux" counts, such as "linux-16color".
  if (term != nullptr && std::strncmp(term, "linux", 5) == 0) return PictureGlyphs::kHalfBlocks;
  return PictureGlyphs::kBraille;
}

}  // namespace quilto::terminal
