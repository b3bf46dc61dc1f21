#pragma once
// PC key texts from SDL keyboard events. Keys that type a character arrive as SDL text input
// and are turned into code page 437 bytes there; a key press gives a key text only for the keys
// that type nothing (function and cursor keys, Enter, Esc, Backspace, Tab, Ctrl+letter) and for
// Alt with a letter or digit, whose text input is then not a key.
#include <SDL.h>

#include <string>
#include <vector>

namespace quilto::window {

// The key text for a key press, or "" when the press types a character (its text input
// follows) or means nothing to the program. The keypad's cursor keys count only with Num Lock off.
std::string KeyTextForPress(SDL_Keycode key, Uint16 mods);
// Whether the press's text input, which the window system sends all the same, is to be left out.
bool PressTakesItsText(SDL_Keycode key, Uint16 mods);

// Key texts for SDL text input (UTF-8): one per character that code page 437 has.
std::vector<std::string> KeyTextsForInput(const char* utf8);

// Whether the press switches between window and full screen (F11, Alt+Enter).
bool IsFullScreenToggle(SDL_Keycode key, Uint16 mods);

}  // namespace quilto::window
