// The dispatch's address book sequence: layout, tables, the 25-row screen and the error tag
// around one visit of the card view.
#include "address/address_book.h"

#include <optional>

#include "address/address_internal.h"
#include "base/errors.h"
#include "program/program.h"
#include "program/trap.h"

namespace quilto {

Next AddressBookSequence(Program& prog) {
  Console& con = prog.con();
  address::AddressTables book = address::MakeAddressTables();
  const int remembered_rows = prog.ScreenRows;
  prog.ScreenRows = 25;
  prog.ErrorTag = TrapTag::kAddress;
  try {
    if (const std::optional<int> failed =
            FailureCode([&] { address::AddressBook(prog, prog.AddressFileName, book); })) {
      // Missing files were repaired where they were opened; anything else is reported here.
      if (ErrorTrap(prog, *failed) == Resume::kRepairAddressFiles)
        ShowGeneralMessage(prog, *failed);
    }
  } catch (const address::ViewAbandoned&) {
    // The trap has shown its message already.
  }
  // Restored on every way out, the trap's message included, so later views keep their height.
  prog.ErrorTag = TrapTag::kNone;
  prog.ScreenRows = remembered_rows;
  con.SetTextWindow(1, 25);
  return Next::kDesktop;
}

}  // namespace quilto
