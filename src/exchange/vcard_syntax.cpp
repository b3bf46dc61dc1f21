// The lexical side of vCard: lines, folding, parameters, escapes and character sets. The reader
// works on views into the file's bytes: a line, a property and its parts are copied only where
// folding, an encoding or an escape changes them.
#include "exchange/vcard_syntax.h"

#include <algorithm>
#include <cstring>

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

namespace {

bool ContainsUpper(std::string_view text, std::string_view upper) {
  for (std::size_t i = 0; i + upper.size() <= text.size(); ++i) {
    if (EqualsUpper(text.substr(i, upper.size()), upper)) return true;
  }
  return false;
}

// The first `c` outside a quoted parameter value (every '"' opens or closes one).
std::size_t FindUnquoted(std::string_view text, char c) {
  bool quoted = false;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '"') quoted = !quoted;
    if (text[i] == c && !quoted) return i;
  }
  return std::string_view::npos;
}

// The colon before the value, which never lies inside a quoted parameter value.
std::size_t ValueColon(std::string_view line) { return FindUnquoted(line, ':'); }

bool IsQuotedPrintable(std::string_view line) {
  const std::size_t colon = ValueColon(line);
  return colon != std::string_view::npos &&
         ContainsUpper(line.substr(0, colon), "QUOTED-PRINTABLE");
}

// In quoted-printable values a '=' at the end of a line joins the next line to it.
bool SoftBreak(std::string_view line) {
  return !line.empty() && line.back() == '=' && IsQuotedPrintable(line);
}

}  // namespace

std::string_view LogicalLines::TakePhysical() {
  // Lines end in LF or CR LF as a rule: the LF is found fast, then a CR before it. The LF is
  // remembered, so that a file of lines ended by CR alone is not searched to its end each line.
  if (!lf_looked_for_ || lf_ < next_) {
    const void* lf = std::memchr(bytes_.data() + next_, '\n', bytes_.size() - next_);
    lf_ = lf != nullptr ? static_cast<std::size_t>(static_cast<const char*>(lf) - bytes_.data())
                        : bytes_.size();
    lf_looked_for_ = true;
  }
  std::size_t end = lf_;
  if (const void* cr = std::memchr(bytes_.data() + next_, '\r', end - next_)) {
    end = static_cast<std::size_t>(static_cast<const char*>(cr) - bytes_.data());
  }
  const std::string_view line = bytes_.substr(next_, end - next_);
  next_ = end;
  if (next_ < bytes_.size()) {
    ++number_;
    const bool crlf =
        bytes_[next_] == '\r' && next_ + 1 < bytes_.size() && bytes_[next_ + 1] == '\n';
    next_ += crlf ? 2 : 1;
  }
  return line;
}

// A line starting with a blank or tab continues the one before, without that blank; after a
// soft break the next line continues it whole. Both may follow each other.
bool LogicalLines::Next(LineView& line) {
  if (next_ >= bytes_.size()) return false;
  line.number = number_;
  std::string_view text = TakePhysical();
  bool soft = SoftBreak(text);
  if (soft) text.remove_suffix(1);
  std::string* joined = nullptr;
  while (next_ < bytes_.size()) {
    const char lead = bytes_[next_];
    if (!soft && lead != ' ' && lead != '\t') break;
    if (joined == nullptr) joined = &joined_.emplace_back(text);
    const std::string_view more = TakePhysical();
    joined->append(soft ? more : more.substr(1));
    soft = SoftBreak(*joined);
    if (soft) joined->pop_back();
  }
  line.text = joined != nullptr ? std::string_view(*joined) : text;
  return true;
}

namespace {

std::string_view Unquote(std::string_view text) {
  if (text.size() >= 2 && text.front() == '"' && text.back() == '"') {
    text = text.substr(1, text.size() - 2);
  }
  return text;
}

// Calls `part` with each part of `text` split at separators outside quoted values.
template <class Part>
void ForEachUnquotedPart(std::string_view text, char separator, Part&& part) {
  bool quoted = false;
  std::size_t start = 0;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '"') quoted = !quoted;
    if (text[i] == separator && !quoted) {
      part(text.substr(start, i - start));
      start = i + 1;
    }
  }
  part(text.substr(start));
}

// Calls `parameter(key, value, has_value)` for each parameter of `params` (each led by ';').
template <class Parameter>
void ForEachParameter(std::string_view params, Parameter&& parameter) {
  if (params.empty()) return;
  ForEachUnquotedPart(params.substr(1), ';', [&](std::string_view part) {
    const std::size_t eq = part.find('=');
    if (eq == std::string_view::npos) {
      parameter(part, std::string_view(), false);
    } else {
      parameter(part.substr(0, eq), part.substr(eq + 1), true);
    }
  });
}

bool IsEncodingWord(std::string_view key) {
  return EqualsUpper(key, "QUOTED-PRINTABLE") || EqualsUpper(key, "BASE64");
}

// Calls `type` with each type as written: TYPE values (unquoted), bare 2.1 parameters, and
// "PREF" for a PREF parameter.
template <class Type>
void ForEachType(std::string_view params, Type&& type) {
  ForEachParameter(params, [&](std::string_view key, std::string_view value, bool has_value) {
    if (!has_value) {
      if (!IsEncodingWord(key)) type(key);
    } else if (EqualsUpper(key, "TYPE")) {
      ForEachUnquotedPart(value, ',', [&](std::string_view t) { type(Unquote(t)); });
    } else if (EqualsUpper(key, "PREF")) {
      type(std::string_view("PREF"));
    }
  });
}

}  // namespace

PropertyView ParsePropertyView(const LineView& line, const std::string& file) {
  const std::size_t colon = ValueColon(line.text);
  if (colon == std::string_view::npos) {
    throw ExchangeError(file, line.number, "is not a vCard line");
  }
  PropertyView p;
  p.line = line.number;
  p.value = line.text.substr(colon + 1);
  const std::string_view head = line.text.substr(0, colon);
  const std::size_t semicolon = FindUnquoted(head, ';');
  p.name = head.substr(0, semicolon);
  if (const std::size_t dot = p.name.rfind('.'); dot != std::string_view::npos) {
    p.name.remove_prefix(dot + 1);
  }
  if (semicolon == std::string_view::npos) return p;
  p.params = head.substr(semicolon);
  ForEachParameter(p.params, [&p](std::string_view key, std::string_view value, bool has_value) {
    if (!has_value) {
      if (IsEncodingWord(key)) p.encoding = key;
    } else if (EqualsUpper(key, "ENCODING")) {
      p.encoding = Unquote(value);
    } else if (EqualsUpper(key, "CHARSET")) {
      p.charset = Unquote(value);
    } else if (EqualsUpper(key, "LABEL")) {
      p.label = Unquote(value);
    }
  });
  return p;
}

bool HasType(const PropertyView& p, std::string_view upper_type) {
  bool found = false;
  ForEachType(p.params, [&](std::string_view t) { found = found || EqualsUpper(t, upper_type); });
  return found;
}

std::set<std::string> Types(const PropertyView& p) {
  std::set<std::string> types;
  ForEachType(p.params, [&](std::string_view t) { types.insert(Upper(std::string(t))); });
  return types;
}

Property ParseProperty(const PhysicalLine& line, const std::string& file) {
  const PropertyView view = ParsePropertyView({line.text, line.number}, file);
  Property p;
  p.name = Upper(std::string(view.name));
  p.types = Types(view);
  p.encoding = Upper(std::string(view.encoding));
  p.charset = Upper(std::string(view.charset));
  p.label = view.label;
  p.value = view.value;
  p.line = view.line;
  return p;
}

namespace {

int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return -1;
}

std::string DecodeQuotedPrintable(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '=' && i + 2 < text.size() && HexDigit(text[i + 1]) >= 0 &&
        HexDigit(text[i + 2]) >= 0) {
      out += static_cast<char>(HexDigit(text[i + 1]) * 16 + HexDigit(text[i + 2]));
      i += 2;
    } else {
      out += text[i];
    }
  }
  return out;
}

// The code point at bytes[i] (UTF-8, or Latin-1 when `latin1`), moving i past it; a malformed
// sequence is '?' and one byte.
char32_t NextCodePoint(std::string_view bytes, std::size_t& i, bool latin1) {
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

std::string_view DecodeValue(std::string_view value, std::string_view encoding,
                             std::string_view charset, std::string& storage) {
  std::string_view bytes = value;
  if (EqualsUpper(encoding, "QUOTED-PRINTABLE")) {
    storage = DecodeQuotedPrintable(value);
    bytes = storage;
  }
  // Cards that name another character set than UTF-8 are Latin-1 in practice.
  if (charset.empty() || EqualsUpper(charset, "UTF-8") || EqualsUpper(charset, "US-ASCII")) {
    return bytes;
  }
  std::string utf8;
  for (std::size_t i = 0; i < bytes.size();) AppendUtf8(utf8, NextCodePoint(bytes, i, true));
  storage = std::move(utf8);
  return storage;
}

}  // namespace

std::string_view Decoded(const PropertyView& p, std::string& storage) {
  return DecodeValue(p.value, p.encoding, p.charset, storage);
}

std::string Decode(const Property& p) {
  std::string storage;
  return std::string(DecodeValue(p.value, p.encoding, p.charset, storage));
}

// Unescapes a text value: \n, \, \; \\ (a backslash before anything else stays).
std::string_view Unescaped(std::string_view text, std::string& storage) {
  if (text.find('\\') == std::string_view::npos) return text;
  std::string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '\\' && i + 1 < text.size()) {
      const char next = text[++i];
      out += next == 'n' || next == 'N' ? '\n' : next;
    } else {
      out += text[i];
    }
  }
  storage = std::move(out);
  return storage;
}

std::string Unescape(const std::string& text) {
  std::string storage;
  return std::string(Unescaped(text, storage));
}

bool IsPlainAscii(std::string_view text) {
  for (const char c : text) {
    if (static_cast<unsigned char>(c) < 0x20 || static_cast<unsigned char>(c) >= 0x80) {
      return false;
    }
  }
  return true;
}

namespace {

// Plain ASCII is its own card line: cut to the width, without trailing blanks.
void CutPlain(std::string& text, std::size_t width) {
  std::size_t end = std::min(text.size(), width);
  while (end > 0 && text[end - 1] == ' ') --end;
  text.resize(end);
}

}  // namespace

// A card line: code page 437 (the nearest letters where it has no character, and '?' for control
// characters, which the book's reader would take for a line or file end), at most 68 columns.
std::string CardLine(const std::string& utf8, std::size_t width) {
  std::string out;
  if (IsPlainAscii(utf8)) {
    out.assign(utf8, 0, std::min(utf8.size(), width));
    CutPlain(out, width);
    return out;
  }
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

void ToCardLine(std::string& text, std::size_t width) {
  if (IsPlainAscii(text)) {
    CutPlain(text, width);
  } else {
    text = CardLine(text, width);
  }
}

// A blank or tab is a blank on the card, any other ASCII byte a character; past the card's
// width nothing shows.
bool ShowsEmpty(const std::string& text) {
  const std::size_t end = std::min(text.size(), kValueWidth);
  for (std::size_t i = 0; i < end; ++i) {
    const char c = text[i];
    if (c == ' ' || c == '\t') continue;
    if (static_cast<unsigned char>(c) < 0x80) return false;
    return CardLine(text).empty();
  }
  return true;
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
