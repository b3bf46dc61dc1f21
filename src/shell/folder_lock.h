#pragma once
// One copy of the program per folder: an advisory lock (flock) on a lock file in the folder and
// on the folder itself, held while the program runs and released by the system when the process
// ends, so no stale lock survives a crash. The lock file holds the process id of the copy that
// holds it.
//
// flock needs no write access, so a lock file that belongs to another user (a shared folder of
// mode 1777, a group folder) is locked through a read-only descriptor; where the lock file
// cannot be opened at all the folder's own lock still keeps two copies apart. Only where neither
// can be had does the program run without a lock, and says so.
#include <string>

namespace quilto {

inline constexpr const char* kLockFileName = ".quilto.lock";

class FolderLock {
 public:
  FolderLock() = default;
  ~FolderLock();
  FolderLock(const FolderLock&) = delete;
  FolderLock& operator=(const FolderLock&) = delete;

  // Takes the lock of `folder`. False when another copy holds it (`error` names its process,
  // when the lock file tells it) or the lock file is something other than a file. True also when
  // no lock can be had at all; Unlocked() then tells why.
  bool Acquire(const std::string& folder, std::string& error);

  // Why the program runs without a lock ("" when it holds one).
  const std::string& Unlocked() const { return unlocked_; }

 private:
  void Release();

  int file_fd_ = -1;
  int folder_fd_ = -1;
  std::string unlocked_;
};

}  // namespace quilto
