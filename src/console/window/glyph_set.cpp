#include "console/window/glyph_set.h"

#include <algorithm>
#include <array>
#include <map>
#include <optional>
#include <string_view>
#include <vector>

#include "base/cp437.h"

namespace quilto::window {
namespace {

// Fonts of the console-setup-linux package, best first. The Uni2 fonts hold the PC's own
// shapes but draw the double lines with the single ones; FullGreek is the same VGA family
// with double lines of their own, and the others fill the characters both leave out.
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
// when no font has the character, or none draws it apart from another byte (the 8-row fonts
// draw a few Greek letters with the shapes of lines and other letters).
struct Drawing {
  std::uint8_t byte;
  std::array<std::string_view, 8> rows;
};
constexpr std::array<Drawing, 12> kDrawings{{
    {16,
     {"#.......", "###.....", "#####...", "#######.", "#####...", "###.....", "#.......",
      "........"}},
    {17,
     {"......#.", "....###.", "..#####.", "#######.", "..#####.", "....###.", "......#.",
      "........"}},
    {158,
     {"###.....", "#..#.#..", "###.###.", "#....#..", "#....#.#", "#.....#.", "........",
      "........"}},
    {224,
     {"........", "........", ".###.##.", "##.###..", "##..#...", "##.###..", ".###.##.",
      "........"}},
    {226,
     {"#######.", "##...##.", "##......", "##......", "##......", "##......", "##......",
      "........"}},
    {233,
     {"..###...", ".##.##..", "##...##.", "#######.", "##...##.", ".##.##..", "..###...",
      "........"}},
    {234,
     {"..###...", ".##.##..", "##...##.", "##...##.", ".##.##..", ".##.##..", "###.###.",
      "........"}},
    {236,
     {"........", "........", ".##.##..", "#..#..#.", "#..#..#.", ".##.##..", "........",
      "........"}},
    {237,
     {".....##.", "....##..", ".######.", "##.##.##", "##.##.##", ".######.", ".##.....",
      "##......"}},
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

using Bitmap = std::array<std::uint8_t, 16>;

// The glyph a font draws for a code point, or nothing when it has none. Some fonts list a
// character they leave blank: that counts as not having it.
std::optional<Bitmap> FromFont(const PsfFont& font, char32_t u) {
  std::optional<int> g = font.GlyphFor(u);
  if (!g) return std::nullopt;
  const auto first = font.bitmaps.begin() + static_cast<std::ptrdiff_t>(*g) * font.height;
  if (std::all_of(first, first + font.height, [](std::uint8_t row) { return row == 0; })) {
    return std::nullopt;
  }
  Bitmap out{};
  std::copy(first, first + font.height, out.begin());
  return out;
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

bool IsBlankByte(int byte) { return byte == 0 || byte == 32 || byte == 255; }

// The glyph a font draws for a byte: the byte's own character, or one that looks the same.
std::optional<Bitmap> ByteFromFont(const PsfFont& font, std::uint8_t byte) {
  const char32_t u = Cp437ToUnicode(byte);
  if (std::optional<Bitmap> own = FromFont(font, u)) return own;
  for (const LookAlike& l : kLookAlikes)
    if (l.wanted == u)
      if (std::optional<Bitmap> like = FromFont(font, l.shown)) return like;
  if (u == kReversedNotSign) {
    if (std::optional<Bitmap> mirrored = FromFont(font, kNotSign)) {
      for (std::uint8_t& row : *mirrored) row = Mirror(row);
      return mirrored;
    }
  }
  return std::nullopt;
}

}  // namespace

Glyphs GlyphsFromFonts(const std::vector<PsfFont>& fonts, int height) {
  // What each font of this height draws for every byte.
  std::vector<std::array<std::optional<Bitmap>, 256>> drawn;
  for (const PsfFont& font : fonts) {
    if (font.height != height) continue;
    auto& bytes = drawn.emplace_back();
    for (int byte = 0; byte < 256; ++byte)
      bytes[byte] = ByteFromFont(font, static_cast<std::uint8_t>(byte));
  }
  // A font may draw two characters with one glyph (some draw the double lines as single ones,
  // the 8-row fonts a few Greek letters as lines), so a shape is only trusted for a byte when
  // no font draws it for another. A byte takes its glyph from the first font whose shape is
  // trusted for it; failing that, from a drawing of its own, or else from the first font whose
  // shape no byte has taken yet: every byte keeps a shape of its own wherever one is to be had.
  std::map<Bitmap, int> drawn_for;  // each shape: the byte it is drawn for, or -1 for several
  for (const auto& bytes : drawn) {
    for (int byte = 0; byte < 256; ++byte) {
      if (!bytes[byte] || IsBlankByte(byte)) continue;
      auto [at, added] = drawn_for.emplace(*bytes[byte], byte);
      if (!added && at->second != byte) at->second = -1;
    }
  }
  Glyphs glyphs;
  glyphs.height = height;
  std::array<std::optional<Bitmap>, 256> chosen;
  std::vector<int> contested;
  for (int byte = 0; byte < 256; ++byte) {
    if (IsBlankByte(byte)) continue;  // blank cells, whatever a font draws
    for (const auto& bytes : drawn) {
      if (bytes[byte] && drawn_for[*bytes[byte]] == byte) {
        chosen[byte] = bytes[byte];
        break;
      }
    }
    if (chosen[byte]) continue;
    Bitmap own{};
    if (DrawOwn(static_cast<std::uint8_t>(byte), height, own.data())) {
      chosen[byte] = own;
    } else {
      contested.push_back(byte);
    }
  }
  for (int byte : contested) {
    const auto taken = [&](const Bitmap& b) {
      return std::find(chosen.begin(), chosen.end(), b) != chosen.end();
    };
    std::optional<Bitmap> first;
    for (const auto& bytes : drawn) {
      if (!bytes[byte]) continue;
      if (!first) first = bytes[byte];
      if (!taken(*bytes[byte])) {
        first = bytes[byte];
        break;
      }
    }
    chosen[byte] = first;
  }
  for (int byte = 0; byte < 256; ++byte) {
    if (chosen[byte]) {
      std::copy(chosen[byte]->begin(), chosen[byte]->begin() + height, &glyphs.rows[byte * 16]);
    }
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
