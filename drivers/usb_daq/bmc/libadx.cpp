/*
 * Shares one LibadX control per device string among the devices that name it, counted by users.
 * Each device acquires the control through its hold at start, lends it to its ports and gives it
 * back at stop. Ports exchange only when Due lets them. The generic port has one pin, shaped by a
 * function chosen from a table; it makes that function's single LibadX call with the index and the
 * range or line set in the dialog.
 */
#include "drivers/usb_daq/bmc/libadx.h"

#include <cmath>

#include "core/property_dialog.h"
#include "drivers/device_building.h"
#include "drivers/table_texts.h"
#include "io/pin_editor.h"
#include "platform/ini_file.h"

namespace {

// One row per function; a row's position is the function index that Exchange switches on.
struct TLibadxFunction {
  const char* Caption;
  const char* PinName;
  uint8_t Direction;
  uint8_t Option2;
};
constexpr TLibadxFunction kFunctions[] = {
    {"AnalogIn [index, range]", "AIN", 0, 0},
    {"AnalogOut [index, range]", "AOUT", 1, 0},
    {"DigitalIn [index]", "DIN", 0, 1},
    {"DigitalOut [index]", "DOUT", 1, 1},
    {"DigitalInLine [index, line]", "DIN", 0, 1},
    {"DigitalOutLine [index, line]", "DOUT", 1, 1},
    {"DigitalDirection [index]", "DIR", 1, 1},
};
constexpr uint8_t kFunctionCount = std::size(kFunctions);

const QStringList& LibadxFunctionList() {
  // Built once, captions in table order, so the combo's index is the function index.
  static const QStringList list = LatinTexts(kFunctions, &TLibadxFunction::Caption);
  return list;
}

}  // namespace

TLibadxManager& LibadxManager() {
  static TLibadxManager manager;
  return manager;
}

std::shared_ptr<ILibadx> TLibadxManager::Acquire(const QString& deviceString) {
  // Exact, case-sensitive match. A known string gets one more user and its existing control, which
  // is nullptr for a string that failed before.
  for (TEntry& entry : FDevices)
    if (entry.DeviceString == deviceString) {
      ++entry.UserCount;
      return entry.Control;
    }
  // The entry goes in before the control is made, so a failed creation still leaves an entry with
  // no control.
  FDevices.push_back({deviceString, nullptr, 1});
  std::shared_ptr<ILibadx> control = CreateAutomationObject<ILibadx>(kLibadxClass);
  // Whether the device opened is not known here; its later calls tell.
  if (control) AutomationCall([&] { control->Open(deviceString); });
  FDevices.back().Control = control;
  return control;
}

void TLibadxManager::Release(const QString& deviceString) {
  for (auto it = FDevices.begin(); it != FDevices.end(); ++it) {
    if (it->DeviceString != deviceString) continue;
    // The control is closed and the entry erased only when the last user gives it back; shared
    // owners keep the object alive.
    if (--it->UserCount > 0) return;
    if (it->Control) AutomationCall([&] { it->Control->Close(); });
    FDevices.erase(it);
    return;
  }
}

std::shared_ptr<ILibadx> TLibadxHold::Acquire(const QString& deviceString) {
  // Any earlier hold is given back first, so acquiring again does not leave an extra user counted.
  Release();
  std::shared_ptr<ILibadx> control = LibadxManager().Acquire(deviceString);
  // An entry without a control is never given back: it marks the string as failed.
  FHeld = control != nullptr;
  FKey = deviceString;
  return control;
}

void TLibadxHold::Release() {
  if (FHeld) LibadxManager().Release(FKey);
  FHeld = false;
}

bool TLibadxPort::Due() {
  if (!Control) return false;
  // With 100 skipped cycles, the call that exchanges sets Countdown to 100. The next 100 calls
  // only count down, and the 102nd exchanges again.
  if (Countdown > 0) {
    --Countdown;
    return false;
  }
  Countdown = kLibadxSkippedCycles;
  return true;
}

void TLibadxDevice::SimStart() {
  // The control is lent before the inherited start, so the ports have it from their first cycle.
  Control = FHold.Acquire(ControlString());
  LendControl(Control);
  TIOInterface::SimStart();
}

void TLibadxDevice::SimStop() {
  // The ports lose the control only after the inherited stop, and the hold is given back last.
  TIOInterface::SimStop();
  LendControl(nullptr);
  Control = nullptr;
  FHold.Release();
}

void TLibadxDevice::SaveToIni(TIniFile& ini, const QString& section) {
  ini.WriteString(section, QStringLiteral("Name"), Name);
  ini.WriteString(section, QStringLiteral("ADDRESS"), Address());
}

void TLibadxDevice::LoadFromIni(TIniFile& ini, const QString& section) {
  // A missing ADDRESS key reads as the fallback; the name is not read back.
  Address() = ini.ReadString(section, QStringLiteral("ADDRESS"), AddressFallback());
}

void TLibadxDevice::LendControl(const std::shared_ptr<ILibadx>& control) {
  // Every port must be a TLibadxPort.
  for (auto& port : Ports) static_cast<TLibadxPort&>(*port).Control = control;
}

void TBMC_LIBADXPort::Create() {
  TIOPort::Create();
  Name = QStringLiteral("LibadX");
  SetFunction(3);
}

void TBMC_LIBADXPort::SetFunction(uint8_t f) {
  FunctionIndex = f;
  RebuildPins(*this, [&] {
    TPin& pin = AddPin(QString(), QString(), 0, 5.0, false);
    // An index beyond the table leaves an unnamed pin, and Exchange then does nothing.
    if (f < kFunctionCount) {
      pin.Name = QString::fromLatin1(kFunctions[f].PinName);
      pin.Direction = kFunctions[f].Direction;
      pin.Option2 = kFunctions[f].Option2;
    }
  });
}

void TBMC_LIBADXPort::Exchange(TPin& pin) {
  const int32_t i = ChannelIndex, r = RangeOrLine;
  ILibadx& c = *Control;
  switch (FunctionIndex) {
    // Inputs are read on every due cycle; outputs are sent only when WriteDue allows.
    case 0: pin.SetValue(c.AnalogIn(i, r)); break;
    case 1:
      if (pin.WriteDue(pin.Value)) c.AnalogOut(i, r, float(pin.Value));
      break;
    case 2: pin.SetValue(c.DigitalIn(i)); break;
    case 3:
      // The pin's value is rounded to the integer written to the port.
      if (pin.WriteDue(pin.Value)) c.DigitalOut(i, int32_t(pin.RoundValue()));
      break;
    case 4: pin.SetDigital(c.DigitalInLine(i, r)); break;
    case 5:
      if (pin.WriteDue(pin.IsHigh())) c.DigitalOutLine(i, r, pin.IsHigh());
      break;
    case 6:
      if (pin.WriteDue(pin.Value)) c.DigitalDirection(i, int32_t(pin.RoundValue()));
      break;
    default: break;
  }
}

void TBMC_LIBADXPort::MachEsJetzt() {
  if (Pins.empty() || !Due()) return;
  TPin& pin = *Pins[0];
  // When the call fails, the pin reads 0.
  if (!AutomationCall([&] { Exchange(pin); })) pin.SetValue(0.0);
  // The written state is recorded after every due exchange. For DigitalOutLine this is the
  // high/low state through Extended, otherwise the value.
  pin.TakeWritten(FunctionIndex == 5 ? Extended(pin.IsHigh()) : pin.Value);
  WaitMs(kLibadxPauseMs);
}

void TBMC_LIBADX::Create() {
  TIOInterface::Create();
  Name = QStringLiteral("BMC-LIBADX V4");
  ReplacePorts<TBMC_LIBADXPort>(*this);
}

void TBMC_LIBADX::SimStart() {
  PropagateBaseAddress();
  TLibadxDevice::SimStart();
}

void TBMC_LIBADX::getKonfigData() {
  TIOInterface::getKonfigData();
  PinPortDlg().PinEdit->SetPortliste(&Ports);
  // Dialog copies; SetKonfigData writes them back to the port.
  FFunction = Port().FunctionIndex;
  FIndex = Port().ChannelIndex;
  FRange = Port().RangeOrLine;
  if (TDefault_Dlg* d = PropDialog()) {
    d->Props->AddEditProp(QStringLiteral("Open"), DeviceString, 120, 255);
    PinsRow(d->Props->AddComboProp(QStringLiteral("Function"), FFunction, 200,
                                   LibadxFunctionList()));
    d->Props->AddIntegerProp(QStringLiteral("Index"), FIndex, 120, INT32_MIN, INT32_MAX);
    d->Props->AddIntegerProp(QStringLiteral("Range/Line"), FRange, 120, INT32_MIN, INT32_MAX);
  }
}

void TBMC_LIBADX::SetKonfigData() {
  TIOInterface::SetKonfigData();
  // SetFunction rebuilds the pin from the new function's row.
  Port().SetFunction(uint8_t(FFunction));
  Port().ChannelIndex = FIndex;
  Port().RangeOrLine = FRange;
  PropagateBaseAddress();
  RebuildPinList();
}

void TBMC_LIBADX::writeToStream(TStream& stream, TWriter& writer) {
  TIOInterface::writeToStream(stream, writer);
  writer.WriteString(DeviceString);
  // readFromStream reads string, function, index and range in this same order.
  writer.WriteInteger(Port().FunctionIndex);
  writer.WriteInteger(Port().ChannelIndex);
  writer.WriteInteger(Port().RangeOrLine);
}

void TBMC_LIBADX::readFromStream(TStream& stream, TReader& reader) {
  TIOInterface::readFromStream(stream, reader);
  DeviceString = reader.ReadString();
  // The pin's name and direction follow the stored function.
  Port().SetFunction(uint8_t(reader.ReadInteger()));
  Port().ChannelIndex = reader.ReadInteger();
  Port().RangeOrLine = reader.ReadInteger();
  PropagateBaseAddress();
  RebuildPinList();
}
