/*
 * Builds the PMD-1008 from the shared PMD ports plus three of its own for four bit lines: DR sets
 * each line's direction, DI reads the lines and DO writes them. The exchange order and direction
 * rows refer to ports by the position Create adds them in. One flag is shared by every PMD-1008,
 * so a cycle that runs during one of its waits returns at once.
 */
#include "drivers/usb_daq/pmd/pmd_1008.h"

#include "core/globals.h"
#include "drivers/usb_daq/pmd/universal_library.h"
#include "platform/clock.h"

namespace {

// Raw values 0..4095 are mapped onto the pin's range, with no library conversion, and the device's
// mode chooses single-ended or differential reading.
const TPMDInputKind kPmd1008Inputs{&kPMDInputRanges, 4095, true, false};
// Control, directions, ports A, B, C, DO, analog outputs, counter, analog inputs, DI.
constexpr uint8_t kPmd1008Order[] = {8, 4, 5, 6, 7, 3, 1, 9, 0, 2};
// Ports 5, 6 and 7 (A, B and split C) take the dialog rows Port A, B and C.
constexpr uint8_t kPmd1008DirectionPorts[] = {5, 6, 7};

// Clears the busy flag on every way out of an exchange.
struct TBusyScope {
  explicit TBusyScope(bool& flag) : Flag(flag) { Flag = true; }
  ~TBusyScope() { Flag = false; }
  bool& Flag;
};

}  // namespace

void TPMD1008Directions::Create() {
  TPMDPort::Create();
  MakeNumberedPort(*this,
                   Lang3("Richtung DR0..DR3 (Low=Ausgang)", "Direction DR0..DR3 (Low=Output)",
                         "Direction DR0..DR3 (Bas=Sortie)"),
                   false, Lang3("Richtung DR", "Direction DR", "Direction DR"),
                   QStringLiteral("DR"), 0, 3);
}

void TPMD1008Directions::MachEsJetzt() {
  const int32_t mask = int32_t(GetBits16() & 0x0F);
  // LastMask starts at -1, which no 4-bit mask equals, so the first cycle always goes on.
  if (mask == LastMask) return;
  LastMask = mask;
  for (int i = 0; i < 4; ++i) {
    const bool high = (mask >> i) & 1;
    if (high != BitIsInput[size_t(i)]) {
      ul::cbDConfigBit(Board(), ul::kBitPort, i, high ? ul::kDigitalIn : ul::kDigitalOut);
      WaitMs(ul::kSettleMs);
    }
    BitIsInput[size_t(i)] = high;
  }
}

void TPMD1008Inputs::Create() {
  TPMDPort::Create();
  MakeNumberedPort(*this, QStringLiteral("Digital IN DI0..DI3"), true,
                   QStringLiteral("Digital IN"), QStringLiteral("DI"), 0, 3);
}

void TPMD1008Inputs::MachEsJetzt() {
  const int64_t stamp = QueryPerformanceCounter();
  for (size_t i = 0; i < Pins.size(); ++i) {
    uint16_t v = 0;
    ul::cbDBitIn(Board(), ul::kBitPort, int(i), &v);
    TPin& pin = *Pins[i];
    // Only a reading of exactly 1 counts as high.
    pin.SetDigital(v == 1);
    pin.Timestamp = stamp;
    WaitMs(ul::kSettleMs);
  }
}

void TPMD1008Outputs::Create() {
  TPMDPort::Create();
  MakeNumberedPort(*this, QStringLiteral("Digital OUT DO0..DO3"), false,
                   QStringLiteral("Digital OUT"), QStringLiteral("DO"), 0, 3);
}

void TPMD1008Outputs::MachEsJetzt() {
  for (size_t i = 0; i < Pins.size(); ++i) {
    ul::cbDBitOut(Board(), ul::kBitPort, int(i), Pins[i]->IsHigh() ? 1 : 0);
    WaitMs(ul::kSettleMs);
  }
}

void TPMD1008::Create() {
  TPMDModeDevice::Create();
  ::AddPort<TPMDAInPort>(*this, kPmd1008Inputs);
  ::AddPort<TPMDAOutPort>(*this, 101, false);
  ::AddPort<TPMD1008Inputs>(*this);
  ::AddPort<TPMD1008Outputs>(*this);
  ::AddPort<TPMD1008Directions>(*this);
  ::AddPort<TPMDBytePort>(*this, QLatin1Char('A'), ul::kPortA);
  ::AddPort<TPMDBytePort>(*this, QLatin1Char('B'), ul::kPortB);
  ::AddPort<TPMDSplitPort>(*this);
  ::AddPort<TPMDCounterControl>(*this);
  ::AddPort<TPMDCounter>(*this);
  // Eight single-ended inputs are made without reaching the board, which is set up when a run
  // starts.
  TakeMode(false);
  CompletePorts(*this);
  HelpContext = 18832;
}

QString TPMD1008::Praefix() {
  return Language == 0 ? QStringLiteral("PMD") : QStringLiteral("mLb");
}

void TPMD1008::MachEsJetzt() {
  // A cycle nested inside another PMD-1008 exchange does nothing.
  if (ExchangeBusy) return;
  const TBusyScope busy(ExchangeBusy);
  TPMDModeDevice::MachEsJetzt();
}

std::span<const uint8_t> TPMD1008::ExchangeOrder() const { return kPmd1008Order; }
std::span<const uint8_t> TPMD1008::DirectionPorts() const { return kPmd1008DirectionPorts; }
