#pragma once
// A multimeter on a COM port: the user picks the model, the model's type code chooses the
// protocol object, and the device's one input port shows the meter's channels and an "Error"
// pin. The meter talks through its protocol object's own serial port; the shared port object of
// the COM number is not used.
#include <memory>
#include <span>
#include <vector>

#include "drivers/device_labels.h"
#include "drivers/serial/meters/multimeter.h"
#include "io/serial_device.h"

using TDMMInPort = TMeterInPort<TSerialPort, TSerialMultimeter>;

inline constexpr TDeviceLabels kDMMInterfaceLabels{
    "DMM", {"Multimeter\r(COM)", "Multimeter\r(COM)", "Multimètre\r(COM)"}, "DMM"};
class TDMMInterface : public TMeterDevice<TLabelled<TSerialInterface, kDMMInterfaceLabels>,
                                          TDMMInterface, TDMMInPort, TSerialMultimeter> {
 public:
  ~TDMMInterface() override;
  void Create() override;
  void SetKonfigData() override;
  void getKonfigData() override;
  void writeToStream(TStream& stream, TWriter& writer) override;
  void readFromStream(TStream& stream, TReader& reader) override;
  void SimStart() override;
  void SimStop() override;
  void PropagateBaseAddress() override;
  TCate* TalkingLine() const override { return FMeter ? FMeter->Comm.get() : nullptr; }

  // The model list of this device class, in its fixed order.
  virtual std::vector<TMeterModel> Models() const;
  // The COM port the meter is on.
  uint64_t MeterLine() const { return uint64_t(ComNumber); }
  // The code of the model of that exact name; DefaultCode() for a name not in the list.
  uint8_t TypeCodeOf(const QString& name) const;
  // A new protocol object for the code, Create() run.
  virtual std::unique_ptr<TSerialMultimeter> CreateMultimeter(uint8_t code) const;
  virtual void FillDeviceList(QStringList& list) const;

  QStringList DeviceList;
  QStringList SortedDeviceList;
  int32_t DeviceIndex = 0;

 protected:
  // The old protocol object's port is closed before the new one comes.
  void ReleaseLine(TSerialMultimeter& meter) override { meter.SetComPort(0); }
  void SortDeviceList();
  // The device name after construction.
  virtual QString DefaultModel() const { return QStringLiteral("M 3610 D"); }
  // The meter type after construction and the one of a model name not in the list.
  virtual uint8_t DefaultCode() const { return 0; }
  virtual QString DialogCaption() { return BiboName(); }
};

// An instrument family on the meter device (its texts are a row of labels of their own): its
// models, the model it starts with and the type code of a name not in the list, its dialog
// caption and port name, and a help context of its own (0 keeps the meter device's).
struct TMeterFamily {
  std::span<const TMeterModel> Models;
  TText3 DefaultModel;
  uint8_t DefaultCode;
  const char* DialogCaption;
  TText3 PortName;
  int32_t HelpContext;
};

template <const TDeviceLabels& Labels, const TMeterFamily& Family>
class TMeterFamilyInterface : public TLabelled<TDMMInterface, Labels> {
 public:
  void Create() override {
    TDMMInterface::Create();
    this->InPort().Name = Family.PortName.Text();
    if (Family.HelpContext != 0) this->HelpContext = Family.HelpContext;
  }
  std::vector<TMeterModel> Models() const override {
    return {Family.Models.begin(), Family.Models.end()};
  }

 protected:
  QString DefaultModel() const override { return Family.DefaultModel.Text(); }
  uint8_t DefaultCode() const override { return Family.DefaultCode; }
  QString DialogCaption() override { return QString::fromUtf8(Family.DialogCaption); }
};

// A Sartorius scale: the meter device with one model.
extern const TDeviceLabels kSartoriusLabels;
extern const TMeterFamily kSartoriusFamily;
using TSartoriusInterface = TMeterFamilyInterface<kSartoriusLabels, kSartoriusFamily>;

// The HYGROSENS hand-held meters: nine models served by four protocols.
extern const TDeviceLabels kHygrotecLabels;
extern const TMeterFamily kHygrotecFamily;
using THygrotecInterface = TMeterFamilyInterface<kHygrotecLabels, kHygrotecFamily>;
