// Console fonts: both file versions, their Unicode tables, and how the 256 glyphs are chosen.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>

#include "base/cp437.h"
#include "console/window/glyph_set.h"
#include "console/window/psf_font.h"

namespace quilto::window {
namespace {

// Glyph g of a made-up font has every row equal to g's low byte, so the glyph chosen for a
// character can be read back from any of its rows.
std::vector<std::uint8_t> Bitmaps(int count, int height) {
  std::vector<std::uint8_t> b;
  for (int g = 0; g < count; ++g)
    for (int r = 0; r < height; ++r) b.push_back(static_cast<std::uint8_t>(g));
  return b;
}

void Put16(std::vector<std::uint8_t>& b, unsigned v) {
  b.push_back(v & 0xFF);
  b.push_back((v >> 8) & 0xFF);
}
void Put32(std::vector<std::uint8_t>& b, unsigned v) {
  for (int i = 0; i < 4; ++i) b.push_back((v >> (8 * i)) & 0xFF);
}

// 256 glyphs; glyph g stands for the code points in `table[g]`, and every glyph also carries a
// combining sequence naming U+0041 U+0301, which must not count as 'A'.
std::vector<std::uint8_t> Psf1(int height, const std::vector<std::vector<char32_t>>& table) {
  std::vector<std::uint8_t> b{0x36, 0x04, 0x02, static_cast<std::uint8_t>(height)};
  const std::vector<std::uint8_t> bitmaps = Bitmaps(256, height);
  b.insert(b.end(), bitmaps.begin(), bitmaps.end());
  for (int g = 0; g < 256; ++g) {
    if (g < static_cast<int>(table.size()))
      for (char32_t u : table[g]) Put16(b, u);
    Put16(b, 0xFFFE), Put16(b, 0x41), Put16(b, 0x301), Put16(b, 0xFFFF);
  }
  return b;
}

std::vector<std::uint8_t> Psf2(int height, int width,
                               const std::vector<std::vector<char32_t>>& table) {
  std::vector<std::uint8_t> b;
  Put32(b, 0x864ab572), Put32(b, 0), Put32(b, 32), Put32(b, 1), Put32(b, 256);
  Put32(b, height * ((width + 7) / 8)), Put32(b, height), Put32(b, width);
  const std::vector<std::uint8_t> bitmaps = Bitmaps(256, height);
  b.insert(b.end(), bitmaps.begin(), bitmaps.end());
  for (int g = 0; g < 256; ++g) {
    std::string utf8;
    if (g < static_cast<int>(table.size()))
      for (char32_t u : table[g]) AppendUtf8(utf8, u);
    utf8 +=
        "\xFE"
        "A\xCC\x81"
        "\xFF";
    b.insert(b.end(), utf8.begin(), utf8.end());
  }
  return b;
}

TEST(PsfFont, BothVersionsMapCodePointsToGlyphsAndSkipSequences) {
  const std::vector<std::vector<char32_t>> table{{}, {0x263A}, {0x41, 0x391}, {0x2500}};
  for (const auto& bytes : {Psf1(14, table), Psf2(14, 8, table)}) {
    std::string error;
    std::optional<PsfFont> font = ParsePsf(bytes, error);
    ASSERT_TRUE(font) << error;
    EXPECT_EQ(font->height, 14);
    EXPECT_EQ(font->GlyphFor(0x263A), 1);
    EXPECT_EQ(font->GlyphFor(0x41), 2);
    EXPECT_EQ(font->GlyphFor(0x391), 2);
    EXPECT_EQ(font->GlyphFor(0x2500), 3);
    EXPECT_FALSE(font->GlyphFor(0x301));
    EXPECT_EQ(font->bitmaps[3 * 14 + 13], 3);
  }
}

TEST(PsfFont, RefusesWhatItCannotDraw) {
  const std::vector<std::vector<char32_t>> table{{0x41}};
  std::vector<std::uint8_t> no_table = Psf1(8, table);
  no_table[2] = 0;  // mode without a Unicode table
  std::vector<std::uint8_t> truncated = Psf2(16, 8, table);
  truncated.resize(32 + 100);
  const std::vector<std::vector<std::uint8_t>> cases{
      Psf2(16, 9, table), no_table, truncated, {'P', 'K', 3, 4}};
  for (const auto& bytes : cases) {
    std::string error;
    EXPECT_FALSE(ParsePsf(bytes, error));
    EXPECT_FALSE(error.empty());
  }
}

std::optional<PsfFont> Font(int height, const std::vector<std::vector<char32_t>>& table) {
  std::string error;
  return ParsePsf(Psf1(height, table), error);
}

TEST(GlyphSet, FirstFontWinsThenFillersLookAlikesAndOwnDrawings) {
  // Font one has 'A' (byte 65) and the not sign; font two has 'A' and 'B' and the right-pointing
  // triangle's look-alike.
  // Font one draws the double and the single horizontal line alike, font two apart.
  const PsfFont one = *Font(8, {{}, {0x41}, {0xAC}, {}, {0x2550, 0x2500}});
  const PsfFont two = *Font(8, {{}, {0x41}, {0x42}, {0x25B6}, {}, {0x2550}, {0x2500}});
  const PsfFont taller = *Font(16, {{}, {}, {}, {}, {0x43}});
  const Glyphs g = GlyphsFromFonts({one, two, taller}, 8);
  EXPECT_EQ(g.height, 8);
  EXPECT_EQ(g.rows['A' * 16], 1);     // from the first font
  EXPECT_EQ(g.rows['B' * 16], 2);     // the second fills the gap
  EXPECT_EQ(g.rows['C' * 16], 0);     // a font of another height is never used
  EXPECT_EQ(g.rows[16 * 16], 3);      // byte 16 shown by its look-alike
  EXPECT_EQ(g.rows[169 * 16], 0x40);  // reversed not sign: glyph 2 (00000010) mirrored
  EXPECT_EQ(g.rows[0xCD * 16], 5);    // both lines from the font that tells them apart
  EXPECT_EQ(g.rows[0xC4 * 16], 6);
  std::uint8_t infinity = 0;  // byte 236 comes from the program's own drawings
  for (int r = 0; r < 8; ++r) infinity |= g.rows[236 * 16 + r];
  EXPECT_NE(infinity, 0);
}

TEST(GlyphSet, MissingFontsNameThePackage) {
  std::string error;
  EXPECT_FALSE(LoadGlyphs("/nonexistent-font-folder", 16, error));
  EXPECT_NE(error.find("console-setup-linux"), std::string::npos) << error;
}

// The fonts the dependency script installs give every byte a glyph of the right shape.
TEST(GlyphSet, InstalledFontsDrawAll256Bytes) {
  for (int height : {8, 14, 16}) {
    std::string error;
    std::optional<Glyphs> g = LoadGlyphs(kConsoleFontDir, height, error);
    ASSERT_TRUE(g) << error;
    EXPECT_EQ(g->height, height);
    for (int byte = 0; byte < 256; ++byte) {
      int lit = 0;
      for (int r = 0; r < height; ++r) lit += g->rows[byte * 16 + r] != 0;
      const bool blank = byte == 0 || byte == 32 || byte == 255;
      EXPECT_EQ(lit == 0, blank) << "height " << height << " byte " << byte;
    }
    // Full block: every row lit; horizontal line: one full row and nothing in the top row.
    for (int r = 0; r < height; ++r) EXPECT_EQ(g->rows[0xDB * 16 + r], 0xFF) << height;
    bool full_row = false;
    for (int r = 0; r < height; ++r) full_row |= g->rows[0xC4 * 16 + r] == 0xFF;
    EXPECT_TRUE(full_row) << height;
    EXPECT_EQ(g->rows[0xC4 * 16], 0) << height;
  }
}

// No two bytes look the same, except the blank ones, as on the PC: a double line is never
// drawn as a single one, nor a pointing triangle as an arrow.
TEST(GlyphSet, InstalledFontsGiveEveryByteItsOwnShape) {
  for (int height : {8, 14, 16}) {
    std::string error;
    std::optional<Glyphs> g = LoadGlyphs(kConsoleFontDir, height, error);
    ASSERT_TRUE(g) << error;
    const auto shape = [&](int byte) {
      return std::string(g->rows.begin() + byte * 16, g->rows.begin() + byte * 16 + height);
    };
    const auto blank = [](int byte) { return byte == 0 || byte == 32 || byte == 255; };
    for (int a = 0; a < 256; ++a) {
      for (int b = a + 1; b < 256; ++b) {
        if (blank(a) && blank(b)) continue;
        EXPECT_NE(shape(a), shape(b)) << "height " << height << ": bytes " << a << ", " << b;
      }
    }
  }
}

}  // namespace
}  // namespace quilto::window
