/*
 * Gives the Meilhaus cards their shared steps: the library check with its warning, the label-based
 * prefix, the start order and the "Karte" drop-down of card numbers.
 */
#include "drivers/usb_daq/meilhaus/meilhaus_card.h"

#include "core/language.h"
#include "core/property_dialog.h"
#include "platform/dynlib.h"

// A card with no binding (nullptr) counts as missing, so it gets the same warning under its
// caption.
bool TMeilhausCard::EnsureLibrary() {
  TVendorLibrary* library = Library();
  if (library && library->Load()) return true;
  ShowDriverMissing(MissingCaption());
  return false;
}

// Every hyphen is dropped, not only the first, and one is added: "ME-630" becomes "ME630-".
QString TMeilhausCard::Praefix() { return Beschriftung().remove(QLatin1Char('-')) + '-'; }

void TMeilhausCard::SimStart() {
  TIOInterface::SimStart();
  PropagateBaseAddress();
  EnsureLibrary();
}

int32_t TMeilhausCard::ShowConfigDialog() {
  // 2 stands in place of the dialog's own answer while the library is missing.
  if (!EnsureLibrary()) return 2;
  return TIOInterface::ShowConfigDialog();
}

QStringList CardItems() {
  return NumberedItems(Translate(QStringLiteral("Karte")), QStringLiteral(" #"), 1,
                       kHighestMeilhausCard + 1);
}

void TMeilhausCard::AddRows(TPropScrollbox& props) {
  props.AddComboProp(Translate(QStringLiteral("Karte")), BaseAddressValue, 130, CardItems());
}

bool TMeilhausPort::LibraryLoaded() const { return FLibrary.Loaded(); }
