// Reading vCard 2.1, 3.0 and 4.0 into address book entries.
#include <algorithm>
#include <optional>
#include <set>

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
  const char* name;
  const char* what;
};
constexpr NoteProperty kNoteProperties[] = {
    {"BDAY", "Birthday"}, {"ANNIVERSARY", "Anniversary"}, {"URL", "Web"},   {"TITLE", "Title"},
    {"ROLE", "Role"},     {"NICKNAME", "Nickname"},       {"IMPP", "Chat"},
};

// Turns the properties of one card into an entry: each part of the card fills its lines and
// hands what does not fit to the notes.
class CardBuilder {
 public:
  void Add(const Property& p) { properties_.push_back(p); }
  // The entry, and in `report` what of the card was shortened or left out. A one-off import puts
  // what has no line of its own into the notes; a sync keeps it on the folder's side, so the
  // card's notes do not fill up with it (lines are only cut there).
  Entry Build(std::vector<std::string>& report, bool one_off) const {
    Entry entry;
    std::vector<std::string> notes;
    PutNames(entry);
    PutAddress(entry);
    PutContacts(entry, notes);
    for (int k : {1, 9, 11, 13, 15}) {
      if (const Property* p = First("X-QUILTO-LINE" + std::to_string(k))) entry[k] = Text(*p);
    }
    // Until here the lines are UTF-8 and whole.
    // A card without any name is known by its e-mail address or a phone number.
    for (int k : {14, 8, 10, 12}) {
      if (CardLine(entry[1]).empty()) entry[1] = entry[k];
    }
    std::vector<std::string> all_notes;
    for (const Property& p : properties_) {
      if (p.name == "NOTE") {
        std::vector<std::string> lines = Lines(Unescape(Decode(p)));
        while (!lines.empty() && lines.back().empty()) lines.pop_back();  // a note's last line end
        all_notes.insert(all_notes.end(), lines.begin(), lines.end());
      }
    }
    for (const NoteProperty& n : kNoteProperties) {
      if (!one_off) break;
      for (const Property& p : properties_) {
        if (p.name == n.name) all_notes.push_back(std::string(n.what) + ": " + Unescape(Decode(p)));
      }
    }
    all_notes.insert(all_notes.end(), notes.begin(), notes.end());

    // Lines too long for the card are cut there and kept whole in the notes.
    std::vector<std::string> pieces;
    for (const std::string& note : all_notes) {
      if (!one_off) {
        pieces.push_back(CardLine(note));
        continue;
      }
      for (std::string& piece : Wrapped(CardLine(note, kWhole))) pieces.push_back(piece);
    }
    std::vector<std::pair<int, std::size_t>> cut;  // line, index of its first note piece
    for (int k = 1; k < kNotesFirst; ++k) {
      const std::string whole = CardLine(entry[k], kWhole);
      entry[k] = CardLine(entry[k]);
      if (whole.size() <= kValueWidth || !one_off) continue;
      cut.emplace_back(k, pieces.size());
      for (std::string& piece : Wrapped(LineName(k) + ": " + whole)) pieces.push_back(piece);
    }
    const std::size_t room = kLinesPerEntry - kNotesFirst + 1;
    for (std::size_t i = 0; i < pieces.size() && i < room; ++i) entry[kNotesFirst + i] = pieces[i];
    // Notes lines empty inside the notes are kept; those at the end are not worth a word.
    while (!pieces.empty() && pieces.back().empty()) pieces.pop_back();
    for (const auto& [k, first] : cut) {
      report.push_back("line " + std::to_string(k) + " (" + LineName(k) + ") cut to 68 columns" +
                       (first < room ? ", the whole text is in the notes" : ""));
    }
    if (pieces.size() > room) {
      report.push_back(std::to_string(pieces.size() - room) + " notes lines left out, from " +
                       Quoted(pieces[room]));
    }
    return entry;
  }

 private:
  const Property* First(const std::string& name) const {
    for (const Property& p : properties_) {
      if (p.name == name) return &p;
    }
    return nullptr;
  }
  static std::string Text(const Property& p) { return Unescape(Decode(p)); }
  // The components of a structured value, each unescaped; a component's own list of values
  // (separated by unescaped commas) joined by `glue`.
  static std::vector<std::string> Components(const Property& p, std::size_t count,
                                             const std::string& glue) {
    std::vector<std::string> parts;
    for (const std::string& component : SplitEscaped(Decode(p), ';')) {
      std::vector<std::string> values;
      for (const std::string& v : SplitEscaped(component, ',')) values.push_back(Unescape(v));
      parts.push_back(JoinNonEmpty(values, glue));
    }
    parts.resize(std::max(count, parts.size()));
    return parts;
  }

  // Line 1 "Family, Given Additional" from N, else FN, else the organisation; line 2 ORG.
  void PutNames(Entry& entry) const {
    std::string name;
    if (const Property* n = First("N")) {
      const std::vector<std::string> parts = Components(*n, 5, " ");
      const std::string given = JoinNonEmpty({parts[1], parts[2]}, " ");
      name = parts[0].empty() || given.empty() ? parts[0] + given : parts[0] + ", " + given;
    }
    // A name of blanks and tabs is none: the card would show it empty.
    const auto none = [](const std::string& text) { return CardLine(text).empty(); };
    if (const Property* fn = First("FN"); none(name) && fn) name = Unescape(Decode(*fn));
    std::string org;
    if (const Property* o = First("ORG")) org = JoinNonEmpty(Components(*o, 1, ", "), ", ");
    // The organisation names a card without a name, unless the card's own first line is kept.
    if (none(name) && !First("X-QUILTO-LINE1")) std::swap(name, org);
    entry[1] = name;
    entry[2] = org;
  }

  // Lines 3..7: the label as written, else the parts of the structured address.
  void PutAddress(Entry& entry) const {
    std::vector<std::string> address;
    const Property* adr = First("ADR");
    if (const Property* label = First("LABEL")) {
      address = Lines(Unescape(Decode(*label)));
    } else if (adr && !adr->label.empty()) {
      address = Lines(Unescape(adr->label));
    } else if (adr) {
      const std::vector<std::string> parts = Components(*adr, 7, ", ");
      address = {parts[0], parts[1]};
      for (const std::string& line : Lines(parts[2])) address.push_back(line);
      std::string town = parts[3];
      if (!parts[4].empty()) town += (town.empty() ? "" : ", ") + parts[4];
      if (!parts[5].empty()) town += (town.empty() ? "" : " ") + parts[5];
      address.push_back(town);
      address.push_back(parts[6]);
      address.erase(std::remove(address.begin(), address.end(), std::string()), address.end());
    }
    // Five lines on the card; whatever is left goes on the last one.
    if (address.size() > 5) {
      address[4] = JoinNonEmpty(std::vector<std::string>(address.begin() + 4, address.end()), ", ");
      address.resize(5);
    }
    for (std::size_t i = 0; i < address.size(); ++i) entry[3 + i] = address[i];
  }

  // Lines 8 and 10 the phones (the preferred first), 12 the fax, 14 the e-mail address.
  void PutContacts(Entry& entry, std::vector<std::string>& notes) const {
    std::vector<const Property*> phones, faxes, mails;
    for (const Property& p : properties_) {
      if (p.name == "TEL") (p.types.count("FAX") ? faxes : phones).push_back(&p);
      if (p.name == "EMAIL") mails.push_back(&p);
    }
    std::stable_partition(phones.begin(), phones.end(),
                          [](const Property* p) { return p->types.count("PREF") > 0; });
    // This program marks a second phone written without a first, so it keeps its own line.
    const auto second = std::find_if(phones.begin(), phones.end(), [](const Property* p) {
      return p->types.count(kSecondPhoneType) > 0;
    });
    if (second != phones.end()) {
      entry[10] = Unescape(Decode(**second));
      phones.erase(second);
      Place(phones, {8}, "Phone", entry, notes);
    } else {
      Place(phones, {8, 10}, "Phone", entry, notes);
    }
    Place(faxes, {12}, "Fax", entry, notes);
    Place(mails, {14}, "E-mail", entry, notes);
  }

  // The values go to the given lines in order; the rest to the notes as "What (kind): value".
  static void Place(const std::vector<const Property*>& values, std::vector<int> lines,
                    const std::string& what, Entry& entry, std::vector<std::string>& notes) {
    for (std::size_t i = 0; i < values.size(); ++i) {
      const std::string value = PlainValue(*values[i]);
      if (i < lines.size()) {
        entry[lines[i]] = value;
        continue;
      }
      std::vector<std::string> kinds;
      for (const std::string& t : values[i]->types) {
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
  static std::string PlainValue(const Property& p) {
    std::string value = Unescape(Decode(p));
    if (p.name == "TEL" && Upper(value.substr(0, 4)) == "TEL:") value.erase(0, 4);
    return value;
  }

  std::vector<Property> properties_;
};

}  // namespace

std::vector<Entry> ReadVcards(const std::string& bytes, const std::string& file_name,
                              std::vector<std::string>* notices) {
  std::vector<Entry> entries;
  std::optional<CardBuilder> card;
  int card_line = 0;
  for (const PhysicalLine& line : Unfold(SplitLines(bytes))) {
    if (line.text.find_first_not_of(" \t") == std::string::npos) continue;
    const Property p = ParseProperty(line, file_name);
    const std::string value = Upper(p.value);
    if (p.name == "BEGIN") {
      if (value != "VCARD")
        throw ExchangeError(file_name, line.number, "is not a vCard: BEGIN:" + p.value);
      if (card) throw ExchangeError(file_name, line.number, "starts a card inside another card");
      card.emplace();
      card_line = line.number;
    } else if (!card) {
      throw ExchangeError(file_name, line.number, "is not a vCard: text outside BEGIN:VCARD");
    } else if (p.name == "END") {
      if (value != "VCARD")
        throw ExchangeError(file_name, line.number, "ends something that is not a card");
      std::vector<std::string> report;
      entries.push_back(card->Build(report, notices != nullptr));
      if (notices != nullptr && !report.empty()) {
        std::string notice = "card " + std::to_string(entries.size()) + " (" +
                             Cp437ToUtf8(entries.back()[1]) + "): ";
        for (std::size_t i = 0; i < report.size(); ++i) notice += (i ? "; " : "") + report[i];
        notices->push_back(notice);
      }
      card.reset();
    } else if (p.name == "VERSION") {
      if (value != "2.1" && value != "3.0" && value != "4.0") {
        throw ExchangeError(file_name, line.number,
                            "has vCard version " + p.value + ", not 2.1, 3.0 or 4.0");
      }
    } else if (p.encoding != "BASE64" && p.encoding != "B") {
      card->Add(p);
    }
  }
  if (card) throw ExchangeError(file_name, card_line, "starts a card that never ends");
  if (entries.empty()) throw ExchangeError(file_name, 1, "is not a vCard: no BEGIN:VCARD");
  return entries;
}

}  // namespace quilto::exchange
