#pragma once
// The IO-Warrior 24 and 40 USB modules through the maker's "iowkit.dll": four write and four
// read ports of eight lines. One output report when an output changed and one immediate read
// per exchange, then a 10 ms pause. BaseAddress is the module number (0 = none).
#include <QStringList>

#include "drivers/usb_daq/listed_device.h"
#include "platform/dynlib.h"

class TWarriorDIOPort : public TIOPort {
 public:
  void BuildPins(int digit);
};

inline constexpr TDeviceLabels kWarriorLabels{"IOW-", "IO-Warrior 24/40", "IO-Warrior"};
class TWarrior : public TListedDevice<kWarriorLabels, 130> {
 public:
  void Create() override;
  void SimStart() override;
  void MachEsJetzt() override;
  // Loads the library; without it shows the driver warning. True when loaded.
  bool EnsureLibrary();

  TVendorHandle DeviceHandle = 0;
  uint16_t ProductId = 0;
  uint64_t LastOutput = 0;

 protected:
  void ListDevices(QStringList& list) override;
  QString DeviceLabel(int32_t number) const override;
};

// The module-wide binding of "iowkit.dll" and the module set it opened when it loaded.
bool LoadIowKit();
// Closes the module set and frees the library; the main window calls it at program end.
void UnloadIowKit();
