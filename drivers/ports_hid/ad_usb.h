#pragma once
// The Voltcraft AD-USB 4 and AD-USB 3 modules through their maker's controls: eight analog
// inputs, two analog outputs, eight digital inputs and eight digital outputs. The module is
// opened at start; one port is served per cycle, in turn.
#include <memory>

#include "io/device.h"
#include "platform/automation_controls.h"

class TVoltcraft_AD_USB4Port : public TIOPort {
 public:
  enum TKind : uint8_t { AIn, AOut, DIn, DOut };
  void Make(TKind kind);
  void Exchange(IAdUsb& control);

  TKind Kind = AIn;
};

class TVoltcraft_AD_USB4 : public TIOInterface {
 public:
  ~TVoltcraft_AD_USB4() override;
  void Create() override;
  void MachEsJetzt() override;
  void SimStart() override;
  void SimStop() override;
  int32_t ShowConfigDialog() override;
  void getKonfigData() override;
  void SetKonfigData() override;
  void readFromStream(TStream& stream, TReader& reader) override;
  void SaveToIni(TIniFile& ini, const QString& section) override;
  void LoadFromIni(TIniFile& ini, const QString& section) override;
  QString Praefix() override { return QStringLiteral("AD-USB4-"); }
  QString BiboName() override { return QStringLiteral("Voltcraft\rAD-USB 4"); }
  QString Beschriftung() override { return DeviceName(); }

  IAdUsb* Control() const { return FControl.get(); }
  bool Opened = false;
  uint8_t Turn = 0;

 protected:
  virtual const QUuid& ControlClass() const { return kAdUsb4Class; }
  virtual QString DeviceName() const { return QStringLiteral("Voltcraft AD-USB 4"); }
  // The AD-USB 3's control is closed at stop, the AD-USB 4's only left.
  virtual bool ClosesAtStop() const { return false; }

 private:
  std::unique_ptr<IAdUsb> FControl;
};

class TVoltcraft_AD_USB3 : public TVoltcraft_AD_USB4 {
 public:
  QString Praefix() override { return QStringLiteral("AD-USB3-"); }
  QString BiboName() override { return QStringLiteral("Voltcraft\rAD-USB 3"); }

 protected:
  const QUuid& ControlClass() const override { return kAdUsb3Class; }
  QString DeviceName() const override { return QStringLiteral("Voltcraft AD-USB 3"); }
  bool ClosesAtStop() const override { return true; }
};

inline constexpr double kAdUsbPauseMs = 3;
// The highest module number the dialog offers.
inline constexpr int32_t kAdUsbLastModule = 126;
