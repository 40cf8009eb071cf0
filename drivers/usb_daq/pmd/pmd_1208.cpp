/*
 * Assembles the PMD-1208LS family: analog inputs and outputs, ports A and B, counter reset and
 * counter. The tables below index these ports by the position Create adds them in.
 */
#include "drivers/usb_daq/pmd/pmd_1208.h"

#include "drivers/usb_daq/pmd/universal_library.h"

namespace {

// Raw values 0..4095 are converted to volts by the library.
const TPMDInputKind kPmd1208Inputs{&kPMDInputRanges, 4095, true, true};
// Control, port A, port B, analog outputs, counter, analog inputs.
constexpr uint8_t kPmd1208Order[] = {4, 2, 3, 1, 5, 0};
// Ports 2 and 3 (A and B) take the rows Port A and B.
constexpr uint8_t kPmd1208DirectionPorts[] = {2, 3};

}  // namespace

void TPMD1208LS::Create() {
  TPMDModeDevice::Create();
  ::AddPort<TPMDAInPort>(*this, kPmd1208Inputs);
  ::AddPort<TPMDAOutPort>(*this, OutputCode(), true);
  ::AddPort<TPMDBytePort>(*this, QLatin1Char('A'), ul::kPortA);
  ::AddPort<TPMDBytePort>(*this, QLatin1Char('B'), ul::kPortB);
  ::AddPort<TPMDCounterControl>(*this);
  ::AddPort<TPMDCounter>(*this);
  TakeMode(false);
  CompletePorts(*this);
}

std::span<const uint8_t> TPMD1208LS::ExchangeOrder() const { return kPmd1208Order; }
std::span<const uint8_t> TPMD1208LS::DirectionPorts() const { return kPmd1208DirectionPorts; }
