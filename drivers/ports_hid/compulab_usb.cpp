/*
 * Drives the CompuLAB USB device through its link. Each exchange, at most one per 5 ms, sends the
 * eight output bits, sets the inputs of digital groups from status byte 1, and files four
 * multiplexer values under the group the selector register names. Opened selects the A, B, C
 * inputs first, and after each reading NextSelector moves the register on, so the group modes that
 * PrepareRows and TakeRows copy to and from the dialog decide which groups the cycle visits.
 */
#include "drivers/ports_hid/compulab_usb.h"

#include "core/globals.h"
#include "core/language.h"
#include "core/property_dialog.h"
#include "drivers/device_building.h"
#include "drivers/pin_access.h"

namespace {

constexpr uint8_t kSelectRegister = 0x34;
// Values of kSelectRegister: the three analog inputs, the low group of input pins 0..3, or the
// high group 4..7.
constexpr uint8_t kSelectABC = 0x80, kSelectLow = 0x00, kSelectHigh = 0x40;

}  // namespace

void TCompulab_USB::Create() {
  TDeviceKeyInterface::Create();
  AddPort<TDOutPort>(*this);
  AddPort<TDInPort>(*this);
  TIOPort& analog = AddPort<TIOPort>(*this);
  analog.Name = Lang3("Analogeingänge", "Analogue inputs", "Entrées analogiques");
  const QString text = Lang3("Analog ", "Analogue ", "Analogique ");
  for (const char* n : {"A", "B", "C"})
    analog.AddPin(text + QLatin1String(n), QString::fromLatin1(n), 0, 5, false);
  analog.SetInputPort(true);
  Name = QStringLiteral("CompuLAB USB");
  RebuildPinList();
}

void TCompulab_USB::PrepareRows() {
  LowMode = LowGroupAnalog;
  HighMode = HighGroupAnalog;
}

void TCompulab_USB::AddRows(TPropScrollbox& props) {
  AddModuleRow(props);
  const QStringList modes{Translate(QStringLiteral("Digital")), Translate(QStringLiteral("Analog"))};
  props.AddCaptionProp(Translate(QStringLiteral("Modus")));
  props.AddComboProp(QStringLiteral("DI0 .. DI3"), LowMode, 130, modes);
  props.AddComboProp(QStringLiteral("DI4 .. DI7"), HighMode, 130, modes);
}

void TCompulab_USB::TakeRows() {
  LowGroupAnalog = LowMode == 1;
  HighGroupAnalog = HighMode == 1;
}

void TCompulab_USB::Opened() {
  Selector = kSelectABC;
  if (Link) Link->WriteRegister(kSelectRegister, kSelectABC);
}

// With both groups analog the cycle is ABC, Low, High, ABC; with only the high group it is ABC,
// High, ABC. With neither, the selector stays on ABC and no register write follows.
bool TCompulab_USB::NextSelector(uint8_t& next) const {
  switch (Selector) {
    case kSelectABC:
      if (!LowGroupAnalog && !HighGroupAnalog) return false;
      next = LowGroupAnalog ? kSelectLow : kSelectHigh;
      return true;
    case kSelectLow: next = HighGroupAnalog ? kSelectHigh : kSelectABC; return true;
    case kSelectHigh: next = kSelectABC; return true;
    default: return false;
  }
}

void TCompulab_USB::MachEsJetzt() {
  TIOPort& out = *Ports[0];
  // The 5 ms wait starts before the link check, so without a link the device still exchanges at
  // most once per wait.
  if (BaseAddress == 0 || out.Waiting) return;
  out.WaitMs(5);
  if (!Link) return;
  uint8_t r[8] = {};
  Link->Exchange(uint8_t(out.GetBits16()), r);
  TIOPort& in = *Ports[1];
  for (size_t i = 0; i < 8; ++i)
    if (!(i < 4 ? LowGroupAnalog : HighGroupAnalog)) SetPinDigital(in, i, r[1] & (1u << i));
  // Two 2-bit low parts share a byte, one in each nibble.
  const double values[4] = {CompulabVolts(r[2], r[4] & 15), CompulabVolts(r[3], r[4] / 15),
                            CompulabVolts(r[5], r[7] & 15), CompulabVolts(r[6], r[7] / 15)};
  // The values belong to the group selected before this exchange; an unknown selector files
  // nothing and leaves the register as it is.
  switch (Selector) {
    case kSelectABC:
      for (size_t i = 0; i < 3; ++i) SetPinValue(*Ports[2], i, values[i]);
      break;
    case kSelectLow:
    case kSelectHigh:
      for (size_t i = 0; i < 4; ++i) SetPinValue(in, (Selector == kSelectLow ? 0 : 4) + i, values[i]);
      break;
    default: return;
  }
  // The group written here is the one the next exchange reads.
  uint8_t next = 0;
  if (!NextSelector(next)) return;
  Selector = next;
  Link->WriteRegister(kSelectRegister, next);
}
