#include "shell/background_sync.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <utility>

#include "exchange/contacts_sync.h"
#include "exchange/modes.h"
#include "shell/data_folder.h"
#include "shell/program_main.h"

namespace quilto {

namespace {

// The process id of the program that holds the lock, handed to the sync it starts.
constexpr const char* kLockHolderVariable = "QUILTO_LOCK_HOLDER";
constexpr const char* kSyncLogFile = "quilto-sync.log";

}  // namespace

BackgroundSync::~BackgroundSync() { Wait(); }

void BackgroundSync::Start() {
  if (pid_ > 0) return;
  if (::access(exchange::kSyncFoldersFile, F_OK) != 0) return;
  const std::string helper = HelperProgramPath("quilto-ics");
  const std::string holder = std::to_string(::getpid());
  struct stat log {};
  log_start_ = ::stat(kSyncLogFile, &log) == 0 ? static_cast<long>(log.st_size) : 0;
  const pid_t pid = ::fork();
  if (pid != 0) {
    pid_ = pid;  // -1 when it could not be started: tried again next time
    return;
  }
  // The child: no terminal (input stays the program's), messages to the log, a lower priority
  // than the screen's program.
  const int null_fd = ::open("/dev/null", O_RDWR | O_CLOEXEC);
  const int log_fd = ::open(kSyncLogFile, O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644);
  ::dup2(null_fd, 0);
  ::dup2(log_fd >= 0 ? log_fd : null_fd, 1);
  ::dup2(log_fd >= 0 ? log_fd : null_fd, 2);
  ::setsid();
  if (::nice(5) == -1 && errno != 0) {
    // Running at the same priority is no reason not to sync.
  }
  ::setenv(kLockHolderVariable, holder.c_str(), 1);
  // Without a terminal the helper would choose the default folder: it works in this one.
  char here[4096];
  if (::getcwd(here, sizeof here) != nullptr) ::setenv(kFolderVariable, here, 1);
  ::execl(helper.c_str(), helper.c_str(), "--sync-all", static_cast<char*>(nullptr));
  ::_exit(127);
}

void BackgroundSync::Wait() {
  if (pid_ <= 0) return;
  int status = 0;
  pid_t got;
  while ((got = ::waitpid(pid_, &status, 0)) < 0 && errno == EINTR) {
  }
  pid_ = -1;
  if (got > 0) Ended(status);
}

std::string BackgroundSync::News() {
  if (pid_ > 0) {
    int status = 0;
    const pid_t got = ::waitpid(pid_, &status, WNOHANG);
    if (got == 0) return std::string();
    pid_ = -1;
    if (got > 0) Ended(status);
  }
  return std::exchange(news_, std::string());
}

void BackgroundSync::Ended(int status) {
  std::ifstream in(kSyncLogFile, std::ios::binary);
  in.seekg(log_start_);
  const std::string log{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  if (std::string news = SyncNews(log, status); !news.empty()) news_ = std::move(news);
}

std::string SyncNews(const std::string& log, int status) {
  int conflicts = 0;
  for (std::size_t at = log.find("quilto: conflict: "); at != std::string::npos;
       at = log.find("quilto: conflict: ", at + 1)) {
    ++conflicts;
  }
  const int code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  if (code == exchange::kSyncStopped) {
    return "Sync stopped: a side looks emptied. See quilto-sync.log";
  }
  if (code == exchange::kSyncLocked) return std::string();  // another copy syncs this folder
  if (code != 0) return "Sync failed. See quilto-sync.log";
  if (conflicts == 1) return "Sync: 1 conflict, both versions kept. See quilto-sync.log";
  if (conflicts > 1) {
    return "Sync: " + std::to_string(conflicts) +
           " conflicts, both versions kept. See quilto-sync.log";
  }
  return std::string();
}

bool StartedByLockHolder() {
  const char* holder = std::getenv(kLockHolderVariable);
  return holder != nullptr && std::to_string(::getppid()) == holder;
}

}  // namespace quilto
