// SDL key presses and text input as PC key texts; the tone's wave.
#include <gtest/gtest.h>

#include <string>

#include "console/window/key_map.h"
#include "console/window/tone.h"

namespace quilto::window {
namespace {

std::string Ext(int scan) { return std::string{'\0', static_cast<char>(scan)}; }

TEST(KeyMap, PressesGiveThePcKeyTexts) {
  struct Case {
    SDL_Keycode key;
    Uint16 mods;
    std::string text;
  };
  const Case cases[] = {
      {SDLK_BACKSPACE, 0, "\x08"},
      {SDLK_RETURN, 0, "\r"},
      {SDLK_KP_ENTER, KMOD_NUM, "\r"},
      {SDLK_ESCAPE, 0, "\x1b"},
      {SDLK_TAB, 0, "\t"},
      {SDLK_TAB, KMOD_LSHIFT, Ext(15)},
      {SDLK_F1, 0, Ext(59)},
      {SDLK_F3, 0, Ext(61)},
      {SDLK_F5, 0, Ext(63)},
      {SDLK_F7, 0, Ext(65)},
      {SDLK_F10, 0, Ext(68)},
      {SDLK_F1, KMOD_LSHIFT, Ext(84)},
      {SDLK_F2, KMOD_RCTRL, Ext(95)},
      {SDLK_F10, KMOD_LALT, Ext(113)},
      {SDLK_F12, 0, Ext(134)},
      {SDLK_HOME, 0, Ext(71)},
      {SDLK_UP, 0, Ext(72)},
      {SDLK_PAGEUP, 0, Ext(73)},
      {SDLK_LEFT, 0, Ext(75)},
      {SDLK_RIGHT, 0, Ext(77)},
      {SDLK_END, 0, Ext(79)},
      {SDLK_DOWN, 0, Ext(80)},
      {SDLK_PAGEDOWN, 0, Ext(81)},
      {SDLK_INSERT, 0, Ext(82)},
      {SDLK_DELETE, 0, Ext(83)},
      {SDLK_END, KMOD_LCTRL, Ext(117)},
      {SDLK_HOME, KMOD_RCTRL, Ext(119)},
      {SDLK_KP_7, 0, Ext(71)},
      {SDLK_KP_PERIOD, 0, Ext(83)},
      {SDLK_KP_7, KMOD_NUM, ""},
      {SDLK_c, KMOD_LCTRL, "\x03"},
      {SDLK_z, KMOD_RCTRL, "\x1a"},
      {SDLK_y, KMOD_LALT, Ext(21)},
      {SDLK_q, KMOD_RALT, Ext(16)},
      {SDLK_1, KMOD_LALT, Ext(120)},
      {SDLK_q, KMOD_RALT | KMOD_MODE, ""},
      {SDLK_COMMA, KMOD_LALT, ""},
      {SDLK_a, 0, ""},
      {SDLK_a, KMOD_LSHIFT, ""},
      {SDLK_LSHIFT, KMOD_LSHIFT, ""},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(KeyTextForPress(c.key, c.mods), c.text)
        << SDL_GetKeyName(c.key) << " mods " << c.mods;
  }
}

TEST(KeyMap, TextInputBecomesCodePage437) {
  const std::vector<std::string> keys =
      KeyTextsForInput("a\xC3\xA9\xE2\x82\xAC\xC3\xBC\xE2\x94\x80\xC5\x81\xC5\x91");
  // a, e-acute (130), the euro sign has no byte and is typed as its letters, u-umlaut (129), a
  // line (196), L with stroke as L, o double acute as o umlaut (148)
  const std::vector<std::string> want{"a", "\x82", "E", "U", "R", "\x81", "\xC4", "L", "\x94"};
  EXPECT_EQ(keys, want);
}

TEST(KeyMap, FullScreenToggles) {
  EXPECT_TRUE(IsFullScreenToggle(SDLK_F11, 0));
  EXPECT_TRUE(IsFullScreenToggle(SDLK_RETURN, KMOD_LALT));
  EXPECT_FALSE(IsFullScreenToggle(SDLK_RETURN, 0));
  EXPECT_FALSE(IsFullScreenToggle(SDLK_F11, KMOD_LCTRL));
}

TEST(Tone, SquareWaveHasThePitchAndLength) {
  const int rate = 44100;
  const std::vector<std::int16_t> wave = SquareWave(500, rate, rate / 2);
  ASSERT_EQ(wave.size(), static_cast<std::size_t>(rate / 2));
  int flips = 0;
  for (std::size_t i = 1; i < wave.size(); ++i) flips += (wave[i] > 0) != (wave[i - 1] > 0);
  EXPECT_NEAR(flips, 500, 1);  // two flips a period, 250 periods in half a second
  EXPECT_GT(wave[0], 0);
  EXPECT_LT(wave[45], 0);  // the second half of the first 2 ms period
  for (std::int16_t v : SquareWave(0, rate, 10)) EXPECT_EQ(v, 0);
}

}  // namespace
}  // namespace quilto::window
