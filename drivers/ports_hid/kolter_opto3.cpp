/*
 * Drives the Opto-3 card by direct port I/O. The output port writes its 16 bits as a word at base
 * + 2. The input port reads the bytes at base and base + 1 and inverts the word. Both ports name
 * their pins after the connector pins listed in the two tables.
 */
#include "drivers/ports_hid/kolter_opto3.h"

#include "core/globals.h"
#include "drivers/serial_module.h"

namespace kolter_opto3 {

namespace {

// Connector pins of bits 0..15.
constexpr int kOutputPins[16] = {11, 30, 12, 31, 13, 32, 14, 33, 34, 16, 35, 17, 36, 18, 37, 19};
constexpr int kInputPins[16] = {2, 21, 3, 22, 4, 23, 5, 24, 25, 7, 26, 8, 27, 9, 28, 10};

// Bit i is captioned with connector[i] and named prefix + i; for example, output bit 1 becomes
// "Pin 30" with the name OA1.
void AddOptoConnectorPins(TIOPort& port, const char* name, const int (&connector)[16]) {
  for (int i = 0; i < 16; ++i)
    port.AddPin(QStringLiteral("Pin %1").arg(connector[i]),
                QLatin1String(name) + QString::number(i), 0, 5, false);
}

}  // namespace

void TOpto3DOutPort::Create() {
  TDOutPort::Create();
  ClearPins();
  AddOptoConnectorPins(*this, "OA", kOutputPins);
  SetInputPort(false);
}

void TOpto3DOutPort::MachEsJetzt() {
  if (!CardAddressed(BaseAddress)) return;
  PortWriteByte(uint16_t(BaseAddress + 4), 0);
  PortWriteWord(uint16_t(BaseAddress + 2), GetBits16());
}

void TOpto3DInPort::Create() {
  TDInPort::Create();
  ClearPins();
  AddOptoConnectorPins(*this, "OI", kInputPins);
  SetInputPort(true);
}

void TOpto3DInPort::MachEsJetzt() {
  if (!CardAddressed(BaseAddress)) return;
  PortWriteByte(uint16_t(BaseAddress + 4), 0);
  const uint16_t word =
      uint16_t(PortReadByte(BaseAddress) | PortReadByte(uint16_t(BaseAddress + 1)) << 8);
  // Inversion makes an active input a set bit: a read of FFFEh gives 0001h, so only bit 0 is set.
  SetBits16(uint16_t(~word));
}

void TOpto3::Create() {
  TPortCard::Create();
  Name = Lang3("Kolter Opto-3 Karte", "Kolter Opto-3 card", "Carte Kolter Opto-3");
  ReplacePorts<TOpto3DOutPort, TOpto3DInPort>(*this);
}

}  // namespace kolter_opto3
