// Writing vCard 3.0 and CSV.
#include <cstdint>
#include <cstdio>
#include <set>

#include "base/cp437.h"
#include "exchange/contacts.h"
#include "exchange/vcard_syntax.h"

namespace quilto::exchange {

namespace {

// A card line as UTF-8. Byte 255 is a blank on the screen but a no-break space in text, and
// comes back as byte 255 when read.
std::string CardText(const std::string& cp437) {
  std::string out;
  for (const char c : cp437) {
    AppendUtf8(out, c == '\xFF' ? U'\u00A0' : Cp437ToUnicode(static_cast<std::uint8_t>(c)));
  }
  return out;
}

constexpr std::size_t kFoldOctets = 75;

std::string EscapeText(const std::string& utf8) {
  std::string out;
  for (char c : utf8) {
    switch (c) {
      case '\\':
        out += "\\\\";
        break;
      case ';':
        out += "\\;";
        break;
      case ',':
        out += "\\,";
        break;
      case '\n':
        out += "\\n";
        break;
      default:
        out += c;
    }
  }
  return out;
}

std::string Value(const std::string& cp437) { return EscapeText(CardText(cp437)); }

// Lines longer than 75 octets go on in continuation lines that start with a blank; a UTF-8
// sequence is never split.
std::string Fold(const std::string& line) {
  std::string out;
  std::size_t used = 0;
  std::size_t limit = kFoldOctets;
  for (std::size_t i = 0; i < line.size();) {
    std::size_t length = 1;
    const auto lead = static_cast<unsigned char>(line[i]);
    if (lead >= 0xF0) {
      length = 4;
    } else if (lead >= 0xE0) {
      length = 3;
    } else if (lead >= 0xC0) {
      length = 2;
    }
    if (used + length > limit) {
      out += "\r\n ";
      used = 0;
      limit = kFoldOctets - 1;
    }
    out.append(line, i, length);
    used += length;
    i += length;
  }
  return out + "\r\n";
}

// The lines first..last as one UTF-8 text with line ends, empty lines at the end left out.
std::string Joined(const Entry& entry, int first, int last) {
  while (last >= first && entry[last].empty()) --last;
  std::string text;
  for (int k = first; k <= last; ++k) text += (k > first ? "\n" : "") + CardText(entry[k]);
  return text;
}

bool AllEmpty(const Entry& entry) {
  for (int k = 1; k <= kLinesPerEntry; ++k) {
    if (!entry[k].empty()) return false;
  }
  return true;
}

std::string Card(const Entry& entry, const std::string& uid) {
  std::string card = "BEGIN:VCARD\r\nVERSION:3.0\r\n";
  auto add = [&card](const std::string& name, const std::string& value) {
    card += Fold(name + ":" + value);
  };
  const std::string& name = entry[1];
  const std::size_t comma = name.find(',');
  std::string family = name;
  std::string given;
  if (comma != std::string::npos) {
    family = name.substr(0, comma);
    given = name.substr(comma + 1);
    if (!given.empty() && given[0] == ' ') given.erase(0, 1);
  }
  add("N", Value(family) + ";" + Value(given) + ";;;");
  add("FN", Value(MailingName(name)));
  // A name that N does not give back as it is ("Smith,John" without a blank, ", John") is kept
  // whole as well, for this program's own reading.
  if ((family.empty() || given.empty() ? family + given : family + ", " + given) != name) {
    add("X-QUILTO-LINE1", Value(name));
  }
  if (!entry[2].empty()) add("ORG", Value(entry[2]));
  const std::string address = Joined(entry, 3, 7);
  if (!address.empty()) {
    add("ADR;TYPE=POSTAL", ";;" + EscapeText(address) + ";;;;");
    add("LABEL;TYPE=POSTAL", EscapeText(address));
  }
  // HOME and WORK besides VOICE: some readers keep only the phones whose kind they know.
  if (!entry[8].empty()) add("TEL;TYPE=HOME,VOICE,PREF", Value(entry[8]));
  if (!entry[10].empty()) {
    add(entry[8].empty() ? std::string("TEL;TYPE=WORK,VOICE,").append(vcard::kSecondPhoneType)
                         : "TEL;TYPE=WORK,VOICE",
        Value(entry[10]));
  }
  if (!entry[12].empty()) add("TEL;TYPE=FAX", Value(entry[12]));
  if (!entry[14].empty()) add("EMAIL;TYPE=INTERNET", Value(entry[14]));
  for (int k : {9, 11, 13, 15}) {
    if (!entry[k].empty()) add("X-QUILTO-LINE" + std::to_string(k), Value(entry[k]));
  }
  const std::string notes = Joined(entry, 16, 21);
  if (!notes.empty()) add("NOTE", EscapeText(notes));
  add("UID", EscapeText(uid));
  return card + "END:VCARD\r\n";
}

// A label as a column title: its blanks and the ':' or '-' after it dropped; a label with no
// words of its own continues the one above ("ADDRESS 2").
std::vector<std::string> ColumnTitles(const std::array<std::string, kLinesPerEntry + 1>& labels) {
  std::vector<std::string> titles;
  std::string last = "LINE";
  int repeat = 1;
  for (int k = 1; k <= kLinesPerEntry; ++k) {
    std::string text = labels[k];
    while (!text.empty() && (text.back() == ' ' || text.back() == ':' || text.back() == '-')) {
      text.pop_back();
    }
    const auto first = text.find_first_not_of(' ');
    text = first == std::string::npos ? std::string() : text.substr(first);
    if (text.empty()) {
      text = last + " " + std::to_string(++repeat);
    } else {
      last = text;
      repeat = 1;
    }
    titles.push_back(text);
  }
  return titles;
}

}  // namespace

std::string CsvField(const std::string& utf8) {
  if (utf8.find_first_of(",\"\r\n") == std::string::npos) return utf8;
  std::string out = "\"";
  for (char c : utf8) out += c == '"' ? std::string("\"\"") : std::string(1, c);
  return out + "\"";
}

std::string WriteVcards(const std::vector<Entry>& entries) {
  std::string out;
  const std::vector<std::string> uids = CardUids(entries);
  for (std::size_t i = 0; i < entries.size(); ++i) {
    if (!AllEmpty(entries[i])) out += Card(entries[i], uids[i]);
  }
  return out;
}

std::string WriteVcard(const Entry& entry, const std::string& uid) { return Card(entry, uid); }

std::string FoldLine(const std::string& line) { return Fold(line); }

std::vector<std::string> CardUids(const std::vector<Entry>& entries) {
  std::vector<std::string> uids;
  std::set<std::string> taken;
  for (const Entry& entry : entries) {
    std::uint64_t hash = 14695981039346656037ull;  // FNV-1a of the name
    for (unsigned char c : entry[1]) hash = (hash ^ c) * 1099511628211ull;
    char text[17];
    std::snprintf(text, sizeof text, "%016llx", static_cast<unsigned long long>(hash));
    std::string uid = std::string("card-") + text + "@quilto";
    for (int n = 2; taken.count(uid); ++n) {
      uid = std::string("card-") + text + "-" + std::to_string(n) + "@quilto";
    }
    taken.insert(uid);
    uids.push_back(uid);
  }
  return uids;
}

std::string WriteCsv(const std::vector<Entry>& entries,
                     const std::array<std::string, kLinesPerEntry + 1>& labels) {
  std::string out;
  const std::vector<std::string> titles = ColumnTitles(labels);
  for (std::size_t i = 0; i < titles.size(); ++i) {
    out += (i ? "," : "") + CsvField(CardText(titles[i]));
  }
  out += "\r\n";
  for (const Entry& entry : entries) {
    for (int k = 1; k <= kLinesPerEntry; ++k) {
      out += (k > 1 ? "," : "") + CsvField(CardText(entry[k]));
    }
    out += "\r\n";
  }
  return out;
}

}  // namespace quilto::exchange
