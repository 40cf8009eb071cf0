/*
 * Runs a PC parallel port as digital I/O. The interface takes its base from the hex text in the
 * dialog, passes it to both ports, and requests four port addresses from the base. The output port
 * writes the data byte, then rebuilds the low control bits while keeping the upper four as read.
 * The input port reads the status register.
 */
#include "drivers/ports_hid/lpt.h"

#include "core/globals.h"
#include "core/language.h"
#include "drivers/device_building.h"
#include "drivers/pin_access.h"
#include "drivers/port_card.h"
#include "io/pin_editor.h"

namespace {

// These are the pin indexes of the control lines, which follow D0..D7 in the output port.
constexpr size_t kAutofeed = 8, kInit = 9, kSelectIn = 10;

}  // namespace

void TLPTInterface::Create() {
  TIOInterface::Create();
  Name = Lang3("LPT-Port", "LPT port", "Port LPT");
  ReplacePorts<TLPTInterfaceDOutPort, TLPTInterfaceDInPort>(*this);
  HelpContext = 18750;
}

void TLPTInterface::SetKonfigData() {
  TIOInterface::SetKonfigData();
  // The typed hex text is converted after the base class has taken its settings, and the base then
  // goes to the ports.
  BaseAddress = HexToWord(BaseAddressText);
  PropagateBaseAddress();
}

void TLPTInterface::getKonfigData() {
  TIOInterface::getKonfigData();
  // The pin editor is given this interface's ports before the parallel-port rows are added.
  PinPortDlg().PinEdit->SetPortliste(&Ports);
  if (TDefault_Dlg* d = PropDialog()) AddParallelPortRows(*d->Props, BaseAddressText);
}

int32_t TLPTInterface::RequestPortAccess() {
  return GrantCardPorts(BaseAddress, 4);
}

void TLPTInterface::BuildInfoLines() {
  InfoLines.clear();
  const QString head = Name + QStringLiteral(": ");
  // Only 378h and 278h are named; any other addressed base adds no line.
  if (!CardAddressed(BaseAddress))
    InfoLines << head + QStringLiteral("keine");
  else if (BaseAddress == 0x378)
    InfoLines << head + QStringLiteral("LPT 1");
  else if (BaseAddress == 0x278)
    InfoLines << head + QStringLiteral("LPT 2");
}

void TLPTInterfaceDOutPort::Create() {
  TDOutPort::Create();
  ClearPins();
  for (int i = 0; i < 8; ++i)
    AddPin(QStringLiteral("Pin %1  - DATA %2").arg(i + 2).arg(i), QStringLiteral("D%1").arg(i),
           0, 5, false);
  AddPin(QStringLiteral("Pin 14 - AUTOFEED"), QStringLiteral("AF"), 0, 5, false);
  AddPin(QStringLiteral("Pin 16 - INIT"), QStringLiteral("IT"), 0, 5, false);
  AddPin(QStringLiteral("Pin 17 - SELECT IN"), QStringLiteral("SLI"), 0, 5, false);
  SetInputPort(false);
}

void TLPTInterfaceDOutPort::MachEsJetzt() {
  if (!CardAddressed(BaseAddress)) return;
  uint8_t data = 0;
  for (size_t i = 0; i < 8; ++i)
    if (PinHigh(*this, i)) data |= uint8_t(1u << i);
  PortWriteByte(BaseAddress, data);
  // The port inverts autofeed and select-in, not init: the connector follows each pin.
  const uint16_t control = uint16_t(BaseAddress + 2);
  // Bit 0 is always written as 0. For example, with all three control pins low, the low bits
  // become 02h | 08h = 0Ah.
  uint8_t bits = PortReadByte(control) & 0xF0;
  if (!PinHigh(*this, kAutofeed)) bits |= 0x02;
  if (PinHigh(*this, kInit)) bits |= 0x04;
  if (!PinHigh(*this, kSelectIn)) bits |= 0x08;
  PortWriteByte(control, bits);
}

void DropStrobePins(TIOPort& port) {
  auto& pins = port.Pins;
  // The loop runs backwards, so that erasing a pin does not skip the one after it; every pin named
  // STR is removed.
  for (size_t i = pins.size(); i-- > 0;)
    if (pins[i]->Name == QStringLiteral("STR")) pins.erase(pins.begin() + ptrdiff_t(i));
}

void TLPTInterfaceDOutPort::readFromStream(TStream& stream, TReader& reader) {
  TDOutPort::readFromStream(stream, reader);
  DropStrobePins(*this);
}

void TLPTInterfaceDInPort::Create() {
  TDInPort::Create();
  ClearPins();
  AddPin(QStringLiteral("Pin 15 - ERROR"), QStringLiteral("ERR"), 0, 5, false);
  AddPin(QStringLiteral("Pin 13 - SELECT"), QStringLiteral("SLT"), 0, 5, false);
  AddPin(QStringLiteral("Pin 12 - PE"), QStringLiteral("PE"), 0, 5, false);
  AddPin(QStringLiteral("Pin 10 - ACK"), QStringLiteral("ACK"), 0, 5, false);
  AddPin(QStringLiteral("Pin 11 - BUSY"), QStringLiteral("BSY"), 0, 5, false);
}

void TLPTInterfaceDInPort::MachEsJetzt() {
  if (!CardAddressed(BaseAddress)) return;
  const uint8_t status = PortReadByte(uint16_t(BaseAddress + 1));
  // Status bits 3..6 feed error, select, paper end and acknowledge; for example, status 48h sets
  // error (08h) and acknowledge (40h).
  for (size_t i = 0; i < 4; ++i) SetPinDigital(*this, i, status & (0x08u << i));
  SetPinDigital(*this, 4, !(status & 0x80u));  // busy is inverted by the port
}
