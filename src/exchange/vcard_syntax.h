#pragma once
// The lexical side of vCard 2.1, 3.0 and 4.0: physical lines, unfolding (blank-led lines and
// quoted-printable soft breaks), one property's name, parameters and value, transfer encodings,
// escapes and character sets, and the conversion of a value to a card line.
#include <set>
#include <string>
#include <vector>

#include "store/address_book.h"

namespace quilto::exchange::vcard {

struct PhysicalLine {
  std::string text;
  int number;  // 1-based line of the file where it starts
};

// The TEL type that marks phone #2 (card line 10) written without a phone #1, which a reader
// would otherwise take for the first phone.
inline constexpr const char* kSecondPhoneType = "X-QUILTO-SECOND";

struct Property {
  std::string name;               // upper case, group dropped
  std::set<std::string> types;    // upper case: TYPE values, bare 2.1 parameters, PREF
  std::string encoding, charset;  // upper case
  std::string label;              // a 4.0 ADR's LABEL parameter
  std::string value;              // raw, still escaped
  int line = 0;
};

std::string Upper(std::string text);
// Lines split at CR LF, LF or CR.
std::vector<PhysicalLine> SplitLines(const std::string& bytes);
// Continuation lines joined to the line they continue.
std::vector<PhysicalLine> Unfold(const std::vector<PhysicalLine>& lines);
// Throws ExchangeError naming `file` and the line when it has no value colon.
Property ParseProperty(const PhysicalLine& line, const std::string& file);
// The value after its transfer encoding and character set, as UTF-8, still escaped.
std::string Decode(const Property& p);
// \n, \, and \; and \\ undone.
std::string Unescape(const std::string& text);
// Split at separators that are not escaped; the parts stay escaped.
std::vector<std::string> SplitEscaped(const std::string& text, char separator);
// A card line: code page 437 ('?' where it has no character, and for control characters,
// which the book's reader would take for a line or file end), at most 68 columns, no trailing
// blanks. A `width` beyond the card's keeps a longer text whole.
std::string CardLine(const std::string& utf8, std::size_t width = kValueWidth);
// A text's lines (CR dropped).
std::vector<std::string> Lines(const std::string& text);
std::string JoinNonEmpty(const std::vector<std::string>& parts, const std::string& glue);

}  // namespace quilto::exchange::vcard
