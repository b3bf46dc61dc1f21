// The calendar sync: the folder's items laid out in Quilto's slots, compared with what the last
// sync laid out (the state) on both sides. Order of writing: the folder, then Quilto's files,
// then the state, so a sync cut short leaves both sides readable and the next one pairs equal
// text instead of copying it.
#include "exchange/ics/calendar_sync.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <memory>
#include <optional>
#include <set>

#include "base/cp437.h"
#include "exchange/contacts_sync.h"
#include "exchange/exchange_error.h"
#include "exchange/ics/calendar_item.h"
#include "exchange/ics/ical_event.h"
#include "exchange/sync_state.h"
#include "exchange/vcard_syntax.h"
#include "exchange/vdir.h"

namespace quilto::exchange {

namespace {

constexpr int kWindowDays = 365;  // the window of occurrences: 12 months back and ahead
constexpr char kPlacementMark = '\x01';

struct Placement {
  Slot slot;
  std::string id;                     // RECURRENCE-ID of the occurrence, "" for a single event
  std::string prefix;                 // "10:30 " before the first line, or ""
  std::vector<std::string> lines;     // the whole text in code page 437 (empty lines dropped)
  std::vector<int> source;            // lines[i] is original[source[i]]
  std::vector<std::string> original;  // UTF-8 lines of the occurrence
  std::vector<std::string> shown;     // what the slot showed or shows of it
};

struct Item {
  VdirEntry file;
  bool repeats = false;
  bool parsed = false;
  std::string bytes;
  std::vector<Placement> placements;
};

std::string Trim(const std::string& text) {
  const auto first = text.find_first_not_of(' ');
  if (first == std::string::npos) return std::string();
  const auto last = text.find_last_not_of(' ');
  return text.substr(first, last - first + 1);
}

// The lines of a placement as its slot shows them: each cut to the slot's columns, but for a
// line the slot holds whole (`whole`: Quilto's text there), typed on across the border of a
// month cell, which stays as typed.
std::vector<std::string> Fits(const std::vector<std::string>& lines, int columns,
                              const std::vector<std::string>* whole) {
  std::vector<std::string> out;
  for (const std::string& line : lines) {
    std::string cut = Trim(line.substr(0, columns));
    if (whole && static_cast<int>(line.size()) > columns) {
      const std::string full = Trim(line);
      if (std::find(whole->begin(), whole->end(), full) != whole->end()) cut = full;
    }
    if (!cut.empty()) out.push_back(cut);
  }
  return out;
}

// The state keeps, per item, each placement as a mark line followed by the lines shown.
std::vector<std::string> Encode(const Item& item) {
  std::vector<std::string> out;
  for (const Placement& p : item.placements) {
    out.push_back(std::string(1, kPlacementMark) + std::to_string(p.slot.day) + " " +
                  std::to_string(p.slot.row) + " " + (item.repeats ? "1" : "0") + " " + p.id);
    out.insert(out.end(), p.shown.begin(), p.shown.end());
  }
  return out;
}

Item Decode(const SyncRecord& record) {
  Item item;
  item.file = record.file;
  for (const std::string& line : record.shown) {
    if (!line.empty() && line[0] == kPlacementMark) {
      Placement p;
      int repeats = 0;
      char id[128] = "";
      std::sscanf(line.c_str() + 1, "%d %d %d %127s", &p.slot.day, &p.slot.row, &repeats, id);
      p.id = id;
      item.repeats = repeats != 0;
      item.placements.push_back(std::move(p));
    } else if (!item.placements.empty()) {
      // Only what was shown is known without reading the file again.
      item.placements.back().shown.push_back(line);
      item.placements.back().lines.push_back(line);
    }
  }
  return item;
}

// An edit script between two lists of lines: 'k'eep old[i] as new[j], 'd'elete old[i],
// 'i'nsert new[j]; in order.
struct Step {
  char kind;
  int old_index;
  int new_index;
};
std::vector<Step> Diff(const std::vector<std::string>& a, const std::vector<std::string>& b) {
  const int n = static_cast<int>(a.size());
  const int m = static_cast<int>(b.size());
  std::vector<std::vector<int>> lcs(n + 1, std::vector<int>(m + 1, 0));
  for (int i = n - 1; i >= 0; --i) {
    for (int j = m - 1; j >= 0; --j) {
      lcs[i][j] = a[i] == b[j] ? lcs[i + 1][j + 1] + 1 : std::max(lcs[i + 1][j], lcs[i][j + 1]);
    }
  }
  std::vector<Step> steps;
  int i = 0, j = 0;
  while (i < n || j < m) {
    if (i < n && j < m && a[i] == b[j]) {
      steps.push_back({'k', i++, j++});
    } else if (j < m && (i == n || lcs[i][j + 1] >= lcs[i + 1][j])) {
      steps.push_back({'i', -1, j++});
    } else {
      steps.push_back({'d', i++, -1});
    }
  }
  return steps;
}

// The text an occurrence gives Quilto: the summary (after the minutes of a start that is not
// on the hour) and the description, in code page 437, blank lines dropped.
void Show(Placement& p, const std::vector<std::string>& utf8, int minute, int hour) {
  p.original = utf8;
  if (minute != 0) {
    char text[8];
    std::snprintf(text, sizeof text, "%d:%02d ", hour, minute);
    p.prefix = text;
  }
  for (std::size_t k = 0; k < utf8.size(); ++k) {
    std::string line = Trim(vcard::CardLine(utf8[k]));
    if (k == 0) line = Trim(p.prefix + line);
    if (line.empty()) continue;
    p.lines.push_back(line);
    p.source.push_back(static_cast<int>(k));
  }
}

// The occurrence's UTF-8 lines after the user changed the shown lines `before` into `after`:
// lines left as they were keep their own text (longer than the slot, letters outside code
// page 437), lines never shown stay, changed and new lines are taken as typed.
std::vector<std::string> Apply(const Placement& p, const std::vector<std::string>& before,
                               const std::vector<std::string>& after) {
  std::vector<std::string> out;
  std::size_t next = 0;  // the next original line not yet written or dropped
  const auto up_to = [&](int k) {
    for (; next < static_cast<std::size_t>(k) && next < p.original.size(); ++next) {
      out.push_back(p.original[next]);
    }
  };
  for (const Step& s : Diff(before, after)) {
    if (s.kind == 'i') {
      std::string line = after[s.new_index];
      if (out.empty() && !p.prefix.empty() && line.rfind(Trim(p.prefix), 0) == 0) {
        line = Trim(line.substr(Trim(p.prefix).size()));
      }
      out.push_back(Cp437ToUtf8(line));
      continue;
    }
    const int k = s.old_index < static_cast<int>(p.source.size()) ? p.source[s.old_index]
                                                                  : static_cast<int>(next);
    up_to(k);
    if (s.kind == 'k' && next < p.original.size()) out.push_back(p.original[next]);
    next = std::max(next, static_cast<std::size_t>(k) + 1);
  }
  up_to(static_cast<int>(p.original.size()));
  while (!out.empty() && Trim(out.back()).empty()) out.pop_back();
  return out;
}

bool LooksEmptied(std::size_t known, std::size_t lost) {
  return lost > 0 && (lost == known || (known >= 4 && lost * 2 > known));
}

// The folder's files as the state records them. Not a new listing: a file another program
// changed while this sync ran then differs from it, and the next sync reads it.
std::string RecordedFiles(const SyncState& state) {
  std::vector<VdirEntry> files;
  files.reserve(state.items.size());
  for (const auto& [uid, record] : state.items) files.push_back(record.file);
  return ListingFingerprint(files);
}

class Syncer {
 public:
  Syncer(const CalendarSync& sync, CalendarData& data, std::ostream& out, std::ostream& err)
      : sync_(sync), data_(data), out_(out), err_(err), vdir_(sync.folder, ".ics") {
    from_ = AddDays(sync.today, -kWindowDays);
    to_ = AddDays(sync.today, kWindowDays);
  }

  int Run();

 private:
  bool InWindow(const Slot& s) const {
    return s.day < 0 || (s.day >= DayNumber(from_) && s.day <= DayNumber(to_));
  }
  // Reads and lays out one file; false (and a message) when it cannot be read.
  bool Load(const VdirEntry& file, std::string& uid, Item& item);
  void LayOut(Item& item, const CalendarItem& parsed);
  // Fits the items' placements into their slots, in UID order; returns each slot's text. A
  // line Quilto shows whole in `now` is shown whole.
  SlotTexts Fit(std::map<std::string, Item>& items, const SlotTexts& now) const;
  // The untraced slot a cleared placement's text went to unchanged, taken out of `untraced`.
  std::optional<Slot> MovedTo(const Item& item, const Placement& p, SlotTexts& untraced) const;
  // A file of Quilto's making added to the folder as item `uid`.
  void AddItem(const std::string& uid, const std::string& bytes);
  std::string NewUid(const std::string& wanted);
  // Quilto's files as they are, and the day the window was laid around: "" when unknown.
  std::string OwnFiles() const {
    const std::string fingerprint = data_.Fingerprint();
    return fingerprint.empty() ? fingerprint : fingerprint + "@" + CompactDate(sync_.today);
  }
  void NewItem(const Slot& slot, const std::vector<std::string>& lines);

  const CalendarSync& sync_;
  CalendarData& data_;
  std::ostream& out_;
  std::ostream& err_;
  Vdir vdir_;
  Date from_, to_;
  std::set<std::string> uids_in_use_;
  std::vector<VdirEntry> taken_;
  std::map<std::string, Item> final_;  // the items after this sync, by UID
  int to_quilto_ = 0, to_folder_ = 0, deleted_ = 0, conflicts_ = 0;
};

void Syncer::LayOut(Item& item, const CalendarItem& parsed) {
  item.repeats = parsed.repeats;
  int schedule_row = 0;
  // The weekly schedule's own items go back to the schedule, never into the planner.
  if (const int weekday = WeeklyEventWeekday(parsed.uid, schedule_row)) {
    // Edited and cleared as a whole from the schedule.
    item.repeats = false;
    if (parsed.occurrences.empty()) return;
    const Occurrence& o = parsed.occurrences.front();
    Placement p;
    p.slot = Slot{-weekday, schedule_row};
    Show(p, o.lines, o.minute, o.hour);
    item.placements.push_back(std::move(p));
    return;
  }
  std::set<std::string> reported;
  for (const Occurrence& o : parsed.occurrences) {
    Placement p;
    p.slot.day = DayNumber(o.date);
    p.id = o.recurrence_id;
    if (o.hour >= 0) {
      p.slot.row = data_.RowOfHour(o.hour);
      if (p.slot.row == 0) {
        // Not a deletion: it simply has no place here.
        if (reported.insert(parsed.uid).second) {
          err_ << "quilto: " << sync_.folder << ": \"" << (o.lines.empty() ? "" : o.lines[0])
               << "\" at " << o.hour << ":" << (o.minute < 10 ? "0" : "") << o.minute
               << " is outside the planner's hours; left out\n";
        }
        continue;
      }
    }
    Show(p, o.lines, o.minute, o.hour);
    item.placements.push_back(std::move(p));
  }
}

bool Syncer::Load(const VdirEntry& file, std::string& uid, Item& item) {
  const std::string path = sync_.folder + "/" + file.name;
  try {
    item.file = file;
    item.bytes = vdir_.Read(file.name);
    item.parsed = true;
    const CalendarItem parsed = ParseCalendarItem(item.bytes, path, from_, to_);
    uid = parsed.uid;
    LayOut(item, parsed);
    return true;
  } catch (const ExchangeError& e) {
    err_ << "quilto: " << e.Message() << " (skipped)\n";
    return false;
  }
}

SlotTexts Syncer::Fit(std::map<std::string, Item>& items, const SlotTexts& now) const {
  SlotTexts slots;
  for (auto& [uid, item] : items) {
    for (Placement& p : item.placements) {
      if (!InWindow(p.slot)) continue;
      std::vector<std::string>& text = slots[p.slot];
      const auto whole = now.find(p.slot);
      const std::vector<std::string> fits =
          Fits(p.lines, data_.Columns(p.slot), whole == now.end() ? nullptr : &whole->second);
      const int room = data_.Lines(p.slot);
      p.shown.clear();
      for (const std::string& line : fits) {
        if (static_cast<int>(text.size()) >= room) break;
        p.shown.push_back(line);
        text.push_back(line);
      }
    }
  }
  return slots;
}

std::optional<Slot> Syncer::MovedTo(const Item& item, const Placement& p,
                                    SlotTexts& untraced) const {
  if (p.shown.empty() || p.slot.day < 0) return std::nullopt;
  // A month note moves as a whole event, from one day to another: an occurrence of a series,
  // or an event that shows on one day only (one on several days loses days instead).
  if (p.slot.row == 0 && !item.repeats && item.placements.size() != 1) return std::nullopt;
  for (auto& [slot, lines] : untraced) {
    if (slot == p.slot || slot.day < 0) continue;
    if (p.slot.row == 0 ? slot.row != 0 : slot.row == 0 || slot.day != p.slot.day) continue;
    std::vector<std::vector<std::string>> wanted{p.shown};
    if (slot.row != 0) {
      // The row must stand for an hour that lays the event out in that row again.
      const int hour = data_.HourOfRow(slot.row);
      if (hour < 0 || data_.RowOfHour(hour) != slot.row) continue;
      // Minutes before the text ("10:30 Call") may have been changed to the new hour.
      const std::string& first = p.shown.front();
      const auto colon = first.find_first_not_of("0123456789");
      if (colon >= 1 && colon <= 2 && first.size() > colon + 3 && first[colon] == ':' &&
          std::isdigit(static_cast<unsigned char>(first[colon + 1])) &&
          std::isdigit(static_cast<unsigned char>(first[colon + 2])) && first[colon + 3] == ' ') {
        wanted.push_back(p.shown);
        wanted.back().front() = std::to_string(hour) + first.substr(colon);
      }
    }
    for (const std::vector<std::string>& want : wanted) {
      const auto at = std::search(lines.begin(), lines.end(), want.begin(), want.end());
      if (at == lines.end()) continue;
      lines.erase(at, at + static_cast<std::ptrdiff_t>(want.size()));
      return slot;
    }
  }
  return std::nullopt;
}

void Syncer::AddItem(const std::string& uid, const std::string& bytes) {
  Item item;
  item.file = vdir_.Write(vdir_.NameFor(uid, taken_), bytes);
  taken_.push_back(item.file);
  LayOut(item, ParseCalendarItem(bytes, sync_.folder + "/" + item.file.name, from_, to_));
  final_[uid] = std::move(item);
  ++to_folder_;
}

std::string Syncer::NewUid(const std::string& wanted) {
  std::string uid = wanted;
  const std::string stem = wanted.substr(0, wanted.find('@'));
  for (int n = 2; uids_in_use_.count(uid); ++n) uid = stem + "-" + std::to_string(n) + "@quilto";
  uids_in_use_.insert(uid);
  return uid;
}

// Text of Quilto's own goes out as a new item: an all-day event for the month notes, a one-hour
// event for a planner row, with the UID the export gives it.
void Syncer::NewItem(const Slot& slot, const std::vector<std::string>& lines) {
  const int hour = slot.row == 0 ? -1 : data_.HourOfRow(slot.row);
  std::vector<std::string> utf8;
  for (const std::string& line : lines) utf8.push_back(Cp437ToUtf8(line));
  std::string uid, bytes;
  if (slot.day < 0) {
    uid = NewUid(WeeklyEventUid(-slot.day, slot.row));
    bytes = NewWeeklyItem(uid, -slot.day, std::max(hour, 0), utf8, sync_.now);
  } else {
    const Date date = DateOfDayNumber(slot.day);
    uid = NewUid(slot.row == 0 ? DayEventUid(date) : HourEventUid(date, slot.row));
    bytes = NewCalendarItem(uid, date, hour, utf8, sync_.now);
  }
  const std::string name = vdir_.NameFor(uid, taken_);
  Item item;
  item.file = vdir_.Write(name, bytes);
  taken_.push_back(item.file);
  Placement p;
  p.slot = slot;
  Show(p, utf8, 0, hour);
  item.placements.push_back(std::move(p));
  final_[uid] = std::move(item);
  ++to_folder_;
}

int Syncer::Run() {
  SyncState state;
  // Nothing changed on either side since the last sync (the folder's files and Quilto's have
  // the names, sizes and times the last sync left): done, without reading the items' records,
  // nor any item or data file.
  if (ReadSyncState(sync_.state_file, state, /*head_only=*/true) && state.folder == sync_.folder &&
      !state.own_files.empty() && !state.folder_files.empty() && vdir_.Exists() &&
      ListingFingerprint(vdir_.List(/*sorted=*/false)) == state.folder_files &&
      OwnFiles() == state.own_files) {
    out_ << sync_.folder << ": 0 items to Quilto, 0 to the folder, 0 deleted\n";
    return 0;
  }
  state = SyncState();
  const bool known = ReadSyncState(sync_.state_file, state);
  if (known && state.folder != sync_.folder) {
    throw ExchangeError(sync_.state_file, 0,
                        "belongs to the folder " + state.folder + ", not " + sync_.folder);
  }
  std::map<std::string, Item> before;  // as the last sync left them
  for (const auto& [uid, record] : state.items) before[uid] = Decode(record);

  if (!vdir_.Exists()) {
    if (!before.empty() && !sync_.allow_empty) {
      err_ << "quilto: " << sync_.folder
           << " is missing; nothing synced (--allow-empty to go on)\n";
      return kSyncStopped;
    }
    vdir_.Create();
  }

  // The folder: unchanged files from the state, the others read.
  std::map<std::string, std::string> uid_of_file;
  for (const auto& [uid, item] : before) uid_of_file[item.file.name] = uid;
  std::map<std::string, Item> folder;
  std::set<std::string> untouchable;
  taken_ = vdir_.List();
  bool reread = false;  // an unchanged file read again for the moved window
  for (const VdirEntry& file : taken_) {
    const auto known_file = uid_of_file.find(file.name);
    // On a new day the window has moved: a repeating item may have occurrences in it that it
    // had not, and an item that fell outside it may fall inside now.
    const bool window_moved =
        state.own_files.substr(state.own_files.find('@') + 1) != CompactDate(sync_.today);
    if (known_file != uid_of_file.end() && before[known_file->second].file == file) {
      const Item& known_item = before[known_file->second];
      if (!(window_moved && (known_item.repeats || known_item.placements.empty()))) {
        folder[known_file->second] = known_item;
        continue;
      }
      reread = true;
    }
    std::string uid;
    Item item;
    if (!Load(file, uid, item)) {
      if (known_file != uid_of_file.end()) untouchable.insert(known_file->second);
      continue;
    }
    if (folder.count(uid)) {
      err_ << "quilto: " << sync_.folder << "/" << file.name
           << " has the UID of another item: " << uid << " (skipped)\n";
      continue;
    }
    folder[uid] = std::move(item);
  }
  for (const auto& [uid, item] : folder) uids_in_use_.insert(uid);
  for (const auto& [uid, item] : before) uids_in_use_.insert(uid);

  // Quilto's side, compared slot by slot with what the last sync left there.
  const std::string fingerprint = OwnFiles();
  SlotTexts now = data_.Read(from_, to_);
  SlotTexts expected = Fit(before, now);
  const bool folder_same =
      !reread && untouchable.empty() && taken_.size() == before.size() &&
      std::all_of(taken_.begin(), taken_.end(), [&](const VdirEntry& file) {
        const auto known_file = uid_of_file.find(file.name);
        return known_file != uid_of_file.end() && before[known_file->second].file == file;
      });
  if (folder_same && now == expected) {
    // Saved again unchanged: remember the files as they are now.
    state.own_files = fingerprint;
    state.folder_files = RecordedFiles(state);
    WriteSyncState(sync_.state_file, state);
    out_ << sync_.folder << ": 0 items to Quilto, 0 to the folder, 0 deleted\n";
    return 0;
  }
  // New lines per placement (uid, index) where a slot changed, and text no item owns.
  std::map<std::pair<std::string, std::size_t>, std::vector<std::string>> edited;
  SlotTexts untraced;
  std::set<Slot> all_slots;
  for (const auto& [slot, lines] : now) all_slots.insert(slot);
  for (const auto& [slot, lines] : expected) all_slots.insert(slot);
  for (const Slot& slot : all_slots) {
    const std::vector<std::string> current =
        now.count(slot) ? now[slot] : std::vector<std::string>{};
    const std::vector<std::string> old =
        expected.count(slot) ? expected[slot] : std::vector<std::string>{};
    if (current == old) continue;
    // Who showed each old line.
    std::vector<std::pair<std::string, std::size_t>> owner;
    std::vector<std::pair<std::string, std::size_t>> placements;
    for (const auto& [uid, item] : before) {
      for (std::size_t i = 0; i < item.placements.size(); ++i) {
        const Placement& p = item.placements[i];
        if (p.slot != slot) continue;
        placements.push_back({uid, i});
        edited[{uid, i}];  // touched: an emptied placement is a cleared one
        for (std::size_t n = 0; n < p.shown.size(); ++n) owner.push_back({uid, i});
      }
    }
    if (placements.empty()) {
      untraced[slot] = current;
      continue;
    }
    std::optional<std::pair<std::string, std::size_t>> last;
    const std::vector<Step> steps = Diff(old, current);
    for (std::size_t s = 0; s < steps.size(); ++s) {
      const Step& step = steps[s];
      if (step.kind != 'i') {
        last = owner[step.old_index];
        if (step.kind == 'k') edited[*last].push_back(current[step.new_index]);
        continue;
      }
      // A new line belongs with the item above it, or at the top with the first one.
      auto to = last ? *last : owner.empty() ? placements[0] : owner[0];
      if (!last) {
        for (std::size_t t = s; t < steps.size(); ++t) {
          if (steps[t].kind != 'i') {
            to = owner[steps[t].old_index];
            break;
          }
        }
      }
      edited[to].push_back(current[step.new_index]);
    }
  }
  // Placements whose text came out the same are not edits.
  for (auto it = edited.begin(); it != edited.end();) {
    const Placement& p = before[it->first.first].placements[it->first.second];
    it = it->second == p.shown ? edited.erase(it) : std::next(it);
  }
  // Text moved to another hour row of its day (or a month note to another day): a placement
  // cleared whose text, as it showed, turns up in a slot no item owns. The item moves, rather
  // than going and coming back as a new one without the rest of what it held.
  std::map<std::pair<std::string, std::size_t>, Slot> moved;
  for (auto it = edited.begin(); it != edited.end();) {
    const auto& [uid, i] = it->first;
    const Item& old = before[uid];
    const auto in_folder = folder.find(uid);
    std::optional<Slot> to;
    if (it->second.empty() && !untouchable.count(uid) && in_folder != folder.end() &&
        in_folder->second.file == old.file) {
      to = MovedTo(old, old.placements[i], untraced);
    }
    if (!to) {
      ++it;
      continue;
    }
    moved[it->first] = *to;
    it = edited.erase(it);
  }

  // Refuse to spread what looks like an accident.
  std::size_t lost_in_folder = 0, lost_in_quilto = 0;
  for (const auto& [uid, item] : before) {
    if (!folder.count(uid) && !untouchable.count(uid)) ++lost_in_folder;
    bool shown = false, all_cleared = true;
    for (std::size_t i = 0; i < item.placements.size(); ++i) {
      if (!InWindow(item.placements[i].slot) || item.placements[i].shown.empty()) continue;
      shown = true;
      const auto e = edited.find({uid, i});
      all_cleared = all_cleared && e != edited.end() && e->second.empty();
    }
    if (shown && all_cleared) ++lost_in_quilto;
  }
  if (!sync_.allow_empty &&
      (taken_.empty() && !before.empty() ? true : LooksEmptied(before.size(), lost_in_folder))) {
    err_ << "quilto: " << sync_.folder << " lost " << lost_in_folder << " of " << before.size()
         << " items since the last sync; nothing synced (--allow-empty to delete them in "
         << "Quilto too)\n";
    return kSyncStopped;
  }
  if (!sync_.allow_empty && LooksEmptied(before.size(), lost_in_quilto)) {
    err_ << "quilto: the calendar here lost " << lost_in_quilto << " of " << before.size()
         << " items since the last sync; nothing synced (--allow-empty to delete them in "
         << sync_.folder << " too)\n";
    return kSyncStopped;
  }

  // Items the last sync knew.
  for (auto& [uid, old] : before) {
    if (untouchable.count(uid)) {
      final_[uid] = old;  // its file could not be read: both sides stay as they are
      continue;
    }
    std::vector<std::pair<std::size_t, std::vector<std::string>>> edits;
    for (std::size_t i = 0; i < old.placements.size(); ++i) {
      const auto e = edited.find({uid, i});
      if (e != edited.end()) edits.push_back({i, e->second});
    }
    std::vector<std::pair<std::size_t, Slot>> moves;
    for (std::size_t i = 0; i < old.placements.size(); ++i) {
      const auto m = moved.find({uid, i});
      if (m != moved.end()) moves.push_back({i, m->second});
    }
    const auto in_folder = folder.find(uid);
    if (in_folder == folder.end()) {
      // Deleted in the folder: Quilto's edits go out as new items, the rest goes.
      for (const auto& [i, lines] : edits) {
        if (!lines.empty()) NewItem(old.placements[i].slot, lines);
      }
      ++deleted_;
      continue;
    }
    Item& item = in_folder->second;
    bool folder_edit = item.file != old.file;
    if (folder_edit && item.placements.size() == old.placements.size()) {
      folder_edit = false;
      for (std::size_t i = 0; i < item.placements.size(); ++i) {
        Placement& p = item.placements[i];
        const Placement& q = old.placements[i];
        if (p.slot != q.slot || p.id != q.id) folder_edit = true;
      }
      // Same places: the text that showed must still be the start of what fits there (it
      // may have shown less when other items took room in the slot).
      for (std::size_t i = 0; !folder_edit && i < item.placements.size(); ++i) {
        const Placement& p = item.placements[i];
        const std::vector<std::string>& shown = old.placements[i].shown;
        const std::vector<std::string> fits = Fits(p.lines, data_.Columns(p.slot), &shown);
        // More lines than showed, in a slot that had room for them: text was added.
        const auto slot_text = expected.find(p.slot);
        const std::size_t used = slot_text == expected.end() ? 0 : slot_text->second.size();
        folder_edit = fits.size() < shown.size() ||
                      !std::equal(shown.begin(), shown.end(), fits.begin()) ||
                      (shown.size() < fits.size() && static_cast<int>(used) < data_.Lines(p.slot));
      }
    }
    if (folder_edit) ++to_quilto_;
    if (edits.empty() && moves.empty()) {
      final_[uid] = item;
      continue;
    }
    if (folder_edit) {
      // Changed on both sides to the same text (a sync cut short after writing the folder):
      // nothing to settle.
      const bool same = std::all_of(edits.begin(), edits.end(), [&](const auto& edit) {
        const Placement& was = old.placements[edit.first];
        for (const Placement& c : item.placements) {
          if (c.slot != was.slot || c.id != was.id) continue;
          return edit.second == Fits(c.lines, data_.Columns(c.slot), &edit.second);
        }
        return false;
      });
      final_[uid] = item;
      if (same) continue;
      // Changed on both sides: the folder's version stays, Quilto's text goes out beside it.
      for (const auto& [i, lines] : edits) {
        if (lines.empty()) continue;
        std::vector<std::string> copy = lines;
        copy[0] = "Conflict: " + copy[0];
        NewItem(old.placements[i].slot, copy);
        ++conflicts_;
        err_ << "quilto: conflict: \"" << lines[0] << "\" on "
             << IsoText(DateOfDayNumber(old.placements[i].slot.day)) << " changed here and in "
             << sync_.folder << "; this side's text is kept as a new "
             << "event \"" << copy[0] << "\"\n";
      }
      continue;
    }
    // Quilto's edits written into the item they came from.
    if (!item.parsed) {
      std::string reread;
      Item fresh;
      if (!Load(item.file, reread, fresh) || reread != uid) {
        final_[uid] = old;
        continue;
      }
      item = std::move(fresh);
    }
    std::string bytes = item.bytes;
    bool remove = false;
    std::size_t cleared = 0, shown = 0;
    std::vector<Date> cleared_days;  // of an all-day event that does not repeat
    for (const Placement& p : old.placements) shown += InWindow(p.slot) && !p.shown.empty();
    for (const auto& [i, lines] : edits) {
      const Placement& p = old.placements[i];
      // The placement's full text from the current file, matched by day and occurrence.
      const Placement* current = nullptr;
      for (const Placement& c : item.placements) {
        if (c.slot == p.slot && c.id == p.id) current = &c;
      }
      if (!current) continue;
      if (lines.empty()) {
        ++cleared;
        if (item.repeats) {
          bytes = ClearOccurrence(bytes, p.id, sync_.now);
        } else if (p.slot.row == 0) {
          cleared_days.push_back(DateOfDayNumber(p.slot.day));
        }
        continue;
      }
      bytes = EditOccurrence(bytes, item.repeats ? p.id : std::string(),
                             Apply(*current, p.shown, lines), sync_.now);
    }
    // A single event goes when it is cleared from every day it showed on; a series never
    // goes from here, only the occurrences cleared.
    if (!item.repeats && cleared > 0 && cleared == shown) remove = true;
    for (const auto& [i, to] : moves) {
      const Placement& p = old.placements[i];
      const bool found =
          std::any_of(item.placements.begin(), item.placements.end(),
                      [&](const Placement& c) { return c.slot == p.slot && c.id == p.id; });
      if (!found) continue;
      bytes = MoveOccurrence(bytes, item.repeats ? p.id : std::string(), DateOfDayNumber(to.day),
                             to.row == 0 ? -1 : data_.HourOfRow(to.row), sync_.now);
    }
    // Some days of an event on several days cleared: the days left stay in it. Days cleared in
    // the middle split it, because an event that does not repeat covers one run of days: the
    // item keeps the days before the gap, and each run after it becomes an event of its own
    // with the same properties (a UID names one event, so a new one). Making it a series with
    // exceptions instead would change what every other calendar shows of it.
    if (!remove && !cleared_days.empty()) {
      const std::vector<std::pair<Date, Date>> parts = DaysLeft(bytes, cleared_days);
      const std::string whole = bytes;
      for (std::size_t k = 0; k < parts.size(); ++k) {
        const auto& [first, last] = parts[k];
        if (k == 0) {
          bytes = SetDays(whole, first, last, std::string(), sync_.now);
          continue;
        }
        const std::string part = NewUid(DayEventUid(first));
        AddItem(part, SetDays(whole, first, last, part, sync_.now));
      }
    }
    if (remove) {
      vdir_.Remove(item.file.name);
      ++deleted_;
      continue;
    }
    Item written;
    written.file = vdir_.Write(item.file.name, bytes);
    ++to_folder_;
    std::string reread;
    const CalendarItem parsed =
        ParseCalendarItem(bytes, sync_.folder + "/" + item.file.name, from_, to_);
    LayOut(written, parsed);
    final_[uid] = std::move(written);
  }

  // New on the folder's side: on a first sync Quilto may show the same text already (an
  // earlier export, the same notes typed twice): those lines are the item's, not new.
  for (auto& [uid, item] : folder) {
    if (before.count(uid)) continue;
    for (Placement& p : item.placements) {
      auto it = untraced.find(p.slot);
      if (it == untraced.end()) continue;
      std::vector<std::string>& lines = it->second;
      // Compared as the slot shows it: cut to its columns.
      const std::vector<std::string> want = Fits(p.lines, data_.Columns(p.slot), &lines);
      for (std::size_t at = 0; !want.empty() && at + want.size() <= lines.size(); ++at) {
        if (std::equal(want.begin(), want.end(), lines.begin() + at)) {
          lines.erase(lines.begin() + at, lines.begin() + at + want.size());
          break;
        }
      }
    }
    final_[uid] = item;
    ++to_quilto_;
  }
  // What is left of Quilto's text traced to no item goes out as new items.
  for (const auto& [slot, lines] : untraced) {
    if (!lines.empty()) NewItem(slot, lines);
  }

  vdir_.Flush();
  // Quilto's side as the items now are.
  SlotTexts next = Fit(final_, now);
  SlotTexts changed;
  for (const auto& [slot, lines] : next) {
    const auto it = now.find(slot);
    if (it == now.end() || it->second != lines) changed[slot] = lines;
  }
  for (const auto& [slot, lines] : now) {
    if (!next.count(slot)) changed[slot] = {};
  }
  // Untouchable items keep their text where it is.
  for (const std::string& uid : untouchable) {
    for (const Placement& p : final_[uid].placements) changed.erase(p.slot);
  }
  if (!changed.empty()) data_.Write(changed);

  SyncState after;
  after.kind = "calendar";
  after.folder = sync_.folder;
  after.own_files = OwnFiles();
  for (const auto& [uid, item] : final_) after.items[uid] = SyncRecord{item.file, Encode(item)};
  after.folder_files = RecordedFiles(after);
  WriteSyncState(sync_.state_file, after);
  out_ << sync_.folder << ": " << to_quilto_ << " items to Quilto, " << to_folder_
       << " to the folder, " << deleted_ << " deleted";
  if (conflicts_) out_ << ", " << conflicts_ << " conflicts";
  out_ << "\n";
  return 0;
}

}  // namespace

int SyncCalendarFolder(const CalendarSync& sync, CalendarData& data, std::ostream& out,
                       std::ostream& err) {
  Syncer syncer(sync, data, out, err);
  return syncer.Run();
}

namespace {

struct RootFree {
  void operator()(icalcomponent* c) const { icalcomponent_free(c); }
};

// The items of a calendar file, one calendar text per UID (with the file's time zones).
std::vector<std::string> SplitItems(const std::string& bytes, const std::string& path) {
  std::unique_ptr<icalcomponent, RootFree> root(icalparser_parse_string(bytes.c_str()));
  if (!root || icalcomponent_isa(root.get()) != ICAL_VCALENDAR_COMPONENT) {
    throw ExchangeError(path, 0, "is not an iCalendar file");
  }
  std::vector<icalcomponent*> zones;
  std::map<std::string, std::vector<icalcomponent*>> events;
  std::vector<std::string> order;
  for (icalcomponent* c = icalcomponent_get_first_component(root.get(), ICAL_ANY_COMPONENT); c;
       c = icalcomponent_get_next_component(root.get(), ICAL_ANY_COMPONENT)) {
    if (icalcomponent_isa(c) == ICAL_VTIMEZONE_COMPONENT) zones.push_back(c);
    if (icalcomponent_isa(c) != ICAL_VEVENT_COMPONENT) continue;
    const char* uid = icalcomponent_get_uid(c);
    const std::string key = uid ? uid : "event-" + std::to_string(order.size());
    if (!events.count(key)) order.push_back(key);
    events[key].push_back(c);
  }
  std::vector<std::string> items;
  for (const std::string& uid : order) {
    std::unique_ptr<icalcomponent, RootFree> one(NewCalendar());
    for (icalcomponent* z : zones)
      icalcomponent_add_component(one.get(), icalcomponent_new_clone(z));
    for (icalcomponent* e : events[uid]) {
      icalcomponent* copy = icalcomponent_new_clone(e);
      if (!icalcomponent_get_uid(copy)) icalcomponent_set_uid(copy, uid.c_str());
      icalcomponent_add_component(one.get(), copy);
    }
    items.push_back(AsText(one.get()));
  }
  return items;
}

}  // namespace

int ImportCalendarFile(const std::string& file, const std::string& bytes,
                       const ExchangeRequest& request, std::ostream& out, std::ostream& err) {
  CalendarFiles data(ReadPlannerHours(request.settings_file), err);
  const Date from = AddDays(request.today, -kWindowDays);
  const Date to = AddDays(request.today, kWindowDays);
  SlotTexts slots = data.Read(from, to);
  SlotTexts changed;
  int added = 0, known = 0, left_out = 0;
  for (const std::string& text : SplitItems(bytes, file)) {
    CalendarItem item;
    try {
      item = ParseCalendarItem(text, file, from, to);
    } catch (const ExchangeError& e) {
      err << "quilto: " << e.Message() << " (skipped)\n";
      ++left_out;
      continue;
    }
    for (const Occurrence& o : item.occurrences) {
      Placement p;
      p.slot = Slot{DayNumber(o.date), o.hour < 0 ? 0 : data.RowOfHour(o.hour)};
      if (o.hour >= 0 && p.slot.row == 0) {
        err << "quilto: " << file << ": \"" << (o.lines.empty() ? "" : o.lines[0]) << "\" on "
            << IsoText(o.date) << " is outside the planner's hours; left out\n";
        ++left_out;
        continue;
      }
      Show(p, o.lines, o.minute, o.hour);
      std::vector<std::string> lines;
      for (const std::string& line : p.lines) {
        const std::string cut = Trim(line.substr(0, data.Columns(p.slot)));
        if (!cut.empty()) lines.push_back(cut);
      }
      std::vector<std::string>& slot = slots[p.slot];
      // Imported before (the same text already there): not again. A line typed on across a
      // month cell's border counts as what the cell shows of it.
      const std::vector<std::string> there = Fits(slot, data.Columns(p.slot), nullptr);
      if (!lines.empty() &&
          std::search(there.begin(), there.end(), lines.begin(), lines.end()) != there.end()) {
        ++known;
        continue;
      }
      if (static_cast<int>(slot.size() + lines.size()) > data.Lines(p.slot)) {
        err << "quilto: " << file << ": \"" << (o.lines.empty() ? "" : o.lines[0]) << "\" on "
            << IsoText(o.date) << " does not fit beside what is written there; left out\n";
        ++left_out;
        continue;
      }
      slot.insert(slot.end(), lines.begin(), lines.end());
      changed[p.slot] = slot;
      ++added;
    }
  }
  if (!changed.empty()) data.Write(changed);
  out << file << ": " << added << " added, " << known << " already there, " << left_out
      << " left out\n";
  return 0;
}

int SyncCalendarFiles(const std::string& folder, bool allow_empty, const ExchangeRequest& request,
                      std::ostream& out, std::ostream& err) {
  CalendarFiles files(ReadPlannerHours(request.settings_file), err);
  CalendarSync sync;
  sync.folder = folder;
  sync.state_file = kCalendarStateFile;
  sync.today = request.today;
  sync.now = request.now;
  sync.allow_empty = allow_empty;
  return SyncCalendarFolder(sync, files, out, err);
}

}  // namespace quilto::exchange
