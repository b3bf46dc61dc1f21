#include "console/window/glyph_set.h"

#include <algorithm>
#include <array>
#include <string_view>
#include <vector>

#include "base/cp437.h"

namespace quilto::window {
namespace {

// Fonts of the console-setup-linux package, best first. The Uni2 fonts hold the PC's own
// shapes; the others are from the same VGA family and fill the characters Uni2 left out.
std::vector<std::string> FontNames(int height) {
  const std::string h = std::to_string(height);
  return {"Uni2-VGA" + h, "FullGreek-VGA" + h, "Uni1-VGA" + h, "Lat15-VGA" + h};
}

// Characters the fonts may hold under another code point that looks the same.
struct LookAlike {
  char32_t wanted;
  char32_t shown;
};
constexpr std::array<LookAlike, 4> kLookAlikes{{
    {0x25BA, 0x25B6},  // black right-pointing pointer / triangle
    {0x25C4, 0x25C0},  // black left-pointing pointer / triangle
    {0x25BA, 0x25B8},
    {0x25C4, 0x25C2},
}};

// Drawings of this program's own, 8 by 8 ('#' = lit), stretched to taller cells; used only
// when no font has the character.
struct Drawing {
  std::uint8_t byte;
  std::array<std::string_view, 8> rows;
};
constexpr std::array<Drawing, 7> kDrawings{{
    {16,
     {"#.......", "###.....", "#####...", "#######.", "#####...", "###.....", "#.......",
      "........"}},
    {17,
     {"......#.", "....###.", "..#####.", "#######.", "..#####.", "....###.", "......#.",
      "........"}},
    {158,
     {"###.....", "#..#.#..", "###.###.", "#....#..", "#....#.#", "#.....#.", "........",
      "........"}},
    {236,
     {"........", "........", ".##.##..", "#..#..#.", "#..#..#.", ".##.##..", "........",
      "........"}},
    {239,
     {"........", ".####...", "##..##..", "##..##..", "##..##..", "##..##..", "........",
      "........"}},
    {240,
     {"........", "######..", "........", "######..", "........", "######..", "........",
      "........"}},
    {252,
     {".###....", ".#..#...", ".#..#...", ".#..#...", "........", "........", "........",
      "........"}},
}};

constexpr char32_t kNotSign = 0x00AC;
constexpr char32_t kReversedNotSign = 0x2310;

bool CopyFromFonts(const std::vector<PsfFont>& fonts, char32_t u, int height, std::uint8_t* out) {
  for (const PsfFont& font : fonts) {
    if (font.height != height) continue;
    std::optional<int> g = font.GlyphFor(u);
    if (!g) continue;
    const auto first = font.bitmaps.begin() + static_cast<std::ptrdiff_t>(*g) * height;
    // Some fonts list a character they leave blank: that counts as not having it.
    if (std::all_of(first, first + height, [](std::uint8_t row) { return row == 0; })) continue;
    std::copy(first, first + height, out);
    return true;
  }
  return false;
}

std::uint8_t Mirror(std::uint8_t row) {
  std::uint8_t m = 0;
  for (int bit = 0; bit < 8; ++bit)
    if (row & (1 << bit)) m |= static_cast<std::uint8_t>(0x80 >> bit);
  return m;
}

bool DrawOwn(std::uint8_t byte, int height, std::uint8_t* out) {
  for (const Drawing& d : kDrawings) {
    if (d.byte != byte) continue;
    for (int r = 0; r < height; ++r) {
      const std::string_view row = d.rows[r * 8 / height];
      std::uint8_t bits = 0;
      for (int x = 0; x < 8; ++x)
        if (row[x] == '#') bits |= static_cast<std::uint8_t>(0x80 >> x);
      out[r] = bits;
    }
    return true;
  }
  return false;
}

}  // namespace

Glyphs GlyphsFromFonts(const std::vector<PsfFont>& fonts, int height) {
  Glyphs glyphs;
  glyphs.height = height;
  for (int byte = 0; byte < 256; ++byte) {
    std::uint8_t* out = &glyphs.rows[byte * 16];
    const char32_t u = Cp437ToUnicode(static_cast<std::uint8_t>(byte));
    if (byte == 0 || byte == 32 || byte == 255) continue;  // blank cells, whatever a font draws
    if (CopyFromFonts(fonts, u, height, out)) continue;
    bool found = false;
    for (const LookAlike& l : kLookAlikes)
      if (!found && l.wanted == u) found = CopyFromFonts(fonts, l.shown, height, out);
    if (found) continue;
    if (u == kReversedNotSign && CopyFromFonts(fonts, kNotSign, height, out)) {
      for (int r = 0; r < height; ++r) out[r] = Mirror(out[r]);
      continue;
    }
    DrawOwn(static_cast<std::uint8_t>(byte), height, out);
  }
  return glyphs;
}

std::optional<Glyphs> LoadGlyphs(const std::string& font_dir, int height, std::string& error) {
  std::vector<PsfFont> fonts;
  for (const std::string& name : FontNames(height)) {
    std::optional<std::vector<std::uint8_t>> bytes =
        ReadMaybeGzip(font_dir + "/" + name + ".psf.gz");
    if (!bytes) continue;
    std::string why;
    std::optional<PsfFont> font = ParsePsf(*bytes, why);
    if (font && font->height == height) fonts.push_back(std::move(*font));
  }
  if (fonts.empty()) {
    error = "no console font of " + std::to_string(height) + " rows in " + font_dir +
            "; install the Debian package console-setup-linux";
    return std::nullopt;
  }
  return GlyphsFromFonts(fonts, height);
}

}  // namespace quilto::window
