#pragma once
// The BMC iM-AD25a network converter: sixteen analog inputs and four digital output lines,
// reached through the shared LIBADX control of the device string "im:" + IP address.
#include <memory>

#include "drivers/usb_daq/bmc/libadx.h"

class TBMC_AD25APort : public TLibadxPort {
 public:
  void MachEsJetzt() override;

 protected:
  // One pin's exchange; false when the pin cost nothing.
  virtual bool Exchange(size_t k, TPin& pin) = 0;
};

class TBMC_AD25A_AInPort : public TBMC_AD25APort {
 public:
  void Create() override;
  int32_t RangeIndex = 1;  // 0 +/- 5.12 V, 1 +/- 10.24 V

 protected:
  bool Exchange(size_t k, TPin& pin) override;
};

class TBMC_AD25A_Digital1bis4 : public TBMC_AD25APort {
 public:
  void Create() override;

 protected:
  bool Exchange(size_t k, TPin& pin) override;
};

inline constexpr TDeviceLabels kBMC_AD25ALabels{"iM-", "BMC\riM-AD25a", nullptr};
class TBMC_AD25A : public TLabelled<TLibadxDevice, kBMC_AD25ALabels> {
 public:
  void Create() override;
  void getKonfigData() override;
  void SetKonfigData() override;
  void writeToStream(TStream& stream, TWriter& writer) override;
  void readFromStream(TStream& stream, TReader& reader) override;

  TBMC_AD25A_AInPort& Analog() { return static_cast<TBMC_AD25A_AInPort&>(*Ports[0]); }
  QString DeviceString() const { return QStringLiteral("im:") + IPAddress; }

  QString IPAddress;

 protected:
  QString ControlString() const override { return DeviceString(); }
  QString& Address() override { return IPAddress; }
  QString AddressFallback() const override { return QStringLiteral("0.0.0.0"); }
};

inline constexpr double kAd25aPauseMs = 25;
