// The lexical side of vCard: lines, folding, parameters, escapes and character sets.
#include "exchange/vcard_syntax.h"

#include <algorithm>

#include "base/cp437.h"
#include "exchange/book.h"
#include "exchange/exchange_error.h"

namespace quilto::exchange::vcard {

std::string Upper(std::string text) {
  for (char& c : text) {
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  }
  return text;
}

std::vector<PhysicalLine> SplitLines(const std::string& bytes) {
  std::vector<PhysicalLine> lines;
  std::string current;
  int number = 1;
  for (std::size_t i = 0; i < bytes.size(); ++i) {
    const char c = bytes[i];
    if (c == '\r' || c == '\n') {
      lines.push_back({current, number++});
      current.clear();
      if (c == '\r' && i + 1 < bytes.size() && bytes[i + 1] == '\n') ++i;
    } else {
      current += c;
    }
  }
  if (!current.empty()) lines.push_back({current, number});
  return lines;
}

namespace {

// The part before the value's colon, which never lies inside a quoted parameter value.
std::size_t ValueColon(const std::string& line) {
  bool quoted = false;
  for (std::size_t i = 0; i < line.size(); ++i) {
    if (line[i] == '"') quoted = !quoted;
    if (line[i] == ':' && !quoted) return i;
  }
  return std::string::npos;
}

bool IsQuotedPrintable(const std::string& line) {
  const std::size_t colon = ValueColon(line);
  return colon != std::string::npos &&
         Upper(line.substr(0, colon)).find("QUOTED-PRINTABLE") != std::string::npos;
}

}  // namespace

// Folded lines joined: a line starting with a blank or tab continues the one before; in
// quoted-printable values a '=' at the end of a line does too.
std::vector<PhysicalLine> Unfold(const std::vector<PhysicalLine>& lines) {
  std::vector<PhysicalLine> logical;
  bool soft_break = false;
  for (const PhysicalLine& line : lines) {
    if (!logical.empty() && soft_break) {
      logical.back().text += line.text;
    } else if (!logical.empty() && !line.text.empty() &&
               (line.text[0] == ' ' || line.text[0] == '\t')) {
      logical.back().text += line.text.substr(1);
    } else {
      logical.push_back(line);
    }
    std::string& text = logical.back().text;
    soft_break = !text.empty() && text.back() == '=' && IsQuotedPrintable(text);
    if (soft_break) text.pop_back();
  }
  return logical;
}

namespace {

std::vector<std::string> SplitUnquoted(const std::string& text, char separator) {
  std::vector<std::string> parts(1);
  bool quoted = false;
  for (char c : text) {
    if (c == '"') quoted = !quoted;
    if (c == separator && !quoted) {
      parts.emplace_back();
    } else {
      parts.back() += c;
    }
  }
  return parts;
}

std::string Unquote(std::string text) {
  if (text.size() >= 2 && text.front() == '"' && text.back() == '"')
    text = text.substr(1, text.size() - 2);
  return text;
}

}  // namespace

Property ParseProperty(const PhysicalLine& line, const std::string& file) {
  const std::size_t colon = ValueColon(line.text);
  if (colon == std::string::npos) throw ExchangeError(file, line.number, "is not a vCard line");
  Property p;
  p.line = line.number;
  p.value = line.text.substr(colon + 1);
  std::vector<std::string> parts = SplitUnquoted(line.text.substr(0, colon), ';');
  p.name = Upper(parts[0]);
  if (const std::size_t dot = p.name.rfind('.'); dot != std::string::npos) p.name.erase(0, dot + 1);
  for (std::size_t i = 1; i < parts.size(); ++i) {
    const std::size_t eq = parts[i].find('=');
    const std::string key = Upper(parts[i].substr(0, eq));
    if (eq == std::string::npos) {
      if (key == "QUOTED-PRINTABLE" || key == "BASE64") {
        p.encoding = key;
      } else {
        p.types.insert(key);
      }
      continue;
    }
    const std::string value = parts[i].substr(eq + 1);
    if (key == "TYPE") {
      for (const std::string& t : SplitUnquoted(value, ',')) p.types.insert(Upper(Unquote(t)));
    } else if (key == "PREF") {
      p.types.insert("PREF");
    } else if (key == "ENCODING") {
      p.encoding = Upper(Unquote(value));
    } else if (key == "CHARSET") {
      p.charset = Upper(Unquote(value));
    } else if (key == "LABEL") {
      p.label = Unquote(value);
    }
  }
  return p;
}

namespace {

int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return -1;
}

std::string DecodeQuotedPrintable(const std::string& text) {
  std::string out;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '=' && i + 2 < text.size() + 0 && HexDigit(text[i + 1]) >= 0 &&
        HexDigit(text[i + 2]) >= 0) {
      out += static_cast<char>(HexDigit(text[i + 1]) * 16 + HexDigit(text[i + 2]));
      i += 2;
    } else {
      out += text[i];
    }
  }
  return out;
}

// Code points of UTF-8 text, or of Latin-1 when the card says so; malformed UTF-8 gives '?'.
// The code point at bytes[i] (UTF-8, or Latin-1 when `latin1`), moving i past it; a malformed
// sequence is '?' and one byte.
char32_t NextCodePoint(const std::string& bytes, std::size_t& i, bool latin1) {
  const auto lead = static_cast<unsigned char>(bytes[i]);
  if (latin1 || lead < 0x80) {
    ++i;
    return lead;
  }
  const int length = lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : lead >= 0xC0 ? 2 : 0;
  char32_t cp = length == 4 ? lead & 0x07u : length == 3 ? lead & 0x0Fu : lead & 0x1Fu;
  bool ok = length > 0 && i + length <= bytes.size();
  for (int k = 1; ok && k < length; ++k) {
    const auto next = static_cast<unsigned char>(bytes[i + k]);
    ok = (next & 0xC0) == 0x80;
    cp = (cp << 6) | (next & 0x3Fu);
  }
  i += ok ? length : 1;
  return ok ? cp : U'?';
}

}  // namespace

// Unescapes a text value: \n, \, \; \\ (a backslash before anything else stays).
std::string Unescape(const std::string& text) {
  std::string out;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '\\' && i + 1 < text.size()) {
      const char next = text[++i];
      out += next == 'n' || next == 'N' ? '\n' : next;
    } else {
      out += text[i];
    }
  }
  return out;
}

// Splits at separators that are not escaped; the parts stay escaped.
std::vector<std::string> SplitEscaped(const std::string& text, char separator) {
  std::vector<std::string> parts(1);
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '\\' && i + 1 < text.size()) {
      parts.back() += text.substr(i, 2);
      ++i;
    } else if (text[i] == separator) {
      parts.emplace_back();
    } else {
      parts.back() += text[i];
    }
  }
  return parts;
}

// A card line: code page 437 (the nearest letters where it has no character, and '?' for control
// characters, which the book's reader would take for a line or file end), at most 68 columns.
std::string CardLine(const std::string& utf8, std::size_t width) {
  std::string out;
  out.reserve(std::min(utf8.size(), width));
  for (std::size_t i = 0; i < utf8.size() && out.size() < width;) {
    const auto byte = static_cast<unsigned char>(utf8[i]);
    if (byte >= 0x20 && byte < 0x80) {  // ASCII is its own code page 437 byte
      out += static_cast<char>(byte);
      ++i;
      continue;
    }
    char32_t cp = NextCodePoint(utf8, i, false);
    if (cp == U'\t') cp = U' ';
    const std::string text = cp < 32 ? "?" : NearestCp437(cp, width - out.size());
    out += static_cast<unsigned char>(text[0]) < 32 ? "?" : text;
  }
  while (!out.empty() && out.back() == ' ') out.pop_back();
  return out;
}

std::string Decode(const Property& p) {
  const std::string bytes =
      p.encoding == "QUOTED-PRINTABLE" ? DecodeQuotedPrintable(p.value) : p.value;
  // Cards that name another character set than UTF-8 are Latin-1 in practice.
  if (p.charset.empty() || p.charset == "UTF-8" || p.charset == "US-ASCII") return bytes;
  std::string utf8;
  for (std::size_t i = 0; i < bytes.size();) AppendUtf8(utf8, NextCodePoint(bytes, i, true));
  return utf8;
}

std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines(1);
  for (char c : text) {
    if (c == '\n') {
      lines.emplace_back();
    } else if (c != '\r') {
      lines.back() += c;
    }
  }
  return lines;
}

std::string JoinNonEmpty(const std::vector<std::string>& parts, const std::string& glue) {
  std::string out;
  for (const std::string& part : parts) {
    if (part.empty()) continue;
    if (!out.empty()) out += glue;
    out += part;
  }
  return out;
}

}  // namespace quilto::exchange::vcard
