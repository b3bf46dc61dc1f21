/*
 * Gathers printer bytes in job_ until the form feed and line end sequence appears. Each finished
 * job is converted from code page 437 to UTF-8 unless raw, then appended to the destination file
 * or piped to a fresh /bin/sh run of the command after '|'. Write sends every job the buffer
 * completes; Flush sends the remainder as a last job. Failures to open, spawn or finish are
 * reported as kDeviceFault.
 */
#include "console/host/printer.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>

#include "base/cp437.h"
#include "base/errors.h"

extern char** environ;

namespace quilto::host {
namespace {

// A page ends with a form feed and a line end; that closes a job.
constexpr std::string_view kJobEnd = "\f\r\n";

// Loops because write may take only part of the data; an interrupted call is retried, and any
// other error gives false.
bool WriteAll(int fd, std::string_view data) {
  while (!data.empty()) {
    ssize_t n = ::write(fd, data.data(), data.size());
    if (n < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    data.remove_prefix(static_cast<std::size_t>(n));
  }
  return true;
}

}  // namespace

PrinterSink::PrinterSink(std::string destination, bool raw)
    : destination_(destination.empty() ? kDefaultPrinterFile : std::move(destination)), raw_(raw) {}

int PrinterSink::Write(std::string_view bytes) {
  if (job_.empty() && destination_[0] != '|') {
    // Report an unwritable destination when a job starts, not only when it ends.
    int fd = ::open(destination_.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0666);
    if (fd < 0) return kDeviceFault;
    ::close(fd);
  }
  job_.append(bytes);
  // One call can complete several jobs: "A\f\r\nB\f\r\nC" sends two and keeps "C". A failed job is
  // already erased; later bytes wait in job_.
  for (std::size_t end; (end = job_.find(kJobEnd)) != std::string::npos;) {
    std::string job = job_.substr(0, end + kJobEnd.size());
    job_.erase(0, end + kJobEnd.size());
    if (int rc = SendJob(job); rc != 0) return rc;
  }
  return 0;
}

int PrinterSink::Flush() {
  if (job_.empty()) return 0;
  std::string job;
  // Swapping empties job_ before sending, so a failed last job is not sent again.
  job.swap(job_);
  return SendJob(job);
}

int PrinterSink::SendJob(const std::string& job) {
  std::string data = Convert(job);
  return destination_[0] == '|' ? RunCommand(data) : AppendToFile(data);
}

std::string PrinterSink::Convert(std::string_view job) const {
  if (raw_) return std::string(job);
  std::string out;
  out.reserve(job.size() + job.size() / 2);
  for (char c : job) {
    auto byte = static_cast<std::uint8_t>(c);
    // Line ends, tabs and the form feed stay control codes; everything else is its glyph.
    if (byte == '\r' || byte == '\n' || byte == '\f' || byte == '\t') {
      out += c;
    } else {
      AppendUtf8(out, Cp437ToUnicode(byte));
    }
  }
  return out;
}

int PrinterSink::AppendToFile(const std::string& data) const {
  int fd = ::open(destination_.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0666);
  if (fd < 0) return kDeviceFault;
  bool ok = WriteAll(fd, data);
  // The close result counts too, because a write error can surface only at close.
  ok = (::close(fd) == 0) && ok;
  return ok ? 0 : kDeviceFault;
}

int PrinterSink::RunCommand(const std::string& data) const {
  int fds[2];
  // Close-on-exec keeps the child from holding the write end, so it sees end of input once the
  // parent closes it.
  if (::pipe2(fds, O_CLOEXEC) != 0) return kDeviceFault;
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, fds[0], 0);
  // The command must not write over the screen.
  posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
  // Standard error follows standard output to /dev/null.
  posix_spawn_file_actions_adddup2(&actions, 1, 2);
  posix_spawnattr_t attr;
  posix_spawnattr_init(&attr);
  sigset_t defaults, none;
  sigemptyset(&defaults);
  // The child starts with these signals at their default actions and nothing blocked, whatever
  // this program set for itself.
  for (int sig : {SIGPIPE, SIGINT, SIGTERM, SIGHUP, SIGQUIT, SIGWINCH}) sigaddset(&defaults, sig);
  sigemptyset(&none);
  posix_spawnattr_setsigdefault(&attr, &defaults);
  posix_spawnattr_setsigmask(&attr, &none);
  posix_spawnattr_setflags(&attr, POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETSIGMASK);
  const std::string command = destination_.substr(1);
  const char* argv[] = {"sh", "-c", command.c_str(), nullptr};
  pid_t pid = -1;
  int spawn_rc =
      posix_spawn(&pid, "/bin/sh", &actions, &attr, const_cast<char* const*>(argv), environ);
  posix_spawn_file_actions_destroy(&actions);
  posix_spawnattr_destroy(&attr);
  ::close(fds[0]);
  if (spawn_rc != 0) {
    ::close(fds[1]);
    return kDeviceFault;
  }
  // A command that stops reading must not kill the program with SIGPIPE.
  struct sigaction ignore {
  }, previous{};
  ignore.sa_handler = SIG_IGN;
  sigemptyset(&ignore.sa_mask);
  sigaction(SIGPIPE, &ignore, &previous);
  // Success is judged by the command's exit status alone.
  WriteAll(fds[1], data);
  ::close(fds[1]);
  sigaction(SIGPIPE, &previous, nullptr);
  int status = 0;
  // Retries on EINTR so the child is always waited for.
  while (::waitpid(pid, &status, 0) < 0) {
    if (errno != EINTR) return kDeviceFault;
  }
  // Only a normal exit with status 0 succeeds; a nonzero status or death by signal is a device
  // fault.
  return WIFEXITED(status) && WEXITSTATUS(status) == 0 ? 0 : kDeviceFault;
}

}  // namespace quilto::host
