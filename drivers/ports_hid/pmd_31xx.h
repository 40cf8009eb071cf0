#pragma once
// The RedLab PMD 31xx analog output module: sixteen outputs, each in a range of its own and
// written only when its value changed (and at the first exchange of a run), eight digital lines
// with a direction each, a counter and its reset, through the Universal Library.
#include "drivers/device_labels.h"
#include "drivers/usb_daq/pmd/pmd_device.h"

inline constexpr TDeviceLabels kPMD_31xxLabels{"PMD31xx-", nullptr, "RedLab PMD 31xx"};
class TPMD_31xx : public TLabelled<TPMDDevice, kPMD_31xxLabels> {
 public:
  void Create() override;

  static const TPMDRangeTable Ranges;

 protected:
  std::span<const uint8_t> ExchangeOrder() const override;
  bool ConfigurePin(TPin& pin) override;
  bool HasPinDialog() const override { return true; }
};

// The analog outputs. A value equal to the one last written in this run is not written again.
class TPMDVoltageOutputs : public TPMDPort {
 public:
  void Create() override;
  void MachEsJetzt() override;
  void SetChannelCount(int32_t n);
};

// The range index of an output channel, in TPin::Params.
inline constexpr size_t kOutputRange = 2;
