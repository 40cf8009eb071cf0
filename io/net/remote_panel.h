#pragma once
// The remote-panel link: each TtlTCP device stands for one control of the remote-panel
// application (a control type and a number), sends its transmit text to that control whenever
// the text changes, and takes the lines the remote panel sends for it. The remote panel is the
// server; the devices use the raw link's client connections, one line per CR.
#include <QString>
#include <atomic>
#include <cstdint>
#include <memory>
#include <vector>

#include "io/device.h"
#include "io/net/raw_link.h"

// "tlButton" .. "tlTrackBar", in index order.
const QStringList& RemotePanelTypes();
// The longest text a received line gives "$RX".
inline constexpr int32_t RemotePanelTextLimit = 1000;

class TtlTCPPort : public TIOPort {};

class TtlTCPInPort : public TtlTCPPort {
 public:
  void Create() override;
};

class TtlTCPOutPort : public TtlTCPPort {
 public:
  void Create() override;
};

class TtlTCP : public TTcpDevice {
 public:
  void Create() override;
  void RecordSettings(TRecordFields& fields) override;
  void SimStart() override;
  void SimStop() override;
  void MachEsJetzt() override;

  // The control's type name followed by its number: "tlTrackBar2".
  QString Key() const;
  void Connect();
  void TryReconnect();
  void Receive();
  void TakeLine();
  void Transmit();

  QString LastSent;  // kept across reconnects and runs
  uint32_t ConnectTick = 0;
  bool Quiet = false;
  TPureClient* Client = nullptr;
  uint8_t ControlType = 0;
  int32_t Number = 0;
  QString ReceivedLine;

  static constexpr int32_t ConnectMs = 20000;
  static constexpr uint32_t QuietMs = 2000;

 private:
  TIOPort& ReceivePort() const { return *Ports[0]; }
  TIOPort& TransmitPort() const { return *Ports[1]; }
  void BindSettings(TPropScrollbox* rows) override;
  void ApplySettings() override;

  int32_t FTypeChoice = 0;  // dialog
  // Set by the connection's thread when a write found no connection: the text goes again.
  std::shared_ptr<std::atomic<bool>> FWriteFailed = std::make_shared<std::atomic<bool>>(false);
  bool FUnsent = false;
};

// The devices started in the current run; every one of them sees every received line.
inline std::vector<TtlTCP*> RemotePanelDevices;

void RegisterRemotePanelClasses();
