// Placeholder until this view is built: returns to the desktop.
#include "viewer/viewer.h"

namespace quilto {
void DocumentViewer(Console&, std::string, const std::string&) {}
Next HelpSequence(Console&) { return Next::kDesktop; }
}  // namespace quilto
