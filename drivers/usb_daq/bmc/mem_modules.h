#pragma once
// BMC's USB modules of the meM series through their meMADDA and meMADfo controls: meM-ADDA and
// USB-AD12 (sixteen analog inputs, one analog output, four digital inputs and outputs) and
// meM-ADfo (eight relays, eight opto inputs, sixteen analog inputs, one analog output). The
// exchange runs every cycle; outputs are written when they change, and the control's service
// member at most every 50 ms.
#include <array>

#include "drivers/device_labels.h"
#include "drivers/usb_daq/bmc/mem_control.h"

class TBMCMemPort : public TIOPort {
 public:
  enum TKind : uint8_t { AIn, AOut, DIn, DOut, Relais, Opto };
  void Make(TKind kind);
  // One exchange with the control.
  void Exchange(IMemAdda& control);

  TKind Kind = AIn;
  TLastWritten<Extended> LastAnalog{Starts};
  TLastWritten<uint16_t> LastMask{Starts};
};

// What sets one module apart: its control, the kinds of its four ports and its device name
// (nullptr: the catalogue name).
struct TMemModel {
  const QUuid& ControlClass;
  std::array<TBMCMemPort::TKind, 4> PortKinds;
  const char* DeviceName;
};

class TBMCMemModule : public TMemControlDevice<IMemAdda> {
 public:
  void Create() override;
  void MachEsJetzt() override;
  void PropagateBaseAddress() override {}
  void readFromStream(TStream& stream, TReader& reader) override;
  QString Beschriftung() override {
    return BiboName().replace(QLatin1Char('\r'), QLatin1Char(' '));
  }

 protected:
  virtual const TMemModel& Model() const = 0;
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
