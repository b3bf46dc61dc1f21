#pragma once
// Start-up, the desktop re-entry point and the view dispatch: the whole run of the program as
// one loop over Next, so a long session never grows the stack. The shell is the top layer:
// main, the command line, the back-end choice, start-up and dispatch; nothing includes it.
#include <string>
#include <utility>

#include "program/next.h"
#include "program/program.h"

namespace quilto {

// The exit status when the display cannot show 43 or 50 rows.
inline constexpr int kRefusedExitStatus = 1;
inline constexpr const char* kRefusalMessage =
    "Sorry, Quilto requires an EGA or VGA monitor. Try 80x43 or more, or --window.";
// Why, on this platform; written to the error stream after the terminal is restored.
inline constexpr const char* kRefusalDetail =
    "This terminal needs at least 80 columns and 43 rows.";

// Runs the program on a console from start-up to the quit item; returns the exit status
// (0 after quit, kRefusedExitStatus after the display refusal).
int RunQuilto(Program& prog);

// The address book and label file names a command tail gives ("family": FAMILY.CAL and
// FAMILY.BGR), and setting them.
std::pair<std::string, std::string> AddressFileNamesFor(const std::string& tail);
void SetAddressFileNames(Program& prog, const std::string& tail);

// The screen probe: picks 50 rows, else 43; returns false when neither can be shown.
bool ProbeScreen(Program& prog);

// Rebuilds the shared tables for today, runs the desktop, goes back to the 25-row text screen
// and turns the desktop's letter into where the program goes next.
Next PrepareDesktop(Program& prog);

// The dispatch letter -> where the program goes next (anything unknown shows the desktop).
Next DispatchFor(const std::string& choice);

}  // namespace quilto
