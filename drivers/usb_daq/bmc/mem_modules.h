#pragma once
// BMC's USB modules of the meM series through their meMADDA and meMADfo controls: meM-ADDA and
// USB-AD12 (sixteen analog inputs, one analog output, four digital inputs and outputs) and
// meM-ADfo (eight relays, eight opto inputs, sixteen analog inputs, one analog output). The
// exchange runs every cycle; outputs are written when they change, and the control's service
// member at most every 50 ms.
#include <array>
#include <memory>

#include "drivers/device_labels.h"
#include "io/device.h"
#include "platform/automation_controls.h"
#include "platform/clock.h"

class TBMCMemPort : public TIOPort {
 public:
  enum TKind : uint8_t { AIn, AOut, DIn, DOut, Relais, Opto };
  void Make(TKind kind);
  void SimStart() override;
  // One exchange with the control.
  void Exchange(IMemAdda& control);

  TKind Kind = AIn;
  Extended LastAnalog = 0;
  uint16_t LastMask = 0;
};

class TBMCMemModule : public TIOInterface {
 public:
  ~TBMCMemModule() override;
  void Create() override;
  void MachEsJetzt() override;
  void SimStart() override;
  void PropagateBaseAddress() override {}
  int32_t ShowConfigDialog() override;
  void getKonfigData() override;
  void SetKonfigData() override;
  void readFromStream(TStream& stream, TReader& reader) override;
  QString Beschriftung() override {
    return BiboName().replace(QLatin1Char('\r'), QLatin1Char(' '));
  }

  IMemAdda* Control() const { return FControl.get(); }
  uint32_t LastServiceTick = 0;

 protected:
  virtual const QUuid& ControlClass() const = 0;
  using TPortKinds = std::array<TBMCMemPort::TKind, 4>;
  virtual TPortKinds PortKinds() const = 0;
  virtual QString DeviceName() { return BiboName(); }

 private:
  std::unique_ptr<IMemAdda> FControl;
};

inline constexpr TDeviceLabels kBMCMEMADDALabels{"meM-ADDA-", "BMC\rmeM-ADDA", nullptr};
class TBMCMEMADDA : public TLabelled<TBMCMemModule, kBMCMEMADDALabels> {
 protected:
  const QUuid& ControlClass() const override { return kMemAddaClass; }
  TPortKinds PortKinds() const override {
    return {TBMCMemPort::AIn, TBMCMemPort::AOut, TBMCMemPort::DIn, TBMCMemPort::DOut};
  }
};

inline constexpr TDeviceLabels kBMC_USB_AD12Labels{"USB-AD12-", "BMC\rUSB-AD12", nullptr};
class TBMC_USB_AD12 : public TLabelled<TBMCMEMADDA, kBMC_USB_AD12Labels> {};

inline constexpr TDeviceLabels kBMCMEMADFOLabels{"meM-ADfo-", "BMC\rmeM-ADfo", nullptr};
class TBMCMEMADFO : public TLabelled<TBMCMemModule, kBMCMEMADFOLabels> {
 protected:
  const QUuid& ControlClass() const override { return kMemAdfoClass; }
  TPortKinds PortKinds() const override {
    return {TBMCMemPort::Relais, TBMCMemPort::Opto, TBMCMemPort::AIn, TBMCMemPort::AOut};
  }
  QString DeviceName() override { return QStringLiteral("BMC meM-ADfo"); }
};

// The least time between two calls of the service member, in ms.
inline constexpr uint32_t kMemServiceMs = 50;

// Whether the service member is due now, counted from lastTick (32-bit tick arithmetic; a
// tick count that went back restarts the count); when it is, lastTick moves to now.
inline bool ServiceDue(uint32_t& lastTick) {
  const uint32_t now = GetTickCount();
  if (now < lastTick) lastTick = now;
  if (now - lastTick <= kMemServiceMs) return false;
  lastTick = now;
  return true;
}
