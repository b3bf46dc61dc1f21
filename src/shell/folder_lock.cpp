#include "shell/folder_lock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <string>

namespace quilto {

namespace {

// Errors that mean "this user may not open it that way", not "something is wrong with it".
bool NotAllowed(int err) { return err == EACCES || err == EROFS || err == EPERM; }

void Close(int& fd) {
  if (fd >= 0) ::close(fd);
  fd = -1;
}

}  // namespace

FolderLock::~FolderLock() { Release(); }

void FolderLock::Release() {
  Close(file_fd_);
  Close(folder_fd_);
}

bool FolderLock::Acquire(const std::string& folder, std::string& error) {
  Release();
  unlocked_.clear();
  const std::string path = folder + "/" + kLockFileName;
  // O_NOFOLLOW: a link planted in a shared folder must not make us write a pid into another file.
  bool writable = true;
  file_fd_ = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0644);
  int file_error = file_fd_ < 0 ? errno : 0;
  if (file_fd_ < 0 && NotAllowed(file_error)) {
    // Another user's lock file, or a folder we may only read: a read-only descriptor locks too.
    writable = false;
    file_fd_ = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK);
    file_error = file_fd_ < 0 ? errno : 0;
  }
  if (file_fd_ < 0 && !NotAllowed(file_error) && file_error != ENOENT) {
    error = "cannot open the lock file " + path + ": " + std::strerror(file_error);
    return false;
  }
  // The folder's own lock: it can be had wherever the folder can be read, and keeps apart two
  // copies of which one cannot open the lock file.
  folder_fd_ = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  const int folder_error = folder_fd_ < 0 ? errno : 0;
  if (file_fd_ < 0 && folder_fd_ < 0) {
    unlocked_ = "no lock can be had in this folder (" + path + ": " + std::strerror(file_error) +
                "; the folder: " + std::strerror(folder_error) +
                "), so another copy running here would not be noticed";
    return true;
  }
  const bool file_taken = file_fd_ < 0 || ::flock(file_fd_, LOCK_EX | LOCK_NB) == 0;
  const bool folder_taken = folder_fd_ < 0 || ::flock(folder_fd_, LOCK_EX | LOCK_NB) == 0;
  if (!file_taken || !folder_taken) {
    std::string pid;
    if (file_fd_ >= 0) {
      char text[32] = {};
      const ssize_t got = ::pread(file_fd_, text, sizeof text - 1, 0);
      if (got > 0) pid = std::string(text, static_cast<std::size_t>(got));
      pid = pid.substr(0, pid.find('\n'));
    }
    error = "Quilto is already running in this folder" +
            (pid.empty() ? std::string() : " (process " + pid + ")");
    Release();
    return false;
  }
  if (writable && file_fd_ >= 0 && ::ftruncate(file_fd_, 0) == 0) {
    const std::string pid = std::to_string(::getpid()) + "\n";
    const ssize_t ignored = ::pwrite(file_fd_, pid.data(), pid.size(), 0);
    (void)ignored;
  }
  return true;
}

}  // namespace quilto
