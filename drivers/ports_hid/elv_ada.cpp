/*
 * Drives the ELV ADA16-2 and ADA8 cards through port I/O from a base address, 300h by default,
 * with each card replacing its ports with an output port and an input port of eight pins. Channel
 * counters start at 0 with each run and wrap after 7. The ADA16-2 input port runs one conversion
 * across several cycles, at the resolution set by the card's choice row. The ADA8 ports share one
 * global control byte and merge their own bits into it.
 */
#include "drivers/ports_hid/elv_ada.h"

#include "core/globals.h"
#include "core/language.h"
#include "core/property_dialog.h"
#include "drivers/serial_module.h"

namespace {

// Both 7 and anything above it give 0, so a counter stays within 0..7.
uint8_t NextChannel(uint8_t channel) { return channel >= 7 ? 0 : uint8_t(channel + 1); }


void AddChannelPins(TIOPort& port, const char* name, Extended min, Extended max, uint16_t rawMax,
                    bool adjustable) {
  for (int n = 0; n < 8; ++n) {
    TPin& pin = port.AddPin(Lang3("Kanal ", "Channel ", "Canal ") + QString::number(n),
                            QLatin1String(name) + QString::number(n), min, max, adjustable);
    pin.RawMax = rawMax;
  }
}

}  // namespace

namespace elv_ada16_2 {

void TADA162AOutPort::Create() {
  TAOutPort::Create();
  AddChannelPins(*this, "DA", -2, 2, 4095, false);
  SetInputPort(false);
}

void TADA162AOutPort::MachEsJetzt() {
  if (!CardAddressed(BaseAddress)) return;
  const TPin* pin = PinAt(*this, OutChannel);
  const uint16_t code = pin ? pin->ValueToRaw() : 0;
  // The channel goes into the high nibble and the code's top four bits into the low nibble; for
  // example, channel 3 with code 0ABCh writes 3Ah here and BCh at base+1.
  PortWriteByte(uint16_t(BaseAddress + 2), uint8_t(OutChannel * 16 + (code >> 8)));
  PortWriteByte(uint16_t(BaseAddress + 1), uint8_t(code));
  OutChannel = NextChannel(OutChannel);
}

void TADA162AOutPort::SimStart() {
  TAOutPort::SimStart();
  OutChannel = 0;
}

void TADA162AInPort::Create() {
  TAInPort::Create();
  AddChannelPins(*this, "AD", 0, 2, 65535, false);
  SetInputPort(true);
  SetResolution(0);
}

void TADA162AInPort::SetResolution(uint8_t index) {
  Resolution = index;
  if (index > 7) return;
  for (auto& pin : Pins) {
    pin->RawMin = 0;
    // Index 4 gives FFFFh >> 4 = 0FFFh, which is 12 bits, 0..4095.
    pin->RawMax = uint16_t(0xFFFFu >> index);
  }
}

void TADA162AInPort::SimStart() {
  InChannel = 0;
  Started = false;
  TAInPort::SimStart();
}

// Resolution goes in the high nibble and the channel in the low nibble: resolution 2 on channel 5
// sends 25h.
void TADA162AInPort::Command() { PortWriteByte(BaseAddress, uint8_t(Resolution * 16 + InChannel)); }

void TADA162AInPort::MachEsJetzt() {
  if (!CardAddressed(BaseAddress)) return;
  // In this cycle the command is only issued, with a 2 ms wait; the result is read in a later
  // cycle.
  if (!Started) {
    Command();
    WaitMs(2);
    Started = true;
    return;
  }
  Status = PortReadByte(uint16_t(BaseAddress + 2));
  if (!(Status & 1)) return;
  if (TPin* pin = PinAt(*this, InChannel)) {
    uint16_t raw = pin->RawMax;  // over the range
    // With status bit 1 set, the value stays at the top of the range and the data registers are
    // not read; otherwise the high byte at base+1 and the low byte at base form the count, and
    // FFFFh counts as 0.
    if (!(Status & 2)) {
      const uint8_t high = PortReadByte(uint16_t(BaseAddress + 1));
      raw = uint16_t(high << 8 | PortReadByte(BaseAddress));
      if (raw == 0xFFFF) raw = 0;
    }
    pin->SetFromRaw(raw);
    if (!(Status & 4)) pin->SetValue(-pin->Value);  // the sign bit
  }
  InChannel = NextChannel(InChannel);
  Started = false;
  Command();
  WaitMs(1);
}

void TADA162AInPort::writeToStream(TStream& stream, TWriter& writer) {
  TAInPort::writeToStream(stream, writer);
  writer.WriteInteger(Resolution);
}

void TADA162AInPort::readFromStream(TStream& stream, TReader& reader) {
  TAInPort::readFromStream(stream, reader);
  SetResolution(uint8_t(reader.ReadInteger()));
}

void TADA162::Create() {
  TPortCard::Create();
  Name = Lang3("ELV ADA16-2 Karte", "ELV ADA16-2 card", "Carte ELV ADA16-2");
  ReplacePorts<TADA162AOutPort, TADA162AInPort>(*this, 0x300);
}

// The input port must be at index 1, where ReplacePorts puts the second port type.
TADA162AInPort& TADA162::Inputs() const { return static_cast<TADA162AInPort&>(*Ports[1]); }

void TADA162::SimStart() {
  TPortCard::SimStart();
  PropagateBaseAddress();
}

uint8_t TADA162::Choice() const { return Inputs().Resolution; }

void TADA162::TakeChoice(uint8_t choice) { Inputs().SetResolution(choice); }

}  // namespace elv_ada16_2

namespace elv_ada8 {

void TADA8AOutPort::Create() {
  TAOutPort::Create();
  AddChannelPins(*this, "DA", 0, 2.55L, 255, true);
  SetInputPort(false);
}

void TADA8AOutPort::SimStart() {
  TAOutPort::SimStart();
  OutChannel = 0;
  LatchPending = false;
}

void TADA8AOutPort::MachEsJetzt() {
  if (!CardAddressed(BaseAddress)) return;
  const uint16_t control = uint16_t(BaseAddress + 3);
  // Second cycle of an output: clearing bit 6 ends the strobe begun in the previous cycle, and
  // nothing else is written.
  if (LatchPending) {
    AdaControlLatch &= uint8_t(~0x40);
    PortWriteByte(control, AdaControlLatch);
    LatchPending = false;
    return;
  }
  const TPin* pin = PinAt(*this, OutChannel);
  const uint16_t code = pin ? pin->ValueToRaw() : 0;
  // Bit 6 is set, then the channel bits 0..2 are replaced, then the code goes to base+2; the latch
  // completes in the next cycle, so refreshing all eight channels takes sixteen cycles.
  AdaControlLatch |= 0x40;
  PortWriteByte(control, AdaControlLatch);
  AdaControlLatch = uint8_t((AdaControlLatch & ~0x07) | OutChannel);
  PortWriteByte(control, AdaControlLatch);
  PortWriteByte(uint16_t(BaseAddress + 2), uint8_t(code));
  OutChannel = NextChannel(OutChannel);
  LatchPending = true;
}

void TADA8AInPort::Create() {
  TAInPort::Create();
  AddChannelPins(*this, "AD", 0, 2.55L, 255, true);
  SetInputPort(true);
}

void TADA8AInPort::SimStart() {
  TAInPort::SimStart();
  InChannel = 0;
}

void TADA8AInPort::MachEsJetzt() {
  if (!CardAddressed(BaseAddress)) return;
  for (int i = 0; i < 8; ++i) {
    // Bits 3..5 select the channel; the other bits keep whatever either ADA8 port last wrote.
    AdaControlLatch = uint8_t((AdaControlLatch & ~0x38) | InChannel << 3);
    PortWriteByte(uint16_t(BaseAddress + 3), AdaControlLatch);
    WaitMs(-0.1);  // busy waits: nothing else may run between the steps
    // Writing to the base starts the conversion; the byte read after the wait is the 8-bit result,
    // 0..255 for 0..2.55.
    PortWriteByte(BaseAddress, 0);
    WaitMs(-0.3);
    const uint8_t result = PortReadByte(BaseAddress);
    if (TPin* pin = PinAt(*this, InChannel)) pin->SetFromRaw(result);
    InChannel = NextChannel(InChannel);
  }
}

void TADA8::Create() {
  TPortCard::Create();
  Name = Lang3("ELV ADA8 Wandlerkarte", "ELV ADA8 extension card", "Carte d´exetension ELV ADA8");
  ReplacePorts<TADA8AOutPort, TADA8AInPort>(*this, 0x300);
}

void TADA8::SimStart() {
  TPortCard::SimStart();
  PropagateBaseAddress();
}

}  // namespace elv_ada8
