#pragma once
// The fischertechnik ROBO Interface (and up to three extensions) through the maker's
// "FTLib.dll": the library exchanges a memory block, the transfer area, with the interface by
// itself; the ports copy their values from or into that block at every exchange, without a
// library call and without a pause.
#include <QStringList>

#include "drivers/usb_daq/listed_device.h"
#include "platform/dynlib.h"

// A port over the transfer area, at its offset in the area.
class TRoboInterfacePort : public TIOPort {
 public:
  uint8_t GetByte(size_t offset) const { return Area ? Area[offset] : 0; }
  void SetByte(size_t offset, uint8_t value) {
    if (Area) Area[offset] = value;
  }
  // Low byte first.
  uint16_t GetWord(size_t offset) const {
    return uint16_t(GetByte(offset) + 256 * GetByte(offset + 1));
  }

  uint8_t* Area = nullptr;
  uint8_t Offset = 0;
};
class TRoboInterfaceDINPort : public TRoboInterfacePort {
 public:
  void MachEsJetzt() override;
};
class TRoboInterfaceDOUTPort : public TRoboInterfacePort {
 public:
  void MachEsJetzt() override;
};
class TRoboInterfaceAINPort : public TRoboInterfacePort {
 public:
  void Create() override;
  void MachEsJetzt() override;
};
class TRoboInterfaceRFPort : public TRoboInterfacePort {
 public:
  void Create() override;
  void MachEsJetzt() override;
};
class TRoboInterfacePWMPort : public TRoboInterfacePort {
 public:
  void Create() override;
  void MachEsJetzt() override;
};
class TRoboInterfaceTimerPort : public TRoboInterfacePort {
 public:
  void Create() override;
  void MachEsJetzt() override;
};

inline constexpr TDeviceLabels kRoboInterfaceLabels{
    "ROBO Interface-", "fischertechnik\rROBO Interface", "ROBO Interface (93293)"};
class TRoboInterface : public TListedDevice<kRoboInterfaceLabels, 250> {
 public:
  void Create() override;
  void PropagateBaseAddress() override;
  int32_t ShowConfigDialog() override;
  void SimStart() override;
  void SimStop() override;
  void MachEsJetzt() override;
  bool EnsureLibrary();

  TVendorHandle Handle = 0;
  uint8_t* TransferArea = nullptr;
  bool Opened = false;

 protected:
  // The library and its USB device list are initialised anew at every opening of the dialog.
  void PrepareRows() override;
  void ListDevices(QStringList& list) override;
  QString DeviceLabel(int32_t number) const override;
};

TVendorLibrary& FtLibrary();
