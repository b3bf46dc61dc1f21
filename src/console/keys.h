#pragma once
// Key texts: "" when no key waits, one byte for an ordinary key, NUL + scan code for an extended
// key.
#include <string>

namespace quilto::keys {

inline constexpr char kBackspace = 8;
inline constexpr char kEnter = 13;
inline constexpr char kCtrlZ = 26;
inline constexpr char kEsc = 27;

// Scan codes of the extended keys (the second byte of their key text).
inline constexpr char kF1 = 59;
inline constexpr char kF3 = 61;
inline constexpr char kF5 = 63;
inline constexpr char kF7 = 65;
inline constexpr char kF10 = 68;
inline constexpr char kHome = 71;
inline constexpr char kUp = 72;
inline constexpr char kPgUp = 73;
inline constexpr char kLeft = 75;
inline constexpr char kRight = 77;
inline constexpr char kEnd = 79;
inline constexpr char kDown = 80;
inline constexpr char kPgDn = 81;
inline constexpr char kIns = 82;
inline constexpr char kDel = 83;
inline constexpr char kCtrlEnd = 117;
inline constexpr char kCtrlHome = 119;

// The key text of Alt with a letter or digit: an extended key the PC gives by the key's scan
// code (the views know none of them); "" for any other character.
inline std::string AltKey(char c) {
  // The scan codes of A..Z, by their place on the keyboard.
  static constexpr char kLetters[] = {30, 48, 46, 32, 18, 33, 34, 35, 23, 36, 37, 38, 50,
                                      49, 24, 25, 16, 19, 31, 20, 22, 47, 17, 45, 21, 44};
  if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  if (c >= 'A' && c <= 'Z') return std::string{'\0', kLetters[c - 'A']};
  if (c >= '1' && c <= '9') return std::string{'\0', static_cast<char>(120 + c - '1')};
  if (c == '0') return std::string{'\0', static_cast<char>(129)};
  return "";
}

inline std::string Extended(char scan) { return std::string{'\0', scan}; }
inline std::string Ordinary(char c) { return std::string(1, c); }
inline bool IsExtended(const std::string& key) { return key.size() == 2 && key[0] == '\0'; }
// Views recognise an extended key by its second character alone.
inline char Scan(const std::string& key) { return key.size() >= 2 ? key[1] : 0; }

}  // namespace quilto::keys
