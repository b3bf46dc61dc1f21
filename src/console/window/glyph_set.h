#pragma once
// The 256 code page 437 glyphs of one cell height (8, 14 or 16 rows), taken at run time from
// the Linux console fonts of Debian's console-setup-linux package. Each byte is looked up by
// the Unicode character it shows; the few characters those fonts lack come from a look-alike
// the font has or from a small table of drawings of this program's own.
// Invariant: every byte keeps a shape of its own where one of the fonts has it (no double line
// drawn as a single one); only the blank bytes 0, 32 and 255 look alike.
#include <optional>
#include <string>

#include "console/display.h"
#include "console/window/psf_font.h"

namespace quilto::window {

// Where Debian installs the console fonts.
inline constexpr const char* kConsoleFontDir = "/usr/share/consolefonts";

// Builds the glyphs of `height` rows from the fonts in `font_dir`. Nothing, with `error` a
// message for the user naming the package to install, when no usable font of that height is
// there.
std::optional<Glyphs> LoadGlyphs(const std::string& font_dir, int height, std::string& error);

// The same from fonts already read, tried in order for every byte: the first font that draws the
// byte with a shape no font uses for another byte gives its glyph; else a drawing of this
// program's own, else the first font's shape that no other byte has taken. Exposed so that the
// choice can be checked with made-up fonts.
Glyphs GlyphsFromFonts(const std::vector<PsfFont>& fonts, int height);

}  // namespace quilto::window
