/*
 * Chooses the data folder from gathered sources by fixed precedence, gathers those sources from
 * this process, then makes and enters the folder. ChooseDataFolder reads only its argument, so a
 * test can pass its own sources. Only the XDG_DATA_HOME and HOME defaults set create_missing.
 * EnterDataFolder calls MakeDataFolder before chdir.
 */
#include "shell/data_folder.h"

#include <fcntl.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <system_error>

namespace quilto {
namespace {

namespace fs = std::filesystem;

std::string Variable(const char* name) {
  const char* value = std::getenv(name);
  // Unset and empty variables both give "".
  return value ? value : "";
}

// A relative folder is taken from the current one, so the helper programs and --where see the
// same absolute name.
std::string Absolute(const std::string& folder, const std::string& current) {
  // An absolute folder replaces current under operator/; current "/home/u" with "../x" gives
  // "/home/x".
  return (fs::path(current) / folder).lexically_normal().string();
}

}  // namespace

FolderChoice ChooseDataFolder(const FolderSources& s) {
  if (!s.option.empty()) return {Absolute(s.option, s.current), false};
  if (!s.variable.empty()) return {Absolute(s.variable, s.current), false};
  if (s.has_terminal) return {fs::path(s.current).lexically_normal().string(), false};
  // The base directory rules ignore a relative XDG_DATA_HOME.
  if (!s.data_home.empty() && s.data_home[0] == '/') {
    return {(fs::path(s.data_home) / "quilto").lexically_normal().string(), true};
  }
  // An empty path means no folder; MakeDataFolder then reports kNoFolderMessage.
  if (s.home.empty()) return {"", false};
  return {(fs::path(s.home) / ".local/share/quilto").lexically_normal().string(), true};
}

FolderSources FolderSourcesOfThisProcess(const std::string& option) {
  FolderSources s;
  s.option = option;
  s.variable = Variable(kFolderVariable);
  s.has_terminal = HasControllingTerminal();
  std::error_code ec;
  // On failure current is "", so a relative option or variable stays relative.
  s.current = fs::current_path(ec).string();
  s.data_home = Variable("XDG_DATA_HOME");
  s.home = Variable("HOME");
  if (s.home.empty()) {
    // Used only when HOME is unset or empty.
    if (const passwd* entry = ::getpwuid(::getuid())) s.home = entry->pw_dir;
  }
  return s;
}

bool HasControllingTerminal() {
  // O_NOCTTY keeps the open from making /dev/tty this process's controlling terminal.
  const int fd = ::open("/dev/tty", O_RDWR | O_NOCTTY | O_CLOEXEC);
  if (fd < 0) return false;
  ::close(fd);
  return true;
}

bool MakeDataFolder(const FolderChoice& choice, std::string& error) {
  if (choice.path.empty()) {
    error = kNoFolderMessage;
    return false;
  }
  if (!choice.create_missing) return true;
  // Made private, as the base directory rules ask for a data folder made on first use.
  std::error_code ec;
  // Errors here are ignored; the mkdir below reports a folder that still cannot be made.
  fs::create_directories(fs::path(choice.path).parent_path(), ec);
  // EEXIST counts as success even for a non-folder; EnterDataFolder's chdir then reports it.
  if (::mkdir(choice.path.c_str(), 0700) != 0 && errno != EEXIST) {
    error = "cannot make the folder " + choice.path + ": " + std::strerror(errno);
    return false;
  }
  return true;
}

bool EnterDataFolder(const FolderChoice& choice, std::string& error) {
  if (!MakeDataFolder(choice, error)) return false;
  if (::chdir(choice.path.c_str()) != 0) {
    error = "cannot use the folder " + choice.path + ": " + std::strerror(errno);
    return false;
  }
  return true;
}

}  // namespace quilto
