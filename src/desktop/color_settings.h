#pragma once
// The desktop's two ways of changing colours: the arrow keys step single colours, the COLORS
// item steps through eight preset schemes. Both change prog.colors only; the desktop saves and
// redraws.
#include "program/program.h"

namespace quilto {

// An arrow key's scan code (Up, Down, Left, Right) steps its colour; returns false for any other.
bool ApplyColorKey(Program& prog, char scan);

// Raises SchemeNumber (8 wraps to 1) and applies that preset; on the 640x350 desktop preset 6
// gets five replacements. Returns false, having applied nothing, when the number is still
// below 1 (a hand-edited settings file).
bool ApplyNextPreset(Program& prog, bool ega);

}  // namespace quilto
