#include "drivers/ports_hid/port_cards.h"

#include "core/language.h"
#include "core/property_dialog.h"
#include "core/routines.h"
#include "io/pin_editor.h"

void TPortCard::getKonfigData() {
  TIOInterface::getKonfigData();
  ListPorts();
  if (TDefault_Dlg* d = PropDialog()) AddRows(*d->Props);
}

void TPortCard::SetKonfigData() {
  BaseAddress = HexToWord(BaseAddressText);
  PropagateBaseAddress();
  TIOInterface::SetKonfigData();
}

void TPortCard::AddRows(TPropScrollbox& props) { AddHexAddressRow(props); }

void TPortCard::AddHexAddressRow(TPropScrollbox& props) {
  props.AddEditProp(Translate(QStringLiteral("Basisadresse")) + QStringLiteral(" [hex]"),
                    BaseAddressText, 50, 4);
}

void TPortCard::ListPorts() { PinPortDlg().PinEdit->SetPortliste(&Ports); }

