#pragma once
// The TCP value link: running instances exchange one value per channel (0..255) in 16-byte
// frames. A TTCP device is a client of a remote instance or serves a local port; devices share
// one server per local port and one client connection per (port, host). The pools own those
// endpoints for the length of a run; every socket works on its endpoint's own thread.
#include <QByteArray>
#include <QString>
#include <array>
#include <atomic>
#include <memory>
#include <vector>

#include "io/device.h"
#include "io/net/net_thread.h"
#include "io/net/tcp_device.h"

class QTcpServer;
class QTcpSocket;
class TComboProp;

// 80-bit value in bytes 0-9, kind in 10, channel in 11, bytes 12-15 reserved (zero).
inline constexpr int32_t ValueFrameSize = 16;
enum : uint8_t { vfValue = 0, vfRequest = 1 };
QByteArray MakeValueFrame(uint8_t kind, uint8_t channel, Extended value);
// The value of a frame, as the tables keep it.
double ValueFrameValue(const char* frame);

// Values of the 256 channels and the pending channel request, written by the endpoint's
// thread and read by the cycle.
class TChannelTable {
 public:
  TChannelTable() { for (auto& v : FValues) v.store(0.0, std::memory_order_relaxed); }
  double Get(uint8_t channel) const { return FValues[channel].load(std::memory_order_relaxed); }
  void Set(uint8_t channel, double value) { FValues[channel].store(value, std::memory_order_relaxed); }

 private:
  std::array<std::atomic<double>, 256> FValues;
};

class TKVServer : public TNetServer {
 public:
  explicit TKVServer(uint16_t port);

  // A device of this server uses the channel, until it leaves it again; requests for channels
  // nobody here uses are dropped.
  void Serve(uint8_t channel) { FServed[channel].fetch_add(1); }
  void Unserve(uint8_t channel) { FServed[channel].fetch_sub(1); }
  int32_t RequestedChannel() const { return FRequested.load(); }
  // Clears the request when it is still for this channel.
  void AnswerRequest(uint8_t channel);
  const TChannelTable& Table() const { return FTable; }

 private:
  void Accepted(QTcpSocket* socket) override;
  void ReadFrames(QTcpSocket* socket);

  TChannelTable FTable;
  std::array<std::atomic<int32_t>, 256> FServed{};  // devices per channel
  std::atomic<int32_t> FRequested{-1};
  TNetThread FThread;  // last: joined first, before the members its work uses
};

class TKVClient : public TLinkedClient<TKVClient> {
 public:
  TKVClient(uint16_t port, const QString& host);

  // Ends the reader at once: its socket is closed and its thread joined.
  void StopReader() { FLink.StopReader(); }
  // Begins one connect (at most ConnectTimeoutMs); nothing while connected or connecting.
  void Connect() { FLink.Connect(ConnectTimeoutMs); }
  void Write(const QByteArray& frame);
  const TChannelTable& Table() const { return FTable; }

  static constexpr int32_t ConnectTimeoutMs = 20000;

 private:
  friend class TLinkedClient<TKVClient>;

  void ReadFrames();

  TChannelTable FTable;
  TNetClientSocket FLink;  // last: joined first, before the members its work uses
};

using TServers = TServerPool<TKVServer>;
using TClients = TClientPool<TKVClient>;

TServers& Servers();
TClients& Clients();
// True while a TTCP device waits after a send: no TTCP device exchanges meanwhile.
inline bool TcpLinkBusy = false;

class TTCPOutPort : public TIOPort {
 public:
  void Create() override;
  Extended LastSent = 0;
};

class TTCPInPort : public TIOPort {
 public:
  void Create() override;
};

class TTCP : public TTcpDevice {
 public:
  void Create() override;
  void RecordSettings(TRecordFields& fields) override;
  void SimStart() override;
  void SimStop() override;
  void MachEsJetzt() override;

  void SetSignalKind(uint8_t kind);
  void UpdateRows() override;
  void ServerExchange();
  void ClientExchange();

  uint8_t SignalKind = 0;  // 0 analog, 1 digital
  TKVServer* Server = nullptr;
  TKVClient* Client = nullptr;
  uint8_t Channel = 0;
  // The channel the server was told this device serves: a dialog may change Channel before
  // the stop.
  uint8_t ServedChannel = 0;
  bool FreshConnection = false;
  int16_t LastAttemptMinute = -1;

 private:
  TTCPOutPort& Transmit() const { return static_cast<TTCPOutPort&>(*Ports[0]); }
  TIOPort& Receive() const { return *Ports[1]; }
  Extended TransmitValue() const;
  void ApplyReceived(double value);
  void InvertLastSent();
  void BeginConnect();
  void WaitAfterSend();
  void BuildPins();
  void BindSettings(TPropScrollbox* rows) override;
  void ApplySettings() override;

  // Dialog rows and their bound values while the dialog is open.
  int32_t FKindChoice = 0;
  int32_t FChannelChoice = 0;
  TComboProp* FKindRow = nullptr;
};

void RegisterValueLinkClasses();
