#pragma once
// The Velleman K8055 USB experiment board, reached through the maker's "K8055D.dll": two analog
// and five digital inputs, two counters, two analog and eight digital outputs, two counter
// resets. Every library call is followed by a 10 ms pause; outputs are written when they change.
#include <array>

#include "drivers/device_building.h"
#include "drivers/device_labels.h"
#include "drivers/velleman_board.h"

inline constexpr TDeviceLabels kK8055Labels{
    "UIO", "Velleman K8055\rUSB-Interface", "Velleman K8055"};
class TK8055 : public TVellemanBoard<kK8055Labels, 3> {
 public:
  void Create() override;

 protected:
  TVendorLibrary& Library() override;
  void OpenBoard(bool first) override;
  void CloseBoard() override;
};

class TK8055_AInPort : public TIOPort {
 public:
  void Create() override;
  void MachEsJetzt() override;
};
class TK8055_DInPort : public TIOPort {
 public:
  void Create() override;
  void MachEsJetzt() override;
};
class TK8055_AOutPort : public TIOPort {
 public:
  void Create() override;
  void MachEsJetzt() override;
  void SimStart() override;
  std::array<uint16_t, 2> LastRaw{};
};
class TK8055_DOutPort : public TIOPort {
 public:
  void Create() override;
  void MachEsJetzt() override;
  void SimStart() override;
  uint16_t LastMask = 0;
};
class TK8055_CInPort : public TIOPort {
 public:
  void Create() override;
  void MachEsJetzt() override;
};
// Active low: a reset line below 2.5 resets its counter once, when it becomes active.
class TK8055_CCPort : public TIOPort {
 public:
  void Create() override;
  void MachEsJetzt() override;
  void SimStart() override;
  std::array<bool, 2> WasActive{};
};

// The module-wide binding of "K8055D.dll"; never freed by the program.
TVendorLibrary& K8055Library();
