#pragma once
#include <string>

#include "console/console.h"
#include "shell/next.h"

namespace quilto {
// Shows a text file in the framed viewer with paging and search.
void DocumentViewer(Console& con, std::string file_name, const std::string& title);
// The dispatch's help sequence: the manual from the current folder, else the installed one.
Next HelpSequence(Console& con);
// The help sequence with the installed manual at `installed_manual` (a path) instead of the
// one this build installs.
Next HelpSequenceFrom(Console& con, const std::string& installed_manual);
}  // namespace quilto
