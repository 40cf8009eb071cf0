/*
 * Checks each port access against the active permission map and passes it to the installed
 * backend, which is the simulated register map unless a real one is installed. Each denied port is
 * reported once, and a denied read gives 0. TNT40 keeps a shadow of the map and edits it one byte
 * at a time through ControlByte. Activation hands the shadow to the backend's Grant and copies it
 * into the active map only when Grant succeeds, so the granted ports change only on a successful
 * activation. OpenDevice must come before the control calls, and it also switches the backend
 * between simulated and real according to RealPortsEnabled.
 */
#include "platform/port_io.h"

#include <QCoreApplication>
#include <QDebug>
#include <cerrno>

#include "platform/files.h"

#if defined(__x86_64__) || defined(__i386__)
#include <sys/io.h>
// Selects which TRealPorts definitions are compiled below.
#define KAL_X86_PORTS 1
#endif

namespace {

std::unique_ptr<TPortIoBackend>& Backend() {
  // Simulated by default, so no hardware is touched unless a real backend is installed.
  static std::unique_ptr<TPortIoBackend> backend = std::make_unique<TSimulatedPorts>();
  return backend;
}

TPermissionMap& ActiveMap() {
  static TPermissionMap map = [] {
    TPermissionMap m;
    // All bits set denies every port until the first successful activation.
    m.fill(0xFF);
    return m;
  }();
  return map;
}

// One bit per port, laid out like the permission map; a set bit means the port has already been
// reported.
std::array<uint8_t, 8192>& Reported() {
  static std::array<uint8_t, 8192> reported{};
  return reported;
}

bool Allowed(const TPermissionMap& map, uint16_t port) {
  // A clear bit allows access. Example: port 0x378 lives in byte 0x6F at bit 0.
  return (map[port >> 3] & (1u << (port & 7))) == 0;
}

// False (and the port reported once) when the port may not be touched.
bool Check(uint16_t port) {
  if (Allowed(ActiveMap(), port)) return true;
  // The reported bit is never cleared, so a port is reported at most once for the whole run, even
  // across later activations.
  uint8_t& bits = Reported()[port >> 3];
  const uint8_t bit = uint8_t(1u << (port & 7));
  if (!(bits & bit)) {
    bits |= bit;
    if (DeniedPortReport)
      DeniedPortReport(port);
    else
      qWarning("Port %04Xh was not granted at run start; access ignored", unsigned(port));
  }
  return false;
}

}  // namespace

// --- simulated backend ---

void TSimulatedPorts::Attach(uint16_t first, uint16_t last, TPortModel* model) {
  // Lookups scan in attach order, so where ranges overlap the earlier attachment answers.
  FModels.push_back({first, last, model});
}

uint8_t TSimulatedPorts::ReadRaw(uint16_t port) {
  for (const TRange& r : FModels)
    if (port >= r.First && port <= r.Last) return r.Model->Read(port);
  // A port with no model behaves as a plain byte register.
  return Registers[port];
}

void TSimulatedPorts::WriteRaw(uint16_t port, uint8_t value) {
  for (const TRange& r : FModels)
    if (port >= r.First && port <= r.Last) return r.Model->Write(port, value);
  Registers[port] = value;
}

uint8_t TSimulatedPorts::InByte(uint16_t port) {
  const uint8_t v = ReadRaw(port);
  if (LogAccesses) Log.push_back({TAccess::ReadByte, port, v});
  return v;
}

void TSimulatedPorts::OutByte(uint16_t port, uint8_t value) {
  // The write is logged before the model or register sees it.
  if (LogAccesses) Log.push_back({TAccess::WriteByte, port, value});
  WriteRaw(port, value);
}

uint16_t TSimulatedPorts::InWord(uint16_t port) {
  // The port after 0xFFFF wraps to 0x0000.
  const uint16_t v = uint16_t(ReadRaw(port) | (ReadRaw(uint16_t(port + 1)) << 8));
  if (LogAccesses) Log.push_back({TAccess::ReadWord, port, v});
  return v;
}

void TSimulatedPorts::OutWord(uint16_t port, uint16_t value) {
  if (LogAccesses) Log.push_back({TAccess::WriteWord, port, value});
  WriteRaw(port, uint8_t(value));
  WriteRaw(uint16_t(port + 1), uint8_t(value >> 8));
}

// --- real backend ---

#ifdef KAL_X86_PORTS
bool TRealPorts::Available() { return true; }
uint8_t TRealPorts::InByte(uint16_t port) { return inb(port); }
void TRealPorts::OutByte(uint16_t port, uint8_t value) { outb(value, port); }
uint16_t TRealPorts::InWord(uint16_t port) { return inw(port); }
void TRealPorts::OutWord(uint16_t port, uint16_t value) { outw(value, port); }

// Returns 0 or the errno of the failing call.
int32_t TRealPorts::Grant(const TPermissionMap& map) {
  // ioperm reaches ports below 0x400 only; the rest need the whole-space level.
  bool high = false;
  // If any port at 0x400 or above is allowed, iopl(3) opens the whole space, and the per-port
  // ioperm pass below is skipped.
  for (uint32_t p = 0x400; p < 65536 && !high; ++p) high = Allowed(map, uint16_t(p));
  if (high) return iopl(3) == 0 ? 0 : errno;
  // Every low port is revoked first, so ports removed from the map since the last grant lose their
  // access.
  if (ioperm(0, 0x400, 0) != 0) return errno;
  uint32_t p = 0;
  // Each run of consecutive allowed ports takes one ioperm call. Example: if only 0x378..0x37A are
  // allowed, the only call is ioperm(0x378, 3, 1).
  while (p < 0x400) {
    if (!Allowed(map, uint16_t(p))) {
      ++p;
      continue;
    }
    uint32_t q = p;
    while (q < 0x400 && Allowed(map, uint16_t(q))) ++q;
    if (ioperm(p, q - p, 1) != 0) return errno;
    p = q;
  }
  return 0;
}
#else
bool TRealPorts::Available() { return false; }
uint8_t TRealPorts::InByte(uint16_t) { return 0; }
void TRealPorts::OutByte(uint16_t, uint8_t) {}
uint16_t TRealPorts::InWord(uint16_t) { return 0; }
void TRealPorts::OutWord(uint16_t, uint16_t) {}
// Off x86 every activation fails, and the active map stays as it was.
int32_t TRealPorts::Grant(const TPermissionMap&) { return ENOSYS; }
#endif

// --- program-wide access ---

TPortIoBackend& InstallPortBackend(std::unique_ptr<TPortIoBackend> backend) {
  // Passing nullptr installs a fresh simulated map, which drops the old registers, models and log.
  Backend() = backend ? std::move(backend) : std::make_unique<TSimulatedPorts>();
  return *Backend();
}

TPortIoBackend& PortBackend() { return *Backend(); }

TSimulatedPorts* SimulatedPorts() { return dynamic_cast<TSimulatedPorts*>(Backend().get()); }

bool PortGranted(uint16_t port) { return Allowed(ActiveMap(), port); }

// A denied read gives 0 without reaching the backend.
uint8_t PortReadByte(uint16_t port) { return Check(port) ? Backend()->InByte(port) : 0; }
void PortWriteByte(uint16_t port, uint8_t value) {
  if (Check(port)) Backend()->OutByte(port, value);
}
uint16_t PortReadWord(uint16_t port) {
  // A word needs both byte ports granted. Because of short-circuiting, the second port is only
  // checked, and reported, when the first one passes.
  return Check(port) && Check(uint16_t(port + 1)) ? Backend()->InWord(port) : 0;
}
void PortWriteWord(uint16_t port, uint16_t value) {
  if (Check(port) && Check(uint16_t(port + 1))) Backend()->OutWord(port, value);
}

// --- driver object ---

TNT40::TNT40() {
  // ExeDir is filled only when an application object exists.
  if (QCoreApplication::instance()) ExeDir = ProgramDir();
  // The shadow starts out denying every port.
  FShadow.fill(0xFF);
}

int32_t TNT40::OpenServiceManager() {
  // Fails only when real ports are asked for but the build is not for x86.
  if (RealPortsEnabled && !TRealPorts::Available()) return NoServiceManager;
  FManagerOpen = true;
  return 0;
}

int32_t TNT40::CloseServiceManager() {
  FManagerOpen = false;
  return 0;
}

int32_t TNT40::InstallDriver() {
  DriverDir = ExeDir;
  ServiceName = QStringLiteral("gwiopm");
  DriverPath = DriverDir + ServiceName + QStringLiteral(".sys");
  return 0;
}

int32_t TNT40::StartDriver() { return 0; }
int32_t TNT40::StopDriver() { return 0; }

int32_t TNT40::RemoveDriver() {
  StopDriver();
  return 0;
}

int32_t TNT40::OpenDevice() {
  CloseDevice();
  const bool real = RealPortsEnabled && TRealPorts::Available();
  // The backend is replaced only when its kind differs from the one called for, so reopening keeps
  // the simulated registers, models and log.
  const bool isReal = dynamic_cast<TRealPorts*>(Backend().get()) != nullptr;
  if (real != isReal)
    InstallPortBackend(real ? std::unique_ptr<TPortIoBackend>(new TRealPorts) : nullptr);
  // When real ports are wanted but unavailable, the simulated backend stays installed and the
  // device stays closed.
  if (RealPortsEnabled && !real) return ENOSYS;
  FDeviceHandle = 1;
  return 0;
}

int32_t TNT40::CloseDevice() {
  FDeviceHandle = -1;
  return 0;
}

int32_t TNT40::Control(uint32_t function, uint32_t& result) {
  if (!DeviceOpen()) return NoDevice;
  if (function != FnActivate) return EINVAL;
  // On failure the active map keeps its previous grants, and result holds the same code.
  const int32_t code = Backend()->Grant(FShadow);
  if (code == 0) ActiveMap() = FShadow;
  result = uint32_t(code);
  return code;
}

int32_t TNT40::ControlByte(uint16_t index, uint8_t& data, uint32_t function) {
  if (!DeviceOpen()) return NoDevice;
  // The index counts bytes of the map, 0..8191.
  if (index >= FShadow.size()) return EINVAL;
  if (function == FnWritePermission) {
    FShadow[index] = data;
  } else if (function == FnReadPermission) {
    data = FShadow[index];
  } else {
    return EINVAL;
  }
  return 0;
}

int32_t TNT40::WritePermissionByte(uint16_t index, uint8_t value) {
  return ControlByte(index, value, FnWritePermission);
}

int32_t TNT40::ReadPermissionByte(uint16_t index, uint8_t& value) {
  // data starts out as the caller's value, and value is overwritten only on success.
  uint8_t data = value;
  const int32_t code = ControlByte(index, data, FnReadPermission);
  if (code == 0) value = data;
  return code;
}

int32_t TNT40::ActivatePermissionMap() {
  uint32_t result = 0;
  return Control(FnActivate, result);
}

int32_t TNT40::SetPortRangeAccess(uint16_t first, uint16_t last, bool allow) {
  if (last < first) return 0;
  // Only requests that allow ports are counted, including one that fails later.
  if (allow) ++FRangeRequests;
  uint8_t buffer = 0xFF;
  // p is 32-bit so a range ending at 0xFFFF ends instead of wrapping. Each map byte is read at the
  // first port of the range or of the byte, and written back at the last port of the range or of
  // the byte. Example: allowing 0x378..0x37A reads byte 0x6F once, clears bits 0..2, and writes
  // the byte once.
  for (uint32_t p = first; p <= last; ++p) {
    if (p == first || (p & 7) == 0) {
      if (const int32_t e = ReadPermissionByte(uint16_t(p >> 3), buffer)) return e;
    }
    if (allow)
      buffer &= uint8_t(~(1u << (p & 7)));
    else
      buffer |= uint8_t(1u << (p & 7));
    if (p == last || (p & 7) == 7) {
      if (const int32_t e = WritePermissionByte(uint16_t(p >> 3), buffer)) return e;
    }
  }
  return 0;
}

TNT40& PortAccessDriver() {
  static TNT40 driver;
  return driver;
}
