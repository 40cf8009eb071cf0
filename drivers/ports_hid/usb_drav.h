#pragma once
// The nine-output USB module on a CH341 chip, through the maker's "UDRAVDLL.dll": the nine
// pins are mapped onto CH341 data lines and written in one call when the pattern changes.
#include "drivers/device_building.h"
#include "drivers/device_labels.h"
#include "drivers/numbered_device.h"
#include "drivers/run_share.h"

class TVendorLibrary;

class TUSBDRAVPort : public TIOPort {
 public:
  void Create() override;
  void MachEsJetzt() override;
  TLastWritten<uint32_t> LastMask{Starts};
};

inline constexpr TDeviceLabels kUSBDRAVLabels{"USBDRAV-", "Tezmel\rUSB-DRAV", "USB-DRAV"};
class TUSBDRAV : public TNumberedDevice<TLabelled<TDeviceKeyInterface, kUSBDRAVLabels>> {
 public:
  void Create() override;
  void SimStart() override;
  void SimStop() override;
  bool CheckLibrary();
  // The module's number among the CH341 devices.
  uint16_t HighestBaseAddress() const override { return 32; }
  TUSBDRAVPort* OutPort = nullptr;

 protected:
  void PrepareRows() override { CheckLibrary(); }
  void AddRows(TPropScrollbox& props) override;

 private:
  TRunShare<int32_t>::THold FOpened;  // the module the start opened
};

// The CH341 data word of a 9-bit pin mask.
uint32_t UsbDravDataWord(uint32_t mask);

TVendorLibrary& UsbDravLibrary();
