#include "drivers/usb_daq/phidgets.h"

#include <algorithm>

#include "core/language.h"
#include "drivers/pin_access.h"
#include "io/pin_editor.h"
#include "platform/dynlib.h"

namespace {

enum : uint8_t { kKit, kAccel, kTemp, kRfid, kServo, kEncoder };

constexpr struct {
  const char* Name;
  const char* Praefix;
  const char* Beschriftung;
} kKinds[] = {{"Interface Kit", "IFK-", "IFK"}, {"Accelerometer", "ACC-", "ACC"},
              {"Temp. Sensor", "TMP-", "TEMP"}, {"RFID", "RFID-", "RFID"},
              {"Servo", "SRV-", "SERVO"},       {"Encoder", "ENC-", "ENC"}};

using TOpen = int32_t (*)(int32_t* handle, int32_t remote, int32_t serial);
using TRead = int32_t (*)(int32_t handle);
using TCount = int32_t (*)(int32_t handle, int32_t* count);
using TIntAt = int32_t (*)(int32_t handle, int32_t index, int32_t* value);
using TDoubleAt = int32_t (*)(int32_t handle, int32_t index, double* value);

struct {
  // By kind: every kind's open entry, the read entry of the kinds up to the RFID reader.
  TOpen Open[std::size(kKinds)] = {};
  TRead Read[kRfid + 1] = {};
  TRead KitClose = nullptr;
  TIntAt GetInputState = nullptr;
  int32_t (*SetOutputState)(int32_t handle, int32_t index, int32_t state) = nullptr;
  TCount GetNumOutputs = nullptr, GetNumInputs = nullptr, GetNumSensors = nullptr;
  TIntAt GetSensorRawValue = nullptr;
  TDoubleAt GetTemperature = nullptr;
  TDoubleAt GetAcceleration = nullptr;
  TIntAt GetEncoderPosition = nullptr;
  TDoubleAt GetMotorPosition = nullptr;
  int32_t (*SetMotorPosition)(int32_t handle, int32_t index, double position) = nullptr;
} Ph;

bool PhidgetsLoaded() { return PhidgetLibrary().Loaded(); }

TOpen OpenOf(uint8_t kind) { return kind < std::size(Ph.Open) ? Ph.Open[kind] : nullptr; }

// A count the library reports, 0 when the call fails, never more than a port takes.
int32_t CountOf(TCount call, int32_t handle) {
  int32_t count = 0;
  if (call(handle, &count) != 0) return 0;
  return std::clamp(count, 0, TPhidgets::kMaxPins);
}

}  // namespace

TVendorLibrary& PhidgetLibrary() {
  static TVendorLibrary library(
      QStringLiteral("phidget20.dll"),
      {{"CPhidgetInterfaceKit_read", &Ph.Read[kKit]},
       {"CPhidgetInterfaceKit_open", &Ph.Open[kKit]},
       {"CPhidgetInterfaceKit_close", &Ph.KitClose},
       {"CPhidgetInterfaceKit_getInputState", &Ph.GetInputState},
       {"CPhidgetInterfaceKit_setOutputState", &Ph.SetOutputState},
       {"CPhidgetInterfaceKit_getNumOutputs", &Ph.GetNumOutputs},
       {"CPhidgetInterfaceKit_getNumInputs", &Ph.GetNumInputs},
       {"CPhidgetInterfaceKit_getNumSensors", &Ph.GetNumSensors},
       {"CPhidgetInterfaceKit_getSensorRawValue", &Ph.GetSensorRawValue},
       {"CPhidgetTemperatureSensor_open", &Ph.Open[kTemp]},
       {"CPhidgetTemperatureSensor_read", &Ph.Read[kTemp]},
       {"CPhidgetTemperatureSensor_getTemperature", &Ph.GetTemperature},
       {"CPhidgetAccelerometer_open", &Ph.Open[kAccel]},
       {"CPhidgetAccelerometer_read", &Ph.Read[kAccel]},
       {"CPhidgetAccelerometer_getAcceleration", &Ph.GetAcceleration},
       {"CPhidgetRFID_open", &Ph.Open[kRfid]},
       {"CPhidgetRFID_read", &Ph.Read[kRfid]},
       {"CPhidgetEncoder_open", &Ph.Open[kEncoder]},
       {"CPhidgetEncoder_getEncoderPosition", &Ph.GetEncoderPosition},
       {"CPhidgetServo_open", &Ph.Open[kServo]},
       {"CPhidgetServo_getMotorPosition", &Ph.GetMotorPosition},
       {"CPhidgetServo_setMotorPosition", &Ph.SetMotorPosition}});
  return library;
}

void TPhidgets_Port::ReadDevice() {
  if (!Pins.empty() && Kind < std::size(Ph.Read)) Ph.Read[Kind](Handle);
  WaitMs(Kind == kAccel ? 10 : Kind == kTemp ? 200 : 50);
}

void TPhidgets_DOutPort::BuildPins(int32_t count) {
  if (Kind == kServo)
    MakeNumberedPort(*this, Lang3("Motoren", "Motors", "Moteurs"), false, QStringLiteral("Mot "),
                     QStringLiteral("M"), 0, count - 1, -23, 232);
  else
    MakeNumberedPort(*this, TPortKind::DigitalOutputs, QStringLiteral("DOut"),
                     QStringLiteral("DO"), 0, count - 1);
}

// The pins get the circuit's values only at the first exchange, so that exchange writes every
// output, whatever the pins held at the start.
void TPhidgets_DOutPort::SimStart() {
  TPhidgets_Port::SimStart();
  WriteAll = true;
}

void TPhidgets_DOutPort::MachEsJetzt() {
  if (!PhidgetsLoaded()) return;
  for (size_t i = 0; i < Pins.size(); ++i) {
    TPin& pin = *Pins[i];
    if (Kind == kServo) {
      Ph.SetMotorPosition(Handle, int32_t(i), double(pin.Value));
    } else if (WriteAll || pin.IsHigh() != pin.LastLevel) {
      pin.LastLevel = pin.IsHigh();
      Ph.SetOutputState(Handle, int32_t(i), pin.LastLevel ? 1 : 0);
    }
  }
  WriteAll = false;
}

void TPhidgets_DInPort::BuildPins(int32_t count) {
  MakeNumberedPort(*this, TPortKind::DigitalInputs, QStringLiteral("DIn"), QStringLiteral("DI"), 0,
                   count - 1);
}

void TPhidgets_DInPort::MachEsJetzt() {
  if (!PhidgetsLoaded()) return;
  ReadDevice();
  uint16_t mask = 0;
  for (size_t i = 0; i < Pins.size() && i < 16; ++i) {
    int32_t state = 0;
    Ph.GetInputState(Handle, int32_t(i), &state);
    if (state > 0.5) mask |= uint16_t(1u << i);
  }
  SetBits16(mask);
}

void TPhidgets_Sensors::BuildPins(int32_t count) {
  if (Kind == kServo)
    MakeNumberedPort(*this, QStringLiteral("Position"), true, QStringLiteral("Position "),
                     QStringLiteral("P"), 0, count - 1, -23, 232);
  else
    MakeNumberedPort(*this, Lang3("Sensoreingänge", "Sensor inputs", "Entrées sondes"), true,
                     Lang3("Sensor ", "Sensor ", "Sondes "), QStringLiteral("S"), 0, count - 1);
}

void TPhidgets_Sensors::MachEsJetzt() {
  if (!PhidgetsLoaded()) return;
  ReadDevice();
  for (size_t i = 0; i < Pins.size(); ++i) {
    const auto index = int32_t(i);
    int32_t whole = 0;
    double real = 0;
    switch (Kind) {
      case kKit: Ph.GetSensorRawValue(Handle, index, &whole); Pins[i]->SetValue(whole); break;
      case kAccel: Ph.GetAcceleration(Handle, index, &real); Pins[i]->SetValue(real); break;
      case kTemp: Ph.GetTemperature(Handle, index, &real); Pins[i]->SetValue(real); break;
      case kServo: Ph.GetMotorPosition(Handle, index, &real); Pins[i]->SetValue(real); break;
      case kEncoder: Ph.GetEncoderPosition(Handle, index, &whole); Pins[i]->SetValue(whole); break;
      default: break;  // the RFID reader's tag sets no pin
    }
  }
}

void TPhidgets::Create() {
  TDeviceKeyInterface::Create();
  PhidgetLibrary().Load();
  Name = QString::fromLatin1(kKinds[std::min<uint8_t>(Kind, 5)].Name);
  if (Kind == kKit || Kind == kServo) DOutPort = &AddPort<TPhidgets_DOutPort>(*this);
  if (Kind == kKit) DInPort = &AddPort<TPhidgets_DInPort>(*this);
  SensorPort = &AddPort<TPhidgets_Sensors>(*this);
  for (auto& port : Ports) static_cast<TPhidgets_Port&>(*port).Kind = Kind;
  if (DOutPort) DOutPort->BuildPins(8);
  if (DInPort) DInPort->BuildPins(8);
  SensorPort->BuildPins(8);
  CompletePorts(*this);
}

QString TPhidgets::Praefix() {
  return QString::fromLatin1(kKinds[std::min<uint8_t>(Kind, 5)].Praefix);
}
QString TPhidgets::BiboName() { return QStringLiteral("Phidgets\r") + Name; }
QString TPhidgets::Beschriftung() {
  return QString::fromLatin1(kKinds[std::min<uint8_t>(Kind, 5)].Beschriftung);
}

bool TPhidgets::EnsureLibrary() {
  if (PhidgetLibrary().Load()) return true;
  ShowDriverMissing(Name);
  return false;
}

void TPhidgets::ReadPortSizes() {
  if (!PhidgetsLoaded()) return;
  int32_t handle = 0;
  OpenOf(Kind)(&handle, 0, BaseAddress);
  int32_t outputs = CountOf(Ph.GetNumOutputs, handle);
  int32_t inputs = CountOf(Ph.GetNumInputs, handle);
  int32_t sensors = 0;
  switch (Kind) {
    case kKit: sensors = CountOf(Ph.GetNumSensors, handle); break;
    case kAccel: case kTemp: sensors = 2; break;
    case kRfid: sensors = 1, outputs = 4; break;
    case kServo: outputs = 4, sensors = 4; break;
    default: inputs = 0, sensors = 1; break;
  }
  Ph.KitClose(handle);
  if (DOutPort) DOutPort->BuildPins(outputs);
  if (DInPort) DInPort->BuildPins(inputs);
  SensorPort->BuildPins(sensors);
  RebuildPinList();
}

void TPhidgets::getKonfigData() {
  TDeviceKeyInterface::getKonfigData();
  EnsureLibrary();
  PinPortDlg().PinEdit->SetPortliste(&Ports);
  BaseAddressText = QString::number(BaseAddress);
  if (TDefault_Dlg* d = PropDialog())
    d->Props->AddEditProp(Translate(QStringLiteral("Seriennummer")), BaseAddressText, 100, 0);
}

int32_t TPhidgets::ShowConfigDialog() {
  return PhidgetsLoaded() ? TDeviceKeyInterface::ShowConfigDialog() : 2;
}

void TPhidgets::SetKonfigData() {
  // A text that is no decimal number keeps the serial number; a larger one keeps its low 16 bits.
  bool ok = false;
  const qlonglong serial = BaseAddressText.trimmed().toLongLong(&ok);
  if (ok) BaseAddress = uint16_t(serial);
  TDeviceKeyInterface::SetKonfigData();
  ReadPortSizes();
  RebuildPinList();
  PropagateBaseAddress();
}

void TPhidgets::readFromStream(TStream& stream, TReader& reader) {
  TDeviceKeyInterface::readFromStream(stream, reader);
  ReadPortSizes();
}

void TPhidgets::LoadFromIni(TIniFile& ini, const QString& section) {
  TDeviceKeyInterface::LoadFromIni(ini, section);
  ReadPortSizes();
}

void TPhidgets::SimStart() {
  if (!EnsureLibrary()) return;
  OpenOf(Kind)(&Handle, 0, BaseAddress == 0 ? -1 : BaseAddress);
  for (auto& port : Ports) static_cast<TPhidgets_Port&>(*port).Handle = Handle;
  TDeviceKeyInterface::SimStart();
  PropagateBaseAddress();
}

void TPhidgets::SimStop() {
  if (!EnsureLibrary()) return;
  TDeviceKeyInterface::SimStop();
  Ph.KitClose(Handle);
}
