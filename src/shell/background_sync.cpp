#include "shell/background_sync.h"

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>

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
  while (::waitpid(pid_, nullptr, 0) < 0 && errno == EINTR) {
  }
  pid_ = -1;
}

bool StartedByLockHolder() {
  const char* holder = std::getenv(kLockHolderVariable);
  return holder != nullptr && std::to_string(::getppid()) == holder;
}

}  // namespace quilto
