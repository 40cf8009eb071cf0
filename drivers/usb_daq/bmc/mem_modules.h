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

// What sets one module apart: its control, the kinds of its four ports and its device name
// (nullptr: the catalogue name).
struct TMemModel {
  const QUuid& ControlClass;
  std::array<TBMCMemPort::TKind, 4> PortKinds;
  const char* DeviceName;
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
  virtual const TMemModel& Model() const = 0;

 private:
  std::unique_ptr<IMemAdda> FControl;
};

// A module of that model.
template <const TMemModel& M>
class TMemModuleOf : public TBMCMemModule {
 protected:
  const TMemModel& Model() const override { return M; }
};

inline const TMemModel kMemAddaModel{
    kMemAddaClass, {TBMCMemPort::AIn, TBMCMemPort::AOut, TBMCMemPort::DIn, TBMCMemPort::DOut},
    nullptr};
inline constexpr TDeviceLabels kBMCMEMADDALabels{"meM-ADDA-", "BMC\rmeM-ADDA", nullptr};
class TBMCMEMADDA : public TLabelled<TMemModuleOf<kMemAddaModel>, kBMCMEMADDALabels> {};

inline constexpr TDeviceLabels kBMC_USB_AD12Labels{"USB-AD12-", "BMC\rUSB-AD12", nullptr};
class TBMC_USB_AD12 : public TLabelled<TBMCMEMADDA, kBMC_USB_AD12Labels> {};

inline const TMemModel kMemAdfoModel{
    kMemAdfoClass, {TBMCMemPort::Relais, TBMCMemPort::Opto, TBMCMemPort::AIn, TBMCMemPort::AOut},
    "BMC meM-ADfo"};
inline constexpr TDeviceLabels kBMCMEMADFOLabels{"meM-ADfo-", "BMC\rmeM-ADfo", nullptr};
class TBMCMEMADFO : public TLabelled<TMemModuleOf<kMemAdfoModel>, kBMCMEMADFOLabels> {};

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
