#pragma once
// What a two-way sync remembers between runs, in a small text file of its own in the data
// folder: per item its UID, the vdir file that held it (name, size and time, so an unchanged
// file need not be read again) and the lines Quilto showed of it. A change on either side is a
// difference from this record; the file is replaced atomically after every sync.
#include <map>
#include <string>
#include <vector>

#include "exchange/vdir.h"

namespace quilto::exchange {

struct SyncRecord {
  VdirEntry file;
  std::vector<std::string> shown;  // code page 437, as Quilto shows the item
};

struct SyncState {
  std::string kind;    // "contacts" or "calendar"
  std::string folder;  // the vdir folder the state belongs to
  // Quilto's files as the sync left them (names, sizes and times, hashed): when neither they
  // nor the folder's files changed, a sync has nothing to do and need not read anything.
  std::string own_files;
  // The folder's files as the items below record them (ListingFingerprint): with own_files, all
  // a sync needs to tell that there is nothing to do.
  std::string folder_files;
  std::map<std::string, SyncRecord> items;  // by UID
};

// Reads a state file, or (head_only) only what precedes the items; false when there is none
// (the first sync). Throws ExchangeError for a damaged one.
bool ReadSyncState(const std::string& file, SyncState& state, bool head_only = false);
// Replaces the state file atomically. Throws ExchangeError.
void WriteSyncState(const std::string& file, const SyncState& state);

}  // namespace quilto::exchange
