/*
 * Drives the USB-DRAV module's nine outputs through three functions looked up in the vendor
 * library. The device opens its module number at start, and that open is shared with any other
 * running device on the same number. Each cycle the port turns the pin pattern into one CH341 data
 * word and sends it only when the pattern has changed. It then waits 1 ms.
 */
#include "drivers/ports_hid/usb_drav.h"

#include "core/language.h"
#include "platform/dynlib.h"

namespace {

// The CH341 data bit of OUT0 .. OUT8 and the connector pin it reaches.
constexpr struct {
  uint8_t Bit, Connector;
} kLines[] = {{10, 10}, {13, 11}, {9, 12}, {11, 13}, {14, 14},
              {8, 15},  {16, 16}, {15, 17}, {17, 1}};

struct {
  int32_t (*OpenDevice)(int32_t number) = nullptr;
  void (*CloseDevice)(int32_t number) = nullptr;
  int32_t (*SetOutput)(int32_t number, uint32_t enable, uint32_t direction,
                       uint32_t data) = nullptr;
} Drav;

}  // namespace

// Built on first use. When the library loads, the three names are bound to Drav's pointers, so no
// call through Drav is valid until Loaded() is true.
TVendorLibrary& UsbDravLibrary() {
  static TVendorLibrary library(QStringLiteral("UDRAVDLL.dll"),
                                {{"CH341OpenDevice", &Drav.OpenDevice},
                                 {"CH341CloseDevice", &Drav.CloseDevice},
                                 {"CH341SetOutput", &Drav.SetOutput}});
  return library;
}


// Each set bit i of mask sets bit kLines[i].Bit. For example, mask 0b11 (OUT0 and OUT1) gives bits
// 10 and 13, which is 0x2400. Mask bits above 8 have no entry in kLines and are ignored.
uint32_t UsbDravDataWord(uint32_t mask) {
  uint32_t word = 0;
  for (size_t i = 0; i < std::size(kLines); ++i)
    if (mask & (1u << i)) word |= 1u << kLines[i].Bit;
  return word;
}

void TUSBDRAVPort::Create() {
  TIOPort::Create();
  Name = QStringLiteral("DIGITAL OUT");
  for (size_t i = 0; i < std::size(kLines); ++i)
    AddPin(QStringLiteral("OUT %1  - Pin %2").arg(i).arg(kLines[i].Connector),
           QStringLiteral("OUT%1").arg(i), 0, 5, false);
}

void TUSBDRAVPort::MachEsJetzt() {
  // Without the library Drav's pointers are empty, so the port does nothing.
  if (!UsbDravLibrary().Loaded()) return;
  const uint32_t mask = GetBits16();
  if (LastMask.Due(mask)) {
    // Every line is enabled and set as an output, so the whole word goes out in one call.
    Drav.SetOutput(BaseAddress, 0xFFFFFFFFu, 0xFFFFFFFFu, UsbDravDataWord(mask));
    LastMask.Take(mask);
  }
  WaitMs(1);
}

void TUSBDRAV::Create() {
  TDeviceKeyInterface::Create();
  UsbDravLibrary().Load();
  Name = QStringLiteral("USB-DRAV");
  OutPort = &AddPort<TUSBDRAVPort>(*this);
  OutPort->SetInputPort(false);
  RebuildPinList();
  BaseAddress = 0;
  PropagateBaseAddress();
}

bool TUSBDRAV::CheckLibrary() {
  if (UsbDravLibrary().Load()) return true;
  ShowDriverMissing(Name);
  return false;
}

void TUSBDRAV::AddRows(TPropScrollbox& props) {
  props.AddSpinProp(Translate(QStringLiteral("Gerät")), BaseAddressValue, 60,
                    HighestBaseAddress(), 0);
}

namespace {

// The modules the running devices opened: two devices on one module share its open.
TRunShare<int32_t>& OpenedModules() {
  static TRunShare<int32_t> modules;
  return modules;
}

}  // namespace

void TUSBDRAV::SimStart() {
  if (!CheckLibrary()) return;
  // Only the first device to join a module number opens it; later joiners share that open.
  if (FOpened.Join(OpenedModules(), BaseAddress)) Drav.OpenDevice(BaseAddress);
  TDeviceKeyInterface::SimStart();
}

void TUSBDRAV::SimStop() {
  TDeviceKeyInterface::SimStop();
  // The module is closed only when its last running device stops, and only if the library is still
  // loaded.
  FOpened.Leave([](int32_t number) {
    if (UsbDravLibrary().Loaded()) Drav.CloseDevice(number);
  });
}
