#include "drivers/usb_daq/phidgets.h"

#include <algorithm>

#include "core/globals.h"
#include "core/language.h"
#include "drivers/pin_access.h"
#include "io/pin_editor.h"
#include "platform/dialogs.h"

namespace {

enum : uint8_t { kKit, kAccel, kTemp, kRfid, kServo, kEncoder };

constexpr struct {
  const char* Name;
  const char* Praefix;
  const char* Beschriftung;
} kKinds[] = {{"Interface Kit", "IFK-", "IFK"}, {"Accelerometer", "ACC-", "ACC"},
              {"Temp. Sensor", "TMP-", "TEMP"}, {"RFID", "RFID-", "RFID"},
              {"Servo", "SRV-", "SERVO"},       {"Encoder", "ENC-", "ENC"}};

using TOpen = int32_t (*)(TVendorHandle* handle, int32_t remote, int32_t serial);
using TRead = int32_t (*)(TVendorHandle handle);
using TCount = int32_t (*)(TVendorHandle handle, int32_t* count);
using TIntAt = int32_t (*)(TVendorHandle handle, int32_t index, int32_t* value);
using TDoubleAt = int32_t (*)(TVendorHandle handle, int32_t index, double* value);

struct {
  // By kind: every kind's open entry, the read entry of the kinds up to the RFID reader.
  TOpen Open[std::size(kKinds)] = {};
  TRead Read[kRfid + 1] = {};
  TRead KitClose = nullptr;
  TIntAt GetInputState = nullptr;
  int32_t (*SetOutputState)(TVendorHandle handle, int32_t index, int32_t state) = nullptr;
  TCount GetNumOutputs = nullptr, GetNumInputs = nullptr, GetNumSensors = nullptr;
  TIntAt GetSensorRawValue = nullptr;
  TDoubleAt GetTemperature = nullptr;
  TDoubleAt GetAcceleration = nullptr;
  TIntAt GetEncoderPosition = nullptr;
  TDoubleAt GetMotorPosition = nullptr;
  int32_t (*SetMotorPosition)(TVendorHandle handle, int32_t index, double position) = nullptr;
} Ph;

bool PhidgetsLoaded() { return PhidgetLibrary().Loaded(); }

TOpen OpenOf(uint8_t kind) { return kind < std::size(Ph.Open) ? Ph.Open[kind] : nullptr; }

// A count the library reports, never more than a port takes; none when the call fails.
std::optional<int32_t> CountOf(TCount call, TVendorHandle handle) {
  int32_t count = 0;
  if (call(handle, &count) != 0) return std::nullopt;
  return std::clamp(count, 0, TPhidgets::kMaxPins);
}

// A heading and one line per port difference, as a message shows them.
QString Lines(const QString& heading, const QStringList& differences) {
  return heading + QLatin1Char('\n') + differences.join(QLatin1Char('\n'));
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
  // An interface kit reports its sizes; the other kinds have their own, which they are made
  // with, so that a device read later (and not asked) already matches.
  for (const auto& [port, count] : Sized(KindSizes({8, 8, 8}))) port->BuildPins(count);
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

// The sizes of the kind's ports: an interface kit's as it reports them, the others' own.
TPhidgets::TSizes TPhidgets::KindSizes(TSizes reported) const {
  switch (Kind) {
    case kKit: return reported;
    case kAccel: case kTemp: return {reported.Outputs, reported.Inputs, 2};
    case kRfid: return {4, reported.Inputs, 1};
    case kServo: return {4, reported.Inputs, 4};
    default: return {reported.Outputs, 0, 1};
  }
}

std::optional<TPhidgets::TSizes> TPhidgets::AskPortSizes(TVendorHandle handle) {
  const std::optional<int32_t> outputs = CountOf(Ph.GetNumOutputs, handle);
  const std::optional<int32_t> inputs = CountOf(Ph.GetNumInputs, handle);
  const std::optional<int32_t> sensors =
      Kind == kKit ? CountOf(Ph.GetNumSensors, handle) : std::nullopt;
  if (Kind == kKit && !outputs && !inputs && !sensors) return std::nullopt;
  return KindSizes({outputs.value_or(0), inputs.value_or(0), sensors.value_or(0)});
}

std::optional<TPhidgets::TSizes> TPhidgets::ReadPortSizes() {
  if (!PhidgetsLoaded()) return std::nullopt;
  TVendorHandle handle = 0;
  OpenOf(Kind)(&handle, 0, BaseAddress);
  const std::optional<TSizes> sizes = AskPortSizes(handle);
  Ph.KitClose(handle);
  return sizes;
}

std::vector<std::pair<TPhidgets_Port*, int32_t>> TPhidgets::Sized(const TSizes& sizes) const {
  std::vector<std::pair<TPhidgets_Port*, int32_t>> ports;
  if (DOutPort) ports.emplace_back(DOutPort, sizes.Outputs);
  if (DInPort) ports.emplace_back(DInPort, sizes.Inputs);
  ports.emplace_back(SensorPort, sizes.Sensors);
  return ports;
}

QStringList TPhidgets::SizeDifferences(const TSizes& sizes) const {
  QStringList lines;
  for (const auto& [port, count] : Sized(sizes))
    if (port->PinCount() != count)
      lines << Lang3("%1: %2 statt %3", "%1: %2 instead of %3", "%1 : %2 au lieu de %3")
                   .arg(port->Name)
                   .arg(count)
                   .arg(port->PinCount());
  return lines;
}

void TPhidgets::getKonfigData() {
  TDeviceKeyInterface::getKonfigData();
  EnsureLibrary();
  PinPortDlg().PinEdit->SetPortliste(&Ports);
  // The project and the INI file keep the serial number in 16 bits: the row takes no number
  // that would come back as another kit's.
  if (TDefault_Dlg* d = PropDialog())
    d->Props->AddIntegerProp(Translate(QStringLiteral("Seriennummer")), BaseAddressValue, 100, 0,
                             UINT16_MAX);
}

int32_t TPhidgets::ShowConfigDialog() {
  return PhidgetsLoaded() ? TDeviceKeyInterface::ShowConfigDialog() : 2;
}

// The confirmed dialog takes over the sizes the device reports, and says which ports changed;
// a port that keeps its size keeps its pins. A device that does not answer changes nothing.
// During a run the circuit keeps its pins and wires: they follow when the dialog is confirmed
// after the run. The run decides, not the device: the run-time configuration stops the device
// before its dialog opens.
void TPhidgets::SetKonfigData() {
  BaseAddress = uint16_t(BaseAddressValue);
  TDeviceKeyInterface::SetKonfigData();
  if (const std::optional<TSizes> sizes = ReadPortSizes()) {
    const QStringList changes = SizeDifferences(*sizes);
    if (SimRunning) {
      SayDifference(changes, Lang3("Die Schaltung behält ihre Anschlüsse bis zum Ende des Laufs; "
                                   "bestätigen Sie den Dialog danach, um die des Geräts zu "
                                   "übernehmen.",
                                   "The circuit keeps its pins until the run ends; confirm the "
                                   "dialog afterwards to take the device's.",
                                   "Le circuit garde ses broches jusqu'à la fin de l'exécution ; "
                                   "validez le dialogue ensuite pour reprendre celles de "
                                   "l'appareil."));
    } else {
      for (const auto& [port, count] : Sized(*sizes))
        if (port->PinCount() != count) port->BuildPins(count);
      // The circuit and this device now agree: a difference said before is news again.
      FSaidDifference.clear();
      if (!changes.isEmpty())
        MessageBox(Lines(Lang3("Die Anschlüsse folgen jetzt dem Gerät:",
                               "The pins now follow the device:",
                               "Les broches suivent maintenant l'appareil :"),
                         changes),
                   Name, TMsgType::Information, TMsgButtons::OK);
    }
  }
  RebuildPinList();
  PropagateBaseAddress();
}

// A device that reports other port sizes than the circuit holds is named once, not again at
// every start while the same difference stands, and the run goes on with the circuit's pins:
// the wiring cannot change during a run. A device that does not answer is not compared.
void TPhidgets::SimStart() {
  if (!EnsureLibrary()) return;
  OpenOf(Kind)(&Handle, 0, BaseAddress == 0 ? -1 : BaseAddress);
  for (auto& port : Ports) static_cast<TPhidgets_Port&>(*port).Handle = Handle;
  TDeviceKeyInterface::SimStart();
  PropagateBaseAddress();
  const std::optional<TSizes> sizes = AskPortSizes(Handle);
  if (!sizes) return;
  const QStringList changes = SizeDifferences(*sizes);
  if (changes == FSaidDifference) return;
  SayDifference(changes, Lang3("Die Schaltung behält ihre Anschlüsse; bestätigen Sie den Dialog "
                               "des Geräts, um die des Geräts zu übernehmen.",
                               "The circuit keeps its pins; confirm the device's dialog to take "
                               "the device's.",
                               "Le circuit garde ses broches ; validez le dialogue de l'appareil "
                               "pour reprendre celles de l'appareil."));
}

void TPhidgets::SayDifference(const QStringList& differences, const QString& closing) {
  FSaidDifference = differences;
  if (differences.isEmpty()) return;
  MessageBox(Lines(Lang3("Das Gerät meldet andere Anschlüsse als die Schaltung:",
                         "The device reports other pins than the circuit holds:",
                         "L'appareil signale d'autres broches que le circuit :"),
                   differences) +
                 QLatin1Char('\n') + closing,
             Name, TMsgType::Warning, TMsgButtons::OK);
}

void TPhidgets::SimStop() {
  if (!EnsureLibrary()) return;
  TDeviceKeyInterface::SimStop();
  Ph.KitClose(Handle);
}
