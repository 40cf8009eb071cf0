/*
 * Drives a LabJack U12 through an automation object made in Create. When none is made, the
 * exchange does nothing and the configuration dialog warns that the driver is missing. At start,
 * the analog pins' channels and ranges are turned into codes. Each exchange, at most every 100 ms,
 * sends outputs, directions, reset and analog outputs in one AOUpdate, which also returns the
 * digital inputs and the count; three four-channel samples follow. Each pin's mode and range come
 * from EditPinSettings, reached through the pin editor's configure hook.
 */
#include "drivers/usb_daq/labjack/labjack_u12.h"

#include <QToolButton>
#include <algorithm>

#include "core/globals.h"
#include "core/language.h"
#include "core/property_dialog.h"
#include "drivers/device_building.h"
#include "drivers/pin_access.h"
#include "io/pin_editor.h"
#include "platform/clock.h"

namespace {

// A pin's value held to its range, or 0 for a missing pin: a value of 12 on -10..10 gives 10.
// std::clamp needs Min <= Max, which readFromStream checks.
Extended Clamped(const TIOPort& port, size_t i) {
  const TPin* pin = i < port.Pins.size() ? port.Pins[i].get() : nullptr;
  return pin ? std::clamp(pin->Value, pin->Min, pin->Max) : 0.0L;
}

}  // namespace

void TLabJack_U12::Create() {
  TIOInterface::Create();
  FControl = CreateAutomationObject<ILabJackU12>(kLabJackU12Class);
  Name = QStringLiteral("LabJack U12");
  const auto port = [this](const QString& name, bool input) -> TIOPort& {
    TIOPort& p = AddPort<TIOPort>(*this);
    p.Name = name;
    p.IsInputPort = input;
    return p;
  };
  TIOPort& ain = port(Lang3("Analog IN", "Analogue IN", "Analogique IN"), true);
  for (int i = 0; i < 8; ++i) {
    // Pins AI0..AI7 over -10..10; only even pins, which lead a differential pair in MachEsJetzt,
    // can have their range changed.
    TPin& pin = ain.AddPin(ain.Name + QString::number(i), QStringLiteral("AI%1").arg(i), -10, 10,
                           i % 2 == 0);
    pin.Params[kLabJackRangeParam] = 1;  // the range the pin starts with
  }
  TIOPort& aout = port(Lang3("Analog OUT", "Analogue OUT", "Analogique OUT"), false);
  AddNumberedPins(aout, aout.Name, QStringLiteral("AO"), 0, 1);
  AddNumberedPins(port(QStringLiteral("Digital IN IO0..IO3"), true),
                  QStringLiteral("Digital IN IO"), QStringLiteral("IO"), 0, 3);
  AddNumberedPins(port(QStringLiteral("Digital OUT IO0..IO3"), false),
                  QStringLiteral("Digital OUT IO"), QStringLiteral("IO"), 0, 3);
  AddNumberedPins(port(Lang3("Richtung DIO0..DIO3 (Low=Ausgang)",
                             "Direction DIO0..DIO3 (Low=Output)",
                             "Direction DIO0..DIO3 (Low=Output)"),
                       false),
                  Lang3("Richtung IO", "Direction IO", "Direction IO"), QStringLiteral("DIO"), 0,
                  3);
  AddNumberedPins(port(QStringLiteral("Digital IN D0..D15"), true), QStringLiteral("Digital IN D"),
                  QStringLiteral("DI"), 0, 15);
  AddNumberedPins(port(QStringLiteral("Digital OUT D0..D15"), false),
                  QStringLiteral("Digital OUT D"), QStringLiteral("DO"), 0, 15);
  AddNumberedPins(port(Lang3("Richtung DD0..DD15 (Low=Ausgang)",
                             "Direction DD0..DD15 (Low=Output)",
                             "Direction DD0..DD15 (Low=Output)"),
                       false),
                  Lang3("Richtung D", "Direction D", "Direction D"), QStringLiteral("DD"), 0, 15);
  TIOPort& control = port(Lang3("Steuerung", "Control", "Commande"), false);
  control.AddPin(QStringLiteral("Reset counter"), QStringLiteral("/RES"), 0, 5, false);
  control.AddPin(QStringLiteral("LED"), QStringLiteral("LED"), 0, 5, false);
  port(Lang3("Zähler", "Counter", "Compteur"), true)
      .AddPin(Lang3("Zählerstand", "Count", "Compteur"), QStringLiteral("CNT"), 0, 0, false);
  for (auto& p : Ports) p->SetInputPort(p->IsInputPort);  // the pins take their port's direction
  CompletePorts(*this);
  HelpContext = 18820;
}

void TLabJack_U12::SimStart() {
  PropagateBaseAddress();
  // Starting the gate now puts the first exchange more than 100 ms after the start.
  FLastExchange = GetTickCount();
  TIOInterface::SimStart();
  if (!FControl) return;
  const TIOPort& ain = *Ports[AIn];
  const auto range = [&](size_t i) {
    // A missing pin gives range 0.
    return i < ain.Pins.size() ? ain.Pins[i]->Params[kLabJackRangeParam] : 0;
  };
  AutomationCall([&] {
    // Codes for channels 0..3, 4..7 and 8..11. The first two fill pins AI0..AI7; the third is
    // sampled with the gain code for differential pins.
    for (int32_t k = 0; k < 3; ++k)
      FChannelCodes[k] = FControl->BuildCode(4 * k, 4 * k + 1, 4 * k + 2, 4 * k + 3);
    // The gains come from the even pins 0, 2, 4 and 6, one for each channel in the third code.
    FGainCode = FControl->BuildCode(range(0), range(2), range(4), range(6));
  });
}

void TLabJack_U12::Sample(int32_t channels, int32_t gains, float (&v)[4], int64_t& stamp) {
  int32_t localID = BaseAddress, stateIO = 0, overVoltage = 0;
  v[0] = v[1] = v[2] = v[3] = 0;
  // The stamp is taken before the call, so all four values carry the time the sample was
  // requested.
  stamp = QueryPerformanceCounter();
  // The LED follows control pin 1; four channels are read into v[0..3].
  FControl->AISample(localID, 0, stateIO, 0, PinHigh(*Ports[ControlPort], 1) ? 1 : 0, 4, channels,
                     gains, 0, overVoltage, v[0], v[1], v[2], v[3]);
}

void TLabJack_U12::MachEsJetzt() {
  if (!FControl || IsWaiting()) return;
  const uint32_t now = GetTickCount();
  // Unsigned subtraction keeps the gap right across a tick wrap; a gap of exactly 100 ms still
  // waits.
  if (now - FLastExchange <= 100) return;
  FLastExchange = now;
  const TIOPort& control = *Ports[ControlPort];
  // Active low: a reset pin below 2.5 asks the call to reset the counter.
  const int32_t reset = PinValue(control, 0) < 2.5L ? 1 : 0;
  // A high direction pin makes its line an input.
  const int32_t trisIO = 15 & ~Ports[IODir]->GetBits16();
  // For example, direction bits 0x000F give trisD 0xFFF0; trisIO keeps only the four IO lines.
  const int32_t trisD = 0xFFFF & ~Ports[DDir]->GetBits16();
  // stateIO and stateD go in as output states and come back holding the line states read, which
  // fill the input ports below.
  int32_t stateIO = Ports[IOOut]->GetBits16();
  int32_t stateD = Ports[DOut]->GetBits16();
  int32_t localID = BaseAddress;
  double count = 0;
  // A failing call leaves the inputs as they were.
  if (!AutomationCall([&] {
        FControl->AOUpdate(localID, 0, trisD, trisIO, stateD, stateIO, 1, reset, count,
                           float(Clamped(*Ports[AOut], 0)), float(Clamped(*Ports[AOut], 1)));
      }))
    return;
  // The count comes from the same AOUpdate call.
  SetPinValue(*Ports[CounterPort], 0, count);
  TIOPort& ain = *Ports[AIn];
  float v[4];
  int64_t stamp = 0;
  // Each value carries the stamp of the sample it came from.
  const auto take = [&](size_t pin, float value) {
    if (TPin* p = PinAt(ain, pin)) {
      p->Value = value;
      p->Timestamp = stamp;
    }
  };
  AutomationCall([&] {
    // Two samples with gain code 0 fill AI0..AI7 with single-ended readings.
    for (size_t k = 0; k < 2; ++k) {
      Sample(FChannelCodes[k], 0, v, stamp);
      for (size_t i = 0; i < 4; ++i) take(4 * k + i, v[i]);
    }
    Sample(FChannelCodes[2], FGainCode, v, stamp);
    for (size_t i = 0; i < 4; ++i)
      if (const TPin* p = PinAt(ain, 2 * i); p && p->Mode == 1) {
        take(2 * i, v[i]);
        take(2 * i + 1, v[i]);
      }
  });
  Ports[IOIn]->SetBits16(uint16_t(stateIO));
  Ports[DIn]->SetBits16(uint16_t(stateD));
}

void TLabJack_U12::readFromStream(TStream& stream, TReader& reader) {
  TIOInterface::readFromStream(stream, reader);
  TIOPort& ain = *Ports[AIn];
  for (size_t i = 0; i < ain.Pins.size(); ++i) {
    // Whatever the record held, analog ranges are made symmetric and only even pins stay
    // adjustable.
    ain.Pins[i]->Min = -ain.Pins[i]->Max;
    ain.Pins[i]->RangeAdjustable = i % 2 == 0;
  }
  // No dialog turns a pin's range upside down, so such a range comes from a damaged record; the
  // outputs could not be held to it.
  for (const auto& port : Ports)
    for (const auto& pin : port->Pins)
      if (pin->Min > pin->Max)
        throw EDeviceRecordError(Lang3("Ungültiger Wertebereich %1 .. %2 in \"%3\"",
                                       "Invalid value range %1 .. %2 in \"%3\"",
                                       "Plage de valeurs invalide %1 .. %2 dans « %3 »")
                                     .arg(double(pin->Min))
                                     .arg(double(pin->Max))
                                     .arg(pin->Description));
  // The pins take the base address and the list is rebuilt only after the record has passed the
  // range check.
  PropagateBaseAddress();
  RebuildPinList();
}

void TLabJack_U12::InstallPinHook() {
  // The configure button edits the selected pin and then shows it again with its new settings.
  PinPortDlg().PinEdit->OnConfigure = [this](TPinEdit* sender) {
    if (TPin* pin = sender->CurrentPin()) {
      EditPinSettings(*pin);
      sender->ShowPin(pin);
    }
  };
}

void TLabJack_U12::getKonfigData() {
  TIOInterface::getKonfigData();
  PinPortDlg().PinEdit->SetPortliste(&Ports);
  InstallPinHook();
  // The local ID runs from 0 to HighestBaseAddress and becomes BaseAddress in SetKonfigData.
  if (TDefault_Dlg* d = PropDialog())
    d->Props->AddIntegerProp(QStringLiteral("Local ID (LJControlPanel)"), BaseAddressValue, 50, 0,
                             HighestBaseAddress());
}

int32_t TLabJack_U12::ShowConfigDialog() {
  // The warning does not stop the dialog from opening.
  if (!FControl) ShowDriverMissing(Name);
  return TIOInterface::ShowConfigDialog();
}

void TLabJack_U12::SetKonfigData() {
  TIOInterface::SetKonfigData();
  BaseAddress = uint16_t(BaseAddressValue);
  PropagateBaseAddress();
  RebuildPinList();
}

bool TLabJack_U12::EditPinSettings(TPin& pin) {
  int32_t mode = pin.Mode;
  // Held to 0..7, the entries of the range list, so a bad stored value still shows a valid choice.
  int32_t range = std::clamp(pin.Params[kLabJackRangeParam], 0, 7);
  bool confirmed = false;
  {
    TDefault_Dlg dialog;
    dialog.setWindowTitle(pin.Description);
    dialog.HelpContext = 0;
    dialog.PinBtn->setVisible(false);
    dialog.Props->AddComboProp(Translate(QStringLiteral("Modus")), mode, 150,
                               {QStringLiteral("Single ended"), QStringLiteral("Differential")});
    dialog.Props->AddComboProp(
        Translate(QStringLiteral("Bereich")), range, 150,
        {QStringLiteral("+/- 20 V"), QStringLiteral("+/- 10 V"), QStringLiteral("+/- 5 V"),
         QStringLiteral("+/- 4 V"), QStringLiteral("+/- 2,5 V"), QStringLiteral("+/- 2 V"),
         QStringLiteral("+/- 1,25 V"), QStringLiteral("+/- 1 V")});
    // Only a result of 1 counts as confirmed; any other result leaves the pin unchanged.
    confirmed = dialog.exec() == 1;
  }
  if (confirmed) {
    pin.Mode = uint8_t(std::clamp(mode, 0, 1));
    pin.Params[kLabJackRangeParam] = std::clamp(range, 0, 7);
    // The range index picks Max from kLabJackRanges and Min mirrors it, keeping the range
    // symmetric as readFromStream does.
    pin.Max = kLabJackRanges[pin.Params[kLabJackRangeParam]];
    pin.Min = -pin.Max;
  }
  // Freeing the pin's dialog cleared the pin editor's hooks.
  InstallPinHook();
  return confirmed;
}
