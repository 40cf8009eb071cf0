/*
 * Assembles the PMD-1608FS from analog inputs with a range per pin, the counter reset and counter,
 * and eight digital lines with their own directions. It has no direction rows, and each pin is set
 * through the pin dialog.
 */
#include "drivers/usb_daq/pmd/pmd_1608.h"

#include "drivers/usb_daq/pmd/universal_library.h"

namespace {

constexpr TPMDRange kPmd1608Ranges[] = {{"+/- 10 V", 1, -10.0, 10.0},
                                 {"+/- 5 V", 0, -5.0, 5.0},
                                 {"+/- 2 V", 14, -2.0, 2.0},
                                 {"+/- 1 V", 4, -1.0, 1.0}};
// Raw 0..65535 is mapped onto the pin's range, and every pin is read with its own range, since
// there is no mode.
const TPMDInputKind kPmd1608Inputs{&TPMD1608::Ranges, 65535, false, false};
// Control, digital lines, counter, analog inputs.
constexpr uint8_t kPmd1608Order[] = {1, 3, 2, 0};

}  // namespace

// New pins get entry 0, ±10 V.
const TPMDRangeTable TPMD1608::Ranges{kPmd1608Ranges, 0};

void TPMD1608::Create() {
  TPMDDevice::Create();
  ::AddPort<TPMDAInPort>(*this, kPmd1608Inputs);
  // The reset is a digital line here, and its pin says so.
  ::AddPort<TPMDCounterControl>(*this).Pins[0]->Option2 = kPMDDigitalPin;
  ::AddPort<TPMDCounter>(*this);
  ::AddPort<TPMDLinePort>(*this, TPMDLineKind{QStringLiteral("Digital I/O"), QStringLiteral("DIO"),
                                              QStringLiteral("DIO "), true});
  CompletePorts(*this);
}

// The last argument is 8, the value the mode devices send for single-ended inputs.
void TPMD1608::ConfigureBoard() { ul::cbSetConfig(2, BaseAddress, 0, 7, 8); }

bool TPMD1608::ConfigurePin(TPin& pin) {
  // Pins marked digital, that is the lines and the counter reset, get the direction dialog; the
  // analog inputs get this module's range dialog.
  return pin.Option2 == kPMDDigitalPin ? EditLineDirection(*this, pin, 150)
                                        : EditInputRange(pin, Ranges);
}

std::span<const uint8_t> TPMD1608::ExchangeOrder() const { return kPmd1608Order; }
