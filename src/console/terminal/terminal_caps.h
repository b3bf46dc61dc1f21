#pragma once
// What the terminal can show, as far as the program can learn without asking it: the colour
// form (from COLORTERM and the terminfo entry named by TERM) and whether its font is likely to
// have Braille glyphs. Nothing here writes to the terminal.
#include <optional>
#include <string>

#include "console/terminal/screen_writer.h"

namespace quilto::terminal {

// The answers of a terminfo entry that matter for colour.
struct TerminfoColors {
  bool found = false;  // the entry exists
  int colors = 0;      // its colour count (0 when it has none)
  bool rgb = false;    // it takes 24-bit colour (the RGB or Tc capability)
};

// Reads the entry for `term` from the terminfo database (TERMINFO and the usual folders). An
// unknown or missing name gives found == false.
TerminfoColors ReadTerminfoColors(const char* term);

// 24-bit when COLORTERM says so or the entry has RGB; the 256-colour palette when the entry
// has at least 256 colours; else the 16 ANSI colours.
ColorMode ChooseColorMode(const char* colorterm, const TerminfoColors& entry);

// The pictures' glyphs: what was asked for ("braille" or "blocks"), else half blocks on the
// Linux console (whose font has no Braille) and Braille everywhere else.
PictureGlyphs ChoosePictureGlyphs(const std::string& asked, const char* term);

}  // namespace quilto::terminal
