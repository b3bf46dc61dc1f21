#pragma once
// PC screen fonts (PSF version 1 and 2) as the Linux console keeps them, read whole from a
// possibly gzip-compressed file. A PsfFont owns its glyph bitmaps and the table from Unicode
// code points to glyph numbers that the font carries.
// Invariant: bitmaps.size() == glyph_count * height, one byte per row (only 8-pixel-wide
// fonts are accepted); every value in `by_code_point` is below glyph_count.
#include <cstdint>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

namespace quilto::window {

struct PsfFont {
  int height = 0;
  int glyph_count = 0;
  std::vector<std::uint8_t> bitmaps;                // glyph g row r = bitmaps[g * height + r]
  std::unordered_map<char32_t, int> by_code_point;  // single code points only, first glyph wins

  // The glyph drawn for a code point, or nothing when the font has none.
  std::optional<int> GlyphFor(char32_t code_point) const;
};

// Parses the bytes of a PSF1 or PSF2 font. Nothing (with `error` set) when they are not a font
// this program can draw: another format, a width other than 8, truncated data, or no Unicode
// table (without one the glyph order says nothing about which character is which).
std::optional<PsfFont> ParsePsf(const std::vector<std::uint8_t>& bytes, std::string& error);

// The whole content of a file, inflated when it is gzip-compressed; nothing when unreadable.
std::optional<std::vector<std::uint8_t>> ReadMaybeGzip(const std::string& path);

}  // namespace quilto::window
