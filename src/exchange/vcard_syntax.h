#pragma once
// The lexical side of vCard 2.1, 3.0 and 4.0: physical lines, unfolding (blank-led lines and
// quoted-printable soft breaks), one property's name, parameters and value, transfer encodings,
// escapes and character sets, and the conversion of a value to a card line.
#include <deque>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "store/address_book.h"

namespace quilto::exchange::vcard {

struct PhysicalLine {
  std::string text;
  int number;  // 1-based line of the file where it starts
};

// A logical line: a view into the file's bytes, or into the reader's own copy of a folded line.
struct LineView {
  std::string_view text;
  int number;  // 1-based line of the file where it starts
};

// The logical lines of a file in order: lines split at CR LF, LF or CR, and continuation lines
// (led by a blank or tab, or after a quoted-printable soft break) joined to the line they
// continue. A line that is not folded is a view into `bytes`; the texts stay valid as long as
// the bytes and this reader do.
class LogicalLines {
 public:
  explicit LogicalLines(std::string_view bytes) : bytes_(bytes) {}
  // The next line; false after the last.
  bool Next(LineView& line);

 private:
  // The line starting at next_ (without its line end), moving next_ past it.
  std::string_view TakePhysical();

  std::string_view bytes_;
  std::size_t next_ = 0;
  int number_ = 1;      // of the line at next_
  std::size_t lf_ = 0;  // the first LF at or after next_ (the size when there is none)
  bool lf_looked_for_ = false;
  std::deque<std::string> joined_;  // folded lines put together, never moved
};

// The TEL type that marks phone #2 (card line 10) written without a phone #1, which a reader
// would otherwise take for the first phone.
inline constexpr std::string_view kSecondPhoneType = "X-QUILTO-SECOND";

struct Property {
  std::string name;               // upper case, group dropped
  std::set<std::string> types;    // upper case: TYPE values, bare 2.1 parameters, PREF
  std::string encoding, charset;  // upper case
  std::string label;              // a 4.0 ADR's LABEL parameter
  std::string value;              // raw, still escaped
  int line = 0;
};

// A property as views into its line: what a reader needs without a string of its own.
struct PropertyView {
  std::string_view name;      // group dropped, the case as written
  std::string_view params;    // the parameters as written, each led by ';' ("" when none)
  std::string_view encoding;  // the last ENCODING (or bare QUOTED-PRINTABLE or BASE64), unquoted
  std::string_view charset;   // unquoted
  std::string_view label;     // a 4.0 ADR's LABEL parameter, unquoted
  std::string_view value;     // raw, still escaped
  int line = 0;
};

std::string Upper(std::string text);
// `text` equals `upper` (in upper case) but for the case of the letters a to z.
inline bool EqualsUpper(std::string_view text, std::string_view upper) {
  if (text.size() != upper.size()) return false;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if ((c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c) != upper[i]) return false;
  }
  return true;
}
// Throws ExchangeError naming `file` and the line when it has no value colon.
PropertyView ParsePropertyView(const LineView& line, const std::string& file);
Property ParseProperty(const PhysicalLine& line, const std::string& file);
// A type (upper case) among the property's TYPE values, bare 2.1 parameters and PREF.
bool HasType(const PropertyView& p, std::string_view upper_type);
// The property's types, upper case.
std::set<std::string> Types(const PropertyView& p);
// The value after its transfer encoding and character set, as UTF-8, still escaped: the value
// itself when it needs neither, else the text put in `storage`.
std::string_view Decoded(const PropertyView& p, std::string& storage);
std::string Decode(const Property& p);
// \n, \, and \; and \\ undone: `text` itself when it has no backslash, else put in `storage`.
std::string_view Unescaped(std::string_view text, std::string& storage);
std::string Unescape(const std::string& text);
// Calls `part` with each part of `text` split at separators that are not escaped (a backslash
// escapes the byte after it); the parts stay escaped.
template <class Part>
void ForEachEscapedPart(std::string_view text, char separator, Part&& part) {
  std::size_t start = 0;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '\\' && i + 1 < text.size()) {
      ++i;
    } else if (text[i] == separator) {
      part(text.substr(start, i - start));
      start = i + 1;
    }
  }
  part(text.substr(start));
}

// A card line: code page 437 ('?' where it has no character, and for control characters,
// which the book's reader would take for a line or file end), at most 68 columns, no trailing
// blanks. A `width` beyond the card's keeps a longer text whole.
std::string CardLine(const std::string& utf8, std::size_t width = kValueWidth);
// Only bytes from blank to DEL, each its own code page 437 character on a card line.
bool IsPlainAscii(std::string_view text);
// `text` made CardLine(text, width) in place.
void ToCardLine(std::string& text, std::size_t width = kValueWidth);
// CardLine(text) would be empty (a name of blanks and tabs is none).
bool ShowsEmpty(const std::string& text);
// A text's lines (CR dropped).
std::vector<std::string> Lines(const std::string& text);
std::string JoinNonEmpty(const std::vector<std::string>& parts, const std::string& glue);

}  // namespace quilto::exchange::vcard
