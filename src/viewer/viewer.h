#pragma once
// The document viewer and the help sequence, on the program layer: they take a Program& and
// return where the program goes next; they know no other view and no back-end.
#include <string>

#include "program/next.h"
#include "program/program.h"

namespace quilto {
// Shows a text file in the framed viewer with paging and search.
void DocumentViewer(Program& prog, std::string file_name, const std::string& title);
// The dispatch's help sequence: the manual from the current folder, else the installed one.
Next HelpSequence(Program& prog);
// The help sequence with the installed manual at `installed_manual` (a path) instead of the
// one this build installs.
Next HelpSequenceFrom(Program& prog, const std::string& installed_manual);
}  // namespace quilto
