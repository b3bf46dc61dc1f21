// Contacts sync: each card of the book is matched to the item it was synced with last time,
// each file of the folder to its UID; a side changed when its text differs from what the state
// remembers. The folder is written first, the book next, the state last: a sync cut short
// leaves both sides readable, and the next one pairs equal cards instead of copying them.
#include "exchange/contacts_sync.h"

#include <algorithm>
#include <map>
#include <optional>
#include <set>

#include "exchange/book.h"
#include "exchange/contacts.h"
#include "exchange/exchange_error.h"
#include "exchange/sync_state.h"
#include "exchange/vdir.h"

namespace quilto::exchange {

namespace {

std::vector<std::string> Shown(const Entry& entry) {
  return std::vector<std::string>(entry.begin() + 1, entry.end());
}

Entry EntryOf(const std::vector<std::string>& shown) {
  Entry entry;
  for (std::size_t i = 0; i < shown.size() && i < kLinesPerEntry; ++i) entry[i + 1] = shown[i];
  return entry;
}

bool AllEmpty(const Entry& entry) {
  return std::all_of(entry.begin() + 1, entry.end(),
                     [](const std::string& s) { return s.empty(); });
}

// How many of the lines two entries have filled agree.
int Likeness(const Entry& a, const Entry& b) {
  int same = 0;
  for (int k = 1; k <= kLinesPerEntry; ++k) same += !a[k].empty() && a[k] == b[k];
  return same;
}

// A side that lost everything, or most of many items, since the last sync: more likely a
// failed download, a wrong folder or moved files than the user's wish.
bool LooksEmptied(std::size_t known, std::size_t lost) {
  return lost > 0 && (lost == known || (known >= 4 && lost * 2 > known));
}

struct FolderCard {
  VdirEntry file;
  Entry shown;
  bool read = false;
  std::string bytes;
};

}  // namespace

int SyncContactsFolder(const ContactsSync& sync, std::ostream& out, std::ostream& err) {
  SyncState state;
  const bool known = ReadSyncState(sync.state_file, state);
  if (known && state.folder != sync.folder) {
    throw ExchangeError(sync.state_file, 0,
                        "belongs to the folder " + state.folder + ", not " + sync.folder);
  }
  state.kind = "contacts";
  state.folder = sync.folder;

  const Vdir vdir(sync.folder, ".vcf");
  if (!vdir.Exists()) {
    if (!state.items.empty() && !sync.allow_empty) {
      err << "quilto: " << sync.folder << " is missing; nothing synced (--allow-empty to go on)\n";
      return kSyncStopped;
    }
    vdir.Create();
  }

  // The folder's cards by UID; a file that has not changed since the last sync is not read.
  std::map<std::string, std::string> uid_of_file;
  for (const auto& [uid, record] : state.items) uid_of_file[record.file.name] = uid;
  std::map<std::string, FolderCard> folder;
  std::set<std::string> untouchable;  // UIDs whose file could not be read: left alone
  const std::vector<VdirEntry> files = vdir.List();
  for (const VdirEntry& file : files) {
    const auto known_file = uid_of_file.find(file.name);
    if (known_file != uid_of_file.end() && state.items[known_file->second].file == file) {
      folder[known_file->second] =
          FolderCard{file, EntryOf(state.items[known_file->second].shown), false, {}};
      continue;
    }
    const std::string path = sync.folder + "/" + file.name;
    try {
      FolderCard card{file, {}, true, vdir.Read(file.name)};
      const std::vector<Entry> entries = ReadVcards(card.bytes, path);
      if (entries.size() != 1) throw ExchangeError(path, 0, "holds more than one card");
      card.shown = entries[0];
      std::string uid = UidOfCard(card.bytes);
      if (uid.empty()) uid = file.name.substr(0, file.name.size() - 4);
      if (folder.count(uid)) throw ExchangeError(path, 0, "has the UID of another card: " + uid);
      folder[uid] = std::move(card);
    } catch (const ExchangeError& e) {
      err << "quilto: " << e.Message() << " (skipped)\n";
      if (known_file != uid_of_file.end()) untouchable.insert(known_file->second);
    }
  }

  std::vector<Entry> book;
  for (Entry& entry : ReadBook(sync.book_file)) {
    if (!AllEmpty(entry)) book.push_back(std::move(entry));
  }

  // Each card of the book paired with the UID it was synced as: an unchanged card first, then
  // a changed one by its name or, failing that, by most lines in common.
  std::vector<std::string> uid_of_card(book.size());
  std::set<std::string> paired;
  for (std::size_t i = 0; i < book.size(); ++i) {
    for (const auto& [uid, record] : state.items) {
      if (!paired.count(uid) && EntryOf(record.shown) == book[i]) {
        uid_of_card[i] = uid;
        paired.insert(uid);
        break;
      }
    }
  }
  for (int pass = 0; pass < 2; ++pass) {
    for (std::size_t i = 0; i < book.size(); ++i) {
      if (!uid_of_card[i].empty()) continue;
      std::string best;
      int best_likeness = 0;
      for (const auto& [uid, record] : state.items) {
        if (paired.count(uid)) continue;
        const Entry before = EntryOf(record.shown);
        const int likeness =
            pass == 0 ? (before[1] == book[i][1] ? 100 : 0) : Likeness(before, book[i]);
        if (likeness > best_likeness && (pass == 0 || likeness * 2 >= Likeness(before, before))) {
          best = uid;
          best_likeness = likeness;
        }
      }
      if (!best.empty()) {
        uid_of_card[i] = best;
        paired.insert(best);
      }
    }
  }

  // Refuse to spread what looks like an accident.
  std::size_t lost_in_folder = 0, lost_in_book = 0;
  for (const auto& [uid, record] : state.items) {
    if (!folder.count(uid) && !untouchable.count(uid)) ++lost_in_folder;
    if (!paired.count(uid)) ++lost_in_book;
  }
  if (!sync.allow_empty && LooksEmptied(state.items.size(), lost_in_folder)) {
    err << "quilto: " << sync.folder << " lost " << lost_in_folder << " of " << state.items.size()
        << " cards since the last sync; nothing synced (--allow-empty to "
        << "delete them in the book too)\n";
    return kSyncStopped;
  }
  if (!sync.allow_empty && LooksEmptied(state.items.size(), lost_in_book)) {
    err << "quilto: " << sync.book_file << " lost " << lost_in_book << " of " << state.items.size()
        << " cards since the last sync; nothing synced (--allow-empty to "
        << "delete them in the folder too)\n";
    return kSyncStopped;
  }

  SyncState next;
  next.kind = state.kind;
  next.folder = state.folder;
  std::vector<Entry> new_book;
  std::vector<VdirEntry> taken = files;
  std::set<std::string> uids_in_use;
  for (const auto& [uid, card] : folder) uids_in_use.insert(uid);
  for (const auto& [uid, record] : state.items) uids_in_use.insert(uid);
  int to_book = 0, to_folder = 0, deleted_book = 0, deleted_folder = 0, conflicts = 0;
  bool book_changed = false;

  const auto write_card = [&](const std::string& uid, const std::string& name,
                              const std::string& bytes, const Entry& shown) {
    const VdirEntry written = vdir.Write(name, bytes);
    taken.push_back(written);
    next.items[uid] = SyncRecord{written, Shown(shown)};
    ++to_folder;
  };
  const auto new_uid = [&](const Entry& entry) {
    std::string uid = CardUids({entry})[0];
    const std::string stem = uid.substr(0, uid.size() - 7);
    for (int n = 2; uids_in_use.count(uid); ++n) uid = stem + "-" + std::to_string(n) + "@quilto";
    uids_in_use.insert(uid);
    return uid;
  };
  const auto add_new_card = [&](const Entry& entry) {
    const std::string uid = new_uid(entry);
    write_card(uid, vdir.NameFor(uid, taken), WriteVcard(entry, uid), entry);
  };
  const auto keep_in_book = [&](const std::string& uid, const FolderCard& card) {
    new_book.push_back(card.shown);
    next.items[uid] = SyncRecord{card.file, Shown(card.shown)};
  };

  // Items both sides knew at the last sync.
  std::map<std::string, std::size_t> card_of_uid;
  for (std::size_t i = 0; i < book.size(); ++i) {
    if (!uid_of_card[i].empty()) card_of_uid[uid_of_card[i]] = i;
  }
  for (const auto& [uid, record] : state.items) {
    const Entry before = EntryOf(record.shown);
    const auto in_book = card_of_uid.find(uid);
    const auto in_folder = folder.find(uid);
    if (untouchable.count(uid)) {
      // Its file could not be read: both sides stay as they are, and so does the record.
      if (in_book != card_of_uid.end()) new_book.push_back(book[in_book->second]);
      next.items[uid] = record;
      continue;
    }
    const bool book_has = in_book != card_of_uid.end();
    const bool folder_has = in_folder != folder.end();
    if (!book_has && !folder_has) continue;  // deleted on both sides
    const Entry* now = book_has ? &book[in_book->second] : nullptr;
    const bool book_edit = book_has && *now != before;
    const bool folder_edit = folder_has && in_folder->second.shown != before;
    if (!book_has) {
      if (folder_edit) {  // changed there, deleted here: the change wins
        keep_in_book(uid, in_folder->second);
        book_changed = true;
        ++to_book;
      } else {
        vdir.Remove(in_folder->second.file.name);
        ++deleted_folder;
      }
      continue;
    }
    if (!folder_has) {
      if (book_edit) {  // changed here, deleted there: it goes out again
        write_card(uid, vdir.NameFor(uid, taken), WriteVcard(*now, uid), *now);
      } else {
        book_changed = true;
        ++deleted_book;
      }
      continue;
    }
    FolderCard& card = in_folder->second;
    if (book_edit && folder_edit && *now != card.shown) {
      // Both changed, differently: the folder's version stays; this one goes out beside it.
      keep_in_book(uid, card);
      Entry copy = *now;
      copy[1] = ("Conflict: " + copy[1]).substr(0, kValueWidth);
      add_new_card(copy);
      new_book.push_back(copy);
      book_changed = true;
      ++conflicts;
      err << "quilto: conflict: \"" << now->at(1) << "\" changed in the book and in " << sync.folder
          << "; the book's version is kept as \"" << copy[1] << "\"\n";
    } else if (book_edit && !folder_edit) {
      if (!card.read) card.bytes = vdir.Read(card.file.name);
      write_card(uid, card.file.name, MergeCard(card.bytes, before, *now, uid), *now);
      new_book.push_back(*now);
    } else {
      if (folder_edit) {
        book_changed = true;
        ++to_book;
      }
      keep_in_book(uid, card);
    }
  }

  // Cards new on either side. On a first sync both sides may hold the same cards: an equal
  // card pairs with the file instead of being copied.
  std::vector<std::size_t> new_cards;
  for (std::size_t i = 0; i < book.size(); ++i) {
    if (uid_of_card[i].empty()) new_cards.push_back(i);
  }
  std::set<std::size_t> matched;
  int refused = 0;
  for (const auto& [uid, card] : folder) {
    if (state.items.count(uid)) continue;
    // Through a plain reference: clang before 16 cannot capture a structured binding.
    const auto& shown = card.shown;
    const auto same = std::find_if(new_cards.begin(), new_cards.end(), [&](std::size_t i) {
      return !matched.count(i) && book[i] == shown;
    });
    if (same != new_cards.end()) {
      matched.insert(*same);
      keep_in_book(uid, card);
      continue;
    }
    if (static_cast<int>(new_book.size() + new_cards.size() - matched.size()) >= kMaxEntries) {
      ++refused;
      continue;
    }
    keep_in_book(uid, card);
    book_changed = true;
    ++to_book;
  }
  for (std::size_t i : new_cards) {
    if (matched.count(i)) continue;
    add_new_card(book[i]);
    new_book.push_back(book[i]);
  }

  vdir.Flush();
  if (book_changed) {
    SortBook(new_book);
    WriteBook(sync.book_file, new_book);
  }
  WriteSyncState(sync.state_file, next);
  out << sync.book_file << " and " << sync.folder << ": " << to_book << " to the book, "
      << to_folder << " to the folder, " << deleted_book << " deleted in the book, "
      << deleted_folder << " deleted in the folder";
  if (conflicts) out << ", " << conflicts << " conflicts";
  out << "\n";
  if (refused) {
    err << "quilto: " << refused << " cards of " << sync.folder
        << " left out: the book holds at most " << kMaxEntries << " entries\n";
  }
  return 0;
}

}  // namespace quilto::exchange
