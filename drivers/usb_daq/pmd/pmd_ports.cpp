/*
 * Implements the PMD port kinds. Each MachEsJetzt exchanges its pins with the board through
 * Universal Library calls, using Board() as the board number, and most calls are followed by the
 * settle wait. Configure sends a port's or line's direction. Outputs that keep their last written
 * value skip unchanged writes. Analog inputs take their range code from the device's mode or the
 * pin's stored range index.
 */
#include "drivers/usb_daq/pmd/pmd_ports.h"

#include "core/globals.h"
#include "drivers/device_building.h"
#include "drivers/pin_access.h"
#include "drivers/table_texts.h"
#include "drivers/usb_daq/pmd/universal_library.h"

namespace {

constexpr TPMDRange kInputRanges[] = {
    {"+/- 20.0 V", 15, -20.0, 20.0}, {"+/- 10.0 V", 1, -10.0, 10.0},
    {"+/- 5.00 V", 0, -5.0, 5.0},    {"+/- 4.00 V", 16, -4.0, 4.0},
    {"+/- 2.50 V", 2, -2.5, 2.5},    {"+/- 2.00 V", 14, -2.0, 2.0},
    {"+/- 1.25 V", 3, -1.25, 1.25},  {"+/- 1.00 V", 4, -1.0, 1.0},
};

// The range code of every single-ended read.
constexpr int kSingleEndedCode = 1;

// Maps an input flag to the library's direction constant.
int Direction(bool input) { return input ? ul::kDigitalIn : ul::kDigitalOut; }

}  // namespace

// New pins get entry 1, ±10 V.
const TPMDRangeTable kPMDInputRanges{kInputRanges, 1};

QStringList TPMDRangeTable::Texts() const { return LatinTexts(Ranges, &TPMDRange::Text); }

void TPMDBytePort::Create() {
  TPMDPort::Create();
  // Pins 0..7 are named by the port letter.
  MakeNumberedPort(*this, QStringLiteral("Digital Port ") + FLetter, true,
                   QStringLiteral("Digital ") + FLetter, QString(FLetter), 0, 7);
}

void TPMDBytePort::Configure() { ul::cbDConfigPort(Board(), FLibraryPort, Direction(IsInputPort)); }

void TPMDBytePort::MachEsJetzt() {
  // A read has no settle wait after it.
  if (IsInputPort) {
    uint16_t v = 0;
    ul::cbDIn(Board(), FLibraryPort, &v);
    SetBits16(v);
    return;
  }
  const uint16_t v = GetBits16();
  // Unchanged masks are skipped, so the wait comes only after a write.
  if (!LastWritten.Due(v)) return;
  ul::cbDOut(Board(), FLibraryPort, v);
  LastWritten.Take(v);
  WaitMs(ul::kSettleMs);
}

void TPMDSplitPort::Create() {
  TPMDPort::Create();
  MakeNumberedPort(*this, QStringLiteral("Digital Port C"), true, QStringLiteral("Digital C"),
                   QStringLiteral("C"), 0, 7);
}

void TPMDSplitPort::Configure() {
  ul::cbDConfigPort(Board(), ul::kPortCLow, Direction(IsInputPort));
  ul::cbDConfigPort(Board(), ul::kPortCHigh, Direction(IsInputPort));
}

void TPMDSplitPort::MachEsJetzt() {
  if (IsInputPort) {
    uint16_t hi = 0, lo = 0;
    ul::cbDIn(Board(), ul::kPortCHigh, &hi);
    ul::cbDIn(Board(), ul::kPortCLow, &lo);
    // The two nibbles are joined; for example, high 0x3 and low 0xA give 0x3A.
    SetBits16(uint16_t(((hi << 4) & 0xF0) | (lo & 0x0F)));
    return;
  }
  const uint16_t m = GetBits16();
  // The mask is split the same way: 0x3A writes high 3 and low 0xA, each only when due.
  const uint16_t hi = (m >> 4) & 0x0F, lo = m & 0x0F;
  if (LastHigh.Due(hi)) {
    ul::cbDOut(Board(), ul::kPortCHigh, hi);
    LastHigh.Take(hi);
    WaitMs(ul::kSettleMs);
  }
  if (LastLow.Due(lo)) {
    ul::cbDOut(Board(), ul::kPortCLow, lo);
    LastLow.Take(lo);
    WaitMs(ul::kSettleMs);
  }
}

void TPMDCounterControl::Create() {
  TPMDPort::Create();
  Name = Lang3("Steuerung", "Control", "Commande");
  AddPin(QStringLiteral("Reset counter"), QStringLiteral("/RES"), 0, 5, false);
  SetInputPort(false);
}

void TPMDCounterControl::SimStart() {
  TPMDPort::SimStart();
  LowSeen = true;
}

void TPMDCounterControl::MachEsJetzt() {
  // The pin is taken as low below 2.5 V.
  const bool low = PinValue(*this, 0) < 2.5L;
  // LowSeen starts true at each run start, so a pin held low from the start never resets. Only a
  // fall from high to low loads 0, once.
  if (low == LowSeen) return;
  LowSeen = low;
  if (!low) return;
  ul::cbCLoad32(Board(), ul::kCounter, 0);
  WaitMs(ul::kSettleMs);
}

void TPMDCounter::Create() {
  TPMDPort::Create();
  Name = Lang3("Zähler", "Counter", "Compteur");
  AddPin(Lang3("Zählerstand", "Count", "Compteur"), QStringLiteral("CNT"), 0, 0, false);
  SetInputPort(true);
}

void TPMDCounter::MachEsJetzt() {
  uint32_t count = 0;
  ul::cbCIn32(Board(), ul::kCounter, &count);
  // The 32-bit count becomes the pin's value.
  SetPinValue(*this, 0, Extended(count));
  WaitMs(ul::kSettleMs);
}

void TPMDAInPort::Create() {
  TPMDPort::Create();
  Name = Lang3("Analog IN", "Analogue IN", "Analogique IN");
  SetInputPort(true);
  // Ports with modes get their pins later, from the device's TakeMode.
  if (!FKind.HasModes) MakePins(8, false);
}

void TPMDAInPort::MakePins(int32_t count, bool differential) {
  ClearPins();
  AddNumberedPins(*this, Name, QStringLiteral("CH"), 0, count - 1, -10, 10,
                  !FKind.HasModes || differential);
  // Each pin takes raw 0..RawMax, the mode, an analog mark and the table's new-entry index.
  for (auto& pin : Pins) {
    pin->RawMin = 0;
    pin->RawMax = FKind.RawMax;
    pin->Mode = differential ? 1 : 0;
    pin->Option2 = kPMDAnalogPin;
    pin->Params[kPMDRangeIndex] = FKind.Ranges->NewIndex;
  }
  SetInputPort(true);
}

void TPMDAInPort::SetDiffInputs(bool flag) {
  // For example, differential gives four pins CH0..CH3, and single-ended gives eight.
  const size_t wanted = flag ? 4 : 8;
  if (Pins.size() == wanted) return;
  MakePins(int32_t(wanted), flag);
}

int TPMDAInPort::RangeCode(const TPin& pin) const {
  // Single-ended reads of a mode device always use code 1, the ±10 V entry. In every other case
  // the pin's stored range is used, falling back to NewIndex when the range is outside the table.
  if (FKind.HasModes && pin.Mode != 1) return kSingleEndedCode;
  return FKind.Ranges->At(pin.Params[kPMDRangeIndex]).Code;
}

void TPMDAInPort::MachEsJetzt() {
  for (size_t i = 0; i < Pins.size(); ++i) {
    TPin& pin = *Pins[i];
    const int code = RangeCode(pin);
    uint16_t raw = 0;
    ul::cbAIn(Board(), int(i), code, &raw);
    if (FKind.EngUnits) {
      float volts = 0;
      ul::cbToEngUnits(Board(), code, raw, &volts);
      pin.SetValue(volts);
    } else if (pin.RawMax != pin.RawMin) {
      pin.SetFromRaw(raw);
    }
    WaitMs(ul::kSettleMs);
  }
}

void TPMDAOutPort::Create() {
  TPMDPort::Create();
  Name = Lang3("Analog OUT", "Analogue OUT", "Analogique OUT");
  AddNumberedPins(*this, Name, QStringLiteral("DA"), 0, 1);
  if (!FEngUnits)
    for (auto& pin : Pins) {
      pin->RawMin = 0;
      // Without the library's conversion, the pin's value maps onto raw 0..1023.
      pin->RawMax = 1023;
    }
  SetInputPort(false);
}

void TPMDAOutPort::MachEsJetzt() {
  for (size_t i = 0; i < Pins.size(); ++i) {
    const TPin& pin = *Pins[i];
    uint16_t raw = 0;
    // Every output is written each cycle, changed or not.
    if (FEngUnits)
      ul::cbFromEngUnits(Board(), FCode, float(pin.Value), &raw);
    else
      raw = pin.ValueToRaw();
    ul::cbAOut(Board(), int(i), FCode, raw);
    WaitMs(ul::kSettleMs);
  }
}

void TPMDLinePort::Create() {
  TPMDPort::Create();
  Name = FKind.PortName;
  // Eight 0..5 V lines are created, each marked digital so the pin dialog offers its direction.
  AddNumberedPins(*this, FKind.DescriptionPrefix, FKind.PinPrefix, 0, 7, 0, 5, true);
  for (auto& pin : Pins) pin->Option2 = kPMDDigitalPin;
  SetInputPort(true);
}

void TPMDLinePort::Configure() {
  for (size_t i = 0; i < Pins.size(); ++i)
    ul::cbDConfigBit(Board(), ul::kBitPort, int(i), Direction(Pins[i]->Direction == 0));
}

void TPMDLinePort::MachEsJetzt() {
  for (size_t i = 0; i < Pins.size(); ++i) {
    TPin& pin = *Pins[i];
    if (pin.Direction == 0) {
      uint16_t v = 0;
      ul::cbDBitIn(Board(), ul::kBitPort, int(i), &v);
      pin.SetDigital(v != 0);
    } else if (FKind.WriteEveryCycle) {
      ul::cbDBitOut(Board(), ul::kBitPort, int(i), pin.IsHigh() ? 1 : 0);
    } else if (const bool high = pin.IsHigh(); pin.WriteDue(high)) {
      ul::cbDBitOut(Board(), ul::kBitPort, int(i), high ? 1 : 0);
      pin.TakeWritten(high);
    }
    // When writing every cycle, each line waits, input lines included.
    if (FKind.WriteEveryCycle) WaitMs(ul::kSettleMs);
  }
  // Otherwise there is one wait per exchange, even when nothing was written.
  if (!FKind.WriteEveryCycle) WaitMs(ul::kSettleMs);
}
