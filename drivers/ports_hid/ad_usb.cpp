/*
 * Drives a Voltcraft AD-USB module through an automation control. Create makes the control and
 * four ports (analog in, analog out, digital in, digital out). SimStart opens the module whose
 * number is in BaseAddress, and each MachEsJetzt lets one port exchange its values, cycling
 * through the four. Opened gates both the exchanges and the stop. Without a control, the start
 * does nothing and the dialog only shows the missing-driver notice.
 */
#include "drivers/ports_hid/ad_usb.h"

#include "core/globals.h"
#include "core/language.h"
#include "core/property_dialog.h"
#include "drivers/device_building.h"
#include "platform/ini_file.h"

void TVoltcraft_AD_USB4Port::Make(TKind kind) {
  Create();
  Kind = kind;
  const auto pins = [this](const QString& description, const char* name, int n, Extended min,
                           Extended max) {
    // Pins are numbered from 0 after their text, so "AI" with n = 8 gives AI0..AI7, and "AO" with
    // n = 2 gives AO0 and AO1.
    for (int i = 0; i < n; ++i)
      AddPin(description + QString::number(i), QString::fromLatin1(name) + QString::number(i), min,
             max, false);
  };
  switch (kind) {
    case AIn:
      Name = Lang3("Analog IN", "Analogue IN", "Analogique IN");
      pins(Name, "AI", 8, -10, 10);
      break;
    case AOut:
      Name = Lang3("Analog OUT", "Analogue OUT", "Analogique OUT");
      pins(Name, "AO", 2, -10, 10);
      break;
    case DIn:
      Name = QStringLiteral("Digital IN");
      pins(Name, "DI", 8, 0, 5);
      break;
    case DOut:
      Name = QStringLiteral("Digital OUT");
      pins(Name, "DO", 8, 0, 5);
      break;
  }
  // Only the two input kinds are input ports.
  SetInputPort(kind == AIn || kind == DIn);
}

void TVoltcraft_AD_USB4Port::Exchange(IAdUsb& control) {
  const auto module = int16_t(BaseAddress);
  switch (Kind) {
    case AIn:
      for (size_t i = 0; i < Pins.size(); ++i) {
        // Each channel is a separate call on the module, followed by the pause, so an analog-in
        // turn takes eight calls and eight pauses.
        Pins[i]->SetValue(control.Analog(module, int16_t(i)));
        WaitMs(kAdUsbPauseMs);
      }
      break;
    case AOut:
      for (size_t i = 0; i < Pins.size(); ++i) {
        control.SetAnalog(module, int16_t(i), double(Pins[i]->Value));
        WaitMs(kAdUsbPauseMs);
      }
      break;
    case DIn:
      // Only the low eight bits of the answer become the eight pins.
      SetBits16(uint16_t(control.Digital(module) & 0xFF));
      WaitMs(kAdUsbPauseMs);
      break;
    case DOut:
      control.SetDigital(module, int16_t(GetBits16()));
      WaitMs(kAdUsbPauseMs);
      break;
  }
}

TVoltcraft_AD_USB4::~TVoltcraft_AD_USB4() = default;

void TVoltcraft_AD_USB4::Create() {
  TIOInterface::Create();
  FControl = CreateAutomationObject<IAdUsb>(ControlClass());
  Name = DeviceName();
  for (auto kind : {TVoltcraft_AD_USB4Port::AIn, TVoltcraft_AD_USB4Port::AOut,
                    TVoltcraft_AD_USB4Port::DIn, TVoltcraft_AD_USB4Port::DOut}) {
    auto port = std::make_unique<TVoltcraft_AD_USB4Port>();
    port->Make(kind);
    Ports.push_back(std::move(port));
  }
  // The device is module 0 until the dialog, the project or the INI file sets another number; the
  // ports receive it through PropagateBaseAddress.
  BaseAddress = 0;
  PropagateBaseAddress();
  RebuildPinList();
}

void TVoltcraft_AD_USB4::SimStart() {
  if (!FControl) return;
  Turn = 0;
  Opened = false;
  // A control that raises counts as a module that did not open.
  AutomationCall([&] { Opened = FControl->Open(int16_t(BaseAddress)); });
  // A failed open also skips the base start. SimStop then returns at once, because Opened stays
  // false.
  if (!Opened) return;
  PropagateBaseAddress();
  TIOInterface::SimStart();
}

void TVoltcraft_AD_USB4::SimStop() {
  if (!FControl || !Opened) return;
  TIOInterface::SimStop();
  if (ClosesAtStop()) AutomationCall([&] { FControl->Close(); });
  Opened = false;
}

void TVoltcraft_AD_USB4::MachEsJetzt() {
  if (!Opened || IsWaiting()) return;
  if (Turn < Ports.size())
    AutomationCall([&] { static_cast<TVoltcraft_AD_USB4Port&>(*Ports[Turn]).Exchange(*FControl); });
  // With four ports, Turn steps 0, 1, 2, 3 and back to 0, so each port is served every fourth
  // cycle.
  Turn = size_t(Turn) + 1 >= Ports.size() ? 0 : uint8_t(Turn + 1);
}

int32_t TVoltcraft_AD_USB4::ShowConfigDialog() {
  if (!FControl) {
    ShowDriverMissing(Name);
    // Without a control, the dialog is not opened.
    return 2;
  }
  return TIOInterface::ShowConfigDialog();
}

void TVoltcraft_AD_USB4::AddRows(TPropScrollbox& props) {
  props.AddSpinProp(Translate(QStringLiteral("Gerät")) + QStringLiteral(" #"), BaseAddressValue,
                    50, HighestBaseAddress(), 0);
}

void TVoltcraft_AD_USB4::readFromStream(TStream& stream, TReader& reader) {
  TIOInterface::readFromStream(stream, reader);
  // The ports' numbers and the pin list derive from BaseAddress, so they are rebuilt after
  // loading.
  PropagateBaseAddress();
  RebuildPinList();
}

void TVoltcraft_AD_USB4::SaveToIni(TIniFile& ini, const QString& section) {
  // Only the name and the number, as hex text, are written; LoadFromIni reads the number back.
  SaveDeviceChoice(ini, section, Name, Hex4(BaseAddress));
}

void TVoltcraft_AD_USB4::LoadFromIni(TIniFile& ini, const QString& section) {
  BaseAddress = LoadDeviceNumber(ini, section);
}
