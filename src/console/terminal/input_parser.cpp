#include "console/terminal/input_parser.h"

#include <algorithm>
#include <charconv>

#include "base/cp437.h"
#include "console/keys.h"

namespace quilto::terminal {
namespace {

constexpr char kEscByte = '\x1b';
// Sequences longer than this without a final byte are junk (or a hostile paste): swallowed.
constexpr std::size_t kMaxSequence = 64;

// PC scan codes not named in keys.h: the other function keys and the Ctrl/Shift/Alt variants.
constexpr int kShiftTab = 15;
constexpr int kF11 = 133, kF12 = 134;
constexpr int kShiftF1 = 84, kCtrlF1 = 94, kAltF1 = 104;
constexpr int kCtrlLeft = 115, kCtrlRight = 116, kCtrlPgDn = 118, kCtrlPgUp = 132;
constexpr int kCtrlUp = 141, kCtrlDown = 145, kCtrlIns = 146, kCtrlDel = 147;

InputEvent KeyEvent(std::string text) {
  InputEvent e;
  e.kind = InputEvent::Kind::kKey;
  e.key = std::move(text);
  return e;
}

void PushExtended(std::vector<InputEvent>& out, int scan) {
  out.push_back(KeyEvent(keys::Extended(static_cast<char>(scan))));
}

// Modifier bits from the xterm modifier parameter (2 = Shift, 3 = Alt, 5 = Ctrl, ...).
struct Mods {
  bool shift = false, alt = false, ctrl = false;
};
Mods ModsFrom(int param) {
  Mods m;
  if (param >= 2) {
    int bits = param - 1;
    m.shift = bits & 1;
    m.alt = bits & 2;
    m.ctrl = bits & 4;
  }
  return m;
}

// Navigation keys with their Ctrl variants (0 where the PC keyboard has none).
struct NavKey {
  int scan;
  int ctrl_scan;
};
constexpr NavKey kUpKey{keys::kUp, kCtrlUp}, kDownKey{keys::kDown, kCtrlDown},
    kRightKey{keys::kRight, kCtrlRight}, kLeftKey{keys::kLeft, kCtrlLeft},
    kHomeKey{keys::kHome, keys::kCtrlHome}, kEndKey{keys::kEnd, keys::kCtrlEnd},
    kInsKey{keys::kIns, kCtrlIns}, kDelKey{keys::kDel, kCtrlDel}, kPgUpKey{keys::kPgUp, kCtrlPgUp},
    kPgDnKey{keys::kPgDn, kCtrlPgDn};

void PushNav(std::vector<InputEvent>& out, NavKey key, const Mods& m) {
  PushExtended(out, m.ctrl && key.ctrl_scan ? key.ctrl_scan : key.scan);
}

// Function key n (1..12) with modifiers.
void PushFunction(std::vector<InputEvent>& out, int n, const Mods& m) {
  if (n == 11 || n == 12) {
    PushExtended(out, n == 11 ? kF11 : kF12);
    return;
  }
  int base = keys::kF1;
  if (m.ctrl) {
    base = kCtrlF1;
  } else if (m.alt) {
    base = kAltF1;
  } else if (m.shift) {
    base = kShiftF1;
  }
  PushExtended(out, base + n - 1);
}

// Splits "a;b;c" into numbers (missing ones are -1; sub-parameters after ':' are ignored).
std::vector<int> Params(std::string_view text) {
  std::vector<int> params;
  std::size_t start = 0;
  while (start <= text.size()) {
    std::size_t end = text.find(';', start);
    if (end == std::string_view::npos) end = text.size();
    std::string_view field = text.substr(start, end - start);
    field = field.substr(0, field.find(':'));
    int value = -1;
    if (!field.empty()) {
      auto [ptr, ec] = std::from_chars(field.data(), field.data() + field.size(), value);
      if (ec != std::errc() || ptr != field.data() + field.size()) value = -1;
    }
    params.push_back(value);
    start = end + 1;
  }
  return params;
}

int Param(const std::vector<int>& p, std::size_t i, int fallback) {
  return i < p.size() && p[i] >= 0 ? p[i] : fallback;
}

// The "CSI n ~" keys (also rxvt's "n ^" with Ctrl and "n $" with Shift).
void PushTilde(std::vector<InputEvent>& out, int n, const Mods& m) {
  switch (n) {
    case 1:
    case 7:
      PushNav(out, kHomeKey, m);
      return;
    case 4:
    case 8:
      PushNav(out, kEndKey, m);
      return;
    case 2:
      PushNav(out, kInsKey, m);
      return;
    case 3:
      PushNav(out, kDelKey, m);
      return;
    case 5:
      PushNav(out, kPgUpKey, m);
      return;
    case 6:
      PushNav(out, kPgDnKey, m);
      return;
    case 11:
    case 12:
    case 13:
    case 14:
    case 15:
      PushFunction(out, n - 10, m);
      return;
    case 17:
    case 18:
    case 19:
    case 20:
    case 21:
      PushFunction(out, n - 11, m);
      return;
    case 23:
    case 24:
      PushFunction(out, n - 12, m);
      return;
    default:
      return;  // unknown keys are swallowed
  }
}

// Letter finals shared by CSI and SS3: arrows, Home, End, F1-F4.
bool PushLetter(std::vector<InputEvent>& out, char final, const Mods& m) {
  switch (final) {
    case 'A':
      PushNav(out, kUpKey, m);
      return true;
    case 'B':
      PushNav(out, kDownKey, m);
      return true;
    case 'C':
      PushNav(out, kRightKey, m);
      return true;
    case 'D':
      PushNav(out, kLeftKey, m);
      return true;
    case 'H':
      PushNav(out, kHomeKey, m);
      return true;
    case 'F':
      PushNav(out, kEndKey, m);
      return true;
    case 'P':
    case 'Q':
    case 'R':
    case 'S':
      PushFunction(out, final - 'P' + 1, m);
      return true;
    default:
      return false;
  }
}

}  // namespace

std::vector<InputEvent> InputDecoder::Feed(std::string_view bytes) {
  if (pending_.size() == 1 && pending_[0] == kEscByte) esc_alone_ = true;
  pending_.append(bytes);
  std::vector<InputEvent> out;
  Drain(out);
  return out;
}

std::vector<InputEvent> InputDecoder::Timeout() {
  std::vector<InputEvent> out;
  if (pending_.empty()) return out;
  if (pending_[0] == kEscByte && pending_.size() <= 2) {
    // Esc typed alone, or Esc with '[' or 'O' after it: Alt+O, or two keys.
    std::string rest = pending_.substr(1);
    const std::string alt = rest.empty() || esc_alone_ ? "" : keys::AltKey(rest[0]);
    pending_.clear();
    esc_alone_ = false;
    if (!alt.empty()) {
      out.push_back(KeyEvent(alt));
      return out;
    }
    out.push_back(KeyEvent(keys::Ordinary(keys::kEsc)));
    for (char c : rest) out.push_back(KeyEvent(keys::Ordinary(c)));
    return out;
  }
  pending_.clear();  // a torn sequence or UTF-8 character: nothing sensible to deliver
  return out;
}

void InputDecoder::Drain(std::vector<InputEvent>& out) {
  std::size_t pos = 0;
  while (pos < pending_.size()) {
    std::size_t used = DecodeOne(std::string_view(pending_).substr(pos), out);
    if (used == 0) break;
    pos += used;
    esc_alone_ = false;  // only ever the front byte
  }
  pending_.erase(0, pos);
}

std::size_t InputDecoder::DecodeOne(std::string_view s, std::vector<InputEvent>& out) {
  auto byte = static_cast<unsigned char>(s[0]);
  if (byte == static_cast<unsigned char>(kEscByte)) {
    if (s.size() == 1) return 0;
    switch (s[1]) {
      case '[':
        return DecodeCsi(s, out);
      case 'O':
        return DecodeSs3(s, out);
      case ']':
      case 'P':
      case '_':
      case '^': {
        // A string reply (OSC, DCS, ...): swallowed up to BEL or ESC backslash.
        for (std::size_t i = 2; i < s.size(); ++i) {
          if (s[i] == '\a') return i + 1;
          if (s[i] == kEscByte && i + 1 < s.size()) return s[i + 1] == '\\' ? i + 2 : i;
        }
        return s.size() > kMaxSequence ? s.size() : 0;
      }
      default: {
        // Esc with a letter or digit read at once is how a terminal sends Alt with that key;
        // Esc followed by anything else is the Esc key, the next byte decoded on its own.
        const std::string alt = esc_alone_ ? "" : keys::AltKey(s[1]);
        if (!alt.empty()) {
          out.push_back(KeyEvent(alt));
          return 2;
        }
        out.push_back(KeyEvent(keys::Ordinary(keys::kEsc)));
        return 1;
      }
    }
  }
  if (byte == 127 || byte == 8) {
    out.push_back(KeyEvent(keys::Ordinary(keys::kBackspace)));
  } else if (byte == 13 || byte == 10) {
    out.push_back(KeyEvent(keys::Ordinary(keys::kEnter)));
  } else if (byte == 0) {
    // Ctrl+Space: no key text of its own (a lone NUL would look like a torn extended key).
  } else if (byte < 0x80) {
    out.push_back(KeyEvent(keys::Ordinary(static_cast<char>(byte))));
  } else {
    return DecodeUtf8(s, out);
  }
  return 1;
}

std::size_t InputDecoder::DecodeCsi(std::string_view s, std::vector<InputEvent>& out) {
  if (s.size() < 3) return 0;
  if (s[2] == 'M') {  // legacy pointer report: three bytes, each offset by 32
    if (s.size() < 6) return 0;
    auto value = [&](std::size_t i) { return static_cast<unsigned char>(s[i]) - 32; };
    int code = value(3);
    PointerReport(code, value(4), value(5), (code & 3) == 3 && !(code & 32), out);
    return 6;
  }
  if (s[2] == '[') {  // Linux console F1-F5: ESC [ [ A..E
    if (s.size() < 4) return 0;
    if (s[3] >= 'A' && s[3] <= 'E') PushFunction(out, s[3] - 'A' + 1, Mods{});
    return 4;
  }
  std::size_t i = 2;
  while (i < s.size() && s[i] >= 0x30 && s[i] <= 0x3f) ++i;
  std::size_t params_end = i;
  while (i < s.size() && s[i] >= 0x20 && s[i] <= 0x2f) ++i;
  if (i >= s.size()) return s.size() > kMaxSequence ? s.size() : 0;
  char final = s[i];
  if (final < 0x40 || final > 0x7e) return i;  // malformed: swallow what was read so far
  std::size_t length = i + 1;
  if (params_end != i) return length;  // intermediate bytes: not a key we know
  std::string_view param_text = s.substr(2, params_end - 2);
  if (!param_text.empty() && param_text[0] == '<') {
    if (final == 'M' || final == 'm') {
      std::vector<int> p = Params(param_text.substr(1));
      if (p.size() >= 3 && p[0] >= 0 && p[1] >= 0 && p[2] >= 0)
        PointerReport(p[0], p[1], p[2], final == 'm', out);
    }
    return length;
  }
  if (!param_text.empty() && (param_text[0] < '0' || param_text[0] > ';')) {
    return length;  // private replies (?, >, =): never keys
  }
  std::vector<int> p = Params(param_text);
  Mods m = ModsFrom(Param(p, 1, 1));
  if (final == '~' || final == '^' || final == '$') {
    if (final == '^') m.ctrl = true;
    if (final == '$') m.shift = true;
    PushTilde(out, Param(p, 0, 0), m);
  } else if (final == 'Z') {
    PushExtended(out, kShiftTab);
  } else {
    PushLetter(out, final, m);
  }
  return length;
}

std::size_t InputDecoder::DecodeSs3(std::string_view s, std::vector<InputEvent>& out) {
  // ESC O, optional modifier digits, then one final byte.
  std::size_t i = 2;
  while (i < s.size() && ((s[i] >= '0' && s[i] <= '9') || s[i] == ';')) ++i;
  if (i >= s.size()) return s.size() > kMaxSequence ? s.size() : 0;
  char final = s[i];
  std::vector<int> p = Params(s.substr(2, i - 2));
  Mods m = ModsFrom(p.size() >= 2 ? Param(p, 1, 1) : Param(p, 0, 1));
  if (!PushLetter(out, final, m)) {
    // The application keypad.
    if (final == 'M') {
      out.push_back(KeyEvent(keys::Ordinary(keys::kEnter)));
    } else if (final >= 'p' && final <= 'y') {
      out.push_back(KeyEvent(keys::Ordinary(static_cast<char>('0' + (final - 'p')))));
    } else {
      static constexpr std::string_view kSymbols = "j*k+l,m-n.o/X=";
      for (std::size_t k = 0; k + 1 < kSymbols.size(); k += 2) {
        if (kSymbols[k] == final) out.push_back(KeyEvent(keys::Ordinary(kSymbols[k + 1])));
      }
    }
  }
  return i + 1;
}

std::size_t InputDecoder::DecodeUtf8(std::string_view s, std::vector<InputEvent>& out) {
  auto lead = static_cast<unsigned char>(s[0]);
  std::size_t length = 0;
  char32_t cp = 0;
  if (lead >= 0xc2 && lead <= 0xdf) {
    length = 2;
    cp = lead & 0x1f;
  } else if (lead >= 0xe0 && lead <= 0xef) {
    length = 3;
    cp = lead & 0x0f;
  } else if (lead >= 0xf0 && lead <= 0xf4) {
    length = 4;
    cp = lead & 0x07;
  } else {
    return 1;  // not a lead byte: dropped
  }
  for (std::size_t i = 1; i < length; ++i) {
    if (i >= s.size()) return 0;
    auto c = static_cast<unsigned char>(s[i]);
    if ((c & 0xc0) != 0x80) return 1;  // broken character: drop the lead, keep what follows
    cp = (cp << 6) | (c & 0x3f);
  }
  const bool overlong = (length == 3 && cp < 0x800) || (length == 4 && cp < 0x10000);
  if (overlong || cp > 0x10ffff || (cp >= 0xd800 && cp <= 0xdfff)) return length;
  // A character the code page lacks is typed as its nearest letters (Ł as L, € as EUR).
  // Glyphs that share a byte with a control code (e.g. the note on 13) would act as that
  // control key, so they are ignored.
  for (const char byte : NearestCp437(cp)) {
    const auto b = static_cast<unsigned char>(byte);
    if (b >= 32 && b != 127) out.push_back(KeyEvent(keys::Ordinary(byte)));
  }
  return length;
}

void InputDecoder::PointerReport(int code, int col, int row, bool release,
                                 std::vector<InputEvent>& out) {
  if (code & (64 | 128)) return;  // wheel and extra buttons: not part of a two-button mouse
  static constexpr int kBitOf[4] = {1, 4, 2, 0};  // report button 0 left, 1 middle, 2 right
  // A motion report (bit 32) names the button held, or 3 when none is: the same rules apply.
  const int button = code & 3;
  if (release) {
    buttons_ = button == 3 ? 0 : buttons_ & ~kBitOf[button];
  } else if (button == 3) {
    buttons_ = 0;  // motion with nothing held
  } else {
    buttons_ |= kBitOf[button];
  }
  InputEvent e;
  e.kind = InputEvent::Kind::kPointer;
  e.in_cells = true;
  e.x = std::max(col, 1);
  e.y = std::max(row, 1);
  e.buttons = buttons_;
  out.push_back(e);
}

InputEvent OffScreenPressFilter::Pass(InputEvent event, int shown_rows) {
  if (event.kind != InputEvent::Kind::kPointer || !event.in_cells) return event;
  if (ignoring_) {
    if (event.buttons == 0) ignoring_ = false;
    event.buttons = 0;
  } else if (event.buttons != 0 && buttons_ == 0) {
    const bool off_screen =
        event.x < 1 || event.x > ScreenModel::kColumns || event.y < 1 || event.y > shown_rows;
    if (off_screen) {
      ignoring_ = true;
      event.buttons = 0;
    }
  }
  buttons_ = event.buttons;
  return event;
}

}  // namespace quilto::terminal
