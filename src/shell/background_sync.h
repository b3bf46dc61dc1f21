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
  // Once a sync has ended, what the user should know of it, once: its conflicts, or that it
  // stopped or failed (the details are in the log). "" while it runs and when all went well.
  std::string News();

 private:
  // What the log and the exit status of the sync that just ended say.
  void Ended(int status);

  int pid_ = -1;
  long log_start_ = 0;  // the log's size when the running sync started
  std::string news_;
};

// The line for the user about one background sync: `log` is what it wrote to the log, `status`
// its wait status.
std::string SyncNews(const std::string& log, int status);

// True in a sync started by BackgroundSync: the program that started it holds the folder's
// lock for it.
bool StartedByLockHolder();

}  // namespace quilto
