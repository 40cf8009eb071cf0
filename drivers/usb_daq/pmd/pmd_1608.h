#pragma once
// The PMD-1608FS: eight analog inputs in four ranges (16-bit), eight digital lines with a
// direction each, a counter and its reset.
#include "drivers/device_labels.h"
#include "drivers/usb_daq/pmd/pmd_device.h"

inline constexpr TDeviceLabels kPMD1608Labels{"1608FS-", nullptr, "PMD-1608FS"};
class TPMD1608 : public TLabelled<TPMDDevice, kPMD1608Labels> {
 public:
  void Create() override;

  static const TPMDRangeTable Ranges;

 protected:
  std::span<const uint8_t> ExchangeOrder() const override;
  void ConfigureBoard() override;
  bool ConfigurePin(TPin& pin) override;
  bool HasPinDialog() const override { return true; }
};
