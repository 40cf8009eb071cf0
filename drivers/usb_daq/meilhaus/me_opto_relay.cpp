#include "drivers/usb_daq/meilhaus/me_opto_relay.h"

#include "core/globals.h"
#include "core/property_dialog.h"
#include "drivers/device_building.h"
#include "drivers/pin_access.h"
#include "drivers/usb_daq/meilhaus/meilhaus_libraries.h"

using namespace meilhaus;

namespace {

// Waits in milliseconds after each ME-9x exchange, relay exchange and input read.
constexpr double kME9xWaitMs = 2, kRelayWaitMs = 50, kInputWaitMs = 1;
// Port C's two lines and their bits in the byte read.
constexpr uint8_t kLineC2 = 0x04, kLineC4 = 0x10;

}  // namespace

TME9xDIOPort::TME9xDIOPort(TME9xKind kind, QChar letter, bool input)
    : TMeilhausPort(ME9xLibrary()), FKind(kind), FLetter(letter), FInput(input) {}

void TME9xDIOPort::Create() {
  TMeilhausPort::Create();
  Name = QStringLiteral("Port ") + FLetter;
  const QString description = Name + QStringLiteral(", Bit ");
  if (FLetter == QLatin1Char('C')) {
    AddNumberedPins(*this, description, QStringLiteral("C"), 2, 2, 0, 5, false);
    // Port C gets two pins, C2 at index 0 and C4 at index 1, matching the bits read below.
    AddNumberedPins(*this, description, QStringLiteral("C"), 4, 4, 0, 5, false);
  } else {
    AddNumberedPins(*this, description, QString(FLetter), 0, 7, 0, 5, false);
  }
  SetInputPort(FInput);
}

void TME9xDIOPort::MachEsJetzt() {
  if (!LibraryLoaded()) return;
  // The letter gives the library's port: A 0, B 1, C 2.
  const int port = FLetter.unicode() - u'A';
  if (FInput) {
    int32_t v = 0;
    (FKind == TME9xKind::ME96 ? me96DIGetByte : me94DIGetByte)(Card(), port, &v);
    if (FLetter == QLatin1Char('C')) {
      // For example, a byte with both kLineC2 and kLineC4 set raises both pins, and one with only
      // kLineC2 raises only C2.
      SetPinDigital(*this, 0, v & kLineC2);
      SetPinDigital(*this, 1, v & kLineC4);
    } else {
      SetBits16(uint16_t(v & 0xFF));
    }
  } else if (const uint16_t m = GetBits16(); LastWritten.Due(m)) {
    (FKind == TME9xKind::ME96 ? me96DOSetByte : me95DOSetByte)(Card(), port, uint8_t(m));
    LastWritten.Take(m);
  }
  // The wait follows every exchange, including one where nothing was written.
  WaitMs(kME9xWaitMs);
}

QString TME9x::Beschriftung() {
  static const char* const labels[] = {"ME-94", "ME-95", "ME-96"};
  return QString::fromLatin1(labels[size_t(Kind())]);
}

void TME9x::Create() {
  TMeilhausLibraryCard::Create();
  Name = QStringLiteral("Meilhaus ") + Beschriftung();
  const TME9xKind kind = Kind();
  AddPort<TME9xDIOPort>(*this, kind, QLatin1Char('A'), kind == TME9xKind::ME94);
  AddPort<TME9xDIOPort>(*this, kind, QLatin1Char('B'), kind != TME9xKind::ME95);
  if (kind != TME9xKind::ME95) AddPort<TME9xDIOPort>(*this, kind, QLatin1Char('C'), true);
  CompletePorts(*this);
}

void TME9x::SimStart() {
  TMeilhausCard::SimStart();
  if (!ME9xLibrary().Loaded()) return;
  // Interrupts are disabled at run start on the ME-94 and ME-96 only.
  if (Kind() == TME9xKind::ME94) me94DisableInt(BaseAddress);
  if (Kind() == TME9xKind::ME96) me96DisableInt(BaseAddress);
}

TME630Relais::TME630Relais() : TMeilhausPort(ME630Library()) {}

void TME630Relais::Create() {
  TMeilhausPort::Create();
  // Sixteen relays numbered 0..15 make an output port.
  MakeNumberedPort(*this, Lang3("Relais", "Relays", "Relais"), false, QStringLiteral("Relais "),
                   QStringLiteral("REL"), 0, 15);
}

void TME630Relais::MachEsJetzt() {
  if (!LibraryLoaded()) return;
  // The card's own relay word decides, so a relay another program changed is set back.
  const uint16_t m = GetBits16();
  uint16_t r = 0;
  _me630DIGetRelayWord(Card(), &r);
  // For example, if the circuit wants 0x0003 while the card reports 0x0001, the whole word 0x0003
  // is written.
  if (m != r) _me630DOSetRelayWord(Card(), m);
  WaitMs(kRelayWaitMs);
}

TME630Input::TME630Input(bool opto) : TMeilhausPort(ME630Library()), FOpto(opto) {}

void TME630Input::Create() {
  TMeilhausPort::Create();
  // The opto inputs form port B and the TTL inputs port A, eight lines each.
  MakeNumberedPort(*this, FOpto ? QStringLiteral("Port B (Opto)") : QStringLiteral("Port A (TTL)"),
                   true, FOpto ? QStringLiteral("OPTO ") : QStringLiteral("TTL "),
                   FOpto ? QStringLiteral("B") : QStringLiteral("A"), 0, 7);
}

void TME630Input::MachEsJetzt() {
  if (!LibraryLoaded()) return;
  int32_t v = 0;
  (FOpto ? _me630DIGetOptoByte : _me630DIGetTTLByte)(Card(), &v);
  // Only the low byte fills the eight pins.
  SetBits16(uint16_t(v & 0xFF));
  WaitMs(kInputWaitMs);
}

void TME630::Create() {
  TMeilhausLibraryCard::Create();
  Name = QStringLiteral("Meilhaus ME-630");
  AddPort<TME630Relais>(*this);
  AddPort<TME630Input>(*this, false);
  AddPort<TME630Input>(*this, true);
  CompletePorts(*this);
}

void TME630::AddRows(TPropScrollbox& props) {
  // The board number is the dialog's only row and edits BaseAddressValue.
  props.AddSpinProp(QStringLiteral("Board number"), BaseAddressValue, 50, HighestBaseAddress(), 0);
}
