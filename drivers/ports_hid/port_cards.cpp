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
  TakeRows();
  RebuildPinList();
  BaseAddress = HexToWord(BaseAddressText);
  PropagateBaseAddress();
  TIOInterface::SetKonfigData();
}

void TPortCard::AddRows(TPropScrollbox& props) { AddHexAddressRow(props); }

void TPortCard::AddHexAddressRow(TPropScrollbox& props) {
  props.AddHexProp(Translate(QStringLiteral("Basisadresse")) + QStringLiteral(" [hex]"),
                   BaseAddressText, 50, HighestBaseAddress());
}

void TPortCard::ListPorts() { PinPortDlg().PinEdit->SetPortliste(&Ports); }

void TTypedPortCard::AddTypeRow(TPropScrollbox& props, int32_t width) {
  TypeIndex = CardType;
  FTypeRow = nullptr;
  if (StandAloneMode || RunMode) return;
  FTypeRow = props.AddComboProp(Translate(QStringLiteral("Typ")), TypeIndex, width, TypeItems);
  FTypeRow->OnChange = [this](TProp*) { TypeChanged(); };
}

void TTypedPortCard::TakeTypeRow() {
  if (!FTypeRow || FTypeRow->ItemIndex() == CardType) return;
  CardType = uint8_t(FTypeRow->ItemIndex());
  BuildPorts(CardType);
}

void TTypedPortCard::TypeChanged() {
  TakeTypeRow();
  ListPorts();
}

void TTypedPortCard::TakeRows() {
  FTypeRow = nullptr;
  // The type row builds the ports as soon as it changes (TakeTypeRow); ports of an unchanged
  // type keep what the pins dialog gave their pins.
  if (CardType == TypeIndex) return;
  CardType = uint8_t(TypeIndex);
  BuildPorts(CardType);
}

void TTypedPortCard::writeToStream(TStream& stream, TWriter& writer) {
  writer.WriteInteger(CardType);
  WriteTypeSettings(writer);
  TPortCard::writeToStream(stream, writer);
}

void TTypedPortCard::readFromStream(TStream& stream, TReader& reader) {
  // Ports of the type read go on, running as they run (a dialog cancelled during a run): the
  // record gives them their settings and pins.
  const uint8_t type = uint8_t(ReadCardType(reader, TypeCount()));
  if (type != CardType) {
    CardType = type;
    BuildPorts(CardType);
  }
  ReadTypeSettings(reader);
  TPortCard::readFromStream(stream, reader);
}

