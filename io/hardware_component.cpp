/*
 * Turns device objects into circuit components that show the device's label and pins, save and
 * load its settings, and pass pin values to and from it while a circuit runs. Older component
 * class names are mapped to device classes through a case-insensitive table, and each component
 * owns at most one device. A device's outputs become the component's inputs, and its inputs become
 * the component's outputs in reverse order. Before a run the exchange is laid out once as routes,
 * one per pin, which Step rebuilds when the device's pins or the component's counts have changed.
 * Start, restart and stop turn what the device throws or reports into failures of this component.
 */
#include "io/hardware_component.h"

#include <QHash>
#include <algorithm>
#include <optional>

#include "core/class_registry.h"
#include "core/globals.h"
#include "core/language.h"
#include "core/property_dialog.h"
#include "core/run_failure.h"
#include "editor/palette.h"
#include "editor/sheet.h"
#include "io/pin_editor.h"
#include "platform/clock.h"
#include "platform/canvas.h"

namespace {

// The older hardware components and the device classes that replaced them.
constexpr const char* kLegacyNames[][2] = {
    {"TBTRelaiskarte", "TRelaiskarte"},
    {"TBTRelaisSeriell", "TSerRelais"},
    {"TBTHardware", "TIOInterface"},
    {"TBTUSBDMM", "THID_DMM"},
    {"TBTCompuLab", "TCompuLab"},
    {"TBTSIOS", "TSios"},
    {"TBTPIO32", "TPIO32"},
    {"TBTELV_Analyzer", "TELVAnalyser"},
    {"TBTLPT", "TLPTInterface"},
    {"TBTChip8255", "T8255Interface"},
    {"TBTCSI7001", "TCSI7001"},
    {"TBTCSI7002", "TCSI7002"},
    {"TBTELVInterface", "TELVInterface"},
    {"TBTCOMD", "TCOM_D"},
    {"TBTMemPIO", "TBMCMEMPIO"},
    {"TBTAD12", "TAD12LC"},
    {"TBTHygroTec", "THygrotecInterface"},
    {"TBTOpto_3", "TOpto3"},
    {"TBTDAC4", "TDAC4"},
    {"TBTADGVT", "TADGVT"},
    {"TBTPCI_Analog", "TPCIAnalogkarte"},
    {"TBTPCI_Digital", "TPCIDigitalkarte"},
    {"TBTPort_W", "TwPort"},
    {"TBTPort_R", "TrPort"},
    {"TBTPort16_R", "TrPort16"},
    {"TBTPort16_W", "TwPort16"},
    {"TBTSartorius", "TSartoriusInterface"},
    {"TBTConrad8", "T8KanalInterface"},
    {"TBTConrad8_API", "T8KanalInterface_API"},
    {"TBTCOM_SendByte", "TComByteSenden"},
    {"TBTCOM_SendText", "TComBytefolgeSenden"},
    {"TBTCOM_SendValue", "TComZahlSenden"},
    {"TBTCOM_ReceiveByte", "TComByteEmpfangen"},
    {"TBTCOM_ReceiveValue", "TComZahlEmpfangen"},
    {"TBTSERAI18", "TSerai18"},
    {"TBTSERAI18API", "TSerai18_API"},
    {"TBTSERAI610", "TSerai610"},
    {"TBTSERAI610API", "TSerai610_API"},
    {"TBTSERAI812", "TSerai812"},
    {"TBTSERAI812API", "TSerai812_API"},
    {"TBTVModul", "TVModul"},
    {"TBTM232", "TM232"},
    {"TBTADS12", "TADS12"},
    {"TBTADS12_API", "TADS12_API"},
    {"TBTADA8", "TADA8"},
    {"TBTADA16_2", "TADA162"},
    {"TBTCounter1", "TCounter1"},
    {"TBTVModulAD", "TVModulAD"},
    {"TBTDAC416", "TDAC416"},
    {"TBTWetter", "TWettersensor"},
    {"TBTVModulUSB", "TVModulUSB"},
    {"TBTxcomUSB", "TxcomUSB"},
    {"TBTVModulADUSB", "TVModulADUSB"},
    {"TBTP500", "TP500"},
    {"TBTHT_Feuchte", "THT_Feuchte"},
    {"TBTHT_Temp16", "THT_Temp16"},
    {"TBTUSB_Counter", "TMini_Counter"},
    {"TBT_USB_DAC", "TMini_DAC"},
    {"TBT_USB_IO", "TMini_IO"},
    {"TBT_USB_Proto", "TMini_Proto"},
    {"TBT_USB_AD", "TMini_AD"},
    {"TBTJoystick", "TJoystick"},
    {"TBTDMM", "TDMMInterface"},
    {"TBTWatchdogRelaiskarte", "TWatchdogRel"},
    {"TBT_USB_Opto4_In", "TOpto4In"},
    {"TBT_USB_Opto4_Out", "TOpto4Out"},
    {"TBTBMC_PC20", "TBMC_PC20"},
    {"TBTSerai812USB", "TSerai812_USB"},
    {"TBTCompuLabUSB", "TCompulab_USB"},
    {"TBTMotech300", "TMotech_LPS305"},
    {"TBTVoltcraft_MXG9810A", "TVoltcraft_MXG9810A"},
    {"TBTVoltcraft_DIGI_35_CPU", "TVoltcraft_Digi35CPU"},
    {"TBTLabJack_U12", "TLabJack_U12"},
    {"TBTIntelligent", "TFT_Intelligent"},
    {"TBTIntelligentExtension", "TFT_IntelligentExtension"},
};

// CreateFor attaches no device when a name maps to this class, as "TBTHardware" does, so the
// device is made later from the class name ReadData finds in the stream.
const QString kGenericDevice = QStringLiteral("TIOInterface");

// Built once, on the first call. Keys are upper-cased so that lookups ignore case.
const QHash<QString, QString>& LegacyTable() {
  static const QHash<QString, QString> table = [] {
    QHash<QString, QString> t;
    for (const auto& row : kLegacyNames)
      t.insert(QString::fromLatin1(row[0]).toUpper(), QString::fromLatin1(row[1]));
    return t;
  }();
  return table;
}

// Throws instead of returning null, so CreateFor and ReadData never go on without a device.
std::unique_ptr<TIOInterface> NewDeviceOrThrow(const QString& className) {
  std::unique_ptr<TIOInterface> device = NewDevice(className);
  if (!device) throw EClassNotFound(className);
  return device;
}

}  // namespace

// Unknown names give an empty string. For example "tbtdmm" gives "TDMMInterface".
QString FindHardwareClass(const QString& className) {
  return LegacyTable().value(className.toUpper());
}

// "TBTJoystick" gets a TJoystick device and takes its look and pins, "TBTHardware" stays without a
// device, and an unknown name also gets none; an unknown device class throws.
std::unique_ptr<TBTHardware> TBTHardware::CreateFor(const QString& className) {
  auto component = NewObject<TBTHardware>();
  const QString deviceClass = FindHardwareClass(className);
  if (!deviceClass.isEmpty() && deviceClass != kGenericDevice)
    component->AttachDevice(NewDeviceOrThrow(deviceClass));
  return component;
}

void TBTHardware::Create() {
  TGrundBT::Create();
  HelpContext = 35500;
  FrontClassName().clear();
  Editable = true;
  BodyColor = 0x909090;
  BodyColor2 = 0xD0D0D0;
}

TBTHardware::~TBTHardware() { Device.reset(); }

// The prefix is cut to 10 characters and the label to 40.
void TBTHardware::TakeDeviceLook() {
  Prefix = Device->Praefix().left(10);
  BodyLabel = Device->Beschriftung().left(40);
}

// The device's output pins are the values the circuit sends to it, so they set the component's
// input count, and the reverse holds for outputs. The device's help context replaces the
// component's own.
void TBTHardware::TakeDevicePins() {
  SetInputCount(Device->OutputPinCount);
  SetOutputCount(Device->InputPinCount());
  NameInputPins();
  NameOutputPins();
  HelpContext = Device->HelpContext;
}

// The device is stored first because both calls read it through Device.
void TBTHardware::AttachDevice(std::unique_ptr<TIOInterface> device) {
  Device = std::move(device);
  TakeDeviceLook();
  TakeDevicePins();
}

void TBTHardware::Paint(TCanvas& canvas) {
  TGrundBT::Paint(canvas);
  // The label is drawn white on gradient bodies and black otherwise.
  DrawBodyText(canvas, BodyLabel, UseGradients ? clWhite : clBlack);
}

void TBTHardware::DrawPinStateLine(TCanvas& canvas, TBauteilPin& pin, bool isInput, bool high) {
  // The state marker is drawn in every case; the line under it only with ShowLineState.
  if (ShowLineState) TGrundBT::DrawPinStateLine(canvas, pin, isInput, high);
  DrawStateMarker(canvas, pin, isInput, high);
}

void TBTHardware::WriteData(TStream& stream, TWriter& writer) {
  TGrundBT::WriteData(stream, writer);
  // A string is written even without a device, so every record carries a class name before the
  // device's own data.
  writer.WriteString(Device ? Device->ClassName() : QString());
  if (Device) Device->writeToStream(stream, writer);
}

void TBTHardware::ReadData(TStream& stream, TReader& reader, uint8_t fileVersion) {
  TGrundBT::ReadData(stream, reader, fileVersion);
  // The class name is read only when no device was attached at creation.
  if (!Device) {
    Device = NewDeviceOrThrow(reader.ReadString());
    TakeDeviceLook();
  }
  Device->readFromStream(stream, reader);
  // Pins are taken after the device's data, since the counts and names come from the device as
  // loaded.
  TakeDevicePins();
}

// Returns 2 without a device, otherwise the dialog's result. Only 1 keeps the new settings and
// resizes the pins; any other result restores the old ones. The dialog is deleted and the pins
// renamed in both cases.
int32_t TBTHardware::EditProperties() {
  if (!Device) return 2;
  Device->StandAloneMode = StandAlone;
  Device->RunMode = SimRunning;
  Device->ConfigDialog = Device->CreateConfigDialog();
  Device->getKonfigData();
  // Runtime-adjustable settings are offered only while editing, neither during a run nor
  // standalone.
  if (!SimRunning && !StandAlone) Device->AddRuntimeAdjustable(RuntimeAdjustable);
  if (!StandAlone)
    if (TDefault_Dlg* dialog = Device->PropDialog()) dialog->HelpContext = Device->HelpContext;
  const int32_t result = Device->ShowConfigDialog();
  if (result == 1) {
    Device->ConfirmKonfigData();
    SetInputCount(Device->OutputPinCount);
    SetOutputCount(Device->InputPinCount());
  } else {
    Device->RestoreKonfigData();
  }
  delete Device->ConfigDialog;
  Device->ConfigDialog = nullptr;
  ReleasePinEditor();
  NameInputPins();
  NameOutputPins();
  return result;
}

// For base address 888 the hint ends "Port 0378h ( 888 )"; without a device it ends "Port 0000h (
// 0 )".
QString TBTHardware::GetHint() {
  const uint16_t address = Device ? Device->BaseAddress : 0;
  return TGrundBT::GetHint() + QStringLiteral("\rPort ") +
         QStringLiteral("%1").arg(address, 4, 16, QLatin1Char('0')).toUpper() +
         QStringLiteral("h ( ") + QString::number(address) + QStringLiteral(" )");
}

namespace {

// Where the level rules pass a value on unchanged (a plain source or output), it is copied as
// it is stored: the exchange is little more than such copies. The other cases are kept out of
// line and take the value by reference, so that the plain copy never loads it as a float
// (GCC would pass the value itself unless told not to).
#if defined(__clang__)
#define KAL_OUT_OF_LINE [[gnu::noinline]]
#else
#define KAL_OUT_OF_LINE [[gnu::noipa]]
#endif

KAL_OUT_OF_LINE void TakeInput(const TBauteilPin& in, TPin& pin) {
  pin.Value = ReadLevelPin(in);
  if (in.IsTextPin()) pin.StringValue = ReadStringPin(in);
}

KAL_OUT_OF_LINE void PutOutput(TBauteilPin& out, const TPin& pin) {
  WriteLevelPin(out, pin.Value);
  if (out.IsTextPin()) WriteStringPin(out, pin.StringValue);
}

}  // namespace

// Follows a device pin to its port and then to that port's pin. Any index out of range gives null.
TPin* TBTHardware::PortPinOf(const TIOInterface& device, int32_t proxy) {
  if (proxy < 0 || size_t(proxy) >= device.Pins.size()) return nullptr;
  const TPin& p = *device.Pins[size_t(proxy)];
  if (p.PortIndex < 0 || size_t(p.PortIndex) >= device.Ports.size()) return nullptr;
  const TIOPort& port = *device.Ports[size_t(p.PortIndex)];
  return p.PinIndex >= 0 && size_t(p.PinIndex) < port.Pins.size()
             ? port.Pins[size_t(p.PinIndex)].get()
             : nullptr;
}

// Picks one of three paths. A pin route writes into the port pin itself, a port route goes through
// the port's value calls with the pin's index, and a device route goes through the device's value
// calls with deviceIndex. The device route is used when the device has its own value hooks, the
// port route when only the port has them.
TBTHardware::TPinRoute TBTHardware::RouteOf(int32_t proxy, int32_t deviceIndex,
                                            bool isInput) const {
  const TIOInterface& device = *Device;
  if (!HasStockValueHooks(device) || proxy < 0 || size_t(proxy) >= device.Pins.size())
    return {nullptr, nullptr, deviceIndex};
  const TPin& p = *device.Pins[size_t(proxy)];
  if (p.PortIndex < 0 || size_t(p.PortIndex) >= device.Ports.size())
    return {nullptr, nullptr, deviceIndex};
  TIOPort* port = device.Ports[size_t(p.PortIndex)].get();
  if (!HasStockValueHooks(*port)) return {nullptr, port, p.PinIndex};
  if (size_t(p.PinIndex) < port->Pins.size()) return {port->Pins[size_t(p.PinIndex)].get()};
  // A proxy beyond its port's pins: the input goes nowhere, the output reads what the
  // port's own hook gives outside its pins.
  return isInput ? TPinRoute{} : TPinRoute{nullptr, port, p.PinIndex};
}

// Records what the routes were built for: the device, its pin-list version, the pin generation and
// both sides' counts.
void TBTHardware::RouteExchange() {
  TIOInterface& device = *Device;
  FRoutedDevice = &device;
  FRoutedVersion = device.PinListVersion();
  FRoutedGeneration = TPin::Generation();
  FRoutedDeviceOutputs = device.OutputPinCount;
  FRoutedInputCount = InputCount;
  FRoutedOutputCount = OutputCount;
  // The counts follow the device at every configuration; a dialog open during a run may have
  // changed the device's pins since, and then only the pins both sides have are exchanged.
  const int32_t outputs = device.OutputPinCount;
  // Device pins hold its outputs first and its inputs after them, so input index k is proxy k +
  // outputs.
  const int32_t inputs = int32_t(device.Pins.size()) - outputs;
  // Clock inputs may add routes past the device's outputs. For example, 5 component inputs, 4
  // device outputs and 1 clock input give 5 input routes; a negative result is clamped to 0.
  FRoutedInputs = std::max(0, std::min(InputCount, outputs + device.ClockInputs()));
  FRoutes.clear();
  for (int32_t i = 0; i < FRoutedInputs; ++i) FRoutes.push_back(RouteOf(i, i, true));
  for (int32_t i = 0; i < OutputCount; ++i) {
    // Outputs go in reverse: with 3 outputs and 3 device inputs, output 0 takes device input 2, at
    // proxy 2 + outputs.
    const int32_t index = OutputCount - 1 - i;
    FRoutes.push_back(index < inputs ? RouteOf(index + outputs, index, false) : TPinRoute{});
  }
}

// The routes are checked before the inputs and again before the outputs, since the device's
// exchange may have changed its pins or, waiting, run cycles that did.
void TBTHardware::Step() {
  TIOInterface* device = Device.get();
  if (!device) return;
  if (!Routed(*device)) RouteExchange();
  const int64_t stamp = TStampScope::Now();
  const TPinRoute* route = FRoutes.data();
  const TBauteilPin* in = Inputs.begin();
  for (int32_t i = 0; i < FRoutedInputs; ++i, ++route, ++in) {
    if (TPin* pin = route->Pin) {
      pin->Timestamp = stamp;
      const TBauteilPin* source = in->Source;
      // A plain numeric value from a non-inverted source is copied as stored. Text pins, inversion
      // and open inputs go through TakeInput.
      if (source && !in->Inverted && !source->IsTextPin() && !in->IsTextPin())
        CopyExtended(pin->Value, source->Value);
      else
        TakeInput(*in, *pin);
    } else if (route->Port) {
      route->Port->SetOutputValue(route->Index, ReadLevelPin(*in));
      if (in->IsTextPin()) route->Port->SetOutputString(route->Index, ReadStringPin(*in));
    } else if (route->Index >= 0) {
      device->SetOutputValue(route->Index, ReadLevelPin(*in));
      if (in->IsTextPin()) device->SetOutputString(route->Index, ReadStringPin(*in));
    }
  }
  // Anything the device throws during its work is rethrown as a failure of this component.
  try {
    device->MachEsJetzt();
  } catch (...) {
    throw CaughtFailureOf(*this);
  }
  // The device is read again rather than kept from before, and the outputs are skipped if it is
  // gone.
  device = Device.get();
  if (!device) return;
  // A nonzero line-loss count makes SayFailure throw whatever failure the device holds.
  if (const std::atomic<int32_t>* loss = device->LineLoss; loss && loss->load(std::memory_order_relaxed))
    SayFailure();
  if (!Routed(*device)) RouteExchange();
  // The output routes follow the FRoutedInputs input routes in FRoutes.
  route = FRoutes.data() + FRoutedInputs;
  TBauteilPin* out = Outputs.begin();
  for (int32_t i = 0; i < OutputCount; ++i, ++route, ++out) {
    if (const TPin* pin = route->Pin) {
      if (WritesValueAsIs(*out))
        CopyExtended(out->Value, pin->Value);
      else
        PutOutput(*out, *pin);
    } else if (route->Port) {
      WriteLevelPin(*out, route->Port->GetInputValue(route->Index));
      if (out->IsTextPin()) WriteStringPin(*out, route->Port->GetInputString(route->Index));
    } else if (route->Index >= 0) {
      WriteLevelPin(*out, device->GetInputValue(route->Index));
      if (out->IsTextPin()) WriteStringPin(*out, device->GetInputString(route->Index));
    }
  }
}

// The device starts with what its inputs hold now, not with what its output pins kept from an
// earlier run or a stored record: a device that takes a state from them at its start (the
// level of a clock, the value an output is taken to hold) takes the circuit's. The values go
// into the pins themselves: a device's value hooks act as values arrive, which only the run's
// exchanges may make them do.
void TBTHardware::SimStart() {
  if (!Device) return;
  try {
    // PresetDevicePins is handed to StartRun, which runs it, so the device's pins hold the
    // circuit's values for its start.
    Device->StartRun([this] { PresetDevicePins(); });
  } catch (...) {
    throw CaughtFailureOf(*this);
  }
  // A failure the start recorded is thrown before any routes are built.
  SayFailure();
  RouteExchange();
}

void TBTHardware::SayFailure() {
  const QString failure = Device->TakeFailure();
  if (!failure.isEmpty()) throw FailureOf(*this, failure);
}

// Only inputs that face a device output are preset; clock inputs past them keep their values. Each
// pin is stamped with the same time.
void TBTHardware::PresetDevicePins() {
  TIOInterface& device = *Device;
  const int64_t stamp = TStampScope::Now();
  const int32_t n = std::min(InputCount, device.OutputPinCount);
  for (int32_t i = 0; i < n; ++i)
    if (TPin* pin = PortPinOf(device, i)) {
      TakeInput(Inputs[i], *pin);
      pin->Timestamp = stamp;
    }
}

void TBTHardware::NoteSettings() {
  if (Device) Device->NoteSettings();
}

// Returns false without a device or when the device does not restart, and true after the routes
// are rebuilt.
bool TBTHardware::RestartIfChanged() {
  if (!Device) return false;
  try {
    if (!Device->RestartIfChanged([this] { PresetDevicePins(); })) return false;
    SayFailure();
  } catch (...) {
    // A start that failed lets go of what it took, as at the run's start.
    const ERunFailure failure = CaughtFailureOf(*this);
    try {
      SimStop();
    } catch (...) {
      // If the stop also fails, both failures are thrown together, the restart's first.
      throw BothFailures(failure, CaughtFailureOf(*this));
    }
    throw failure;
  }
  RouteExchange();
  return true;
}

// Four outcomes: nothing thrown and nothing met returns; only a met failure throws it; only a stop
// failure throws that; both throw together. RunEnded runs in every case.
void TBTHardware::SimStop() {
  if (!Device) return;
  // The pins take back their values of before the run, and what the line met is said, whatever
  // the device's stop threw.
  std::optional<ERunFailure> failed;
  try {
    Device->SimStop();
  } catch (...) {
    failed = CaughtFailureOf(*this);
    // After a failed stop the device is made to let go of what it holds before the run is ended.
    Device->LetGo();
  }
  RunEnded();
  const QString met = Device->TakeFailure();
  if (!failed) {
    if (!met.isEmpty()) throw FailureOf(*this, met);
    return;
  }
  if (met.isEmpty()) throw *failed;
  throw BothFailures(*failed, FailureOf(*this, met));
}

void TBTHardware::RunEnded() {
  if (Device) Device->EndRun();
}

void TBTHardware::NameInputPins() {
  if (!Device) return;
  // The device prepares its names before any are read.
  Device->PrepareInputNames();
  for (int32_t i = 0; i < Device->OutputPinCount && i < InputCount; ++i)
    Inputs[i].SetName(Device->GetOutputPinName(i));
}

void TBTHardware::NameOutputPins() {
  if (!Device) return;
  const int32_t m = Device->InputPinCount();
  // Names follow the reversed order of RouteExchange. With 3 device inputs, output 0 is named
  // after device input 2.
  for (int32_t i = 0; i < m && i < OutputCount; ++i)
    Outputs[i].SetName(Device->GetInputPinName(m - 1 - i));
}

QString TBTHardware::GetTypeCaption() {
  return Device ? Device->BiboName() : QStringLiteral("Hardware");
}

QString TBTHardware::GetUserText() { return Device ? Device->Name : QStringLiteral("Hardware"); }

void TBTHardware::SetUserText(const QString& text) {
  if (Device) Device->Name = text;
  // The text is kept on both the device and the component.
  UserText() = text;
}

void TBTHardware::SetWaitCallback(std::function<void()> callback) {
  if (!Device) return;
  const bool* stop = nullptr;
  // The stop flag comes from the topmost sheet, so a waiting device sees a stop asked for anywhere
  // in the nesting. Without a callback or a sheet it gets null.
  if (callback && Platine) {
    TPlatine* top = Platine;
    while (top->ParentSheet) top = top->ParentSheet;
    stop = &top->StopRequested;
  }
  Device->SetWaitCallback(callback, stop);
}

void TBTHardware::LocateDevice() {
  if (Device) Device->LocateDevice();
}

void TBTHardware::FreeDevice() { Device.reset(); }

void RegisterHardwareClasses() {
  RegisterBauteilClass<TBTHardware>(QStringLiteral("TBTHardware"));
  // True for any name in the old-name table, including "TBTHardware".
  FindHardwareClassHook = [](const QString& name) { return !FindHardwareClass(name).isEmpty(); };
  CreateHardwareHook = [](const QString& name) -> std::unique_ptr<TBauteil> {
    return TBTHardware::CreateFor(name);
  };
  // An unknown device class gives null here rather than throwing. The generic component starts
  // without a device and then takes this one.
  NewHardwareComponentHook = [](const QString& deviceClass) -> std::unique_ptr<TBauteil> {
    std::unique_ptr<TIOInterface> device = NewDevice(deviceClass);
    if (!device) return nullptr;
    auto component = TBTHardware::CreateFor(QStringLiteral("TBTHardware"));
    component->AttachDevice(std::move(device));
    return component;
  };
  HardwareDeviceClassHook = [](TBauteil* component) {
    auto* hw = dynamic_cast<TBTHardware*>(component);
    // Empty for components that are not hardware or have no device.
    return hw && hw->Device ? hw->Device->ClassName() : QString();
  };
}
