#pragma once
// Code page 437: the glyph of each byte as a Unicode code point, and back.
#include <cstdint>
#include <string>
#include <string_view>

namespace quilto {

// The Unicode code point shown for a byte (0 and 255 show as a blank, 24 as an up arrow).
char32_t Cp437ToUnicode(std::uint8_t byte);
// The byte for a code point, or -1 when code page 437 has none. Code points below 128 (control
// codes included) are their own bytes; a few look-alikes (no-break space, Greek beta) are accepted.
int UnicodeToCp437(char32_t code_point);
// The code page 437 text that stands for a code point: its own byte; else the nearest letter or
// letters ("L" for Ł, "ö" for ő, "EUR" for €, "'" for a typographic quote); else "?". A stand-in
// longer than `room` bytes gives "?" too. Code points below 128 are their own bytes.
std::string NearestCp437(char32_t code_point, std::size_t room = std::string::npos);
// The small letter of a byte when code page 437 has both cases of it (A-Z, and the accented
// and Greek letters that come in pairs: Ä ä, É é, Σ σ, ...); any other byte as it is.
std::uint8_t Cp437Lower(std::uint8_t byte);
// A whole byte string as UTF-8 text.
std::string Cp437ToUtf8(std::string_view bytes);
// The same, appended to `out`.
void AppendCp437AsUtf8(std::string& out, std::string_view bytes);
// UTF-8 text as code page 437 bytes, each character without a byte as NearestCp437 gives it
// (malformed UTF-8 is dropped).
std::string Utf8ToCp437(std::string_view text);
// Appends the UTF-8 form of a code point (U+FFFD for a surrogate or a value beyond U+10FFFF).
// Most of a screen is ASCII, so that case is written here, where the caller's loop can take it.
void AppendWideUtf8(std::string& out, char32_t code_point);
inline void AppendUtf8(std::string& out, char32_t code_point) {
  if (code_point < 0x80) {
    out.push_back(static_cast<char>(code_point));
  } else {
    AppendWideUtf8(out, code_point);
  }
}

}  // namespace quilto
