#pragma once
// The PMD-1008: the PMD-1208 design with four bidirectional lines (DI, DO and a direction port,
// high = input), a split port C and inputs and outputs scaled from their raw values. One
// exchange of any PMD-1008 runs at a time in the whole program.
#include "drivers/usb_daq/pmd/pmd_device.h"

class TPMD1008 : public TPMDModeDevice {
 public:
  void Create() override;
  void MachEsJetzt() override;
  QString Praefix() override;
  QString Beschriftung() override { return QStringLiteral("PMD-1008"); }

  // Set while a PMD-1008 exchanges (its waits run nested cycles).
  static inline bool ExchangeBusy = false;

 protected:
  std::span<const uint8_t> ExchangeOrder() const override;
  std::span<const uint8_t> DirectionPorts() const override;
};

// DR0..DR3: a low pin makes its line an output, a high one an input; only changes are sent.
class TPMD1008Directions : public TPMDPort {
 public:
  void Create() override;
  void MachEsJetzt() override;

  int32_t LastMask = -1;
  std::array<bool, 4> BitIsInput{true, true, true, true};
};

// DI0..DI3, read every cycle, all stamped with the time the reading began.
class TPMD1008Inputs : public TPMDPort {
 public:
  void Create() override;
  void MachEsJetzt() override;
};

// DO0..DO3, written every cycle.
class TPMD1008Outputs : public TPMDPort {
 public:
  void Create() override;
  void MachEsJetzt() override;
};
