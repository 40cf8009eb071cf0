#pragma once
// The PMD-1208LS and its variants PMD-1208FS and PMD-1408FS: eight single-ended or four
// differential analog inputs, two analog outputs, digital ports A and B, a counter and its
// reset. The FS variants convert their outputs with range code 114 instead of 101.
#include "drivers/device_labels.h"
#include "drivers/usb_daq/pmd/pmd_device.h"

inline constexpr TDeviceLabels kPMD1208LSLabels{"1208LS-", nullptr, "PMD-1208LS"};
class TPMD1208LS : public TLabelled<TPMDModeDevice, kPMD1208LSLabels> {
 public:
  void Create() override;

 protected:
  std::span<const uint8_t> ExchangeOrder() const override;
  std::span<const uint8_t> DirectionPorts() const override;
  virtual int OutputCode() const { return 101; }
};

inline constexpr TDeviceLabels kPMD1208FSLabels{"1208FS-", nullptr, "PMD-1208FS"};
class TPMD1208FS : public TLabelled<TPMD1208LS, kPMD1208FSLabels> {
 protected:
  int OutputCode() const override { return 114; }
};

inline constexpr TDeviceLabels kPMD1408FSLabels{"1408FS-", nullptr, "PMD-1408FS"};
class TPMD1408FS : public TLabelled<TPMD1208FS, kPMD1408FSLabels> {};
