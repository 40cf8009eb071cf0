/*
 * Moves text over TCP for devices that act either as a pooled client, shared by port, host and
 * kind, or as a pooled server, shared by port; Mode picks the side at simulation start. TryRead
 * runs on a link's thread and cuts receptions from the socket stream by delimiter, fixed byte
 * count or Modbus frame length. TReception passes each finished reception to the main thread,
 * where a generation counter lets each device take it once. On the main thread, MachEsJetzt
 * watches the send and receive clock pins for falling edges. It then queues sends and reception
 * requests on the link, shows finished texts on the receive data pin, and clears the busy pin once
 * a request is no longer pending.
 */
#include "io/net/raw_link.h"

#include <QMutexLocker>
#include <QComboBox>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTime>
#include <QTimer>
#include <algorithm>
#include <iterator>

#include "core/language.h"
#include "core/property_dialog.h"
#include "core/transfer_dialogs.h"
#include "io/pin_editor.h"
#include "platform/clock.h"
#include "platform/codec.h"
#include "platform/ini_file.h"

namespace {

// What a socket keeps unread: enough for the longest line and its delimiter; beyond it the
// peer is held back by TCP itself.
constexpr qint64 kSocketBuffer = 2 * RawLineLimit;

// Cuts at the first zero byte: the bytes 0x0D 0x00 0x0A become 0x0D; without a zero the bytes stay
// whole.
QByteArray UpToZero(QByteArray bytes) {
  const qsizetype zero = bytes.indexOf('\0');
  if (zero >= 0) bytes.truncate(zero);
  return bytes;
}

}  // namespace

// --- receptions ---

void TReception::Complete(const QByteArray& text) {
  {
    QMutexLocker lock(&FLock);
    FText = text;
  }
  // The text is stored before the generation moves on and the request flag is cleared last, so a
  // reader that sees no request pending finds the new text.
  FGeneration.fetch_add(1);
  FRequest.store(false);
}

bool TReception::TakeNewBytes(QByteArray& target, uint32_t& taken) {
  // Each caller keeps its own counter, so a finished reception is taken once by each device that
  // reads it.
  const uint32_t generation = FGeneration.load();
  if (generation == taken) return false;
  taken = generation;
  QMutexLocker lock(&FLock);
  target = FText;
  return true;
}

void TReception::TakeNewText(QString& target, uint32_t& taken) {
  QByteArray bytes;
  // Without new bytes the target is left unchanged, so the pin keeps its previous text.
  if (TakeNewBytes(bytes, taken)) target = FromAnsi(bytes);
}

bool TReception::TryRead(QTcpSocket& socket, const TReceiveSettings& settings, QByteArray& text) {
  const qint64 available = socket.bytesAvailable();
  if (available < 1) return false;
  if (settings.Mode == rmFixed) {
    // A fixed block is taken only when all of it is buffered.
    const qint64 n = std::clamp(settings.Count, 1, RawBlockLimit);
    if (available < n) return false;
    text = socket.read(n);
    return true;
  }
  if (settings.Mode == rmModbus) {
    // Transaction id, protocol id 0, then the length of what follows (unit and PDU).
    if (available < 7) return false;
    const QByteArray header = socket.peek(6);
    // The length is big-endian: bytes 00 06 give 6, so the whole frame is 6 + 6 = 12 bytes.
    const int32_t length = uint8_t(header[4]) << 8 | uint8_t(header[5]);
    if (header[2] != 0 || header[3] != 0 || length < 2 || length > ModbusLengthLimit) {
      // Out of step with the frames: what is there cannot be told apart, so it goes.
      socket.skip(available);
      return false;
    }
    // Only a complete frame is taken; a partial one stays buffered for the next readyRead.
    if (available < 6 + length) return false;
    text = socket.read(6 + length);
    return true;
  }
  const QByteArray& delimiter = settings.Delimiter;
  // With no delimiter, each byte is a reception of its own.
  if (delimiter.isEmpty()) {
    text = socket.read(1);
    return true;
  }
  // Peeking one delimiter length past the limit still finds a delimiter that starts exactly at
  // RawLineLimit.
  const QByteArray seen = socket.peek(RawLineLimit + delimiter.size());
  const qsizetype at = seen.indexOf(delimiter);
  if (at < 0 || at > RawLineLimit) {
    // No delimiter within the longest line: the line is taken in pieces.
    if (seen.size() < RawLineLimit + delimiter.size()) return false;
    text = socket.read(RawLineLimit);
    return true;
  }
  text = socket.read(at);
  socket.skip(delimiter.size());
  // With LF as delimiter a CR before it goes too: "abc\r\n" gives "abc".
  if (delimiter == "\n" && text.endsWith('\r')) text.chop(1);
  return true;
}

// --- server ---

TPureServer::TPureServer(uint16_t port) : TNetServer(port, "$TCP") { Start(FThread); }

void TPureServer::Accepted(QTcpSocket* socket) {
  socket->setReadBufferSize(kSocketBuffer);
  // Data that arrives without a pending request stays buffered until a request calls Serve.
  QObject::connect(socket, &QTcpSocket::readyRead, socket, [this] { Serve(); });
}

void TPureServer::SetReceiveSettings(const TReceiveSettings& settings) {
  // FSettings is read only on the server's thread, so the change is posted there.
  FThread.Post([this, settings] { FSettings = settings; });
}

void TPureServer::RequestReception() {
  FReception.Request();
  // The request is marked first, then Serve runs at once, since data already buffered raises no
  // new readyRead.
  FThread.Post([this] { Serve(); });
}

void TPureServer::Serve() {
  if (!FReception.Pending()) return;
  // The first connection that completes a reception serves the request.
  QByteArray text;
  // Peers are tried in accept order; another peer's buffered data waits for a later request.
  for (QTcpSocket* socket : Connections())
    if (TReception::TryRead(*socket, FSettings, text)) {
      FReception.Complete(text);
      return;
    }
}

// --- client ---

TPureClient::TPureClient(uint16_t port, const QString& host)
    : FLink(port, host,
            {.Started =
                 [this](QTcpSocket& socket, QObject* context) {
                   socket.setReadBufferSize(kSocketBuffer);
                   // The timer is a child of the reader's context and goes with its thread;
                   // StopReader only clears the pointer.
                   FReadTimer = new QTimer(context);
                   FReadTimer->setSingleShot(true);
                   // A reception that does not complete in time keeps the previous text.
                   QObject::connect(FReadTimer, &QTimer::timeout, &socket,
                                    [this] { Finish(nullptr); });
                 },
             .Connected = [this] { FSettings = FNextSettings; },
             .Lost = [this] { Finish(nullptr); },
             .ReadyRead = [this] { Serve(); }}) {}

void TPureClient::StopReader() {
  FLink.StopReader();
  FReadTimer = nullptr;
  FAwaiting = false;
  // The joined thread can no longer finish the wait, so any open request is closed here.
  FReception.Abandon();
}

void TPureClient::Connect(int32_t timeoutMs, const TReceiveSettings& settings) {
  // The settings are stored on the reader's thread just before the connect, and the Connected
  // handler makes them current once the connection is made.
  FLink.Connect(timeoutMs, [this, settings] { FNextSettings = settings; });
}

void TPureClient::RequestReception(int32_t responseTimeoutMs, TAccept accept) {
  // Without a reader no request is marked, so none stays pending forever.
  if (!FLink.HasReader()) return;
  FReception.Request();
  FLink.Post([this, responseTimeoutMs, accept = std::move(accept)]() mutable {
    Await(responseTimeoutMs, std::move(accept));
  });
}

void TPureClient::Ask(const QByteArray& request, int32_t responseTimeoutMs, TAccept accept) {
  if (!FLink.HasReader()) return;
  FReception.Request();
  FLink.Post([this, request, responseTimeoutMs, accept = std::move(accept)]() mutable {
    QTcpSocket& socket = FLink.Socket();
    // Bytes left from earlier answers are dropped before the request goes out, so a late reply is
    // not read as this one's.
    socket.skip(socket.bytesAvailable());
    // When not connected nothing is written, and the read timer or a lost connection ends the
    // wait.
    if (socket.state() == QAbstractSocket::ConnectedState) socket.write(request);
    Await(responseTimeoutMs, std::move(accept));
  });
}

void TPureClient::Await(int32_t responseTimeoutMs, TAccept accept) {
  FAccept = std::move(accept);
  // Only Modbus mode uses the caller's limit; other modes wait ReadTimeoutMs. A limit of 0 or less
  // starts no timer, so only data or a lost connection ends the wait.
  const int32_t limit = FSettings.Mode == rmModbus ? responseTimeoutMs : ReadTimeoutMs;
  if (limit > 0) FReadTimer->start(limit);
  FAwaiting = true;
  // The answer may already be buffered, so it is looked for at once.
  Serve();
}

void TPureClient::Serve() {
  QByteArray text;
  while (FAwaiting && FReception.Pending() &&
         TReception::TryRead(FLink.Socket(), FSettings, text)) {
    // A rejected frame is dropped and the next one read, such as a Modbus reply whose transaction
    // id belongs to an earlier request.
    if (FAccept && !FAccept(text)) continue;  // late or foreign
    Finish(&text);
  }
}

void TPureClient::Finish(const QByteArray* text) {
  FAwaiting = false;
  // Stopping the timer keeps a late timeout from abandoning a later request.
  FReadTimer->stop();
  if (text)
    FReception.Complete(*text);
  else
    FReception.Abandon();
}

void TPureClient::Send(const QByteArray& bytes, std::shared_ptr<std::atomic<bool>> failed) {
  if (!FLink.HasReader()) {
    if (failed) failed->store(true);
    return;
  }
  FLink.Post([this, bytes, failed = std::move(failed)] {
    QTcpSocket& socket = FLink.Socket();
    // write only queues bytes in the socket's buffer, so success means buffered, not delivered.
    const bool written = socket.state() == QAbstractSocket::ConnectedState &&
                         socket.write(bytes) == bytes.size();
    if (!written && failed) failed->store(true);
  });
}

void TPureClient::Close(const QByteArray& lastWords) {
  // Run blocks until done, so lastWords taken by reference stays valid, and the bytes are queued
  // before the disconnect.
  FLink.Run([this, &lastWords] {
    QTcpSocket& socket = FLink.Socket();
    if (socket.state() != QAbstractSocket::ConnectedState) return;
    socket.write(lastWords);
    socket.flush();
    socket.disconnectFromHost();
  });
}

// --- pools ---

TPureServers& PureServers() {
  static TPureServers pool;
  return pool;
}

TPureClients& PureClients(TRawKind kind) {
  // There is one pool per raw kind, indexed by the kind's value, so devices of different kinds on
  // the same port and host get separate connections.
  static TPureClients pools[std::size(RawKinds)];
  return pools[size_t(kind)];
}

// --- ports ---

void TPureTCPOutPort::Create() {
  MakeTextPort(*this, QStringLiteral("Transmit"), false,
               {{QStringLiteral("Transmit Data"), QStringLiteral("$TX")},
                {QStringLiteral("Send clock"), QStringLiteral("|SND")},
                {QStringLiteral("Receive clock"), QStringLiteral("|REC")}});
}

void TPureTCPInPort::Create() {
  MakeTextPort(*this, QStringLiteral("Receive"), true,
               {{QStringLiteral("Receive Data"), QStringLiteral("$RX")},
                {QStringLiteral("Connected"), QStringLiteral("CN")},
                {QStringLiteral("Busy"), QStringLiteral("BSY")}});
}

// --- device ---

namespace {
// Pin indices in the order the port Create lists them.
enum { kTX = 0, kSND = 1, kREC = 2 };
enum { kRawRX = 0, kRawCN = 1, kRawBSY = 2 };
}  // namespace

void TPureTCP::Create() {
  TTcpDevice::Create();
  Name = QStringLiteral("$TCP");
  KindName = Name;
  ReceiveMode = rmDelimiter;
  DelimiterText = QStringLiteral("13");
  Count = 1;
  Port = 31000;
  ResponseTimeout = 1000;
  BaseAddress = 3389;
  BuildPorts<TPureTCPOutPort, TPureTCPInPort>();
}

TReceiveSettings TPureTCP::Settings() const {
  // Count is held to 1..1000 here too, before the settings reach the link's thread.
  return {ReceiveMode, UpToZero(DelimiterBytes), std::clamp(Count, 1, 1000)};
}

bool TPureTCP::FellTo(int32_t pin, bool& last) {
  // Reports only a change from high to low and records the level: high then low gives true once,
  // and a steady level gives false.
  const bool level = Transmit().Pins[size_t(pin)]->IsHigh();
  if (level == last) return false;
  last = level;
  return !level;
}

QByteArray TPureTCP::Framed() const {
  return PrefixBytes + ToAnsi(Transmit().Pins[kTX]->StringValue) + SuffixBytes;
}

void TPureTCP::ShowReception(TReception& reception) {
  if (reception.Pending()) return;
  reception.TakeNewText(Receive().Pins[kRawRX]->StringValue, TakenReception);
  // Busy is set to 5 by a receive clock and cleared once the reception is no longer pending.
  if (Receive().Pins[kRawBSY]->Value != 0) Receive().Pins[kRawBSY]->SetValue(0);
}

void TPureTCP::SimStart() {
  PrefixBytes = ParseByteList(PrefixText);
  SuffixBytes = ParseByteList(SuffixText);
  DelimiterBytes = ParseByteList(DelimiterText);
  if (Mode == 0) {
    Client = &PureClients(ClientKind()).Take(Port, Host);
    // Connect does nothing if the shared client is already connected or connecting for another
    // device.
    Client->Connect(StartConnectMs, Settings());
  } else {
    Server = &PureServers().Take(Port);
    Server->SetReceiveSettings(Settings());
  }
  LastSendCheck = 0;
  TIOInterface::SimStart();
}

// What the start took is left; the devices that share it go on. The pools free their entries
// after the run.
void TPureTCP::SimStop() {
  // A second stop, or a stop without a start, leaves the pools alone.
  if (!Running) return;
  // Only the last device to leave a client ends its reader; the others keep the shared connection.
  if (Client && PureClients(ClientKind()).Leave(*Client)) Client->StopReader();
  if (Server) PureServers().Leave(*Server);
  Client = nullptr;
  Server = nullptr;
  TIOInterface::SimStop();
}

void TPureTCP::MachEsJetzt() {
  if (Mode == 0) ClientExchange();
  else ServerExchange();
}

void TPureTCP::ClientExchange() {
  if (!Client) return;
  TPureTCPOutPort& tx = Transmit();
  if (Client->Connected()) {
    ShowReception(Client->Reception());
    if (FellTo(kSND, tx.LastSend)) Client->Send(Framed());
    if (FellTo(kREC, tx.LastReceive)) {
      Receive().Pins[kRawBSY]->SetValue(5);
      // The new text shows in a later cycle, through ShowReception, once the link's thread
      // finishes the request.
      Client->RequestReception(ResponseTimeout);
    }
  } else if (QTime::currentTime().second() % 30 == 0) {
    // A lost link is tried again during seconds 0 and 30 of each minute.
    Client->Connect(RetryConnectMs, Settings());
  }
  // The connected pin follows the client's flag, so it stays low while a retry is in progress.
  Receive().Pins[kRawCN]->SetDigital(Client->Connected());
}

void TPureTCP::ServerExchange() {
  if (!Server) return;
  ShowReception(Server->Reception());
  // The connected pin is high while any peer is connected.
  Receive().Pins[kRawCN]->SetDigital(Server->HasConnections());
  TPureTCPOutPort& tx = Transmit();
  if (FellTo(kREC, tx.LastReceive)) {
    Receive().Pins[kRawBSY]->SetValue(5);
    Server->RequestReception();
  }
  // The send clock is examined at most once a millisecond, by each device for itself.
  const int64_t now = QueryPerformanceCounter();
  // QueryPerformanceFrequency() / 1000 is the tick count of one millisecond: a frequency of
  // 10,000,000 gives 10,000 ticks.
  if (now - LastSendCheck < QueryPerformanceFrequency() / 1000) return;
  LastSendCheck = now;
  // Each framed text goes to every connected peer of the shared server.
  if (FellTo(kSND, tx.LastSend)) Server->SendToAll(Framed());
}

// --- dialog, records, INI ---

void TPureTCP::BindSettings(TPropScrollbox* rows) {
  FSyncChoice = ReceiveMode;
  FSyncRow = nullptr;
  FDelimiterRow = nullptr;
  FCountRow = nullptr;
  // Without rows only the row pointers and the choice are reset.
  if (!rows) return;
  const QString fixed = Translate(QStringLiteral("Fest")) + QStringLiteral(" (n Bytes)");
  rows->AddCaptionProp(QStringLiteral("TCP"));
  AddModeRow(*rows);
  AddHostRow(*rows);
  AddPortRow(*rows);
  rows->AddCaptionProp(QStringLiteral("RX"));
  FSyncRow = rows->AddComboProp(QStringLiteral("Synchronisation"), FSyncChoice, 120,
                                {Translate(QStringLiteral("Trennzeichen")), fixed});
  FSyncRow->OnChange = [this](TProp*) { UpdateRows(); };
  FDelimiterRow = rows->AddSyncProp(Translate(QStringLiteral("Trennzeichen")), DelimiterText);
  FCountRow = rows->AddSpinProp(fixed, Count, 60, 1000, 1);
  rows->AddCaptionProp(QStringLiteral("TX"));
  rows->AddFrameProp(Translate(QStringLiteral("Rahmen")), PrefixText, SuffixText);
  rows->AddCaptionProp(Translate(QStringLiteral("Optionen")));
}

void TPureTCP::UpdateRows() {
  TakeShownMode();
  // With no sync row, delimiter mode is taken as chosen.
  const bool delimited = !FSyncRow || FSyncRow->Ed()->Combo->currentIndex() == 0;
  const std::pair<TProp*, bool> rows[] = {
      {FHostRow, Mode == 0}, {FDelimiterRow, delimited}, {FCountRow, !delimited}};
  for (const auto& [row, enabled] : rows) {
    if (!row) continue;
    row->SetEnabled(enabled);
    row->SetFontColor(enabled ? 0x000000 : 0x808080);
  }
  PinPortDlg().PinEdit->SetPortliste(&Ports);
}

void TPureTCP::ApplySettings() {
  // The combo offers two entries, so the choice is held to 0 and 1.
  ReceiveMode = uint8_t(std::clamp(FSyncChoice, 0, 1));
  Count = std::clamp(Count, 1, 1000);
  // The dialog's rows go with the dialog, so the pointers are cleared.
  FSyncRow = nullptr;
  FDelimiterRow = nullptr;
  FCountRow = nullptr;
}

void TPureTCP::RecordSettings(TRecordFields& fields) {
  TTcpDevice::RecordSettings(fields);
  // Recorded fields are held to the ranges given, such as Count to 1..1000.
  fields.Integer(ReceiveMode, 0, rmFixed);
  fields.Integer(Count, 1, 1000);
  fields.String(DelimiterText);
  fields.String(PrefixText);
  fields.String(SuffixText);
  fields.Integer(ResponseTimeout, 0);
}

void TPureTCP::SaveToIni(TIniFile& ini, const QString& section) {
  ini.WriteString(section, QStringLiteral("Name"), Name);
  ini.WriteString(section, QStringLiteral("ADDRESS"), Host);
}

void TPureTCP::LoadFromIni(TIniFile& ini, const QString& section) {
  Host = ini.ReadString(section, QStringLiteral("ADDRESS"), QStringLiteral("0"));
}

void RegisterRawLinkClasses() { KAL_REGISTER_DEVICE(TPureTCP); }
