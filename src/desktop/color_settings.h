#pragma once
// The desktop's two ways of changing colours: the arrow keys step single colours, the COLORS
// item steps through eight preset schemes. Both change app.colors only; the desktop saves and
// redraws.
namespace quilto {

// An arrow key's scan code (Up, Down, Left, Right) steps its colour; returns false for any other.
bool ApplyColorKey(char scan);

// Raises SchemeNumber (8 wraps to 1) and applies that preset; on the 640x350 desktop preset 6
// gets five replacements. Returns false, having applied nothing, when the number is still
// below 1 (a hand-edited settings file).
bool ApplyNextPreset(bool ega);

}  // namespace quilto
