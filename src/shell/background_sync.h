#pragma once
// The full-screen program keeps the folders synced from its data folder (quilto-sync.folders)
// in step: while the desktop shows, when it starts and each time a view is left (after its
// saves), it runs `quilto-ics --sync-all` as a separate process, without waiting for it, so
// the desktop answers keys as ever. Before a view opens a data file the program waits for that
// process to end, so no file a view has open is ever rewritten. With no folders synced from
// here nothing is started.
#include <string>

namespace quilto {

class BackgroundSync {
 public:
  BackgroundSync() = default;
  ~BackgroundSync();
  BackgroundSync(const BackgroundSync&) = delete;
  BackgroundSync& operator=(const BackgroundSync&) = delete;

  // Starts a sync unless one is running or no folder is remembered. Its messages go to
  // quilto-sync.log in the data folder.
  void Start();
  // Waits until a running sync has ended.
  void Wait();

 private:
  int pid_ = -1;
};

// True in a sync started by BackgroundSync: the program that started it holds the folder's
// lock for it.
bool StartedByLockHolder();

}  // namespace quilto
