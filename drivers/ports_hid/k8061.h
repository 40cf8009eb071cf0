#pragma once
// The Velleman K8061 USB experiment board through the maker's "K8061.dll": eight analog and
// eight digital inputs, eight analog and eight digital outputs and a pulse-width output, boards
// told apart by the address 0..7. The library is loaded at every start and freed at every stop;
// every call is followed by a 2 ms pause; outputs are written when they change.
#include "drivers/device_building.h"
#include "drivers/device_labels.h"
#include "drivers/velleman_board.h"

inline constexpr TDeviceLabels kK8061Labels{
    "K8061-", "Velleman K8061\rUSB-Interface", "Velleman K8061"};
class TK8061 : public TVellemanBoard<kK8061Labels, 7> {
 public:
  void Create() override;

 protected:
  TVendorLibrary& Library() override;
  void OpenBoard(bool first) override;
  // The library goes with the last board that stops.
  void CloseBoard() override;
};

class TK8061_AInPort : public TIOPort {
 public:
  void Create() override;
  void MachEsJetzt() override;
};
class TK8061_DInPort : public TIOPort {
 public:
  void Create() override;
  void MachEsJetzt() override;
};
// The raw value last written per pin lives in the pin's LastValue.
class TK8061_AOutPort : public TIOPort {
 public:
  void Create() override;
  void MachEsJetzt() override;
  void SimStart() override;
};
class TK8061_DOutPort : public TIOPort {
 public:
  void Create() override;
  void MachEsJetzt() override;
  void SimStart() override;
  uint16_t LastWritten = 0;
};
class TK8061_PWMPort : public TIOPort {
 public:
  void Create() override;
  void MachEsJetzt() override;
  void SimStart() override;
};

TVendorLibrary& K8061Library();
