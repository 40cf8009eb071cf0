#include "io/net/remote_panel.h"

#include <algorithm>
#include <cmath>

#include "core/language.h"
#include "core/property_dialog.h"
#include "platform/clock.h"
#include "platform/codec.h"

const QStringList& RemotePanelTypes() {
  static const QStringList types{
      QStringLiteral("tlButton"),        QStringLiteral("tlCheckBox"),
      QStringLiteral("tlComboBox"),      QStringLiteral("tlLabel"),
      QStringLiteral("tlNumericUpDown"), QStringLiteral("tlPanel"),
      QStringLiteral("tlPictureBox"),    QStringLiteral("tlTextBox"),
      QStringLiteral("tlTrackBar")};
  return types;
}

void TtlTCPInPort::Create() {
  MakeTextPort(*this, QStringLiteral("Receive"), true,
               {{QStringLiteral("Receive Data"), QStringLiteral("$RX")}});
}

void TtlTCPOutPort::Create() {
  MakeTextPort(*this, QStringLiteral("Transmit"), false,
               {{QStringLiteral("Transmit Data"), QStringLiteral("$TX")}});
}

void TtlTCP::Create() {
  TTcpDevice::Create();
  Name = QStringLiteral("tlTCP");
  KindName = Name;
  ModeInRecord = false;
  Port = 31000;
  BuildPorts<TtlTCPInPort, TtlTCPOutPort>();
}

QString TtlTCP::Key() const {
  return RemotePanelTypes().value(ControlType) + QString::number(Number);
}

void TtlTCP::SimStart() {
  ReceivedLine.clear();
  Client = &PureClients(TRawKind::RemotePanel).Take(Port, Host);
  Connect();
  RemotePanelDevices.push_back(this);
  TIOInterface::SimStart();
}

// The device leaves the run's list and its connection; the last device on a connection says
// goodbye and closes it, and the other devices go on.
void TtlTCP::SimStop() {
  std::erase(RemotePanelDevices, this);
  if (!Running) return;
  if (Client && PureClients(TRawKind::RemotePanel).Leave(*Client)) {
    Client->Close("Disconnect\r\n");
    Client->StopReader();
  }
  Client = nullptr;
  TIOInterface::SimStop();
}

void TtlTCP::MachEsJetzt() {
  if (IsWaiting()) return;
  Receive();
}

void TtlTCP::Connect() {
  Quiet = true;
  ConnectTick = GetTickCount();
  if (Client->Connected()) return;
  Client->Connect(ConnectMs, TReceiveSettings{rmDelimiter, QByteArray("\r"), 1});
}

void TtlTCP::TryReconnect() {
  // Every cycle of seconds 0, 10, .., 50 while the link is down, one attempt at a time: while
  // an attempt is under way a retry changes nothing, so the attempt ends at its time-out and
  // the quiet time counts from when it began.
  if (Client && Client->Connecting()) return;
  const int64_t second = int64_t(std::floor(Now() * 86400.0));
  if (second % 10 == 0) Connect();
}

void TtlTCP::Receive() {
  if (!Client) return;
  if (!Client->Connected()) {
    TryReconnect();
    return;
  }
  TReception& reception = Client->Reception();
  if (!reception.Pending()) {
    QByteArray line;
    if (reception.TakeNewBytes(line, reception.TakenOnce)) {
      // A peer ending its lines with CR LF leaves the LF at the start of the next one.
      if (line.startsWith('\n')) line.remove(0, 1);
      const QString text = FromAnsi(line);
      for (TtlTCP* device : RemotePanelDevices) {
        device->ReceivedLine = text;
        device->TakeLine();
      }
    }
    Client->RequestReception();
  }
  Transmit();
}

void TtlTCP::TakeLine() {
  // The key with its ";": a line for tlButton12 is not one for tlButton1.
  const QString key = Key() + QLatin1Char(';');
  if (ReceivedLine.startsWith(key))
    ReceivePort().Pins[0]->StringValue = ReceivedLine.mid(key.size(), RemotePanelTextLimit);
}

void TtlTCP::Transmit() {
  if (Quiet) {
    if (GetTickCount() - ConnectTick > QuietMs) Quiet = false;
    return;
  }
  if (FWriteFailed->exchange(false)) FUnsent = true;
  const QString& text = TransmitPort().Pins[0]->StringValue;
  if (!FUnsent && text == LastSent) return;
  LastSent = text;
  FUnsent = false;
  Client->Send(ToAnsi(Key() + QLatin1Char(';') + text) + "\r\n", FWriteFailed);
  TransmitPort().WaitMs(0.1);
}

void TtlTCP::BindSettings(TPropScrollbox* rows) {
  FTypeChoice = ControlType;
  if (!rows) return;
  rows->AddCaptionProp(QStringLiteral("TCP"));
  AddPortRow(*rows);
  AddHostRow(*rows);
  rows->AddCaptionProp(QStringLiteral("tlControl"));
  rows->AddComboProp(Translate(QStringLiteral("Typ")), FTypeChoice, 120, RemotePanelTypes());
  rows->AddSpinProp(Translate(QStringLiteral("Nummer")), Number, 60, 1000, 1);
  rows->AddCaptionProp(Translate(QStringLiteral("Optionen")));
}

void TtlTCP::ApplySettings() {
  ControlType = uint8_t(std::clamp(FTypeChoice, 0, int32_t(RemotePanelTypes().size()) - 1));
}

void TtlTCP::RecordSettings(TRecordFields& fields) {
  TTcpDevice::RecordSettings(fields);
  fields.Integer(Number);
  fields.Integer(ControlType, 0, int32_t(RemotePanelTypes().size()) - 1);
}

void RegisterRemotePanelClasses() { KAL_REGISTER_DEVICE(TtlTCP); }
