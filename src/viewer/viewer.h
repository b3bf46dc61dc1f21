#pragma once
#include <string>

#include "console/console.h"
#include "shell/next.h"

namespace quilto {
// Shows a text file in the framed viewer with paging and search.
void DocumentViewer(Console& con, std::string file_name, const std::string& title);
// The dispatch's help sequence: the manual from the current folder, else the installed one.
Next HelpSequence(Console& con);
}  // namespace quilto
