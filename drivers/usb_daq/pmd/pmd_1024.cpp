/*
 * Assembles the PMD-1024 from ports A, B, split C, counter reset and counter. The tables below
 * index these ports by the position Create adds them in.
 */
#include "drivers/usb_daq/pmd/pmd_1024.h"

#include "drivers/usb_daq/pmd/universal_library.h"

namespace {

// Control, ports A, B, C, counter.
constexpr uint8_t kPmd1024Order[] = {3, 0, 1, 2, 4};
// Ports 0, 1 and 2 take the rows Port A, B and C.
constexpr uint8_t kPmd1024DirectionPorts[] = {0, 1, 2};

}  // namespace

void TPMD1024::Create() {
  TPMDDevice::Create();
  ::AddPort<TPMDBytePort>(*this, QLatin1Char('A'), ul::kPortA);
  ::AddPort<TPMDBytePort>(*this, QLatin1Char('B'), ul::kPortB);
  ::AddPort<TPMDSplitPort>(*this);
  ::AddPort<TPMDCounterControl>(*this);
  ::AddPort<TPMDCounter>(*this);
  CompletePorts(*this);
}

std::span<const uint8_t> TPMD1024::ExchangeOrder() const { return kPmd1024Order; }
std::span<const uint8_t> TPMD1024::DirectionPorts() const { return kPmd1024DirectionPorts; }
