#pragma once
// The PMD-1024: digital ports A, B and the split port C, a counter and its reset.
#include "drivers/usb_daq/pmd/pmd_device.h"

class TPMD1024 : public TPMDDevice {
 public:
  void Create() override;
  QString Praefix() override { return QStringLiteral("1024-"); }
  QString Beschriftung() override { return QStringLiteral("PMD-1024"); }

 protected:
  std::span<const uint8_t> ExchangeOrder() const override;
  std::span<const uint8_t> DirectionPorts() const override;
};
