// Placeholder until this view is built: returns to the desktop.
#include "address/address_book.h"

namespace quilto {
Next AddressBookSequence(Console&) { return Next::kDesktop; }
}  // namespace quilto
