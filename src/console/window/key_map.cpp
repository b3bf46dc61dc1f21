#include "console/window/key_map.h"

#include "base/cp437.h"
#include "console/keys.h"

namespace quilto::window {
namespace {

// PC scan codes beyond those keys.h names: the other function keys and the modified variants.
constexpr int kShiftTab = 15;
constexpr int kF11 = 133, kF12 = 134;
constexpr int kShiftF1 = 84, kCtrlF1 = 94, kAltF1 = 104;
constexpr int kCtrlLeft = 115, kCtrlRight = 116, kCtrlPgDn = 118, kCtrlPgUp = 132;
constexpr int kCtrlUp = 141, kCtrlDown = 145, kCtrlIns = 146, kCtrlDel = 147;

struct NavKey {
  SDL_Keycode key;
  SDL_Keycode keypad;  // the same key on the keypad with Num Lock off
  int scan;
  int ctrl_scan;
};
constexpr NavKey kNavKeys[] = {
    {SDLK_HOME, SDLK_KP_7, keys::kHome, keys::kCtrlHome},
    {SDLK_UP, SDLK_KP_8, keys::kUp, kCtrlUp},
    {SDLK_PAGEUP, SDLK_KP_9, keys::kPgUp, kCtrlPgUp},
    {SDLK_LEFT, SDLK_KP_4, keys::kLeft, kCtrlLeft},
    {SDLK_RIGHT, SDLK_KP_6, keys::kRight, kCtrlRight},
    {SDLK_END, SDLK_KP_1, keys::kEnd, keys::kCtrlEnd},
    {SDLK_DOWN, SDLK_KP_2, keys::kDown, kCtrlDown},
    {SDLK_PAGEDOWN, SDLK_KP_3, keys::kPgDn, kCtrlPgDn},
    {SDLK_INSERT, SDLK_KP_0, keys::kIns, kCtrlIns},
    {SDLK_DELETE, SDLK_KP_PERIOD, keys::kDel, kCtrlDel},
};

std::string Ext(int scan) { return keys::Extended(static_cast<char>(scan)); }

// Alt with a letter or digit: its extended key, or "" (AltGr, which types characters, is not Alt).
std::string AltKeyFor(SDL_Keycode key, Uint16 mods) {
  if (!(mods & KMOD_ALT) || (mods & (KMOD_CTRL | KMOD_MODE)) || key >= 128) return "";
  return keys::AltKey(static_cast<char>(key));
}

}  // namespace

std::string KeyTextForPress(SDL_Keycode key, Uint16 mods) {
  const bool ctrl = mods & KMOD_CTRL, alt = mods & KMOD_ALT, shift = mods & KMOD_SHIFT;
  const bool num_lock = mods & KMOD_NUM;
  for (const NavKey& nav : kNavKeys) {
    if (key == nav.key || (key == nav.keypad && !num_lock))
      return Ext(ctrl ? nav.ctrl_scan : nav.scan);
  }
  if (key >= SDLK_F1 && key <= SDLK_F10) {
    const int n = static_cast<int>(key - SDLK_F1);
    if (ctrl) return Ext(kCtrlF1 + n);
    if (alt) return Ext(kAltF1 + n);
    if (shift) return Ext(kShiftF1 + n);
    return Ext(keys::kF1 + n);
  }
  switch (key) {
    case SDLK_F11:
      return Ext(kF11);
    case SDLK_F12:
      return Ext(kF12);
    case SDLK_BACKSPACE:
      return keys::Ordinary(keys::kBackspace);
    case SDLK_RETURN:
    case SDLK_KP_ENTER:
      return keys::Ordinary(keys::kEnter);
    case SDLK_ESCAPE:
      return keys::Ordinary(keys::kEsc);
    case SDLK_TAB:
      return shift ? Ext(kShiftTab) : keys::Ordinary('\t');
    default:
      break;
  }
  // Alt with a letter or digit is an extended key of its own; the window system's text for it
  // (the plain letter) is left out (see KeyTextsForInput).
  if (std::string alt_key = AltKeyFor(key, mods); !alt_key.empty()) return alt_key;
  // Ctrl with a letter types its control code (Ctrl+C 3, Ctrl+Z 26); the window system sends
  // no text for it.
  if (ctrl && !alt && key >= SDLK_a && key <= SDLK_z) {
    return keys::Ordinary(static_cast<char>(key - SDLK_a + 1));
  }
  return "";
}

std::vector<std::string> KeyTextsForInput(const char* utf8) {
  std::vector<std::string> out;
  for (char byte : Utf8ToCp437(utf8)) {
    if (static_cast<unsigned char>(byte) >= 32) out.push_back(keys::Ordinary(byte));
  }
  return out;
}

bool PressTakesItsText(SDL_Keycode key, Uint16 mods) { return !AltKeyFor(key, mods).empty(); }

bool IsFullScreenToggle(SDL_Keycode key, Uint16 mods) {
  if (key == SDLK_F11 && !(mods & (KMOD_CTRL | KMOD_ALT | KMOD_SHIFT))) return true;
  return (key == SDLK_RETURN || key == SDLK_KP_ENTER) && (mods & KMOD_ALT);
}

}  // namespace quilto::window
