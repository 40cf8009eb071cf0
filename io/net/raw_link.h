#pragma once
// The raw TCP link: a TPureTCP device sends its text, framed by prefix and suffix bytes, on the
// falling edge of its send clock, and on the falling edge of its receive clock takes one
// reception (a line up to a delimiter, or a fixed count of bytes), as a client of a remote host
// or as a server on a local port. Devices share one server per local port and one client
// connection per (port, host) and link kind; every socket works on its endpoint's own thread.
#include <QByteArray>
#include <QMutex>
#include <QString>
#include <atomic>
#include <functional>
#include <memory>
#include <vector>

#include "io/device.h"
#include "io/net/net_thread.h"
#include "io/net/tcp_device.h"

class QTcpServer;
class QTcpSocket;
class QTimer;
class TComboProp;
class TSpinProp;
class TSyncProp;

// How a reception ends: at the delimiter (none: one byte), after a fixed count, or with one
// Modbus response framed by the length in its header.
enum : uint8_t { rmDelimiter = 0, rmFixed = 1, rmModbus = 2 };
inline constexpr int32_t RawLineLimit = 64 * 1024;  // a longer line is taken in pieces
inline constexpr int32_t RawBlockLimit = 1001;      // fixed-count receptions
// The longest length field of a Modbus response header: the unit byte and a 253-byte PDU.
inline constexpr int32_t ModbusLengthLimit = 254;

struct TReceiveSettings {
  uint8_t Mode = rmDelimiter;
  QByteArray Delimiter;
  int32_t Count = 1;
};

// One reception at a time, asked for by the cycle and completed by a socket's thread. The
// text is stored before the request flag is cleared, so a clear flag means the text is whole.
class TReception {
 public:
  bool Pending() const { return FRequest.load(); }
  void Request() { FRequest.store(true); }
  // Thread side: the reception ended without a text (time-out, lost link).
  void Abandon() { FRequest.store(false); }
  void Complete(const QByteArray& text);
  // Copies the bytes into target when a newer reception completed since `taken`, the count of
  // the completion last copied by the same taker (each device of a shared link keeps its own).
  bool TakeNewBytes(QByteArray& target, uint32_t& taken);
  void TakeNewText(QString& target, uint32_t& taken);
  // What a link whose devices take each reception once between them (the remote panel's lines)
  // took last; main thread.
  uint32_t TakenOnce = 0;
  // Takes one reception from the socket's buffer when it holds a complete one.
  static bool TryRead(QTcpSocket& socket, const TReceiveSettings& settings, QByteArray& text);

 private:
  std::atomic<bool> FRequest{false};
  std::atomic<uint32_t> FGeneration{0};
  QMutex FLock;
  QByteArray FText;
};

class TPureServer : public TNetServer {
 public:
  explicit TPureServer(uint16_t port);
  // Settings apply from the next reception on.
  void SetReceiveSettings(const TReceiveSettings& settings);
  void RequestReception();
  TReception& Reception() { return FReception; }

 private:
  void Accepted(QTcpSocket* socket) override;
  void Serve();

  TReception FReception;
  // Thread side only.
  TReceiveSettings FSettings;
  TNetThread FThread;  // last: joined first, before the members its work uses
};

class TPureClient : public TLinkedClient<TPureClient> {
 public:
  TPureClient(uint16_t port, const QString& host);
  // Ends the reader at once and abandons the reception it was waiting for.
  void StopReader();
  // Begins one connect limited to timeoutMs; nothing while connected or connecting. The
  // settings apply when this attempt connects.
  void Connect(int32_t timeoutMs, const TReceiveSettings& settings);
  // Whether a received frame answers the request; others are dropped and the reception waits on.
  using TAccept = std::function<bool(const QByteArray&)>;
  // A reception ends after ReadTimeoutMs at the latest (Modbus mode: the response time-out,
  // none with 0) with the previous text.
  void RequestReception(int32_t responseTimeoutMs = 0, TAccept accept = {});
  // failed, when given, is set when the bytes could not be handed to a connected socket.
  void Send(const QByteArray& bytes, std::shared_ptr<std::atomic<bool>> failed = {});
  // A request whose answer `accept` recognises: what is waiting on the connection answers no
  // request of ours and is dropped first, then the request goes out and the reception begins
  // (see RequestReception).
  void Ask(const QByteArray& request, int32_t responseTimeoutMs, TAccept accept);
  // Writes lastWords when connected, then closes the connection; returns once done.
  void Close(const QByteArray& lastWords);
  TReception& Reception() { return FReception; }

  static constexpr int32_t ReadTimeoutMs = 1000;

 private:
  friend class TLinkedClient<TPureClient>;

  // Thread side: begins the reception asked for last.
  void Await(int32_t responseTimeoutMs, TAccept accept);
  void Serve();
  // Thread side: the reception ends, with a text or without.
  void Finish(const QByteArray* text);

  TReception FReception;
  // Thread side only.
  TReceiveSettings FSettings;
  TReceiveSettings FNextSettings;
  TAccept FAccept;
  // A reception has begun on this thread: bytes that came before it are not its answer.
  bool FAwaiting = false;
  QTimer* FReadTimer = nullptr;
  TNetClientSocket FLink;  // last: joined first, before the members its work uses
};

using TPureServers = TServerPool<TPureServer>;
using TPureClients = TClientPool<TPureClient>;

// The links that talk through raw clients. A connection is shared only by links of one kind:
// each kind reads its answers in its own way.
enum class TRawKind : uint8_t { Raw, Modbus, RemotePanel };
inline constexpr TRawKind RawKinds[] = {TRawKind::Raw, TRawKind::Modbus, TRawKind::RemotePanel};

TPureServers& PureServers();
TPureClients& PureClients(TRawKind kind);

class TPureTCPPort : public TIOPort {};

class TPureTCPOutPort : public TPureTCPPort {
 public:
  void Create() override;
  bool LastSend = false;
  bool LastReceive = false;
};

class TPureTCPInPort : public TPureTCPPort {
 public:
  void Create() override;
};

class TPureTCP : public TTcpDevice {
 public:
  void Create() override;
  void RecordSettings(TRecordFields& fields) override;
  void SimStart() override;
  void SimStop() override;
  void MachEsJetzt() override;
  void SaveToIni(TIniFile& ini, const QString& section) override;
  void LoadFromIni(TIniFile& ini, const QString& section) override;

  void UpdateRows() override;
  // The pool whose connections this device shares.
  virtual TRawKind ClientKind() const { return TRawKind::Raw; }
  void ClientExchange();
  void ServerExchange();

  uint8_t ReceiveMode = rmDelimiter;
  QString PrefixText;
  QString SuffixText;
  QString DelimiterText;
  QByteArray PrefixBytes;
  QByteArray SuffixBytes;
  QByteArray DelimiterBytes;
  int32_t Count = 1;
  TPureServer* Server = nullptr;
  TPureClient* Client = nullptr;
  int32_t ResponseTimeout = 1000;
  // Server mode: when the send clock was last examined (performance counter).
  int64_t LastSendCheck = 0;
  // The reception of its link this device took last (TReception::TakeNewBytes).
  uint32_t TakenReception = 0;

  static constexpr int32_t StartConnectMs = 20000;
  static constexpr int32_t RetryConnectMs = 10000;

 protected:
  TPureTCPOutPort& Transmit() const { return static_cast<TPureTCPOutPort&>(*Ports[0]); }
  TIOPort& Receive() const { return *Ports[1]; }
  void BindSettings(TPropScrollbox* rows) override;
  void ApplySettings() override;
  TReceiveSettings Settings() const;
  // Falling edge of a transmit-port clock pin; remembers the level.
  bool FellTo(int32_t pin, bool& last);
  QByteArray Framed() const;
  void ShowReception(TReception& reception);

 private:
  int32_t FSyncChoice = 0;
  TComboProp* FSyncRow = nullptr;
  TSyncProp* FDelimiterRow = nullptr;
  TSpinProp* FCountRow = nullptr;
};

void RegisterRawLinkClasses();
