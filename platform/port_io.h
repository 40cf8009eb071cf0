#pragma once
// x86 port I/O and the control object of the port-access driver.
//
// Ports are reached through a backend: by default a simulated register map (every address a
// byte register, optional device models on address ranges, an access log); the real backend
// (ioperm and the x86 IN/OUT instructions, root only) is used only while a program setting
// enables it. The driver object keeps a shadow of the per-process permission map (bit p & 7 of
// byte p >> 3 belongs to port p; a clear bit allows access); activating the map grants exactly
// those ports. A primitive on a port that the active map does not grant touches nothing: a
// read gives 0, and the port is reported once.
#include <QString>
#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

using TPermissionMap = std::array<uint8_t, 8192>;

class TPortIoBackend {
 public:
  virtual ~TPortIoBackend() = default;
  virtual uint8_t InByte(uint16_t port) = 0;
  virtual void OutByte(uint16_t port, uint8_t value) = 0;
  virtual uint16_t InWord(uint16_t port) = 0;
  virtual void OutWord(uint16_t port, uint16_t value) = 0;
  // Lets the process touch exactly the ports the map allows; 0 or an error code.
  virtual int32_t Grant(const TPermissionMap& map) = 0;
};

// Hardware behind a range of simulated addresses (a card, a parallel port).
class TPortModel {
 public:
  virtual ~TPortModel() = default;
  virtual uint8_t Read(uint16_t port) = 0;
  virtual void Write(uint16_t port, uint8_t value) = 0;
};

class TSimulatedPorts : public TPortIoBackend {
 public:
  struct TAccess {
    enum TKind : uint8_t { ReadByte, WriteByte, ReadWord, WriteWord } Kind;
    uint16_t Port;
    uint16_t Value;
    bool operator==(const TAccess&) const = default;
  };
  TSimulatedPorts() { Registers.fill(0); }
  uint8_t InByte(uint16_t port) override;
  void OutByte(uint16_t port, uint8_t value) override;
  // Words are two bytes, low byte at port.
  uint16_t InWord(uint16_t port) override;
  void OutWord(uint16_t port, uint16_t value) override;
  int32_t Grant(const TPermissionMap&) override { return 0; }
  // The model answers for first .. last instead of the register map (not owned).
  void Attach(uint16_t first, uint16_t last, TPortModel* model);

  std::array<uint8_t, 65536> Registers;
  bool LogAccesses = false;
  std::vector<TAccess> Log;

 private:
  uint8_t ReadRaw(uint16_t port);
  void WriteRaw(uint16_t port, uint8_t value);
  struct TRange {
    uint16_t First, Last;
    TPortModel* Model;
  };
  std::vector<TRange> FModels;
};

// ioperm over the allowed ranges and the x86 IN/OUT instructions; only on x86 and as root.
class TRealPorts : public TPortIoBackend {
 public:
  static bool Available();  // built for x86
  uint8_t InByte(uint16_t port) override;
  void OutByte(uint16_t port, uint8_t value) override;
  uint16_t InWord(uint16_t port) override;
  void OutWord(uint16_t port, uint16_t value) override;
  int32_t Grant(const TPermissionMap& map) override;
};

// The program setting that allows real ports; off by default. Never taken from a project.
inline bool RealPortsEnabled = false;
// Installs the backend the primitives use (a fresh simulated map when nullptr) and returns it.
TPortIoBackend& InstallPortBackend(std::unique_ptr<TPortIoBackend> backend);
TPortIoBackend& PortBackend();
// The simulated map when that backend is installed, else nullptr.
TSimulatedPorts* SimulatedPorts();
// Receives the one report per denied port; by default a warning on the log.
inline std::function<void(uint16_t port)> DeniedPortReport;

uint8_t PortReadByte(uint16_t port);
void PortWriteByte(uint16_t port, uint8_t value);
uint16_t PortReadWord(uint16_t port);
void PortWriteWord(uint16_t port, uint16_t value);
// The ports the last activation granted.
bool PortGranted(uint16_t port);

// The control object of the port-access driver. On this platform there is no service to
// install: the service calls succeed without effect, OpenDevice opens the backend (the real one
// only while RealPortsEnabled), and the control calls keep their function numbers and codes.
class TNT40 {
 public:
  static constexpr int32_t NoDevice = 9997;
  static constexpr int32_t NoServiceManager = 9998;
  static constexpr uint32_t FnWritePermission = 2321;
  static constexpr uint32_t FnReadPermission = 2322;
  static constexpr uint32_t FnActivate = 2336;
  static constexpr uint32_t ControlCode(uint32_t function) { return 0xF1000000u + function * 4; }

  TNT40();
  virtual ~TNT40() = default;
  int32_t OpenServiceManager();
  int32_t CloseServiceManager();
  int32_t InstallDriver();
  int32_t StartDriver();
  int32_t StopDriver();
  int32_t RemoveDriver();
  int32_t OpenDevice();
  int32_t CloseDevice();
  int32_t Control(uint32_t function, uint32_t& result);
  virtual int32_t ControlByte(uint16_t index, uint8_t& data, uint32_t function);
  int32_t WritePermissionByte(uint16_t index, uint8_t value);
  int32_t ReadPermissionByte(uint16_t index, uint8_t& value);
  int32_t ActivatePermissionMap();
  int32_t SetPortRangeAccess(uint16_t first, uint16_t last, bool allow);

  bool DeviceOpen() const { return FDeviceHandle >= 0; }
  // How many port ranges were asked for so far: a device whose start asks none needs no port.
  uint32_t RangeRequests() const { return FRangeRequests; }
  // The driver's copy of the map, which ActivatePermissionMap hands to the backend.
  const TPermissionMap& ShadowMap() const { return FShadow; }

  QString ExeDir;
  QString DriverDir;
  QString ServiceName = QStringLiteral("gwiopm");
  QString DriverPath;

 private:
  bool FManagerOpen = false;
  int32_t FDeviceHandle = -1;
  uint32_t FRangeRequests = 0;
  TPermissionMap FShadow;
};

// The program-wide driver object, created at start-up (lives until the program ends).
TNT40& PortAccessDriver();
