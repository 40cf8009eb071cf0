#pragma once
// The PMD-1608FS: eight analog inputs in four ranges (16-bit), eight digital lines with a
// direction each, a counter and its reset.
#include "drivers/usb_daq/pmd/pmd_device.h"

class TPMD1608 : public TPMDDevice {
 public:
  void Create() override;
  QString Praefix() override { return QStringLiteral("1608FS-"); }
  QString Beschriftung() override { return QStringLiteral("PMD-1608FS"); }

  static const TPMDRangeTable Ranges;

 protected:
  std::span<const uint8_t> ExchangeOrder() const override;
  void ConfigureBoard() override;
  bool ConfigurePin(TPin& pin) override;
  bool HasPinDialog() const override { return true; }
};
