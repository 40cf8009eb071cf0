/*
 * Drives the three 8-bit ports of the USB I/O 24. Each port is either an output, written as its
 * letter plus a value byte, or an input, read by sending its letter in lower case. On every device
 * call each output port is offered its value, and one port is polled through a single shared
 * TSerialRequest. PollIndex moves on only when the polled port is an output, is closed, or has
 * finished its request turn. At run start each port sends its direction command and every output
 * is marked as not yet sent.
 */
#include "drivers/serial/usb_io24.h"

#include "core/language.h"
#include "core/property_dialog.h"

namespace {

// Used both for the device line and again in each port's SimStart on that port's Comm.
void SetIo24Line(TCate& comm) { SetModuleLine(comm, ___9600, None, _1); }

}  // namespace

void TRavar_USB_IO24_Port::Create() {
  TSerialPort::Create();
  SetInputPort(true);
}

// Pins are named after the letter, A0 .. A7 for port A, and the current direction is applied again
// to the new pins.
void TRavar_USB_IO24_Port::SetPortLetter(char letter) {
  Letter = letter;
  ClearPins();
  for (int i = 0; i < 8; ++i)
    AddPin(QStringLiteral("Port %1; Bit %2").arg(QLatin1Char(letter)).arg(i),
           QStringLiteral("%1%2").arg(QLatin1Char(letter)).arg(i), 0, 5, false);
  SetInputPort(IsInputPort);
}

void TRavar_USB_IO24_Port::SimStart() {
  TSerialPort::SimStart();
  SetIo24Line(*Comm);
  // The direction command; a closed port takes it as nothing.
  CommSend(*Comm, {uint8_t('!'), uint8_t(Letter), uint8_t(IsInputPort ? 0xFF : 0x00)});
}

void TRavar_USB_IO24_Port::ResetOutputs() {
  // The next MachEsJetzt then writes the output whatever it holds, and any awaited answer is
  // dropped.
  LastSent = 0xFFFF;
  Awaiting = false;
}

void TRavar_USB_IO24_Port::MachEsJetzt() {
  if (!CommOpen(*this)) return;
  const uint8_t value = uint8_t(GetBits16());
  // Unchanged values are not sent: 0x0F following 0x0F is skipped.
  if (value == LastSent) return;
  CommSend(*Comm, {uint8_t(Letter), value});
  LastSent = value;
}

void TRavar_USB_IO24_Port::RequestInput() {
  Awaiting = true;
  // The request is the letter in lower case: port A asks with 'a'.
  SendRequest(*Comm, QByteArray(1, char(Letter + ('a' - 'A'))));
}

void TRavar_USB_IO24_Port::ReceiveInput() {
  // One answer; those after it are owed to the same request.
  const int32_t b = CommReadByte(*Comm);
  if (b < 0) return;
  SetBits16(uint16_t(b));
  Awaiting = false;
}

void TRavar_USB_IO24::Create() {
  TComByteDevice::Create();
  Name = QStringLiteral("USB I/O 24 II");
  for (char letter : {'A', 'B', 'C'}) {
    TRavar_USB_IO24_Port& port = AddPort<TRavar_USB_IO24_Port>(*this);
    port.Name = QStringLiteral("Port ") + QLatin1Char(letter);
    port.SetPortLetter(letter);
  }
  RebuildPinList();
  PropagateBaseAddress();
}

void TRavar_USB_IO24::InitLineSettings(TCate& comm) { SetIo24Line(comm); }

void TRavar_USB_IO24::SimStart() {
  Request.Clear();
  TComByteDevice::SimStart();
  // Drops what waited on the line and marks every output as not sent.
  TComByteDevice::ResetOutputs();
}

void TRavar_USB_IO24::MachEsJetzt() {
  // Every output port is offered its value on each call; inputs are polled one per turn below.
  for (size_t i = 0; i < Ports.size(); ++i)
    if (!Port(i).IsInputPort) Port(i).MachEsJetzt();
  // The modulo keeps the index inside the port list; PollIndex itself wraps at three.
  TRavar_USB_IO24_Port& polled = Port(PollIndex % Ports.size());
  // A request not answered in time is sent again; the next port is asked once none is owed.
  if (polled.IsInputPort && CommOpen(polled) &&
      !Request.Turn(*polled.Comm, polled.Awaiting,
                    [&] { polled.Awaiting ? polled.ReceiveInput() : polled.RequestInput(); },
                    [] {}))
    return;
  // Reached when the polled port is an output, is closed, or its turn is done. With A and C as
  // inputs and B as an output, B is passed over in a single call.
  PollIndex = uint8_t((PollIndex + 1) % 3);
}

void TRavar_USB_IO24::getKonfigData() {
  TComByteDevice::getKonfigData();
  // Built once and reused by later dialogs.
  if (DirectionList.isEmpty())
    DirectionList << Translate(QStringLiteral("Eingang")) << Translate(QStringLiteral("Ausgang"));
  TDefault_Dlg* d = PropDialog();
  if (!d) return;
  d->Props->AddCaptionProp(Translate(QStringLiteral("Digital")));
  for (size_t i = 0; i < 3; ++i) {
    // Row value 0 means input and 1 means output; SetKonfigData reads the value back.
    DirectionChoice[i] = Port(i).IsInputPort ? 0 : 1;
    PinsRow(d->Props->AddComboProp(QStringLiteral("Port ") + QLatin1Char(Port(i).Letter),
                                   DirectionChoice[i], 120, DirectionList));
  }
}

void TRavar_USB_IO24::SetKonfigData() {
  TComByteDevice::SetKonfigData();
  // Directions change only here, and the pin list is then rebuilt from them.
  for (size_t i = 0; i < 3; ++i) Port(i).SetInputPort(DirectionChoice[i] == 0);
  RebuildPinList();
}
