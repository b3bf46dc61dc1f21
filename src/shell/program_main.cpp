// The program's main (see program_main.h):
// quilto [--help] [--version] [--where] [--folder DIR] [--window] [--no-mouse] [--printer=DEST]
//        [--printer-raw] [--pictures=KIND] [BOOK]
#include "shell/program_main.h"

#include <signal.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <ctime>
#include <exception>
#include <filesystem>
#include <iostream>
#include <string>
#include <system_error>
#include <vector>

#include "base/errors.h"
#include "base/record_file.h"
#include "exchange/modes.h"
#include "program/program.h"
#include "shell/backend_factory.h"
#include "shell/background_sync.h"
#include "shell/command_line.h"
#include "shell/data_folder.h"
#include "shell/desktop_notice.h"
#include "shell/folder_lock.h"
#include "shell/startup.h"

namespace {

// Exit status when there is no terminal to run on at all (no /dev/tty): not the refusal of a
// terminal that is too small, so the refusal text must not follow.
constexpr int kNoTerminalExitStatus = 3;
// Exit status when another copy of the program runs in the same folder.
constexpr int kLockedExitStatus = 4;
// Exit status when the folder for the files is missing or cannot be entered.
constexpr int kNoFolderExitStatus = 5;

#ifndef QUILTO_DOC_DIR
#define QUILTO_DOC_DIR "/usr/local/share/doc/quilto"
#endif
#ifndef QUILTO_LIBEXEC_DIR
#define QUILTO_LIBEXEC_DIR "/usr/local/libexec/quilto"
#endif

// Says why the program will not run: on standard error, and through the helper's own way when
// standard error leads to no terminal (a start from the desktop menu).
void Refuse(const quilto::ExtraParts& parts, const std::string& message) {
  std::cerr << "quilto: " << message << "\n";
  if (parts.show_refusal && !::isatty(STDERR_FILENO)) parts.show_refusal(message);
}

// Runs the program; the display (and with it the terminal state) is gone when this returns.
// A display that went away (a hang-up, a closed window) ends the run as quitting does, once
// the views have saved what the user typed.
int RunOnDisplay(const quilto::CommandLine& line, const quilto::ExtraParts& parts) {
  std::string error;
  quilto::Backends backends = quilto::MakeBackends(line, parts.open_window, error);
  if (!backends.display) {
    Refuse(parts, error);
    return kNoTerminalExitStatus;
  }
  quilto::Console con(*backends.display, *backends.host, line.tail);
  quilto::Program prog(con);
  prog.InstalledManual = std::string(QUILTO_DOC_DIR) + "/QUILTO.DOC";
  int status = 0;
  try {
    status = quilto::RunQuilto(prog);
  } catch (const quilto::DisplayClosed&) {
    status = 0;
  }
  backends.host->FlushPrinter();
  if (status == 0) backends.display->Shutdown();
  return status;
}

// The modes that read or write the data files for other programs; they need no terminal.
int RunExchangeMode(const quilto::CommandLine& line, const quilto::ExtraParts& parts) {
  quilto::exchange::ExchangeRequest request;
  request.mode = line.exchange_mode;
  request.args = line.exchange_args;
  request.today = quilto::Today();
  request.now = std::time(nullptr);
  request.book_files = [&line](const std::string& book) {
    return quilto::AddressFileNamesFor(book.empty() ? line.tail : book);
  };
  request.format_calendar = parts.format_calendar;
  request.input = &std::cin;
  request.notify = quilto::ShowDesktopNotice;
  request.sync_calendar = parts.sync_calendar;
  request.import_calendar = parts.import_calendar;
  return quilto::exchange::RunExchange(request, std::cout, std::cerr);
}

// Names the user gives relative to the folder they started in (an export's file, a printer
// file) keep meaning that folder once the program works in the data folder.
std::string FromStartFolder(const std::string& name, const std::string& start) {
  if (name.empty() || name == "-" || name[0] == '/') return name;
  return (std::filesystem::path(start) / name).string();
}

quilto::CommandLine WithNamesFromStartFolder(quilto::CommandLine line, const std::string& start) {
  // Every --export-*, --import-* and --sync-* mode but --sync-all takes the user's file or
  // folder first.
  const std::string& mode = line.exchange_mode;
  if ((mode.rfind("--export-", 0) == 0 || mode.rfind("--import-", 0) == 0 ||
       mode == "--sync-calendar" || mode == "--sync-contacts") &&
      !line.exchange_args.empty()) {
    line.exchange_args[0] = FromStartFolder(line.exchange_args[0], start);
  }
  if (!line.printer.empty() && line.printer[0] != '|') {
    line.printer = FromStartFolder(line.printer, start);
  }
  return line;
}

// Hands the command line over to the helper program `name`, which works in `folder` too (it
// would choose the same one, since it inherits the terminal, the environment and the current
// folder; the variable makes that certain); returns only when it cannot be started. The folder
// is made first, as the helper takes a named folder as it is.
int HandOver(const std::string& name, const quilto::FolderChoice& folder, char** argv, int status) {
  std::string error;
  if (!quilto::MakeDataFolder(folder, error)) {
    std::cerr << "quilto: " << error << "\n";
    return kNoFolderExitStatus;
  }
  ::setenv(quilto::kFolderVariable, folder.path.c_str(), 1);
  const std::string path = quilto::HelperProgramPath(name);
  ::execv(path.c_str(), argv);
  std::cerr << "quilto: this needs " << path << ": " << std::strerror(errno) << "\n";
  return status;
}

}  // namespace

namespace quilto {

std::string HelperProgramPath(const std::string& name) {
  std::error_code ec;
  const std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe", ec);
  if (!ec) {
    const std::filesystem::path beside = self.parent_path() / name;
    if (::access(beside.c_str(), X_OK) == 0) return beside.string();
  }
  return std::string(QUILTO_LIBEXEC_DIR) + "/" + name;
}

int QuiltoMain(int argc, char** argv, const ExtraParts& parts) {
  const std::vector<std::string> args(argv + 1, argv + argc);
  quilto::CommandLine line = quilto::ParseCommandLine(args);
  if (!line.bad_option.empty()) {
    std::cerr << "quilto: unknown option " << line.bad_option << "\n"
              << quilto::UsageText() << quilto::exchange::ExchangeUsage();
    return 2;
  }
  if (line.help) {
    std::cout << quilto::UsageText() << quilto::exchange::ExchangeUsage();
    return 0;
  }
  const quilto::FolderChoice folder =
      quilto::ChooseDataFolder(quilto::FolderSourcesOfThisProcess(line.folder));
  if (line.where) {
    if (folder.path.empty()) {
      std::cerr << "quilto: " << quilto::kNoFolderMessage << "\n";
      return kNoFolderExitStatus;
    }
    std::cout << folder.path << "\n";
    return 0;
  }
  if ((line.exchange_mode == "--export-ics" && !parts.format_calendar) ||
      ((line.exchange_mode == "--sync-calendar" || line.exchange_mode == "--sync-all") &&
       !parts.sync_calendar) ||
      (line.exchange_mode == "--import-ics" && !parts.import_calendar)) {
    return HandOver("quilto-ics", folder, argv, quilto::exchange::kBadInput);
  }
  if (line.exchange_mode.empty() && line.version) {
    std::cout << "Quilto 6.4\n";
    return 0;
  }
  if (line.exchange_mode.empty() && quilto::WantsWindow(line) && !parts.open_window) {
    return HandOver("quilto-window", folder, argv, kNoTerminalExitStatus);
  }
  std::error_code ec;
  line = WithNamesFromStartFolder(line, std::filesystem::current_path(ec).string());
  std::string folder_error;
  if (!quilto::EnterDataFolder(folder, folder_error)) {
    std::cerr << "quilto: " << folder_error << "\n";
    return kNoFolderExitStatus;
  }
  // A save over a file-size limit fails with "Disk full!" (or a mode's message) instead of
  // ending the program.
  ::signal(SIGXFSZ, SIG_IGN);
  if (!line.exchange_mode.empty()) {
    // A write over a file-size limit fails with a message and leaves no temporary behind.
    ::signal(SIGXFSZ, SIG_IGN);
    // An import rewrites the book: not while a copy of the program may hold it in memory.
    quilto::FolderLock lock;
    std::string lock_error;
    if (line.exchange_mode == "--import-vcard" || line.exchange_mode == "--import-ics") {
      if (!lock.Acquire(".", lock_error)) {
        std::cerr << "quilto: " << lock_error << "\n";
        return kLockedExitStatus;
      }
      if (!lock.Unlocked().empty()) std::cerr << "quilto: warning: " << lock.Unlocked() << "\n";
    }
    // A sync rewrites data files too; its refusal has a status of its own, so that a timer
    // running it can tell "try again later" from a failure.
    if (quilto::exchange::IsSyncMode(line.exchange_mode) && !quilto::StartedByLockHolder() &&
        !lock.Acquire(".", lock_error)) {
      std::cerr << "quilto: " << lock_error << "\n";
      return quilto::exchange::kSyncLocked;
    }
    return RunExchangeMode(line, parts);
  }
  quilto::FolderLock lock;
  std::string lock_error;
  if (!lock.Acquire(".", lock_error)) {
    Refuse(parts, lock_error);
    return kLockedExitStatus;
  }
  if (!lock.Unlocked().empty()) std::cerr << "quilto: warning: " << lock.Unlocked() << "\n";
  // Temporaries of saves cut short by a kill; no other copy can be saving here now.
  if (lock.Unlocked().empty()) quilto::RemoveStaleTemporaries(".");
  int status = 0;
  try {
    status = RunOnDisplay(line, parts);
  } catch (const quilto::QuiltoError& e) {
    Refuse(parts, "error " + std::to_string(e.code()));
    return 1;
  } catch (const std::exception& e) {
    Refuse(parts, e.what());
    return 1;
  }
  if (status == quilto::kRefusedExitStatus) {
    // The terminal's own screen has been restored; say it where the user can still read it.
    std::cerr << quilto::kRefusalMessage << "\n" << quilto::kRefusalDetail << "\n";
  }
  return status;
}

}  // namespace quilto
