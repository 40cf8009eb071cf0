/*
 * Drives the Kolter PCI digital cards by direct port I/O. The card type, 0..4, picks the ports in
 * BuildPorts, and Create starts with type 4 at base 0. Output ports write the pin bits as one word
 * at the base. Input ports join the bytes at base + 4 and base + 5 into a word, and the opto
 * inputs invert it. The TTL and opto output ports reuse the 16-relay port's write and differ only
 * in their pin names.
 */
#include "drivers/ports_hid/kolter_digital.h"

#include "core/globals.h"
#include "core/language.h"
#include "core/property_dialog.h"
#include "drivers/serial_module.h"

namespace kolter_digital {

namespace {

void ReadInputBytes(TIOPort& port, bool inverted) {
  if (!CardAddressed(port.BaseAddress)) return;
  // The byte at +4 is the low byte and the byte at +5 the high byte; for example, 34h and 12h give
  // 1234h.
  const uint16_t word = uint16_t(PortReadByte(uint16_t(port.BaseAddress + 4)) |
                                 PortReadByte(uint16_t(port.BaseAddress + 5)) << 8);
  // For the opto inputs the word is inverted, so 1234h becomes EDCBh.
  port.SetBits16(inverted ? uint16_t(~word) : word);
}

}  // namespace

void TRel8Port::Create() {
  TDOutPort::Create();
  MakeNumberedPort(*this, Lang3("8 Relaisausgänge", "8 Relay outputs", "8 sorties relais"), false,
                   Lang3("Relais ", "Relay ", "Relais "), QStringLiteral("Re"), 1, 8);
}

void TRel8Port::MachEsJetzt() {
  // Only the eight relay bits are sent; the high byte is always zero.
  if (CardAddressed(BaseAddress)) PortWriteWord(BaseAddress, GetBits16() & 0xFF);
}

void TRel16Port::Create() {
  TDOutPort::Create();
  MakeNumberedPort(*this, Lang3("16 Relaisausgänge", "16 Relay outputs", "16 sorties relais"),
                   false, Lang3("Relais ", "Relay ", "Relais "), QStringLiteral("R"), 1, 16);
}

void TRel16Port::MachEsJetzt() {
  if (CardAddressed(BaseAddress)) PortWriteWord(BaseAddress, GetBits16());
}

void TTTL16OutPort::Create() {
  // The relay port's setup runs first, and then the port is numbered again from 0 to 15 with the
  // TTL captions.
  TRel16Port::Create();
  MakeNumberedPort(*this, Lang3("16 TTL-Ausgänge", "16 TTL outputs", "16 sorties TTL"), false,
                   QStringLiteral("DATA-OUT "), QStringLiteral("DO"), 0, 15);
}

void TOpto16OutPort::Create() {
  TRel16Port::Create();
  MakeNumberedPort(*this, Lang3("16 Optoausgänge", "16 Digital outputs", "16 sorties digitales"),
                   false, Lang3("Optokanal ", "Output ", "Sortie "), QStringLiteral("OA"), 0, 15);
}

void TTTL16InPort::Create() {
  TDInPort::Create();
  MakeNumberedPort(*this, Lang3("16 TTL-Eingänge", "16 TTL inputs", "16 entrées TTL"), true,
                   QStringLiteral("DATA-IN "), QStringLiteral("DI"), 0, 15);
}

void TTTL16InPort::MachEsJetzt() { ReadInputBytes(*this, false); }

void TOpto16InPort::Create() {
  TDInPort::Create();
  MakeNumberedPort(*this, Lang3("16 Optoeingänge", "16 Digital inputs", "16 entrées digitales"),
                   true, Lang3("Optokanal ", "Input ", "Entrée "), QStringLiteral("OI"), 0, 15);
}

void TOpto16InPort::MachEsJetzt() { ReadInputBytes(*this, true); }

void TPCIDigitalkarte::Create() {
  TPortCard::Create();
  Name = Lang3("Digitale Kolter PCI-Karte", "Digital Kolter PCI card", "Carte digitale PCI Kolter");
  // The ports are built before the base is set, so that PropagateBaseAddress reaches the new
  // ports.
  CardType = 4;
  BuildPorts(CardType);
  BaseAddress = 0;
  PropagateBaseAddress();
}

void TPCIDigitalkarte::BuildPorts(uint8_t type) {
  // The old ports are always freed first, so a type outside 0..4 leaves the card with no ports.
  FreePorts();
  switch (type) {
    case 0: AddPort<TRel8Port>(*this); break;
    case 1: AddPort<TRel16Port>(*this); break;
    case 2:
      AddPort<TRel16Port>(*this);
      AddPort<TOpto16InPort>(*this);
      break;
    case 3:
      AddPort<TTTL16InPort>(*this);
      AddPort<TTTL16OutPort>(*this);
      break;
    case 4:
      AddPort<TOpto16InPort>(*this);
      AddPort<TOpto16OutPort>(*this);
      break;
    default: break;
  }
  RebuildPinList();
}

void TPCIDigitalkarte::AddRows(TPropScrollbox& props) {
  // The item order must match BuildPorts' case numbers, because the chosen index is the type.
  if (TypeItems.isEmpty())
    TypeItems = {QStringLiteral("8 REL"), QStringLiteral("16 REL"),
                 QStringLiteral("16 REL / 16 OPTO-IN"), QStringLiteral("16 IN  / 16 OUT (TTL)"),
                 QStringLiteral("16 IN  / 16 OUT (OPTO)")};
  AddTypeRow(props, 160);
  AddHexAddressRow(props);
}

}  // namespace kolter_digital
