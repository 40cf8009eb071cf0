/*
 * Drives the RedLab temperature modules. The device pairs a temperature port with a port of
 * digital lines. Create builds ten temperature pins, SimStart sets the start of the interval, and
 * each exchange calls MachEsJetzt, which reads every channel only once the interval has passed.
 * Each pin's Params hold the unit and options that ConfigurePin sets and cbTIn takes.
 */
#include "drivers/usb_daq/pmd/redlab_temp.h"

#include "core/language.h"
#include "core/property_dialog.h"
#include "drivers/usb_daq/pmd/universal_library.h"
#include "io/pin_editor.h"
#include "platform/clock.h"

namespace {

constexpr uint8_t kRedLabTempOrder[] = {0, 1};
constexpr uint32_t kIntervalMs = 1000;

}  // namespace

void TPMDTemperatures::Create() {
  TPMDPort::Create();
  Name = Translate(QStringLiteral("Temperatur"));
  AddNumberedPins(*this, Name + QLatin1Char(' '), QStringLiteral("T"), 0, 7, -10000, 10000, true);
  AddNumberedPins(*this, Name + QStringLiteral(" CJC"), QStringLiteral("CJC"), 0, 1, -10000, 10000,
                  true);
  // Marks every temperature pin as analog, so ConfigurePin opens the unit dialog for it rather
  // than the line-direction editor.
  for (auto& pin : Pins) pin->Option2 = kPMDAnalogPin;
  SetInputPort(true);
}

void TPMDTemperatures::SimStart() {
  LastTick = GetTickCount();
  TPMDPort::SimStart();
}

void TPMDTemperatures::MachEsJetzt() {
  const uint32_t t = GetTickCount();
  // A tick count that wrapped starts the interval anew.
  if (t < LastTick) LastTick = t;
  // The difference is unsigned. With LastTick 5000, t 5999 gives 999 and skips the read, while t
  // 6000 reads.
  if (t - LastTick < kIntervalMs) return;
  LastTick = t;
  const size_t n = Pins.size();
  for (size_t i = 0; i < n; ++i) {
    TPin& pin = *Pins[i];
    // With the ten pins from Create, pins 0..7 read channels 0..7, pin 8 reads channel 128 and pin
    // 9 reads channel 129.
    const int channel = i + 1 == n ? 129 : i + 2 == n ? 128 : int(i);
    // Preset so that a call that sets nothing leaves 0.
    float temperature = 0;
    ul::cbTIn(Board(), channel, pin.Params[kTempScale], &temperature, pin.Params[kTempOptions]);
    pin.SetValue(temperature);
  }
}

void TPMD_Temp::Create() {
  TPMDDevice::Create();
  ::AddPort<TPMDTemperatures>(*this);
  ::AddPort<TPMDLinePort>(*this, TPMDLineKind{QStringLiteral("Digital IO"), QStringLiteral("IO"),
                                              QStringLiteral("Digital IO"), false});
  CompletePorts(*this);
}

bool TPMD_Temp::ConfigurePin(TPin& pin) {
  if (pin.Option2 == kPMDDigitalPin) return EditLineDirection(*this, pin, 120);
  int32_t scale = pin.Params[kTempScale];
  // The option word holds only the filter flag. Any other stored value shows unchecked and is
  // replaced by 0 on OK.
  bool filter = pin.Params[kTempOptions] == kTempFilter;
  // A cancelled dialog leaves both Params unchanged.
  if (!RunPinDialog(pin, [&](TPropScrollbox& rows) {
        // The chosen index (0 Celsius, 1 Fahrenheit, 2 Kelvin) is stored as the scale argument of
        // cbTIn.
        rows.AddComboProp(Translate(QStringLiteral("Einheit")), scale, 120,
                          {QStringLiteral("Celsius"), QStringLiteral("Fahrenheit"),
                           QStringLiteral("Kelvin")});
        rows.AddCheckProp(Translate(QStringLiteral("Filter")), filter);
      }))
    return false;
  pin.Params[kTempScale] = scale;
  pin.Params[kTempOptions] = filter ? kTempFilter : 0;
  return true;
}

// Entries 0 and 1 match the two ports Create adds, temperatures first.
std::span<const uint8_t> TPMD_Temp::ExchangeOrder() const { return kRedLabTempOrder; }
