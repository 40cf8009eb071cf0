#pragma once
// The Voltcraft AD-USB 4 and AD-USB 3 modules through their maker's controls: eight analog
// inputs, two analog outputs, eight digital inputs and eight digital outputs. The module is
// opened at start; one port is served per cycle, in turn.
#include <memory>

#include "drivers/device_labels.h"
#include "drivers/numbered_device.h"
#include "io/device.h"
#include "platform/automation_controls.h"

class TVoltcraft_AD_USB4Port : public TIOPort {
 public:
  enum TKind : uint8_t { AIn, AOut, DIn, DOut };
  void Make(TKind kind);
  void Exchange(IAdUsb& control);

  TKind Kind = AIn;
};

inline constexpr TDeviceLabels kVoltcraft_AD_USB4Labels{"AD-USB4-", "Voltcraft\rAD-USB 4", nullptr};
class TVoltcraft_AD_USB4
    : public TNumberedDevice<TLabelled<TIOInterface, kVoltcraft_AD_USB4Labels>> {
 public:
  ~TVoltcraft_AD_USB4() override;
  void Create() override;
  void MachEsJetzt() override;
  void SimStart() override;
  void SimStop() override;
  int32_t ShowConfigDialog() override;
  void readFromStream(TStream& stream, TReader& reader) override;
  // The highest module number the dialog offers.
  uint16_t HighestBaseAddress() const override { return 126; }
  void SaveToIni(TIniFile& ini, const QString& section) override;
  void LoadFromIni(TIniFile& ini, const QString& section) override;
  QString Beschriftung() override { return DeviceName(); }

  IAdUsb* Control() const { return FControl.get(); }
  bool Opened = false;
  uint8_t Turn = 0;

 protected:
  void AddRows(TPropScrollbox& props) override;
  virtual const QUuid& ControlClass() const { return kAdUsb4Class; }
  virtual QString DeviceName() const { return QStringLiteral("Voltcraft AD-USB 4"); }
  // The AD-USB 3's control is closed at stop, the AD-USB 4's only left.
  virtual bool ClosesAtStop() const { return false; }

 private:
  std::unique_ptr<IAdUsb> FControl;
};

inline constexpr TDeviceLabels kVoltcraft_AD_USB3Labels{"AD-USB3-", "Voltcraft\rAD-USB 3", nullptr};
class TVoltcraft_AD_USB3 : public TLabelled<TVoltcraft_AD_USB4, kVoltcraft_AD_USB3Labels> {
 public:
 protected:
  const QUuid& ControlClass() const override { return kAdUsb3Class; }
  QString DeviceName() const override { return QStringLiteral("Voltcraft AD-USB 3"); }
  bool ClosesAtStop() const override { return true; }
};

inline constexpr double kAdUsbPauseMs = 3;
