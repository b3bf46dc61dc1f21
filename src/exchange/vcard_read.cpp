// Reading vCard 2.1, 3.0 and 4.0 into address book entries.
#include <algorithm>
#include <initializer_list>
#include <set>
#include <string_view>
#include <utility>

#include "base/cp437.h"
#include "exchange/contacts.h"
#include "exchange/exchange_error.h"
#include "exchange/vcard_syntax.h"

namespace quilto::exchange {

namespace {

using namespace vcard;

constexpr int kNotesFirst = 16;
// Lines are read whole at first, and what is longer than the card's 68 columns goes on in the
// notes where there is room.
constexpr std::size_t kWhole = 4096;

// What a card line holds, for the notes and the report of what did not fit.
std::string LineName(int k) {
  switch (k) {
    case 1:
      return "Name";
    case 2:
      return "Company";
    case 8:
    case 10:
      return "Phone";
    case 12:
      return "Fax";
    case 14:
      return "E-mail";
    default:
      return k >= 3 && k <= 7 ? "Address" : "Line " + std::to_string(k);
  }
}

// A text of code page 437 in pieces of at most the card's width, broken after a blank where
// there is one.
std::vector<std::string> Wrapped(std::string text) {
  std::vector<std::string> pieces;
  while (text.size() > kValueWidth) {
    std::size_t cut = text.rfind(' ', kValueWidth);
    if (cut == std::string::npos || cut == 0) cut = kValueWidth;
    std::string piece = text.substr(0, cut);
    while (!piece.empty() && piece.back() == ' ') piece.pop_back();
    pieces.push_back(piece);
    text.erase(0, cut);
    while (!text.empty() && text.front() == ' ') text.erase(0, 1);
  }
  pieces.push_back(text);
  return pieces;
}

// The start of a text for a message.
std::string Quoted(const std::string& cp437) {
  const std::string utf8 = Cp437ToUtf8(cp437.substr(0, 30));
  return "\"" + utf8 + (cp437.size() > 30 ? "...\"" : "\"");
}

// Properties that have no line of their own on the card and go to the notes.
struct NoteProperty {
  std::string_view name;
  std::string_view what;
};
constexpr NoteProperty kNoteProperties[] = {
    {"BDAY", "Birthday"}, {"ANNIVERSARY", "Anniversary"}, {"URL", "Web"},   {"TITLE", "Title"},
    {"ROLE", "Role"},     {"NICKNAME", "Nickname"},       {"IMPP", "Chat"},
};

// Turns the properties of one card into an entry: each part of the card fills its lines and
// hands what does not fit to the notes. The properties are views into the file; one builder
// serves every card of a file.
class CardBuilder {
 public:
  void Clear() { properties_.clear(); }
  void Add(const PropertyView& p) { properties_.push_back(p); }
  // The entry, and in `report` what of the card was shortened or left out. A one-off import puts
  // what has no line of its own into the notes; a sync keeps it on the folder's side, so the
  // card's notes do not fill up with it (lines are only cut there).
  Entry Build(std::vector<std::string>& report, bool one_off) const {
    Entry entry;
    std::vector<std::string> notes;
    PutNames(entry);
    PutAddress(entry);
    PutContacts(entry, notes);
    static constexpr std::pair<int, std::string_view> kFreeLines[] = {
        {1, "X-QUILTO-LINE1"},   {9, "X-QUILTO-LINE9"},   {11, "X-QUILTO-LINE11"},
        {13, "X-QUILTO-LINE13"}, {15, "X-QUILTO-LINE15"},
    };
    for (const auto& [k, name] : kFreeLines) {
      if (const PropertyView* p = First(name)) entry[k] = Text(*p);
    }
    // Until here the lines are UTF-8 and whole.
    // A card without any name is known by its e-mail address or a phone number.
    for (int k : {14, 8, 10, 12}) {
      if (ShowsEmpty(entry[1])) entry[1] = entry[k];
    }
    std::vector<std::string> all_notes;
    for (const PropertyView& p : properties_) {
      if (EqualsUpper(p.name, "NOTE")) {
        const std::size_t first = all_notes.size();
        std::string decoded, unescaped;
        ForEachLine(Unescaped(Decoded(p, decoded), unescaped),
                    [&](std::string line) { all_notes.push_back(std::move(line)); });
        // A note's last line end
        while (all_notes.size() > first && all_notes.back().empty()) all_notes.pop_back();
      }
    }
    for (const NoteProperty& n : kNoteProperties) {
      if (!one_off) break;
      for (const PropertyView& p : properties_) {
        if (EqualsUpper(p.name, n.name))
          all_notes.push_back(std::string(n.what).append(": ").append(Text(p)));
      }
    }
    for (std::string& note : notes) all_notes.push_back(std::move(note));

    // Lines too long for the card are cut there and kept whole in the notes.
    std::vector<std::string> pieces;
    for (std::string& note : all_notes) {
      if (!one_off) {
        ToCardLine(note);
        pieces.push_back(std::move(note));
        continue;
      }
      ToCardLine(note, kWhole);
      if (note.size() <= kValueWidth) {
        pieces.push_back(std::move(note));
        continue;
      }
      for (std::string& piece : Wrapped(std::move(note))) pieces.push_back(std::move(piece));
    }
    std::vector<std::pair<int, std::size_t>> cut;  // line, index of its first note piece
    for (int k = 1; k < kNotesFirst; ++k) {
      std::string& line = entry[k];
      if (line.empty()) continue;
      std::string whole;
      if (IsPlainAscii(line)) {
        // The line cut to the card is the whole line cut again.
        ToCardLine(line, kWhole);
        if (line.size() <= kValueWidth) continue;
        if (one_off) whole = line;
        ToCardLine(line);
      } else {
        whole = CardLine(line, kWhole);
        line = CardLine(line);
      }
      if (whole.size() <= kValueWidth || !one_off) continue;
      cut.emplace_back(k, pieces.size());
      for (std::string& piece : Wrapped(LineName(k) + ": " + whole)) {
        pieces.push_back(std::move(piece));
      }
    }
    const std::size_t room = kLinesPerEntry - kNotesFirst + 1;
    // Notes lines empty inside the notes are kept; those at the end are not worth a word.
    std::size_t kept = pieces.size();
    while (kept > 0 && pieces[kept - 1].empty()) --kept;
    for (const auto& [k, first] : cut) {
      report.push_back("line " + std::to_string(k) + " (" + LineName(k) + ") cut to 68 columns" +
                       (first < room ? ", the whole text is in the notes" : ""));
    }
    if (kept > room) {
      report.push_back(std::to_string(kept - room) + " notes lines left out, from " +
                       Quoted(pieces[room]));
    }
    for (std::size_t i = 0; i < pieces.size() && i < room; ++i) {
      entry[kNotesFirst + i] = std::move(pieces[i]);
    }
    return entry;
  }

 private:
  const PropertyView* First(std::string_view name) const {
    for (const PropertyView& p : properties_) {
      if (EqualsUpper(p.name, name)) return &p;
    }
    return nullptr;
  }
  static std::string Text(const PropertyView& p) {
    std::string decoded, unescaped;
    return std::string(Unescaped(Decoded(p, decoded), unescaped));
  }
  // Calls `line` with each line of `text` (CR dropped).
  template <class Line>
  static void ForEachLine(std::string_view text, Line&& line) {
    std::size_t start = 0;
    for (;;) {
      const std::size_t end = std::min(text.find('\n', start), text.size());
      std::string_view part = text.substr(start, end - start);
      std::string one(part);
      if (part.find('\r') != std::string_view::npos) std::erase(one, '\r');
      line(std::move(one));
      if (end == text.size()) break;
      start = end + 1;
    }
  }
  // The components of a structured value, each unescaped; a component's own list of values
  // (separated by unescaped commas) joined by `glue`.
  static std::vector<std::string> Components(const PropertyView& p, std::size_t count,
                                             std::string_view glue) {
    std::vector<std::string> parts;
    parts.reserve(count);
    std::string decoded;
    ForEachEscapedPart(Decoded(p, decoded), ';', [&](std::string_view component) {
      std::string& joined = parts.emplace_back();
      ForEachEscapedPart(component, ',', [&](std::string_view v) {
        std::string unescaped;
        const std::string_view value = Unescaped(v, unescaped);
        if (value.empty()) return;
        if (!joined.empty()) joined += glue;
        joined += value;
      });
    });
    parts.resize(std::max(count, parts.size()));
    return parts;
  }

  // Line 1 "Family, Given Additional" from N, else FN, else the organisation; line 2 ORG.
  void PutNames(Entry& entry) const {
    std::string name;
    if (const PropertyView* n = First("N")) {
      std::vector<std::string> parts = Components(*n, 5, " ");
      std::string& given = parts[1];
      if (!parts[2].empty()) given += (given.empty() ? "" : " ") + parts[2];
      name = std::move(parts[0]);
      if (!name.empty() && !given.empty()) name += ", ";
      name += given;
    }
    // A name of blanks and tabs is none: the card would show it empty.
    if (const PropertyView* fn = First("FN"); fn && ShowsEmpty(name)) name = Text(*fn);
    std::string org;
    if (const PropertyView* o = First("ORG")) org = JoinNonEmpty(Components(*o, 1, ", "), ", ");
    // The organisation names a card without a name, unless the card's own first line is kept.
    if (ShowsEmpty(name) && !First("X-QUILTO-LINE1")) std::swap(name, org);
    entry[1] = std::move(name);
    entry[2] = std::move(org);
  }

  // Lines 3..7: the label as written, else the parts of the structured address.
  void PutAddress(Entry& entry) const {
    std::vector<std::string> address;
    const PropertyView* adr = First("ADR");
    if (const PropertyView* label = First("LABEL")) {
      address = Lines(Text(*label));
    } else if (adr && !adr->label.empty()) {
      std::string unescaped;
      address = Lines(std::string(Unescaped(adr->label, unescaped)));
    } else if (adr) {
      std::vector<std::string> parts = Components(*adr, 7, ", ");
      address.reserve(parts.size());
      address.push_back(std::move(parts[0]));
      address.push_back(std::move(parts[1]));
      ForEachLine(parts[2], [&](std::string line) { address.push_back(std::move(line)); });
      std::string town = std::move(parts[3]);
      if (!parts[4].empty()) town += (town.empty() ? "" : ", ") + parts[4];
      if (!parts[5].empty()) town += (town.empty() ? "" : " ") + parts[5];
      address.push_back(std::move(town));
      address.push_back(std::move(parts[6]));
      std::erase(address, std::string());
    }
    // Five lines on the card; whatever is left goes on the last one.
    if (address.size() > 5) {
      address[4] = JoinNonEmpty(std::vector<std::string>(address.begin() + 4, address.end()), ", ");
      address.resize(5);
    }
    for (std::size_t i = 0; i < address.size(); ++i) entry[3 + i] = std::move(address[i]);
  }

  // Lines 8 and 10 the phones (the preferred first), 12 the fax, 14 the e-mail address.
  void PutContacts(Entry& entry, std::vector<std::string>& notes) const {
    std::vector<const PropertyView*> phones, faxes, mails;
    for (const PropertyView& p : properties_) {
      if (EqualsUpper(p.name, "TEL")) (HasType(p, "FAX") ? faxes : phones).push_back(&p);
      if (EqualsUpper(p.name, "EMAIL")) mails.push_back(&p);
    }
    std::stable_partition(phones.begin(), phones.end(),
                          [](const PropertyView* p) { return HasType(*p, "PREF"); });
    // This program marks a second phone written without a first, so it keeps its own line.
    const auto second = std::find_if(phones.begin(), phones.end(), [](const PropertyView* p) {
      return HasType(*p, kSecondPhoneType);
    });
    if (second != phones.end()) {
      entry[10] = Text(**second);
      phones.erase(second);
      Place(phones, {8}, "Phone", entry, notes);
    } else {
      Place(phones, {8, 10}, "Phone", entry, notes);
    }
    Place(faxes, {12}, "Fax", entry, notes);
    Place(mails, {14}, "E-mail", entry, notes);
  }

  // The values go to the given lines in order; the rest to the notes as "What (kind): value".
  static void Place(const std::vector<const PropertyView*>& values,
                    std::initializer_list<int> lines, const std::string& what, Entry& entry,
                    std::vector<std::string>& notes) {
    for (std::size_t i = 0; i < values.size(); ++i) {
      std::string value = PlainValue(*values[i]);
      if (i < lines.size()) {
        entry[lines.begin()[i]] = std::move(value);
        continue;
      }
      std::vector<std::string> kinds;
      for (const std::string& t : Types(*values[i])) {
        if (t != "VOICE" && t != "PREF" && t != "INTERNET" && t != "FAX" && t != kSecondPhoneType) {
          kinds.push_back(t);
        }
      }
      std::string kind = JoinNonEmpty(kinds, " ");
      for (char& c : kind) c = static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
      notes.push_back(what + (kind.empty() ? "" : " (" + kind + ")") + ": " + value);
    }
  }

  // A vCard 4.0 phone is often a URI ("tel:+33 1 23"): the card line holds the number.
  static std::string PlainValue(const PropertyView& p) {
    std::string value = Text(p);
    if (EqualsUpper(p.name, "TEL") && EqualsUpper(std::string_view(value).substr(0, 4), "TEL:")) {
      value.erase(0, 4);
    }
    return value;
  }

  std::vector<PropertyView> properties_;
};

}  // namespace

std::vector<Entry> ReadVcards(const std::string& bytes, const std::string& file_name,
                              std::vector<std::string>* notices) {
  std::vector<Entry> entries;
  CardBuilder card;
  bool in_card = false;
  int card_line = 0;
  LogicalLines lines(bytes);
  for (LineView line; lines.Next(line);) {
    if (line.text.find_first_not_of(" \t") == std::string_view::npos) continue;
    const PropertyView p = ParsePropertyView(line, file_name);
    if (EqualsUpper(p.name, "BEGIN")) {
      if (!EqualsUpper(p.value, "VCARD")) {
        throw ExchangeError(file_name, line.number,
                            "is not a vCard: BEGIN:" + std::string(p.value));
      }
      if (in_card) throw ExchangeError(file_name, line.number, "starts a card inside another card");
      card.Clear();
      in_card = true;
      card_line = line.number;
    } else if (!in_card) {
      throw ExchangeError(file_name, line.number, "is not a vCard: text outside BEGIN:VCARD");
    } else if (EqualsUpper(p.name, "END")) {
      if (!EqualsUpper(p.value, "VCARD")) {
        throw ExchangeError(file_name, line.number, "ends something that is not a card");
      }
      std::vector<std::string> report;
      entries.push_back(card.Build(report, notices != nullptr));
      if (notices != nullptr && !report.empty()) {
        std::string notice = "card " + std::to_string(entries.size()) + " (" +
                             Cp437ToUtf8(entries.back()[1]) + "): ";
        for (std::size_t i = 0; i < report.size(); ++i) notice += (i ? "; " : "") + report[i];
        notices->push_back(notice);
      }
      in_card = false;
    } else if (EqualsUpper(p.name, "VERSION")) {
      if (!EqualsUpper(p.value, "2.1") && !EqualsUpper(p.value, "3.0") &&
          !EqualsUpper(p.value, "4.0")) {
        throw ExchangeError(file_name, line.number,
                            "has vCard version " + std::string(p.value) + ", not 2.1, 3.0 or 4.0");
      }
    } else if (!EqualsUpper(p.encoding, "BASE64") && !EqualsUpper(p.encoding, "B")) {
      card.Add(p);
    }
  }
  if (in_card) throw ExchangeError(file_name, card_line, "starts a card that never ends");
  if (entries.empty()) throw ExchangeError(file_name, 1, "is not a vCard: no BEGIN:VCARD");
  return entries;
}

}  // namespace quilto::exchange
