/*
 * Drives the fischertechnik ROBO Interface through FTLib.dll. Create adds four input and four
 * output line ports, plus an analog, an IR, a PWM and a timer port, each at its own offset in the
 * transfer area. SimStart opens the interface chosen by list number, starts the transfer area and
 * hands its address to every port through PropagateBaseAddress. At each exchange a port's
 * MachEsJetzt then reads or writes bytes at its offsets. SimStop stops and closes the interface
 * and clears the address, after which ports read 0 and write nothing.
 */
#include "drivers/usb_daq/robo_interface.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "core/language.h"
#include "drivers/pin_access.h"
#include "io/pin_editor.h"
#include "platform/dynlib.h"

namespace {

// The dialog lists no more interfaces than this, whatever count the library reports.
constexpr int32_t kMaxInterfaces = 255;
// A long name is read up to its terminating zero, but no further than this: a library that
// hands out a name without one must not take the dialog through memory that is not the name's.
constexpr size_t kMaxLongName = 255;
// Offsets in the transfer area: the IR byte, the first analog word, the first timer word and the
// first PWM byte.
constexpr size_t kRfOffset = 0x0E, kAnalogOffset = 0x10, kTimerOffset = 0x30, kPwmOffset = 0x50;

// Filled when FtLibrary loads; every library call in this file goes through these pointers.
struct {
  int32_t (*InitFtLib)() = nullptr;
  int32_t (*InitFtUsbDeviceList)() = nullptr;
  int32_t (*DeviceCount)() = nullptr;
  TVendorHandle (*GetFtUsbDeviceHandle)(int32_t index) = nullptr;
  int32_t (*OpenFtUsbDevice)(TVendorHandle handle) = nullptr;
  int32_t (*CloseFtDevice)(TVendorHandle handle) = nullptr;
  int32_t (*StartFtTransferArea)(TVendorHandle handle, int32_t notify) = nullptr;
  int32_t (*StopFtTransferArea)(TVendorHandle handle) = nullptr;
  uint8_t* (*GetFtTransferAreaAddress)(TVendorHandle handle) = nullptr;
  int32_t (*DistanceSensorMode)(TVendorHandle handle, int32_t mode, int32_t tolerance1,
                                int32_t tolerance2, int32_t threshold1, int32_t threshold2,
                                int32_t repeat1, int32_t repeat2) = nullptr;
  const char* (*GetFtLongNameStrg)(TVendorHandle handle) = nullptr;
} Ft;

// Checked before any call that needs the pointers bound.
bool RoboLoaded() { return FtLibrary().Loaded(); }

template <class TPort>
TPort& AddAreaPort(TIOInterface& device, const char* name, bool input, uint8_t offset) {
  TPort& port = AddPort<TPort>(device);
  port.Name = QString::fromLatin1(name);
  port.Offset = offset;
  port.SetInputPort(input);
  return port;
}

void AddLines(TIOPort& port, const char* letter, int first) {
  // Adds eight lines numbered from first; for example, letter E with first 9 gives E9..E16.
  for (int n = first; n < first + 8; ++n) {
    const QString name = QString::fromLatin1(letter) + QString::number(n);
    port.AddPin(name, name, 0, 5, false);
  }
  port.SetInputPort(port.IsInputPort);
}

}  // namespace

TVendorLibrary& FtLibrary() {
  static TVendorLibrary library(
      QStringLiteral("FTLib.dll"),
      {{"InitFtLib", &Ft.InitFtLib},
       {"InitFtUsbDeviceList", &Ft.InitFtUsbDeviceList},
       {{"GetAnzFtUsbDevice", "GetNumFtUsbDevice"}, &Ft.DeviceCount},
       {"GetFtUsbDeviceHandle", &Ft.GetFtUsbDeviceHandle},
       {"OpenFtUsbDevice", &Ft.OpenFtUsbDevice},
       {"CloseFtDevice", &Ft.CloseFtDevice},
       {"StartFtTransferArea", &Ft.StartFtTransferArea},
       {"StopFtTransferArea", &Ft.StopFtTransferArea},
       {"GetFtTransferAreaAddress", &Ft.GetFtTransferAreaAddress},
       {{"SetDistanceSensorMode", "SetFtDistanceSensorMode"}, &Ft.DistanceSensorMode},
       {"GetFtLongNameStrg", &Ft.GetFtLongNameStrg}});
  return library;
}

// Each line port's eight bits are one byte at Offset: bytes 0..3 for the inputs, 0x40..0x43 for
// the outputs.
void TRoboInterfaceDINPort::MachEsJetzt() { SetBits16(GetByte(Offset)); }

void TRoboInterfaceDOUTPort::MachEsJetzt() { SetByte(Offset, uint8_t(GetBits16())); }

void TRoboInterfaceAINPort::Create() {
  TRoboInterfacePort::Create();
  static const struct {
    const char* Name;
    const char* Description;
    bool Volts;  // 0 .. 10, else 0 .. 1023
  } rows[] = {{"AX", "AX (0x10)", false},         {"AY", "AY (0x12)", false},
              {"A1", "A1 (0x14)", true},          {"A2", "A2 (0x16)", true},
              {"AZ", "AZ (0x18)", true},          {"AV", "AV (0x1A)", true},
              {"D1", "D1 (0x1C)", true},          {"D2", "D2 (0x1E)", true},
              {"AXE1", "AX (Ext1) (0x20)", false}, {"AXE2", "AX (Ext2) (0x22)", false},
              {"AXE3", "AX (Ext3) (0x24)", false}, {"DS1", "DS1 (0x26)", false},
              {"DS2", "DS2 (0x28)", false},       {"Res1", "Res1 (0x2A)", false},
              {"Res2", "Res2 (0x2C)", false},     {"Res3", "Res3 (0x2E)", false}};
  // Volts pins display 0..10 and the others 0..1023, all from raw values 0..1023.
  for (const auto& r : rows)
    AddPin(QString::fromLatin1(r.Description), QString::fromLatin1(r.Name), 0,
           r.Volts ? 10 : 1023, true)
        .RawMax = 1023;
}

void TRoboInterfaceAINPort::MachEsJetzt() {
  // Pin i reads the word at 0x10 + 2i; for example, AXE1 (i = 8) reads 0x20, as its description
  // shows.
  for (size_t i = 0; i < Pins.size() && i < 16; ++i)
    Pins[i]->SetFromRaw(GetWord(kAnalogOffset + 2 * i));
}

void TRoboInterfaceRFPort::Create() {
  TRoboInterfacePort::Create();
  for (const char* name : {"T0", "T1", "T2", "T3", "C"})
    AddPin(QString::fromLatin1(name), QString::fromLatin1(name), 0, 5, false);
}

// Keeps only the low five bits, one for each of T0, T1, T2, T3 and C.
void TRoboInterfaceRFPort::MachEsJetzt() { SetBits16(GetByte(kRfOffset) & 0x1F); }

void TRoboInterfacePWMPort::Create() {
  TRoboInterfacePort::Create();
  AddNumberedPins(*this, QStringLiteral("PW"), QStringLiteral("PW"), 1, 32, 0, 100, false);
}

void TRoboInterfacePWMPort::MachEsJetzt() {
  for (size_t i = 0; i < Pins.size() && i < 32; ++i) {
    // Percent maps to levels 0..7: 100 gives 7, and 30 gives 2.1, which rounds to 2.
    const Extended v = std::clamp<Extended>(Pins[i]->Value, 0, 100);
    // Half levels go to the even neighbour: 50 % is level 4.
    SetByte(kPwmOffset + i, uint8_t(std::nearbyint(double(7 * v / 100))));
  }
}

void TRoboInterfaceTimerPort::Create() {
  TRoboInterfacePort::Create();
  for (const char* name : {"1ms", "10ms", "100ms", "1s", "10s", "1m"}) {
    const QString n = QString::fromLatin1(name);
    AddPin(QStringLiteral("Timer ") + (n == QLatin1String("1m") ? QStringLiteral("1min") : n) +
               QStringLiteral(" inc."),
           n, 0, 5, false);
  }
}

void TRoboInterfaceTimerPort::MachEsJetzt() {
  // Six words at 0x30..0x3A, taken as plain counts.
  for (size_t i = 0; i < Pins.size() && i < 6; ++i)
    Pins[i]->SetValue(GetWord(kTimerOffset + 2 * i));
}

void TRoboInterface::Create() {
  TDeviceKeyInterface::Create();
  FtLibrary().Load();
  Name = QStringLiteral("ROBO Interface");
  static const char* const inputs[] = {"E1..E8", "ROBO Ext.1: E9..E16", "ROBO Ext.2: E17..E24",
                                       "ROBO Ext.3: E25..E32"};
  static const char* const outputs[] = {"O1..O8 (M1-M4)", "ROBO Ext.1: O9..O16 (M5-M8)",
                                        "ROBO Ext.2: O17..O24 (M9-M12)",
                                        "ROBO Ext.3: O25..O32 (M13-M16)"};
  // Port k covers lines E(1+8k)..E(8+8k) at byte k; the output ports follow the same pattern at
  // 0x40 + k.
  for (uint8_t k = 0; k < 4; ++k)
    AddLines(AddAreaPort<TRoboInterfaceDINPort>(*this, inputs[k], true, k), "E", 1 + 8 * k);
  for (uint8_t k = 0; k < 4; ++k)
    AddLines(AddAreaPort<TRoboInterfaceDOUTPort>(*this, outputs[k], false, 0x40 + k), "O",
             1 + 8 * k);
  AddAreaPort<TRoboInterfaceAINPort>(*this, "A1,A2, AY, AY, ...", true, kAnalogOffset);
  AddAreaPort<TRoboInterfaceRFPort>(*this, "IR Control", true, kRfOffset);
  AddAreaPort<TRoboInterfacePWMPort>(*this, "PWM", false, kPwmOffset);
  AddAreaPort<TRoboInterfaceTimerPort>(*this, "Timer", true, kTimerOffset);
  CompletePorts(*this);
}

void TRoboInterface::PropagateBaseAddress() {
  TDeviceKeyInterface::PropagateBaseAddress();
  // All ports share the device's area pointer. After SimStop it is null, and every port read then
  // yields 0.
  for (auto& port : Ports) static_cast<TRoboInterfacePort&>(*port).Area = TransferArea;
}

bool TRoboInterface::EnsureLibrary() {
  if (FtLibrary().Load()) return true;
  ShowDriverMissing(Name);
  return false;
}

void TRoboInterface::PrepareRows() {
  if (EnsureLibrary()) {
    Ft.InitFtLib();
    Ft.InitFtUsbDeviceList();
  }
  TListedDevice::PrepareRows();
}

void TRoboInterface::ListDevices(QStringList& list) {
  if (!RoboLoaded()) return;
  // Interfaces are numbered from 1 in the list but fetched by index k-1. The count is capped at
  // kMaxInterfaces.
  for (int32_t k = 1, count = Ft.DeviceCount(); k <= count && k <= kMaxInterfaces; ++k) {
    const char* name = Ft.GetFtLongNameStrg(Ft.GetFtUsbDeviceHandle(k - 1));
    list << DeviceLabel(k) + QLatin1Char('-') +
                (name ? QString::fromLocal8Bit(name, qsizetype(strnlen(name, kMaxLongName)))
                      : QString());
  }
}

QString TRoboInterface::DeviceLabel(int32_t number) const {
  return QStringLiteral("Interface #%1").arg(number);
}

int32_t TRoboInterface::ShowConfigDialog() {
  // Without the library the dialog is not shown, and 2 is returned.
  return RoboLoaded() ? TDeviceKeyInterface::ShowConfigDialog() : 2;
}

void TRoboInterface::SimStart() {
  if (!EnsureLibrary()) return;
  Ft.InitFtLib();
  Ft.InitFtUsbDeviceList();
  // The low byte of BaseAddress is the 1-based list number, so number 1 opens index 0.
  Handle = Ft.GetFtUsbDeviceHandle(int32_t(BaseAddress & 0xFF) - 1);
  // A nonzero return counts as failure. The device then stays closed and never starts.
  Opened = Ft.OpenFtUsbDevice(Handle) == 0;
  if (!Opened) return;
  Ft.DistanceSensorMode(Handle, 1, 20, 20, 500, 500, 2, 2);
  Ft.StartFtTransferArea(Handle, 0);
  TransferArea = Ft.GetFtTransferAreaAddress(Handle);
  // Without an area the interface is closed at the stop but never exchanged with.
  if (!TransferArea) return;
  // The base start and the address handoff happen only once an area exists, and the handoff comes
  // after the base start.
  TDeviceKeyInterface::SimStart();
  PropagateBaseAddress();
}

void TRoboInterface::SimStop() {
  // The base stops first; the transfer area is stopped and the device closed only if it was
  // opened.
  TDeviceKeyInterface::SimStop();
  if (RoboLoaded() && Opened) {
    Ft.StopFtTransferArea(Handle);
    Ft.CloseFtDevice(Handle);
  }
  Opened = false;
  // Clearing and propagating the area makes every port read 0 and ignore writes until the next
  // start.
  TransferArea = nullptr;
  PropagateBaseAddress();
}

void TRoboInterface::MachEsJetzt() {
  // All three must hold, so after a failed start no port touches the area.
  if (Opened && Running && TransferArea) TDeviceKeyInterface::MachEsJetzt();
}
