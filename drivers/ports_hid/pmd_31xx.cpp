/*
 * Drives the RedLab PMD 31xx through the Universal Library: one counter control port, one counter
 * port, one port of analog outputs and one digital line port. Each analog output keeps its range
 * as an index into Ranges in Params[kOutputRange]. At each exchange, a pin is skipped unless
 * WriteDue accepts its value. Otherwise its value is converted to a raw code for its range and
 * written to the channel at its position. ConfigurePin edits a digital pin's direction or an
 * analog pin's range.
 */
#include "drivers/ports_hid/pmd_31xx.h"

#include "core/language.h"
#include "core/property_dialog.h"
#include "drivers/usb_daq/pmd/universal_library.h"
#include "io/pin_editor.h"

namespace {

constexpr TPMDRange kPmd31xxRanges[] = {{"0...10V", 100, 0.0, 10.0},
                                 {"+/- 10V", 1, -10.0, 10.0},
                                 {"0...20 mA", 204, 0.0, 20.0}};
constexpr uint8_t kPmd31xxOrder[] = {0, 1, 2, 3};

}  // namespace

const TPMDRangeTable TPMD_31xx::Ranges{kPmd31xxRanges, 0};

void TPMDVoltageOutputs::Create() {
  TPMDPort::Create();
  Name = Translate(QStringLiteral("Analog"));
  SetChannelCount(8);
}

void TPMDVoltageOutputs::SetChannelCount(int32_t n) {
  // Clearing first lets a second call, like Create's resize to 16, replace the pins rather than
  // append. Every new pin starts at range index 0.
  ClearPins();
  const QString channel = Translate(QStringLiteral("Kanal")) + QLatin1Char(' ');
  for (int32_t k = 0; k < n; ++k) {
    TPin& pin = AddPin(channel + QString::number(k), QStringLiteral("CH%1").arg(k), 0, 10, true);
    pin.Option2 = kPMDAnalogPin;
    pin.Params[kOutputRange] = 0;
  }
  SetInputPort(false);
}

void TPMDVoltageOutputs::MachEsJetzt() {
  for (size_t i = 0; i < Pins.size(); ++i) {
    TPin& pin = *Pins[i];
    if (!pin.WriteDue(pin.Value)) continue;
    pin.TakeWritten(pin.Value);
    // A range outside the table (a damaged file) has no code: an analog output wired to
    // something is better left as it is than driven in a range nobody chose.
    if (const TPMDRange* range = TPMD_31xx::Ranges.Find(pin.Params[kOutputRange])) {
      uint16_t raw = 0;
      ul::cbFromEngUnits(Board(), range->Code, float(pin.Value), &raw);
      ul::cbAOut(Board(), int(i), range->Code, raw);
    }
    // The settle wait follows every written pin, even one whose range was not found.
    WaitMs(ul::kSettleMs);
  }
}

void TPMD_31xx::Create() {
  TPMDDevice::Create();
  ::AddPort<TPMDCounterControl>(*this);
  ::AddPort<TPMDCounter>(*this);
  ::AddPort<TPMDVoltageOutputs>(*this).SetChannelCount(16);
  ::AddPort<TPMDLinePort>(*this,
                          TPMDLineKind{Translate(QStringLiteral("Digital")), QStringLiteral("DIO"),
                                       QStringLiteral("Digital IO"), false});
  CompletePorts(*this);
}

bool TPMD_31xx::ConfigurePin(TPin& pin) {
  // Digital pins only get a direction row.
  if (pin.Option2 == kPMDDigitalPin) return EditLineDirection(*this, pin, 120);
  int32_t index = pin.Params[kOutputRange];
  const bool confirmed = RunPinDialog(pin, [&](TPropScrollbox& rows) {
    rows.AddComboProp(Translate(QStringLiteral("Bereich")) + QStringLiteral(" ( InstaCal )"),
                      index, 120, Ranges.Texts());
  });
  const TPMDRange& range = Ranges.At(confirmed ? index : pin.Params[kOutputRange]);
  // Storing the position of the entry At returned keeps Params in step with the limits set below.
  if (confirmed) pin.Params[kOutputRange] = int32_t(&range - Ranges.Ranges.data());
  // The limits follow the index however the dialog closed.
  pin.Min = range.Min;
  pin.Max = range.Max;
  return confirmed;
}

std::span<const uint8_t> TPMD_31xx::ExchangeOrder() const { return kPmd31xxOrder; }
