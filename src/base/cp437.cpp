#include "base/cp437.h"

#include <algorithm>
#include <array>
#include <iterator>

namespace quilto {
namespace {

// The glyph of every byte. 0 and 255 are blank cells on the adapter, so they show as a space.
constexpr std::array<char32_t, 256> kGlyphs = {
    // 0x00
    0x0020,
    0x263A,
    0x263B,
    0x2665,
    0x2666,
    0x2663,
    0x2660,
    0x2022,
    0x25D8,
    0x25CB,
    0x25D9,
    0x2642,
    0x2640,
    0x266A,
    0x266B,
    0x263C,
    // 0x10
    0x25BA,
    0x25C4,
    0x2195,
    0x203C,
    0x00B6,
    0x00A7,
    0x25AC,
    0x21A8,
    0x2191,
    0x2193,
    0x2192,
    0x2190,
    0x221F,
    0x2194,
    0x25B2,
    0x25BC,
    // 0x20-0x7E are ASCII, filled in below; 0x7F is the house.
    0x0020,
    0x0021,
    0x0022,
    0x0023,
    0x0024,
    0x0025,
    0x0026,
    0x0027,
    0x0028,
    0x0029,
    0x002A,
    0x002B,
    0x002C,
    0x002D,
    0x002E,
    0x002F,
    0x0030,
    0x0031,
    0x0032,
    0x0033,
    0x0034,
    0x0035,
    0x0036,
    0x0037,
    0x0038,
    0x0039,
    0x003A,
    0x003B,
    0x003C,
    0x003D,
    0x003E,
    0x003F,
    0x0040,
    0x0041,
    0x0042,
    0x0043,
    0x0044,
    0x0045,
    0x0046,
    0x0047,
    0x0048,
    0x0049,
    0x004A,
    0x004B,
    0x004C,
    0x004D,
    0x004E,
    0x004F,
    0x0050,
    0x0051,
    0x0052,
    0x0053,
    0x0054,
    0x0055,
    0x0056,
    0x0057,
    0x0058,
    0x0059,
    0x005A,
    0x005B,
    0x005C,
    0x005D,
    0x005E,
    0x005F,
    0x0060,
    0x0061,
    0x0062,
    0x0063,
    0x0064,
    0x0065,
    0x0066,
    0x0067,
    0x0068,
    0x0069,
    0x006A,
    0x006B,
    0x006C,
    0x006D,
    0x006E,
    0x006F,
    0x0070,
    0x0071,
    0x0072,
    0x0073,
    0x0074,
    0x0075,
    0x0076,
    0x0077,
    0x0078,
    0x0079,
    0x007A,
    0x007B,
    0x007C,
    0x007D,
    0x007E,
    0x2302,
    // 0x80
    0x00C7,
    0x00FC,
    0x00E9,
    0x00E2,
    0x00E4,
    0x00E0,
    0x00E5,
    0x00E7,
    0x00EA,
    0x00EB,
    0x00E8,
    0x00EF,
    0x00EE,
    0x00EC,
    0x00C4,
    0x00C5,
    // 0x90
    0x00C9,
    0x00E6,
    0x00C6,
    0x00F4,
    0x00F6,
    0x00F2,
    0x00FB,
    0x00F9,
    0x00FF,
    0x00D6,
    0x00DC,
    0x00A2,
    0x00A3,
    0x00A5,
    0x20A7,
    0x0192,
    // 0xA0
    0x00E1,
    0x00ED,
    0x00F3,
    0x00FA,
    0x00F1,
    0x00D1,
    0x00AA,
    0x00BA,
    0x00BF,
    0x2310,
    0x00AC,
    0x00BD,
    0x00BC,
    0x00A1,
    0x00AB,
    0x00BB,
    // 0xB0
    0x2591,
    0x2592,
    0x2593,
    0x2502,
    0x2524,
    0x2561,
    0x2562,
    0x2556,
    0x2555,
    0x2563,
    0x2551,
    0x2557,
    0x255D,
    0x255C,
    0x255B,
    0x2510,
    // 0xC0
    0x2514,
    0x2534,
    0x252C,
    0x251C,
    0x2500,
    0x253C,
    0x255E,
    0x255F,
    0x255A,
    0x2554,
    0x2569,
    0x2566,
    0x2560,
    0x2550,
    0x256C,
    0x2567,
    // 0xD0
    0x2568,
    0x2564,
    0x2565,
    0x2559,
    0x2558,
    0x2552,
    0x2553,
    0x256B,
    0x256A,
    0x2518,
    0x250C,
    0x2588,
    0x2584,
    0x258C,
    0x2590,
    0x2580,
    // 0xE0
    0x03B1,
    0x00DF,
    0x0393,
    0x03C0,
    0x03A3,
    0x03C3,
    0x00B5,
    0x03C4,
    0x03A6,
    0x0398,
    0x03A9,
    0x03B4,
    0x221E,
    0x03C6,
    0x03B5,
    0x2229,
    // 0xF0
    0x2261,
    0x00B1,
    0x2265,
    0x2264,
    0x2320,
    0x2321,
    0x00F7,
    0x2248,
    0x00B0,
    0x2219,
    0x00B7,
    0x221A,
    0x207F,
    0x00B2,
    0x25A0,
    0x0020,
};

// Look-alikes that text typed or pasted elsewhere often uses for a code page 437 glyph.
struct Alias {
  char32_t code_point;
  std::uint8_t byte;
};
constexpr std::array<Alias, 6> kAliases = {{
    {0x00A0, 0xFF},  // no-break space
    {0x03B2, 0xE1},  // Greek beta, drawn as the sharp s
    {0x03BC, 0xE6},  // Greek mu, drawn as the micro sign
    {0x2126, 0xEA},  // ohm sign
    {0x2211, 0xE4},  // n-ary summation
    {0x2208, 0xEE},  // element of
}};

// Stand-ins for characters that code page 437 lacks, sorted by code point: accented Latin
// letters become the letter without the accent, or with the accent the code page has (Hungarian
// ő and ű keep the two dots of ö and ü); ligatures, typographic punctuation and a few signs
// become the ASCII that is written for them by hand.
struct StandIn {
  char32_t code_point;
  const char* text;
};
constexpr StandIn kStandIns[] = {
    {0x00A8, "\""},    // ¨
    {0x00A9, "(C)"},   // ©
    {0x00AE, "(R)"},   // ®
    {0x00AF, "-"},     // ¯
    {0x00B3, "3"},     // ³
    {0x00B4, "'"},     // ´
    {0x00B8, ","},     // ¸
    {0x00B9, "1"},     // ¹
    {0x00BE, "3/4"},   // ¾
    {0x00C0, "A"},     // À
    {0x00C1, "A"},     // Á
    {0x00C2, "A"},     // Â
    {0x00C3, "A"},     // Ã
    {0x00C8, "E"},     // È
    {0x00CA, "E"},     // Ê
    {0x00CB, "E"},     // Ë
    {0x00CC, "I"},     // Ì
    {0x00CD, "I"},     // Í
    {0x00CE, "I"},     // Î
    {0x00CF, "I"},     // Ï
    {0x00D0, "D"},     // Ð
    {0x00D2, "O"},     // Ò
    {0x00D3, "O"},     // Ó
    {0x00D4, "O"},     // Ô
    {0x00D5, "O"},     // Õ
    {0x00D7, "x"},     // ×
    {0x00D8, "O"},     // Ø
    {0x00D9, "U"},     // Ù
    {0x00DA, "U"},     // Ú
    {0x00DB, "U"},     // Û
    {0x00DD, "Y"},     // Ý
    {0x00DE, "Th"},    // Þ
    {0x00E3, "a"},     // ã
    {0x00F0, "d"},     // ð
    {0x00F5, "o"},     // õ
    {0x00F8, "o"},     // ø
    {0x00FD, "y"},     // ý
    {0x00FE, "th"},    // þ
    {0x0100, "A"},     // Ā
    {0x0101, "a"},     // ā
    {0x0102, "A"},     // Ă
    {0x0103, "a"},     // ă
    {0x0104, "A"},     // Ą
    {0x0105, "a"},     // ą
    {0x0106, "C"},     // Ć
    {0x0107, "c"},     // ć
    {0x0108, "C"},     // Ĉ
    {0x0109, "c"},     // ĉ
    {0x010A, "C"},     // Ċ
    {0x010B, "c"},     // ċ
    {0x010C, "C"},     // Č
    {0x010D, "c"},     // č
    {0x010E, "D"},     // Ď
    {0x010F, "d"},     // ď
    {0x0110, "D"},     // Đ
    {0x0111, "d"},     // đ
    {0x0112, "E"},     // Ē
    {0x0113, "e"},     // ē
    {0x0114, "E"},     // Ĕ
    {0x0115, "e"},     // ĕ
    {0x0116, "E"},     // Ė
    {0x0117, "e"},     // ė
    {0x0118, "E"},     // Ę
    {0x0119, "e"},     // ę
    {0x011A, "E"},     // Ě
    {0x011B, "e"},     // ě
    {0x011C, "G"},     // Ĝ
    {0x011D, "g"},     // ĝ
    {0x011E, "G"},     // Ğ
    {0x011F, "g"},     // ğ
    {0x0120, "G"},     // Ġ
    {0x0121, "g"},     // ġ
    {0x0122, "G"},     // Ģ
    {0x0123, "g"},     // ģ
    {0x0124, "H"},     // Ĥ
    {0x0125, "h"},     // ĥ
    {0x0126, "H"},     // Ħ
    {0x0127, "h"},     // ħ
    {0x0128, "I"},     // Ĩ
    {0x0129, "i"},     // ĩ
    {0x012A, "I"},     // Ī
    {0x012B, "i"},     // ī
    {0x012C, "I"},     // Ĭ
    {0x012D, "i"},     // ĭ
    {0x012E, "I"},     // Į
    {0x012F, "i"},     // į
    {0x0130, "I"},     // İ
    {0x0131, "i"},     // ı
    {0x0132, "IJ"},    // Ĳ
    {0x0133, "ij"},    // ĳ
    {0x0134, "J"},     // Ĵ
    {0x0135, "j"},     // ĵ
    {0x0136, "K"},     // Ķ
    {0x0137, "k"},     // ķ
    {0x0138, "q"},     // ĸ
    {0x0139, "L"},     // Ĺ
    {0x013A, "l"},     // ĺ
    {0x013B, "L"},     // Ļ
    {0x013C, "l"},     // ļ
    {0x013D, "L"},     // Ľ
    {0x013E, "l"},     // ľ
    {0x013F, "L"},     // Ŀ
    {0x0140, "l"},     // ŀ
    {0x0141, "L"},     // Ł
    {0x0142, "l"},     // ł
    {0x0143, "N"},     // Ń
    {0x0144, "n"},     // ń
    {0x0145, "N"},     // Ņ
    {0x0146, "n"},     // ņ
    {0x0147, "N"},     // Ň
    {0x0148, "n"},     // ň
    {0x0149, "'n"},    // ŉ
    {0x014A, "N"},     // Ŋ
    {0x014B, "n"},     // ŋ
    {0x014C, "O"},     // Ō
    {0x014D, "o"},     // ō
    {0x014E, "O"},     // Ŏ
    {0x014F, "o"},     // ŏ
    {0x0150, "\x99"},  // Ő
    {0x0151, "\x94"},  // ő
    {0x0152, "OE"},    // Œ
    {0x0153, "oe"},    // œ
    {0x0154, "R"},     // Ŕ
    {0x0155, "r"},     // ŕ
    {0x0156, "R"},     // Ŗ
    {0x0157, "r"},     // ŗ
    {0x0158, "R"},     // Ř
    {0x0159, "r"},     // ř
    {0x015A, "S"},     // Ś
    {0x015B, "s"},     // ś
    {0x015C, "S"},     // Ŝ
    {0x015D, "s"},     // ŝ
    {0x015E, "S"},     // Ş
    {0x015F, "s"},     // ş
    {0x0160, "S"},     // Š
    {0x0161, "s"},     // š
    {0x0162, "T"},     // Ţ
    {0x0163, "t"},     // ţ
    {0x0164, "T"},     // Ť
    {0x0165, "t"},     // ť
    {0x0166, "T"},     // Ŧ
    {0x0167, "t"},     // ŧ
    {0x0168, "U"},     // Ũ
    {0x0169, "u"},     // ũ
    {0x016A, "U"},     // Ū
    {0x016B, "u"},     // ū
    {0x016C, "U"},     // Ŭ
    {0x016D, "u"},     // ŭ
    {0x016E, "U"},     // Ů
    {0x016F, "u"},     // ů
    {0x0170, "\x9A"},  // Ű
    {0x0171, "\x81"},  // ű
    {0x0172, "U"},     // Ų
    {0x0173, "u"},     // ų
    {0x0174, "W"},     // Ŵ
    {0x0175, "w"},     // ŵ
    {0x0176, "Y"},     // Ŷ
    {0x0177, "y"},     // ŷ
    {0x0178, "Y"},     // Ÿ
    {0x0179, "Z"},     // Ź
    {0x017A, "z"},     // ź
    {0x017B, "Z"},     // Ż
    {0x017C, "z"},     // ż
    {0x017D, "Z"},     // Ž
    {0x017E, "z"},     // ž
    {0x017F, "s"},     // ſ
    {0x0180, "b"},     // ƀ
    {0x0181, "B"},     // Ɓ
    {0x01A0, "O"},     // Ơ
    {0x01A1, "o"},     // ơ
    {0x01AF, "U"},     // Ư
    {0x01B0, "u"},     // ư
    {0x01CD, "A"},     // Ǎ
    {0x01CE, "a"},     // ǎ
    {0x01CF, "I"},     // Ǐ
    {0x01D0, "i"},     // ǐ
    {0x01D1, "O"},     // Ǒ
    {0x01D2, "o"},     // ǒ
    {0x01D3, "U"},     // Ǔ
    {0x01D4, "u"},     // ǔ
    {0x01D5, "U"},     // Ǖ
    {0x01D6, "u"},     // ǖ
    {0x01D7, "U"},     // Ǘ
    {0x01D8, "u"},     // ǘ
    {0x01D9, "U"},     // Ǚ
    {0x01DA, "u"},     // ǚ
    {0x01DB, "U"},     // Ǜ
    {0x01DC, "u"},     // ǜ
    {0x01DE, "A"},     // Ǟ
    {0x01DF, "a"},     // ǟ
    {0x01E0, "A"},     // Ǡ
    {0x01E1, "a"},     // ǡ
    {0x01E6, "G"},     // Ǧ
    {0x01E7, "g"},     // ǧ
    {0x01E8, "K"},     // Ǩ
    {0x01E9, "k"},     // ǩ
    {0x01EA, "O"},     // Ǫ
    {0x01EB, "o"},     // ǫ
    {0x01EC, "O"},     // Ǭ
    {0x01ED, "o"},     // ǭ
    {0x01F0, "j"},     // ǰ
    {0x01F4, "G"},     // Ǵ
    {0x01F5, "g"},     // ǵ
    {0x01F8, "N"},     // Ǹ
    {0x01F9, "n"},     // ǹ
    {0x01FA, "A"},     // Ǻ
    {0x01FB, "a"},     // ǻ
    {0x0200, "A"},     // Ȁ
    {0x0201, "a"},     // ȁ
    {0x0202, "A"},     // Ȃ
    {0x0203, "a"},     // ȃ
    {0x0204, "E"},     // Ȅ
    {0x0205, "e"},     // ȅ
    {0x0206, "E"},     // Ȇ
    {0x0207, "e"},     // ȇ
    {0x0208, "I"},     // Ȉ
    {0x0209, "i"},     // ȉ
    {0x020A, "I"},     // Ȋ
    {0x020B, "i"},     // ȋ
    {0x020C, "O"},     // Ȍ
    {0x020D, "o"},     // ȍ
    {0x020E, "O"},     // Ȏ
    {0x020F, "o"},     // ȏ
    {0x0210, "R"},     // Ȑ
    {0x0211, "r"},     // ȑ
    {0x0212, "R"},     // Ȓ
    {0x0213, "r"},     // ȓ
    {0x0214, "U"},     // Ȕ
    {0x0215, "u"},     // ȕ
    {0x0216, "U"},     // Ȗ
    {0x0217, "u"},     // ȗ
    {0x0218, "S"},     // Ș
    {0x0219, "s"},     // ș
    {0x021A, "T"},     // Ț
    {0x021B, "t"},     // ț
    {0x021E, "H"},     // Ȟ
    {0x021F, "h"},     // ȟ
    {0x0226, "A"},     // Ȧ
    {0x0227, "a"},     // ȧ
    {0x0228, "E"},     // Ȩ
    {0x0229, "e"},     // ȩ
    {0x022A, "O"},     // Ȫ
    {0x022B, "o"},     // ȫ
    {0x022C, "O"},     // Ȭ
    {0x022D, "o"},     // ȭ
    {0x022E, "O"},     // Ȯ
    {0x022F, "o"},     // ȯ
    {0x0230, "O"},     // Ȱ
    {0x0231, "o"},     // ȱ
    {0x0232, "Y"},     // Ȳ
    {0x0233, "y"},     // ȳ
    {0x1E9E, "SS"},    // ẞ
    {0x2002, " "},     //  
    {0x2003, " "},     //  
    {0x2009, " "},     //  
    {0x2010, "-"},     // ‐
    {0x2011, "-"},     // ‑
    {0x2013, "-"},     // –
    {0x2014, "-"},     // —
    {0x2018, "'"},     // ‘
    {0x2019, "'"},     // ’
    {0x201A, ","},     // ‚
    {0x201B, "'"},     // ‛
    {0x201C, "\""},    // “
    {0x201D, "\""},    // ”
    {0x201E, "\""},    // „
    {0x201F, "\""},    // ‟
    {0x2020, "+"},     // †
    {0x2022, "\xF9"},  // •
    {0x2026, "..."},   // …
    {0x202F, " "},     //  
    {0x2030, "%."},    // ‰
    {0x2032, "'"},     // ′
    {0x2033, "\""},    // ″
    {0x2039, "<"},     // ‹
    {0x203A, ">"},     // ›
    {0x20AC, "EUR"},   // €
    {0x2122, "TM"},    // ™
    {0x2212, "-"},     // −
};
static_assert(std::is_sorted(std::begin(kStandIns), std::end(kStandIns),
                             [](const StandIn& a, const StandIn& b) {
                               return a.code_point < b.code_point;
                             }));

constexpr char32_t kReplacement = 0xFFFD;

bool IsContinuation(unsigned char c) { return (c & 0xC0) == 0x80; }

}  // namespace

char32_t Cp437ToUnicode(std::uint8_t byte) { return kGlyphs[byte]; }

int UnicodeToCp437(char32_t code_point) {
  // Control codes and DEL stand for their own bytes (a typed Ctrl+Z is byte 26, a line end 13).
  if (code_point < 0x80) return static_cast<int>(code_point);
  for (int byte = 1; byte < 255; ++byte) {
    if (kGlyphs[byte] == code_point) return byte;
  }
  for (const Alias& alias : kAliases) {
    if (alias.code_point == code_point) return alias.byte;
  }
  return -1;
}

std::string NearestCp437(char32_t code_point, std::size_t room) {
  const int byte = UnicodeToCp437(code_point);
  if (byte >= 0) return std::string(1, static_cast<char>(byte));
  const auto* found = std::lower_bound(
      std::begin(kStandIns), std::end(kStandIns), code_point,
      [](const StandIn& entry, char32_t wanted) { return entry.code_point < wanted; });
  if (found != std::end(kStandIns) && found->code_point == code_point) {
    const std::string text = found->text;
    if (text.size() <= room) return text;
  }
  return "?";
}

std::string Cp437ToUtf8(std::string_view bytes) {
  std::string out;
  out.reserve(bytes.size());
  AppendCp437AsUtf8(out, bytes);
  return out;
}

void AppendCp437AsUtf8(std::string& out, std::string_view bytes) {
  // Printable ASCII is its own UTF-8: taken a run at a time.
  const auto plain = [](char c) { return c >= 0x20 && c < 0x7f; };
  std::size_t i = 0;
  while (i < bytes.size()) {
    std::size_t end = i;
    while (end < bytes.size() && plain(bytes[end])) ++end;
    out.append(bytes.data() + i, end - i);
    if (end == bytes.size()) break;
    AppendUtf8(out, Cp437ToUnicode(static_cast<std::uint8_t>(bytes[end])));
    i = end + 1;
  }
}

std::string Utf8ToCp437(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  std::size_t i = 0;
  while (i < text.size()) {
    const auto lead = static_cast<unsigned char>(text[i]);
    std::size_t length = 0;
    char32_t code_point = 0;
    char32_t minimum = 0;
    if (lead < 0x80) {
      length = 1;
      code_point = lead;
    } else if (lead >= 0xC2 && lead <= 0xDF) {
      length = 2;
      code_point = lead & 0x1F;
      minimum = 0x80;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
      length = 3;
      code_point = lead & 0x0F;
      minimum = 0x800;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
      length = 4;
      code_point = lead & 0x07;
      minimum = 0x10000;
    } else {
      ++i;  // a stray continuation byte or a lead byte that no valid sequence starts with
      continue;
    }
    std::size_t taken = 1;
    while (taken < length && i + taken < text.size() &&
           IsContinuation(static_cast<unsigned char>(text[i + taken]))) {
      code_point = (code_point << 6) | (static_cast<unsigned char>(text[i + taken]) & 0x3F);
      ++taken;
    }
    i += taken;
    if (taken < length) continue;  // cut short: drop what was read and resume at the next lead
    const bool valid = code_point >= minimum && code_point <= 0x10FFFF &&
                       !(code_point >= 0xD800 && code_point <= 0xDFFF);
    if (!valid) continue;
    out += NearestCp437(code_point);
  }
  return out;
}

void AppendWideUtf8(std::string& out, char32_t code_point) {
  if (code_point > 0x10FFFF || (code_point >= 0xD800 && code_point <= 0xDFFF)) {
    code_point = kReplacement;
  }
  if (code_point < 0x80) {
    out.push_back(static_cast<char>(code_point));
  } else if (code_point < 0x800) {
    out.push_back(static_cast<char>(0xC0 | (code_point >> 6)));
    out.push_back(static_cast<char>(0x80 | (code_point & 0x3F)));
  } else if (code_point < 0x10000) {
    out.push_back(static_cast<char>(0xE0 | (code_point >> 12)));
    out.push_back(static_cast<char>(0x80 | ((code_point >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (code_point & 0x3F)));
  } else {
    out.push_back(static_cast<char>(0xF0 | (code_point >> 18)));
    out.push_back(static_cast<char>(0x80 | ((code_point >> 12) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | ((code_point >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (code_point & 0x3F)));
  }
}

std::uint8_t Cp437Lower(std::uint8_t byte) {
  if (byte >= 'A' && byte <= 'Z') return static_cast<std::uint8_t>(byte - 'A' + 'a');
  // Capital -> small: Ç ç, Ü ü, É é, Ä ä, Å å, Æ æ, Ö ö, Ñ ñ, Σ σ, Φ φ.
  static constexpr std::uint8_t kPairs[][2] = {{128, 135}, {154, 129}, {144, 130}, {142, 132},
                                               {143, 134}, {146, 145}, {153, 148}, {165, 164},
                                               {228, 229}, {232, 237}};
  for (const auto& pair : kPairs) {
    if (byte == pair[0]) return pair[1];
  }
  return byte;
}

}  // namespace quilto
