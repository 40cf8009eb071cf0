/*
 * Drives IO-Warrior modules through iowkit.dll, whose entry points are bound once into a
 * module-wide table. Loading the library also opens the module set, which is held until
 * UnloadIowKit closes it. A device creates four write ports and then four read ports, and at start
 * takes the handle and product ID for its module number. Each exchange packs the output bytes into
 * one report and sends it only when the packed value changed. It then reads all inputs at once,
 * spreads the 32 bits over the read ports and pauses 10 ms.
 */
#include "drivers/usb_daq/io_warrior.h"

#include "core/language.h"
#include "drivers/pin_access.h"
#include "io/pin_editor.h"
#include "platform/dynlib.h"

namespace {

// The product ID decides how many output bytes a report carries: four for kFourPorts, two for
// kTwoPorts. Any other ID sends no output report, but its inputs are still read.
constexpr uint16_t kFourPorts = 0x1500, kTwoPorts = 0x1501;
// The dialog lists no more modules than this, whatever count the library reports.
constexpr int32_t kMaxModules = 255;

struct {
  TVendorHandle (*OpenDevice)() = nullptr;
  int32_t (*GetNumDevs)() = nullptr;
  int32_t (*CloseDevice)(TVendorHandle handle) = nullptr;
  TVendorHandle (*GetDeviceHandle)(int32_t number) = nullptr;
  int32_t (*GetProductId)(TVendorHandle handle) = nullptr;
  int32_t (*Write)(TVendorHandle handle, int32_t pipe, const uint8_t* report,
                   int32_t length) = nullptr;
  int32_t (*ReadImmediate)(TVendorHandle handle, uint32_t* value) = nullptr;
} Iow;
// Opened by LoadIowKit when the library loads and closed by UnloadIowKit; each device takes its
// own handle by number.
TVendorHandle ModuleSet = 0;

TVendorLibrary& IoWarriorLibrary() {
  static TVendorLibrary library(QStringLiteral("iowkit.dll"),
                                {{"IowKitOpenDevice", &Iow.OpenDevice},
                                 {"IowKitGetNumDevs", &Iow.GetNumDevs},
                                 {"IowKitCloseDevice", &Iow.CloseDevice},
                                 {"IowKitGetDeviceHandle", &Iow.GetDeviceHandle},
                                 {"IowKitGetProductId", &Iow.GetProductId},
                                 {"IowKitWrite", &Iow.Write},
                                 {"IowKitReadImmediate", &Iow.ReadImmediate}});
  return library;
}

}  // namespace

bool LoadIowKit() {
  // A second call returns at once, so the module set is opened only once per load.
  if (IoWarriorLibrary().Loaded()) return true;
  if (!IoWarriorLibrary().Load()) return false;
  ModuleSet = Iow.OpenDevice();
  return true;
}

void UnloadIowKit() {
  if (!IoWarriorLibrary().Loaded()) return;
  Iow.CloseDevice(ModuleSet);
  IoWarriorLibrary().Unload();
}

void TWarriorDIOPort::BuildPins(int digit) {
  ClearPins();
  const QString k = QString::number(digit);
  Name = QStringLiteral("Port ") + k + (IsInputPort ? QStringLiteral(" (Read)")
                                                    : QStringLiteral(" (Write)"));
  const QString letter = IsInputPort ? QStringLiteral("R") : QStringLiteral("W");
  for (int b = 0; b < 8; ++b)
    AddPin(QStringLiteral("Port %1 Bit %2").arg(digit).arg(b),
           letter + k + QLatin1Char('.') + QString::number(b), 0, 5, false);
}

void TWarrior::Create() {
  TDeviceKeyInterface::Create();
  LoadIowKit();
  Name = QStringLiteral("IO-Warrior 24/40");
  // Write ports come first: MachEsJetzt takes Ports[0..3] as outputs and Ports[4..7] as inputs.
  for (bool input : {false, true})
    for (int k = 0; k < 4; ++k) {
      auto& port = AddPort<TWarriorDIOPort>(*this);
      // BuildPins picks the port name and pin letter from IsInputPort, so the direction has to be
      // set before it runs.
      port.SetInputPort(input);
      port.BuildPins(k);
      port.SetInputPort(input);
    }
  CompletePorts(*this);
}

bool TWarrior::EnsureLibrary() {
  if (LoadIowKit()) return true;
  ShowDriverMissing(Name);
  return false;
}

void TWarrior::ListDevices(QStringList& list) {
  // Modules are numbered from 1, so a count of 3 lists #1, #2 and #3. Without the library nothing
  // is listed.
  if (EnsureLibrary())
    for (int32_t n = 1, count = Iow.GetNumDevs(); n <= count && n <= kMaxModules; ++n)
      list << DeviceLabel(n);
}

QString TWarrior::DeviceLabel(int32_t number) const {
  return QStringLiteral("IO-Warrior #%1").arg(number);
}

void TWarrior::SimStart() {
  if (!EnsureLibrary()) return;
  DeviceHandle = Iow.GetDeviceHandle(BaseAddress);
  ProductId = uint16_t(Iow.GetProductId(DeviceHandle));
  // All ones is a value the packed output bytes never reach, so the first exchange of a run
  // writes.
  LastOutput = ~uint64_t(0);
  TDeviceKeyInterface::SimStart();
  PropagateBaseAddress();
}

void TWarrior::MachEsJetzt() {
  if (Waiting || !Running || !IoWarriorLibrary().Loaded() || Ports.size() < 8) return;
  const int ports = ProductId == kFourPorts ? 4 : ProductId == kTwoPorts ? 2 : 0;
  if (ports > 0) {
    // Byte 0 stays zero and bytes 1..ports carry the ports. For example, four ports holding 0x01,
    // 0, 0, 0x80 pack to value 0x80000001 and make a five-byte write.
    uint8_t report[5] = {0, 0, 0, 0, 0};
    uint64_t value = 0;
    for (int k = 0; k < ports; ++k) {
      report[k + 1] = uint8_t(Ports[size_t(k)]->GetBits16());
      value |= uint64_t(report[k + 1]) << (8 * k);
    }
    if (value != LastOutput) {
      Iow.Write(DeviceHandle, 0, report, ports + 1);
      LastOutput = value;
    }
  }
  uint32_t value = 0;  // a read that delivers nothing shows every line low
  Iow.ReadImmediate(DeviceHandle, &value);
  // Each read port takes one byte of the reply, lowest first: 0x0000FF01 gives 0x01 to the first
  // read port and 0xFF to the second.
  for (size_t k = 0; k < 4; ++k) Ports[4 + k]->SetBits16(uint8_t(value >> (8 * k)));
  WaitMs(10);
}
