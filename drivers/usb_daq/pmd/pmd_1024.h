#pragma once
// The PMD-1024: digital ports A, B and the split port C, a counter and its reset.
#include "drivers/device_labels.h"
#include "drivers/usb_daq/pmd/pmd_device.h"

inline constexpr TDeviceLabels kPMD1024Labels{"1024-", nullptr, "PMD-1024"};
class TPMD1024 : public TLabelled<TPMDDevice, kPMD1024Labels> {
 public:
  void Create() override;

 protected:
  std::span<const uint8_t> ExchangeOrder() const override;
  std::span<const uint8_t> DirectionPorts() const override;
};
