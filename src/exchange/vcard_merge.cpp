// Writing a user's edit of one entry back into the vCard it came from, property by property.
#include <algorithm>
#include <cstdlib>
#include <map>
#include <optional>

#include "base/cp437.h"
#include "exchange/contacts.h"
#include "exchange/vcard_syntax.h"

namespace quilto::exchange {

namespace {

using namespace vcard;

constexpr int kNotesFirst = 16;

// Which card lines a property fills: the group is named by its first line (1 name, 2 ORG,
// 3 address, 8 and 10 phones, 12 fax, 14 e-mail, 9/11/13/15 free lines, 16 notes); 0 for a
// property the book has no line for (it is never rewritten).
std::vector<int> Groups(const std::vector<Property>& properties) {
  std::vector<int> group(properties.size(), 0);
  std::vector<std::size_t> phones;
  bool fax = false, mail = false;
  for (std::size_t i = 0; i < properties.size(); ++i) {
    const Property& p = properties[i];
    if (p.name == "N" || p.name == "FN") group[i] = 1;
    if (p.name == "ORG") group[i] = 2;
    if (p.name == "ADR" || p.name == "LABEL") group[i] = 3;
    if (p.name == "NOTE") group[i] = kNotesFirst;
    if (p.name.rfind("X-QUILTO-LINE", 0) == 0) group[i] = std::atoi(p.name.c_str() + 13);
    if (p.name == "TEL" && p.types.count("FAX") && !fax) {
      group[i] = 12;
      fax = true;
    } else if (p.name == "TEL" && !p.types.count("FAX")) {
      phones.push_back(i);
    }
    if (p.name == "EMAIL" && !mail) {
      group[i] = 14;
      mail = true;
    }
  }
  // The preferred phone is the first line, as the reader puts it.
  std::stable_partition(phones.begin(), phones.end(),
                        [&](std::size_t i) { return properties[i].types.count("PREF") > 0; });
  if (!phones.empty()) group[phones[0]] = 8;
  if (phones.size() > 1) group[phones[1]] = 10;
  return group;
}

int LastLineOf(int group) {
  switch (group) {
    case 3:
      return 7;
    case kNotesFirst:
      return kLinesPerEntry;
    default:
      return group;
  }
}

bool GroupChanged(int group, const Entry& before, const Entry& after) {
  for (int k = group; k <= LastLineOf(group); ++k) {
    if (before[k] != after[k]) return true;
  }
  return false;
}

struct Card {
  std::vector<PhysicalLine> lines;  // logical lines between BEGIN and END
  std::vector<Property> properties;
};

Card Parse(const std::string& bytes) {
  Card card;
  LogicalLines lines(bytes);
  for (LineView view; lines.Next(view);) {
    if (view.text.find_first_not_of(" \t") == std::string_view::npos) continue;
    PhysicalLine line{std::string(view.text), view.number};
    Property p = ParseProperty(line, "card");
    if (p.name == "BEGIN" || p.name == "END") continue;
    card.lines.push_back(std::move(line));
    card.properties.push_back(std::move(p));
  }
  return card;
}

std::string EscapeNote(const std::string& utf8) {
  std::string out;
  for (char c : utf8) {
    if (c == '\\' || c == ';' || c == ',') out += '\\';
    out += c == '\n' ? std::string("\\n") : std::string(1, c);
  }
  return out;
}

// The NOTE for the notes lines of `after`: a line the user left as it was keeps the card's own
// text (which may be longer or hold letters the book cannot show); lines that came from
// phones or addresses beyond the card's lines are left to those properties.
std::string NoteLine(const Card& card, const Entry& before, const Entry& after) {
  std::vector<std::string> original;
  for (const Property& p : card.properties) {
    if (p.name == "NOTE") {
      for (const std::string& line : Lines(Unescape(Decode(p)))) original.push_back(line);
    }
  }
  const int from_note = static_cast<int>(std::min<std::size_t>(original.size(), 6));
  std::vector<std::string> others;  // shown notes lines that other properties gave
  for (int k = kNotesFirst + from_note; k <= kLinesPerEntry; ++k) {
    if (!before[k].empty()) others.push_back(before[k]);
  }
  std::vector<std::string> lines;
  std::size_t next_original = 0;
  for (int k = kNotesFirst; k <= kLinesPerEntry; ++k) {
    const std::string& line = after[k];
    const auto other = std::find(others.begin(), others.end(), line);
    if (!line.empty() && other != others.end()) {
      others.erase(other);
      continue;
    }
    std::optional<std::string> kept;
    for (std::size_t i = next_original; i < original.size(); ++i) {
      if (CardLine(original[i]) == line) {
        kept = original[i];
        next_original = i + 1;
        break;
      }
    }
    lines.push_back(kept ? *kept : Cp437ToUtf8(line));
  }
  while (!lines.empty() && lines.back().empty()) lines.pop_back();
  // Note lines past the sixth were never shown: they stay.
  for (std::size_t i = 6; i < original.size(); ++i) lines.push_back(original[i]);
  std::string text;
  for (std::size_t i = 0; i < lines.size(); ++i) text += (i ? "\n" : "") + lines[i];
  return text.empty() ? std::string() : "NOTE:" + EscapeNote(text);
}

}  // namespace

std::string UidOfCard(const std::string& card_bytes) {
  LogicalLines lines(card_bytes);
  for (LineView line; lines.Next(line);) {
    if (!EqualsUpper(line.text.substr(0, 3), "UID")) continue;
    const PropertyView p = ParsePropertyView(line, "card");
    std::string decoded, unescaped;
    if (EqualsUpper(p.name, "UID")) return std::string(Unescaped(Decoded(p, decoded), unescaped));
  }
  return std::string();
}

std::string MergeCard(const std::string& card_bytes, const Entry& before, const Entry& after,
                      const std::string& uid) {
  const Card card = Parse(card_bytes);
  const Card fresh = Parse(WriteVcard(after, uid));
  const std::vector<int> groups = Groups(card.properties);
  const std::vector<int> fresh_groups = Groups(fresh.properties);

  // The new text of each changed group, from a card written afresh for `after`.
  std::map<int, std::vector<std::string>> replacement;
  for (int group : {1, 2, 3, 8, 9, 10, 11, 12, 13, 14, 15, kNotesFirst}) {
    if (!GroupChanged(group, before, after)) continue;
    std::vector<std::string>& lines = replacement[group];
    if (group == kNotesFirst) {
      const std::string note = NoteLine(card, before, after);
      if (!note.empty()) lines.push_back(note);
      continue;
    }
    for (std::size_t i = 0; i < fresh.properties.size(); ++i) {
      if (fresh_groups[i] == group) lines.push_back(fresh.lines[i].text);
    }
  }

  std::string out = "BEGIN:VCARD\r\n";
  bool has_uid = false;
  for (std::size_t i = 0; i < card.properties.size(); ++i) {
    has_uid = has_uid || card.properties[i].name == "UID";
    const auto it = replacement.find(groups[i]);
    if (groups[i] == 0 || it == replacement.end()) {
      out += FoldLine(card.lines[i].text);
      continue;
    }
    // The group's new lines take the place of its first property; the rest of it goes.
    for (const std::string& line : it->second) out += FoldLine(line);
    replacement.erase(it);
  }
  for (const auto& [group, lines] : replacement) {
    for (const std::string& line : lines) out += FoldLine(line);
  }
  if (!has_uid) out += FoldLine("UID:" + uid);
  return out + "END:VCARD\r\n";
}

}  // namespace quilto::exchange
