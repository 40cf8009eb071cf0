#include "drivers/serial/usb_io24.h"

#include "core/language.h"
#include "core/property_dialog.h"

namespace {

void SetIo24Line(TCate& comm) { SetModuleLine(comm, ___9600, None, _1); }

}  // namespace

void TRavar_USB_IO24_Port::Create() {
  TSerialPort::Create();
  SetInputPort(true);
}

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
  LastSent = 0xFFFF;
  Awaiting = false;
}

void TRavar_USB_IO24_Port::MachEsJetzt() {
  if (!CommOpen(*this)) return;
  const uint8_t value = uint8_t(GetBits16());
  if (value == LastSent) return;
  CommSend(*Comm, {uint8_t(Letter), value});
  LastSent = value;
}

void TRavar_USB_IO24_Port::RequestInput(TSerialRequest& request) {
  if (!CommOpen(*this) || !request.MayAsk(*Comm)) return;
  Awaiting = true;
  request.Ask(*Comm, QByteArray(1, char(Letter + ('a' - 'A'))));
}

void TRavar_USB_IO24_Port::ReceiveInput(TSerialRequest& request) {
  if (!CommOpen(*this) || Comm->InQueCount() <= 0) return;
  // Extra bytes are stale answers: the last one counts. Only what waits now is read, so that
  // a module that keeps sending cannot hold the cycle.
  int32_t last = -1;
  for (int32_t n = Comm->InQueCount(), b; n > 0 && (b = CommReadByte(*Comm)) >= 0; --n) last = b;
  if (last < 0) return;
  SetBits16(uint16_t(last));
  Awaiting = false;
  request.Answered();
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
  for (size_t i = 0; i < Ports.size(); ++i)
    if (!Port(i).IsInputPort) Port(i).MachEsJetzt();
  TRavar_USB_IO24_Port& polled = Port(PollIndex % Ports.size());
  if (polled.IsInputPort) {
    if (!polled.Awaiting) {
      polled.RequestInput(Request);
      return;
    }
    polled.ReceiveInput(Request);
    if (polled.Awaiting) {
      // A module that stays silent gives the turn up after the deadline.
      if (!Request.TimedOut()) return;
      polled.Awaiting = false;
    }
  }
  PollIndex = uint8_t((PollIndex + 1) % 3);
}

void TRavar_USB_IO24::getKonfigData() {
  TComByteDevice::getKonfigData();
  if (DirectionList.isEmpty())
    DirectionList << Translate(QStringLiteral("Eingang")) << Translate(QStringLiteral("Ausgang"));
  TDefault_Dlg* d = PropDialog();
  if (!d) return;
  d->Props->AddCaptionProp(Translate(QStringLiteral("Digital")));
  for (size_t i = 0; i < 3; ++i) {
    DirectionChoice[i] = Port(i).IsInputPort ? 0 : 1;
    PinsRow(d->Props->AddComboProp(QStringLiteral("Port ") + QLatin1Char(Port(i).Letter),
                                   DirectionChoice[i], 120, DirectionList));
  }
}

void TRavar_USB_IO24::SetKonfigData() {
  TComByteDevice::SetKonfigData();
  for (size_t i = 0; i < 3; ++i) Port(i).SetInputPort(DirectionChoice[i] == 0);
  RebuildPinList();
}
