// The desktop's help item: the manual in the viewer, then the tables back to their usual size.
#include <filesystem>
#include <string>
#include <system_error>

#include "console/errors.h"
#include "shell/state.h"
#include "shell/trap.h"
#include "viewer/viewer.h"

#ifndef QUILTO_DOC_DIR
#define QUILTO_DOC_DIR "/usr/local/share/doc/quilto"
#endif

namespace quilto {
namespace {

constexpr const char* kManualName = "QUILTO.DOC";
constexpr const char* kManualTitle = "Quilto (6.4)";

bool IsFile(const std::string& path) {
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

void RestoreTables(Console& con) {
  app.ScreenLines.assign(51, std::string());
  con.SetTextWindow(1, 25);
}

}  // namespace

Next HelpSequenceFrom(Console& con, const std::string& installed_manual) {
  try {
    DocumentViewer(con, ManualPath(installed_manual), kManualTitle);
  } catch (const QuiltoError& e) {
    ErrorTrap(con, e.code());  // the general message, e.g. "File not found!"
    app.ScreenLines.assign(51, std::string());
    return Next::kDesktop;
  }
  RestoreTables(con);
  return Next::kDesktop;
}

Next HelpSequence(Console& con) {
  return HelpSequenceFrom(con, std::string(QUILTO_DOC_DIR) + "/" + kManualName);
}

}  // namespace quilto
