// The desktop's help item: the manual in the viewer, then the tables back to their usual size.
#include <filesystem>
#include <optional>
#include <string>
#include <system_error>

#include "base/errors.h"
#include "program/program.h"
#include "program/trap.h"
#include "viewer/viewer.h"

namespace quilto {
namespace {

constexpr const char* kManualName = "QUILTO.DOC";
constexpr const char* kManualTitle = "Quilto (6.4)";

bool IsFile(const std::string& path) {
  if (path.empty()) return false;
  std::error_code ec;
  return std::filesystem::is_regular_file(path, ec);
}

// A manual in the current folder wins; without one the installed manual is shown, and when
// neither exists the open of the plain name reports the missing file.
std::string ManualPath(const std::string& installed_manual) {
  if (IsFile(kManualName)) return kManualName;
  if (IsFile(installed_manual)) return installed_manual;
  return kManualName;
}

void RestoreTables(Program& prog) {
  Console& con = prog.con();
  prog.ScreenLines.assign(51, std::string());
  con.SetTextWindow(1, 25);
}

}  // namespace

Next HelpSequenceFrom(Program& prog, const std::string& installed_manual) {
  if (const std::optional<int> failed =
          FailureCode([&] { DocumentViewer(prog, ManualPath(installed_manual), kManualTitle); })) {
    ErrorTrap(prog, *failed);  // the general message, e.g. "File not found!"
    prog.ScreenLines.assign(51, std::string());
    return Next::kDesktop;
  }
  RestoreTables(prog);
  return Next::kDesktop;
}

Next HelpSequence(Program& prog) { return HelpSequenceFrom(prog, prog.InstalledManual); }

}  // namespace quilto
