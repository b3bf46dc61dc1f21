// The dispatch's address book sequence: layout, tables, the 25-row screen and the error tag
// around one visit of the card view.
#include "address/address_book.h"

#include "address/address_internal.h"
#include "console/errors.h"
#include "shell/state.h"
#include "shell/trap.h"

namespace quilto {

Next AddressBookSequence(Console& con) {
  address::AddressTables book = address::MakeAddressTables();
  app.CellWidth = book.layout.ValueWidth;  // shared with the month view, which resets it
  const int remembered_rows = app.ScreenRows;
  app.ScreenRows = 25;
  app.ErrorTag = "address";
  SetAddressDefaultsMaker(&address::CreateAddressDefaults);
  try {
    address::AddressBook(con, app.AddressFileName, book);
  } catch (const QuiltoError& e) {
    ErrorTrap(con, e.code());
  } catch (const address::ViewAbandoned&) {
    // The trap has shown its message already.
  }
  // Restored on every way out, the trap's message included, so later views keep their height.
  app.ErrorTag = "";
  app.ScreenRows = remembered_rows;
  con.SetTextWindow(1, 25);
  return Next::kDesktop;
}

}  // namespace quilto
