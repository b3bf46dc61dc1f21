/*
 * Turns the bytes of a PSF1 or PSF2 console font into a PsfFont. ParsePsf tells the version by its
 * magic, reads glyph count and height from the header, checks that the bitmaps fit in the bytes,
 * copies them, then hands the Unicode table that follows to the reader for that version. Both
 * table readers fill by_code_point through Remember, skip sequences, and succeed only when a
 * separator has ended every glyph. ReadMaybeGzip supplies the bytes from a file, compressed or
 * not.
 */
#include "console/window/psf_font.h"

#include <zlib.h>

#include <cstdio>

namespace quilto::window {
namespace {

constexpr std::uint8_t kPsf1Magic0 = 0x36, kPsf1Magic1 = 0x04;
constexpr std::uint8_t kPsf1Mode512 = 0x01, kPsf1ModeHasTab = 0x02, kPsf1ModeSeq = 0x04;
constexpr std::uint32_t kPsf2Magic = 0x864ab572;
constexpr std::uint32_t kPsf2HasUnicodeTable = 0x01;
constexpr std::uint8_t kPsf2Separator = 0xFF, kPsf2StartSeq = 0xFE;

// Little-endian; the caller must have checked that b holds at + 3. The top byte is widened to 32
// bits before its shift so that it cannot overflow int.
std::uint32_t Le32(const std::vector<std::uint8_t>& b, std::size_t at) {
  return b[at] | (b[at + 1] << 8) | (b[at + 2] << 16) |
         (static_cast<std::uint32_t>(b[at + 3]) << 24);
}

void Remember(PsfFont& font, char32_t code_point, int glyph) {
  font.by_code_point.emplace(code_point, glyph);  // emplace keeps the first glyph named
}

// PSF1's table: per glyph, 16-bit code points up to 0xFFFF; after 0xFFFE come sequences
// (combining forms), which a one-byte cell cannot use.
bool ReadPsf1Table(const std::vector<std::uint8_t>& b, std::size_t at, PsfFont& font) {
  int glyph = 0;
  bool in_sequence = false;
  // Each entry needs two bytes, so a lone trailing byte is ignored. Anything after the last
  // glyph's terminator is never read.
  for (; at + 1 < b.size() && glyph < font.glyph_count; at += 2) {
    const char32_t u = b[at] | (b[at + 1] << 8);
    if (u == 0xFFFF) {
      ++glyph;
      in_sequence = false;
    } else if (u == 0xFFFE) {
      in_sequence = true;
    } else if (!in_sequence) {
      Remember(font, u, glyph);
    }
  }
  // A table that ends before every glyph's 0xFFFF counts as damaged.
  return glyph == font.glyph_count;
}

// One UTF-8 character starting at b[at]; advances `at`. Returns nothing on a malformed byte.
std::optional<char32_t> NextUtf8(const std::vector<std::uint8_t>& b, std::size_t& at,
                                 std::size_t end) {
  const std::uint8_t lead = b[at++];
  int more = 0;
  char32_t value = 0;
  if (lead < 0x80) return lead;
  // For example, 0xC3 0xA9 gives (0x03 << 6) | 0x29 = 0xE9.
  if ((lead & 0xE0) == 0xC0) {
    more = 1, value = lead & 0x1F;
  } else if ((lead & 0xF0) == 0xE0) {
    more = 2, value = lead & 0x0F;
  } else if ((lead & 0xF8) == 0xF0) {
    more = 3, value = lead & 0x07;
  } else {
    return std::nullopt;
  }
  for (; more > 0; --more) {
    // The character must end within `end`, and every following byte must have the 10xxxxxx form.
    if (at >= end || (b[at] & 0xC0) != 0x80) return std::nullopt;
    value = (value << 6) | (b[at++] & 0x3F);
  }
  return value;
}

// PSF2's table: per glyph, UTF-8 characters, then sequences each after 0xFE, ended by 0xFF.
bool ReadPsf2Table(const std::vector<std::uint8_t>& b, std::size_t at, PsfFont& font) {
  int glyph = 0;
  bool in_sequence = false;
  while (at < b.size() && glyph < font.glyph_count) {
    // 0xFF and 0xFE can never start a UTF-8 character, so they are tested before decoding.
    if (b[at] == kPsf2Separator) {
      ++glyph, ++at;
      in_sequence = false;
    } else if (b[at] == kPsf2StartSeq) {
      in_sequence = true, ++at;
    } else {
      std::optional<char32_t> u = NextUtf8(b, at, b.size());
      // One malformed character fails the whole table.
      if (!u) return false;
      if (!in_sequence) Remember(font, *u, glyph);
    }
  }
  return glyph == font.glyph_count;
}

}  // namespace

std::optional<int> PsfFont::GlyphFor(char32_t code_point) const {
  auto it = by_code_point.find(code_point);
  if (it == by_code_point.end()) return std::nullopt;
  return it->second;
}

std::optional<PsfFont> ParsePsf(const std::vector<std::uint8_t>& b, std::string& error) {
  PsfFont font;
  std::size_t data = 0, table = 0;
  bool has_table = false;
  if (b.size() >= 4 && b[0] == kPsf1Magic0 && b[1] == kPsf1Magic1) {
    // PSF1 glyphs are 8 pixels wide with one byte per row, so the height is also the glyph's byte
    // count.
    font.glyph_count = (b[2] & kPsf1Mode512) ? 512 : 256;
    font.height = b[3];
    has_table = (b[2] & (kPsf1ModeHasTab | kPsf1ModeSeq)) != 0;
    data = 4;
  } else if (b.size() >= 32 && Le32(b, 0) == kPsf2Magic) {
    const std::uint32_t header = Le32(b, 8), flags = Le32(b, 12), count = Le32(b, 16),
                        bytes_per_glyph = Le32(b, 20), height = Le32(b, 24), width = Le32(b, 28);
    // Only one byte per row is accepted. The caps on count and height keep the table offset
    // computed below from growing large.
    if (width != 8 || bytes_per_glyph != height || count > 65536 || height > 64) {
      error = "not an 8-pixel-wide font";
      return std::nullopt;
    }
    font.glyph_count = static_cast<int>(count);
    font.height = static_cast<int>(height);
    has_table = (flags & kPsf2HasUnicodeTable) != 0;
    // PSF2 gives its own header size, and the bitmaps start there.
    data = header;
  } else {
    error = "not a PSF font";
    return std::nullopt;
  }
  // For example, a PSF1 font with 256 glyphs of height 16 has its table at 4 + 256 * 16 = 4100.
  table = data + static_cast<std::size_t>(font.glyph_count) * font.height;
  // A PSF1 height byte of 0 is rejected here.
  if (font.height <= 0 || table > b.size()) {
    error = "truncated font";
    return std::nullopt;
  }
  if (!has_table) {
    error = "font without a Unicode table";
    return std::nullopt;
  }
  font.bitmaps.assign(b.begin() + static_cast<std::ptrdiff_t>(data),
                      b.begin() + static_cast<std::ptrdiff_t>(table));
  // The PSF2 magic's first byte is 0x72, so b[0] tells the two versions apart.
  const bool ok =
      b[0] == kPsf1Magic0 ? ReadPsf1Table(b, table, font) : ReadPsf2Table(b, table, font);
  if (!ok) {
    error = "damaged Unicode table";
    return std::nullopt;
  }
  return font;
}

std::optional<std::vector<std::uint8_t>> ReadMaybeGzip(const std::string& path) {
  // gzread passes uncompressed files through unchanged, so one reader serves both.
  gzFile file = gzopen(path.c_str(), "rb");
  if (!file) return std::nullopt;
  std::vector<std::uint8_t> out;
  std::uint8_t chunk[16384];
  int n = 0;
  while ((n = gzread(file, chunk, sizeof chunk)) > 0) out.insert(out.end(), chunk, chunk + n);
  // gzread returns 0 at end of data and a negative value on error; the file is closed in both
  // cases.
  const bool failed = n < 0;
  gzclose(file);
  if (failed) return std::nullopt;
  return out;
}

}  // namespace quilto::window
