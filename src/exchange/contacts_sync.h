#pragma once
// Two-way sync of an address book with a vdir folder of vCards (one card per file), as
// vdirsyncer keeps one for a CardDAV server and khard reads it.
#include <ostream>
#include <string>

namespace quilto::exchange {

struct ContactsSync {
  std::string folder;        // the vdir folder
  std::string book_file;     // the book, e.g. "ADDRESS.CAL"
  std::string state_file;    // what the last sync saw
  bool allow_empty = false;  // go on when a side looks emptied since the last sync
};

// Exit statuses of a sync besides those of the other modes.
inline constexpr int kSyncStopped = 6;  // a side looks emptied: nothing changed

// Runs one sync: a summary on `out`, skipped files, conflicts and refusals on `err`. Returns
// 0, or kSyncStopped, or throws ExchangeError (nothing changed).
int SyncContactsFolder(const ContactsSync& sync, std::ostream& out, std::ostream& err);

}  // namespace quilto::exchange
