#pragma once
// The RedLab TEMP and TC modules (and the RL5201 and RL5203 under their own names): eight
// temperature channels and the two cold-junction sensors, read once a second in a unit of each
// channel's choosing, and eight digital lines with a direction each.
#include "drivers/device_labels.h"
#include "drivers/usb_daq/pmd/pmd_device.h"

inline constexpr TDeviceLabels kPMD_TempLabels{"RLTEMP-", nullptr, "RedLab TEMP / TC"};
class TPMD_Temp : public TLabelled<TPMDDevice, kPMD_TempLabels> {
 public:
  void Create() override;

 protected:
  std::span<const uint8_t> ExchangeOrder() const override;
  bool ConfigurePin(TPin& pin) override;
  bool HasPinDialog() const override { return true; }
};

class TPMD_RL5201 : public TPMD_Temp {
 public:
  QString Beschriftung() override { return QStringLiteral("RedLab RL5201"); }
};

class TPMD_RL5203 : public TPMD_Temp {
 public:
  QString Beschriftung() override { return QStringLiteral("RedLab RL5203"); }
};

// T0..T7, CJC0 (channel 128) and CJC1 (129), read once per 1000 ms without waiting.
class TPMDTemperatures : public TPMDPort {
 public:
  void Create() override;
  void SimStart() override;
  void MachEsJetzt() override;

  uint32_t LastTick = 0;
};

// The pin fields of a temperature channel.
inline constexpr size_t kTempScale = 1, kTempOptions = 2;  // in TPin::Params
inline constexpr int32_t kTempFilter = 1024;
