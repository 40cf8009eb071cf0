#pragma once
// The PMD-1208LS and its variants PMD-1208FS and PMD-1408FS: eight single-ended or four
// differential analog inputs, two analog outputs, digital ports A and B, a counter and its
// reset. The FS variants convert their outputs with range code 114 instead of 101.
#include "drivers/usb_daq/pmd/pmd_device.h"

class TPMD1208LS : public TPMDModeDevice {
 public:
  void Create() override;
  QString Praefix() override { return QStringLiteral("1208LS-"); }
  QString Beschriftung() override { return QStringLiteral("PMD-1208LS"); }

 protected:
  std::span<const uint8_t> ExchangeOrder() const override;
  std::span<const uint8_t> DirectionPorts() const override;
  virtual int OutputCode() const { return 101; }
};

class TPMD1208FS : public TPMD1208LS {
 public:
  QString Praefix() override { return QStringLiteral("1208FS-"); }
  QString Beschriftung() override { return QStringLiteral("PMD-1208FS"); }

 protected:
  int OutputCode() const override { return 114; }
};

class TPMD1408FS : public TPMD1208FS {
 public:
  QString Praefix() override { return QStringLiteral("1408FS-"); }
  QString Beschriftung() override { return QStringLiteral("PMD-1408FS"); }
};
