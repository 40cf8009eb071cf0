/*
 * Carries analog or 16-bit values between TTCP devices as frames of a value, a kind byte and a
 * channel byte. Servers and clients write received values into a table on their socket threads,
 * and each device's exchange reads its channel from that table once per cycle. A client device
 * sends its value when it changes and, on each new connection, also asks the server for that
 * channel. A server device sends to every connection when its value changes or when a client asked
 * for its channel. The pools hand out one server per port and one client per port and host.
 */
#include "io/net/value_link.h"

#include <QComboBox>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTime>
#include <algorithm>
#include <cmath>
#include <cstring>

#include "core/language.h"
#include "core/property_dialog.h"
#include "io/pin_editor.h"

// --- frames ---

QByteArray MakeValueFrame(uint8_t kind, uint8_t channel, Extended value) {
  QByteArray frame(ValueFrameSize, '\0');
  // Bytes 0..9 hold the value only in a value frame; a request frame leaves them zero. Byte 10
  // holds the kind and byte 11 the channel.
  if (kind == vfValue) std::memcpy(frame.data(), &value, 10);
  frame[10] = char(kind);
  frame[11] = char(channel);
  return frame;
}

double ValueFrameValue(const char* frame) {
  Extended value = 0;
  std::memcpy(&value, frame, 10);
  return double(value);
}

// --- server ---

TKVServer::TKVServer(uint16_t port) : TNetServer(port, "TCP") {
  // The served counts start at zero before the server's thread runs, so the first frames read
  // never see an unset count.
  for (auto& served : FServed) served.store(0);
  Start(FThread);
}

void TKVServer::Accepted(QTcpSocket* socket) {
  // With the socket as the context object, the connection ends when the socket is destroyed.
  QObject::connect(socket, &QTcpSocket::readyRead, socket, [this, socket] { ReadFrames(socket); });
}

void TKVServer::ReadFrames(QTcpSocket* socket) {
  char frame[ValueFrameSize];
  // Whole frames only; a half frame waits in the socket for its rest.
  while (socket->bytesAvailable() >= ValueFrameSize) {
    socket->read(frame, ValueFrameSize);
    const uint8_t channel = uint8_t(frame[11]);
    if (frame[10] == char(vfValue)) {
      FTable.Set(channel, ValueFrameValue(frame));
    } else if (frame[10] == char(vfRequest) && FServed[channel].load() > 0) {
      // A request nobody here can answer would hold back every changed value: dropped.
      FRequested.store(channel);
    }
  }
}

void TKVServer::AnswerRequest(uint8_t channel) {
  int32_t expected = channel;
  // The flag is cleared only while it still names this channel. When requested is 3 and channel 3
  // answers, it becomes -1. When a request for channel 5 has replaced it in the meantime, 5 stays
  // and waits for its own answer.
  FRequested.compare_exchange_strong(expected, -1);
}

// --- client ---

TKVClient::TKVClient(uint16_t port, const QString& host)
    : FLink(port, host, {.ReadyRead = [this] { ReadFrames(); }}) {}

void TKVClient::Write(const QByteArray& frame) {
  // The write runs on the link's thread with its own copy of the frame. A frame posted while the
  // socket is not connected is dropped.
  FLink.Post([this, frame] {
    QTcpSocket& socket = FLink.Socket();
    if (socket.state() == QAbstractSocket::ConnectedState) socket.write(frame);
  });
}

void TKVClient::ReadFrames() {
  QTcpSocket& socket = FLink.Socket();
  char frame[ValueFrameSize];
  while (socket.bytesAvailable() >= ValueFrameSize) {
    socket.read(frame, ValueFrameSize);
    // Requests are for servers; other kinds are unknown.
    if (frame[10] == char(vfValue)) FTable.Set(uint8_t(frame[11]), ValueFrameValue(frame));
  }
}

// --- pools ---

TServers& Servers() {
  // The pool is built on first use and lives until the program ends; the main window's hooks empty
  // it after each run.
  static TServers pool;
  return pool;
}

TClients& Clients() {
  static TClients pool;
  return pool;
}

// --- ports ---

void TTCPOutPort::Create() {
  TIOPort::Create();
  Name = QStringLiteral("Tranmit");
}

void TTCPInPort::Create() {
  TIOPort::Create();
  Name = QStringLiteral("Receive");
}

// --- device ---

void TTCP::Create() {
  TTcpDevice::Create();
  Name = QStringLiteral("Kalvoran TCP");
  KindName = QStringLiteral("TCP");
  Port = 30000;
  Channel = 0;
  SignalKind = 0;
  BaseAddress = 3389;
  BuildPorts<TTCPOutPort, TTCPInPort>();
  // BuildPorts built the pin list for empty ports, so it is built again once BuildPins has added
  // the pins.
  BuildPins();
  RebuildPinList();
}

void TTCP::BuildPins() {
  TIOPort& rx = Receive();
  rx.ClearPins();
  TIOPort& tx = Transmit();
  tx.ClearPins();
  // Kind 0 gives one analog pin each way. Any other kind gives 16 pins each way, one per bit.
  if (SignalKind == 0) {
    rx.AddPin(QStringLiteral("Receive"), QStringLiteral("RX"), 0, 5, false);
    tx.AddPin(QStringLiteral("Transmit"), QStringLiteral("TX"), 0, 5, false);
  } else {
    for (int i = 0; i < 16; ++i) {
      rx.AddPin(QStringLiteral("Receive %1").arg(i), QStringLiteral("RX%1").arg(i), 0, 5, false);
      tx.AddPin(QStringLiteral("Transmit %1").arg(i), QStringLiteral("TX%1").arg(i), 0, 5, false);
    }
  }
  // Connected and Transmit Enable are added last in both kinds, so Pins.back() finds them.
  rx.AddPin(QStringLiteral("Connected"), QStringLiteral("CN"), 0, 5, false);
  rx.SetInputPort(true);
  tx.AddPin(QStringLiteral("Transmit Enable"), QStringLiteral("EN"), 0, 5, false);
  tx.SetInputPort(false);
}

void TTCP::SetSignalKind(uint8_t kind) {
  if (kind == SignalKind) return;
  SignalKind = kind;
  BuildPins();
  RebuildPinList();
}

Extended TTCP::TransmitValue() const {
  const TIOPort& tx = Transmit();
  if (SignalKind == 0) return tx.Pins[0]->Value;
  // The bits go out as an integer plus 0.1. The receiver's rint in ApplyReceived rounds this back,
  // so bits 5 go out as 5.1 and arrive as 5.
  return Extended(tx.GetBits16()) + 0.1L;
}

void TTCP::ApplyReceived(double value) {
  TIOPort& rx = Receive();
  if (SignalKind == 0) {
    rx.Pins[0]->SetValue(value);
    return;
  }
  // Whatever a peer sends: NaN counts as 0, the rest is held to the 16 bits.
  const double held = std::isnan(value) ? 0.0 : std::clamp(value, 0.0, 65535.0);
  // SetBits16 writes the port's pins, so the Connected level is saved before it and restored after
  // it.
  const bool connected = rx.Pins.back()->IsHigh();
  rx.SetBits16(uint16_t(std::rint(held)));
  rx.Pins.back()->SetDigital(connected);
}

void TTCP::InvertLastSent() {
  Extended& last = Transmit().LastSent;
  // Moves the remembered value 5 away: 1 becomes 6 and 3 becomes -2. ClientExchange calls this
  // before each reconnect attempt.
  last = last >= 2.5L ? last - 5 : last + 5;
}

void TTCP::BeginConnect() {
  FreshConnection = true;
  Client->Connect();
}

void TTCP::SimStart() {
  if (Mode == 0) {
    // The first connect begins in the first exchange, once the servers of this program
    // listen: a link to a server of the same program connects at once.
    Client = &Clients().Take(Port, Host);
    // No minute is -1, so the first exchange that finds the link down starts a connect at once.
    LastAttemptMinute = -1;
    // A device sharing a connection that another device brought up still sends its value and
    // asks for the peer's.
    FreshConnection = true;
  } else {
    Server = &Servers().Take(Port);
    // The channel served is kept apart from Channel, because the dialog can change Channel during
    // a run. SimStop unserves the channel that was actually served.
    ServedChannel = Channel;
    Server->Serve(ServedChannel);
  }
  TIOInterface::SimStart();
}

// What the start took is left; the devices that share it go on. The pools free their entries
// after the run.
void TTCP::SimStop() {
  TIOInterface::SimStop();
  if (Client && Clients().Leave(*Client)) Client->StopReader();
  if (Server) {
    Server->Unserve(ServedChannel);
    Servers().Leave(*Server);
  }
  Client = nullptr;
  Server = nullptr;
}

void TTCP::MachEsJetzt() {
  if (!Running) return;
  if (Mode == 0) ClientExchange();
  else ServerExchange();
}

void TTCP::WaitAfterSend() {
  // While the flag is set, the exchanges of other TCP devices return at once.
  TcpLinkBusy = true;
  Transmit().WaitMs(0.1);
  TcpLinkBusy = false;
}

void TTCP::ServerExchange() {
  if (TcpLinkBusy || IsWaiting() || !Server) return;
  ApplyReceived(Server->Table().Get(Channel));
  Receive().Pins.back()->SetDigital(Server->HasConnections());
  TTCPOutPort& tx = Transmit();
  if (!tx.Pins.back()->IsHigh()) return;
  const Extended v = TransmitValue();
  const int32_t requested = Server->RequestedChannel();
  // With no request pending, a changed value is sent. A request for this channel is answered and
  // sent even when the value has not changed.
  if ((v != tx.LastSent && requested < 0) || requested == Channel) {
    if (requested == Channel) Server->AnswerRequest(Channel);
    Server->SendToAll(MakeValueFrame(vfValue, Channel, v));
    WaitAfterSend();
  }
  tx.LastSent = v;
}

void TTCP::ClientExchange() {
  if (TcpLinkBusy || IsWaiting() || !Client || !Client->HasReader()) return;
  TTCPOutPort& tx = Transmit();
  if (Client->Connected()) {
    if (tx.Pins.back()->IsHigh()) {
      const Extended v = TransmitValue();
      if (v != tx.LastSent || FreshConnection) {
        Client->Write(MakeValueFrame(vfValue, Channel, v));
        WaitAfterSend();
      }
      if (FreshConnection) {
        // The request asks the server for its value on this channel. A server records the request
        // only when it serves that channel.
        Client->Write(MakeValueFrame(vfRequest, Channel, 0));
        FreshConnection = false;
      }
      tx.LastSent = v;
    }
    ApplyReceived(Client->Table().Get(Channel));
  } else {
    // A lost link is tried again once per change of the clock's minute.
    const int16_t minute = int16_t(QTime::currentTime().minute());
    // If the link drops at 12:05 and the last attempt was in another minute, a connect begins now;
    // the next attempt comes at 12:06.
    if (minute != LastAttemptMinute) {
      InvertLastSent();
      LastAttemptMinute = minute;
      BeginConnect();
    }
  }
  Receive().Pins.back()->SetDigital(Client->Connected());
}

// --- dialog and records ---

void TTCP::BindSettings(TPropScrollbox* rows) {
  FKindChoice = SignalKind;
  FChannelChoice = Channel;
  FKindRow = nullptr;
  if (!rows) return;
  AddModeRow(*rows);
  AddPortRow(*rows);
  AddHostRow(*rows);
  rows->AddCaptionProp(Translate(QStringLiteral("Übertragung")));
  rows->AddSpinProp(Translate(QStringLiteral("Kanal")), FChannelChoice, 60, 255, 0);
  // The signal kind rebuilds the pins, so it can be changed only at design time.
  if (RunMode || StandAloneMode) return;
  FKindRow = rows->AddComboProp(
      Translate(QStringLiteral("Signal")), FKindChoice, 120,
      {Translate(QStringLiteral("Analog")), Translate(QStringLiteral("Digital"))});
  FKindRow->OnChange = [this](TProp*) { UpdateRows(); };
}

void TTCP::UpdateRows() {
  TakeShownMode();
  // The combo's current index is taken at once, so the pin editor shows the new pins while the
  // dialog is still open.
  if (FKindRow) SetSignalKind(uint8_t(std::clamp(FKindRow->Ed()->Combo->currentIndex(), 0, 1)));
  if (FHostRow) FHostRow->SetEnabled(Mode == 0);
  PinPortDlg().PinEdit->SetPortliste(&Ports);
}

void TTCP::ApplySettings() {
  Channel = uint8_t(std::clamp(FChannelChoice, 0, 255));
  // FKindRow is set only when the kind row was shown, so a run-time dialog leaves the kind as it
  // was.
  if (FKindRow) SetSignalKind(uint8_t(std::clamp(FKindChoice, 0, 1)));
  FKindRow = nullptr;
}

// The ports bring their pins along: the kind needs no rebuilding of them.
void TTCP::RecordSettings(TRecordFields& fields) {
  TTcpDevice::RecordSettings(fields);
  fields.Integer(Channel, 0, 255);
  fields.Integer(SignalKind, 0, 1);
}

void RegisterValueLinkClasses() { KAL_REGISTER_DEVICE(TTCP); }
