#pragma once
// One copy of the program per folder: an advisory lock (flock) on a lock file in the folder,
// held while the program runs and released by the system when the process ends, so no stale
// lock survives a crash. The lock file holds the process id of the copy that holds it.
#include <string>

namespace quilto {

inline constexpr const char* kLockFileName = ".quilto.lock";

class FolderLock {
 public:
  FolderLock() = default;
  ~FolderLock();
  FolderLock(const FolderLock&) = delete;
  FolderLock& operator=(const FolderLock&) = delete;

  // Takes the lock of `folder`. False when another copy holds it (`error` names its process)
  // or the lock file cannot be made.
  bool Acquire(const std::string& folder, std::string& error);

 private:
  int fd_ = -1;
};

}  // namespace quilto
