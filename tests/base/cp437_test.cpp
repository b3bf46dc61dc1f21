#include "base/cp437.h"

#include <gtest/gtest.h>

#include <string>

namespace quilto {
namespace {

TEST(Cp437, EveryVisibleByteSurvivesTheTripThroughUnicode) {
  for (int byte = 1; byte <= 254; ++byte) {
    const char32_t glyph = Cp437ToUnicode(static_cast<std::uint8_t>(byte));
    EXPECT_EQ(UnicodeToCp437(glyph), byte) << "byte " << byte;
    const std::string one(1, static_cast<char>(byte));
    EXPECT_EQ(Utf8ToCp437(Cp437ToUtf8(one)), one) << "byte " << byte;
  }
}

TEST(Cp437, NulAndByte255ShowAsBlanks) {
  EXPECT_EQ(Cp437ToUnicode(0), U' ');
  EXPECT_EQ(Cp437ToUnicode(255), U' ');
  EXPECT_EQ(Cp437ToUtf8(std::string("\0\xFF", 2)), "  ");
}

TEST(Cp437, GlyphsOfTheTable) {
  struct Case {
    int byte;
    const char* utf8;
  };
  const Case cases[] = {
      // frames
      {0xCD, "═"},
      {0xBA, "║"},
      {0xC9, "╔"},
      {0xBB, "╗"},
      {0xC8, "╚"},
      {0xBC, "╝"},
      {0xC4, "─"},
      {0xB3, "│"},
      {0xC5, "┼"},
      {0xD1, "╤"},
      {0xCF, "╧"},
      {0xC7, "╟"},
      {0xB6, "╢"},
      {0xCC, "╠"},
      {0xB9, "╣"},
      {0xD8, "╪"},
      {0xD7, "╫"},
      {0xCE, "╬"},
      {0xCA, "╩"},
      // the two control bytes the program puts on screen, and the other low glyphs' ends
      {24, "↑"},
      {25, "↓"},
      {1, "☺"},
      {26, "→"},
      {27, "←"},
      {31, "▼"},
      {127, "⌂"},
      // letters, shades and maths
      {0x80, "Ç"},
      {0x81, "ü"},
      {0x9E, "₧"},
      {0x9F, "ƒ"},
      {0xA8, "¿"},
      {0xB0, "░"},
      {0xDB, "█"},
      {0xE0, "α"},
      {0xE1, "ß"},
      {0xE6, "µ"},
      {0xF8, "°"},
      {0xFA, "·"},
      {0xFB, "√"},
      {0xFE, "■"},
      // plain ASCII is itself
      {'A', "A"},
      {'~', "~"},
      {' ', " "},
  };
  for (const Case& c : cases) {
    const std::string byte(1, static_cast<char>(c.byte));
    EXPECT_EQ(Cp437ToUtf8(byte), c.utf8) << "byte " << c.byte;
    EXPECT_EQ(Utf8ToCp437(c.utf8), byte) << c.utf8;
  }
}

TEST(Cp437, CodePointsWithoutAByteAreRefused) {
  for (char32_t cp : {U'€', U'ł', U'中', U'\U0001F600', U'\uFFFD'}) {
    EXPECT_EQ(UnicodeToCp437(cp), -1) << static_cast<unsigned>(cp);
  }
}

TEST(Cp437, CharactersWithoutAByteBecomeTheNearestLetters) {
  const struct {
    const char* text;
    std::string want;
  } cases[] = {
      {"Łukasz", "Lukasz"},
      {"Długa", "Dluga"},
      {"Erdős Ő", "Erd\x94s \x99"},
      {"Műanyag Ű",
       "M\x81"
       "anyag \x9A"},
      {"Čapek, Dvořák", "Capek, Dvor\xA0k"},  // á is in the code page
      {"Œuvre", "OEuvre"},
      {"5 €", "5 EUR"},
      {"„quoted“ – fine…", "\"quoted\" - fine..."},
      {"a中b\U0001F600", "a?b?"},
  };
  for (const auto& c : cases) EXPECT_EQ(Utf8ToCp437(c.text), c.want) << c.text;
  EXPECT_EQ(NearestCp437(U'€'), "EUR");
  EXPECT_EQ(NearestCp437(U'€', 2), "?");
  EXPECT_EQ(NearestCp437(U'Ł', 1), "L");
  EXPECT_EQ(NearestCp437(U'é', 1), "\x82");
}

TEST(Cp437, ControlCodesAndLookAlikes) {
  EXPECT_EQ(UnicodeToCp437(U'\r'), 13);
  EXPECT_EQ(UnicodeToCp437(0x1A), 26);
  EXPECT_EQ(UnicodeToCp437(0x7F), 127);
  EXPECT_EQ(UnicodeToCp437(0x00A0), 255);
  EXPECT_EQ(UnicodeToCp437(0x03B2), 0xE1);
  EXPECT_EQ(Utf8ToCp437("a\r\nb"), "a\r\nb");
}

TEST(Cp437, MalformedUtf8IsDroppedAndReadingResumes) {
  struct Case {
    std::string input;
    std::string expected;
  };
  const Case cases[] = {
      {"x\x80y", "xy"},                  // stray continuation byte
      {"x\xC3", "x"},                    // cut short at the end
      {"x\xE2\x95y", "xy"},              // cut short before an ASCII byte
      {"\xC0\xAF", ""},                  // overlong slash
      {"\xE0\x80\xAF", ""},              // overlong slash, three bytes
      {"\xED\xA0\x80z", "z"},            // surrogate
      {"\xF4\x90\x80\x80z", "z"},        // beyond U+10FFFF
      {"\xFE\xFF", ""},                  // bytes that never occur in UTF-8
      {"\xE2\x95\xE2\x95\x90", "\xCD"},  // a broken sequence then a whole one (═)
      {std::string("a\0b", 3), std::string("a\0b", 3)},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Utf8ToCp437(c.input), c.expected) << "input of " << c.input.size() << " bytes";
  }
}

TEST(Cp437, AppendUtf8EncodesEveryLength) {
  struct Case {
    char32_t code_point;
    const char* utf8;
  };
  const Case cases[] = {
      {U'A', "A"},
      {0x00E9, "\xC3\xA9"},
      {0x2550, "\xE2\x95\x90"},
      {0x1F600, "\xF0\x9F\x98\x80"},
      {0xD800, "\xEF\xBF\xBD"},    // a lone surrogate cannot be written
      {0x110000, "\xEF\xBF\xBD"},  // nor a value beyond Unicode
  };
  for (const Case& c : cases) {
    std::string out = "<";
    AppendUtf8(out, c.code_point);
    EXPECT_EQ(out, std::string("<") + c.utf8) << static_cast<unsigned>(c.code_point);
  }
}

// Every letter code page 437 has in both cases is paired, and nothing else: a capital's small
// letter is 0x20 above it in Unicode for the Latin and Greek letters of the table.
TEST(Cp437, LowerPairsEveryLetterThatHasBothCases) {
  auto capital = [](char32_t u) {
    return (u >= U'A' && u <= U'Z') || (u >= 0xC0 && u <= 0xDE && u != 0xD7) ||
           (u >= 0x391 && u <= 0x3A9);
  };
  for (int b = 0; b < 256; ++b) {
    const char32_t u = Cp437ToUnicode(static_cast<std::uint8_t>(b));
    const int small = capital(u) ? UnicodeToCp437(u + 0x20) : -1;
    const std::uint8_t expected =
        small >= 0 ? static_cast<std::uint8_t>(small) : static_cast<std::uint8_t>(b);
    EXPECT_EQ(Cp437Lower(static_cast<std::uint8_t>(b)), expected) << "byte " << b;
  }
  EXPECT_EQ(Cp437Lower(0x90), 0x82);  // É é
  EXPECT_EQ(Cp437Lower(0xE4), 0xE5);  // Σ σ
  EXPECT_EQ(Cp437Lower(0xE1), 0xE1);  // ß has no capital here
}

}  // namespace
}  // namespace quilto
