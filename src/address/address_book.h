#pragma once
// The address book subsystem, on the program layer: it takes a Program& and returns where the
// program goes next; it knows no other view and no back-end.
#include "program/next.h"
#include "program/program.h"

namespace quilto {
// The dispatch's address book sequence: sets the book's layout, runs the card view on the
// 25-row screen and restores ScreenRows and ErrorTag afterwards, whichever way it ends.
Next AddressBookSequence(Program& prog);
}  // namespace quilto
