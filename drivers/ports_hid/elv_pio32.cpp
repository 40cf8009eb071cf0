/*
 * Maps the PIO-32 card's 32 outputs and 32 inputs onto pins named after connector and connector
 * pin, and moves them each cycle as 32-bit masks at the base address. Each Create clears the
 * inherited pins and lays out sixteen pins on connector 1 and eight each on connectors 2 and 3.
 */
#include "drivers/ports_hid/elv_pio32.h"

#include "core/globals.h"
#include "drivers/serial_module.h"

namespace elv_pio32 {

namespace {

// The connector pins of pin indices 0..15, 16..23 and 24..31 rise from these.
struct TConnectorRow {
  int Connector, FirstPin, Count;
};

void AddPioConnectorPins(TIOPort& port, char kind, std::initializer_list<TConnectorRow> rows) {
  // Long names read "Bu c - Pin p" and short names are c, the kind letter, then p; for example,
  // output index 16 is connector 2 pin 2, short name 2A2.
  for (const TConnectorRow& row : rows)
    for (int pin = row.FirstPin; pin < row.FirstPin + row.Count; ++pin)
      port.AddPin(QStringLiteral("Bu %1 - Pin %2").arg(row.Connector).arg(pin),
                  QStringLiteral("%1%2%3").arg(row.Connector).arg(QLatin1Char(kind)).arg(pin), 0, 5,
                  false);
}

}  // namespace

void TPIO32DOutPort::Create() {
  TDOutPort::Create();
  ClearPins();
  AddPioConnectorPins(*this, 'A', {{1, 1, 16}, {2, 2, 8}, {3, 2, 8}});
  SetInputPort(false);
}

void TPIO32DOutPort::MachEsJetzt() {
  if (!CardAddressed(BaseAddress)) return;
  const uint32_t mask = GetBits32();
  // The low half of the mask goes to base and the high half to base+2, as two 16-bit writes.
  PortWriteWord(BaseAddress, uint16_t(mask));
  PortWriteWord(uint16_t(BaseAddress + 2), uint16_t(mask >> 16));
}

void TPIO32DInPort::Create() {
  TDInPort::Create();
  ClearPins();
  AddPioConnectorPins(*this, 'E', {{1, 20, 16}, {2, 15, 8}, {3, 15, 8}});
  SetInputPort(true);
}

void TPIO32DInPort::MachEsJetzt() {
  if (!CardAddressed(BaseAddress)) return;
  uint32_t mask = 0;
  for (uint16_t j = 0; j < 4; ++j)
    mask |= uint32_t(PortReadByte(uint16_t(BaseAddress + j))) << 8 * j;
  SetBits32(mask);
}

void TPIO32::Create() {
  TPortCard::Create();
  Name = Lang3("ELV-PIO32-Karte", "ELV-PIO32 extension card", "Carte d´extension ELV-PIO32");
  ReplacePorts<TPIO32DOutPort, TPIO32DInPort>(*this);
}

void TPIO32::BuildInfoLines() {
  InfoLines.clear();
  const QString head = Name + QStringLiteral(": ");
  if (!CardAddressed(BaseAddress)) {
    InfoLines << head + QStringLiteral("keine");
    return;
  }
  // Lists the card's four addresses, base through base+3.
  for (uint16_t k = 0; k < 4; ++k)
    InfoLines << head + QLatin1Char('$') + Hex4(uint16_t(BaseAddress + k));
}

}  // namespace elv_pio32
