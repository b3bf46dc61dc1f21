// Reading vCard 2.1, 3.0 and 4.0 into address book entries.
#include <algorithm>
#include <optional>
#include <set>

#include "exchange/contacts.h"
#include "exchange/exchange_error.h"
#include "exchange/vcard_syntax.h"

namespace quilto::exchange {

namespace {

using namespace vcard;

constexpr int kNotesFirst = 16;

// Turns the properties of one card into an entry: each part of the card fills its lines and
// hands what does not fit to the notes.
class CardBuilder {
 public:
  void Add(const Property& p) { properties_.push_back(p); }
  Entry Build() const {
    Entry entry;
    std::vector<std::string> notes;
    PutNames(entry);
    PutAddress(entry);
    PutContacts(entry, notes);
    for (int k : {1, 9, 11, 13, 15}) {
      if (const Property* p = First("X-QUILTO-LINE" + std::to_string(k))) entry[k] = Text(*p);
    }
    std::vector<std::string> all_notes;
    for (const Property& p : properties_) {
      if (p.name == "NOTE") {
        for (const std::string& line : Lines(Unescape(Decode(p)))) all_notes.push_back(line);
      }
    }
    all_notes.insert(all_notes.end(), notes.begin(), notes.end());
    for (std::size_t i = 0; i < all_notes.size() && kNotesFirst + i <= kLinesPerEntry; ++i) {
      entry[kNotesFirst + i] = CardLine(all_notes[i]);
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
  static std::string Text(const Property& p) { return CardLine(Unescape(Decode(p))); }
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
    if (const Property* fn = First("FN"); name.empty() && fn) name = Unescape(Decode(*fn));
    std::string org;
    if (const Property* o = First("ORG")) org = JoinNonEmpty(Components(*o, 1, ", "), ", ");
    if (name.empty()) std::swap(name, org);
    entry[1] = CardLine(name);
    entry[2] = CardLine(org);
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
    for (std::size_t i = 0; i < address.size(); ++i) entry[3 + i] = CardLine(address[i]);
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
      entry[10] = CardLine(Unescape(Decode(**second)));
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
      const std::string value = Unescape(Decode(*values[i]));
      if (i < lines.size()) {
        entry[lines[i]] = CardLine(value);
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

  std::vector<Property> properties_;
};

}  // namespace

std::vector<Entry> ReadVcards(const std::string& bytes, const std::string& file_name) {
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
      entries.push_back(card->Build());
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
