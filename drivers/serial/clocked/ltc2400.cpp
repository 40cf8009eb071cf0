#include "drivers/serial/clocked/ltc2400.h"

#include "core/globals.h"
#include "drivers/pin_access.h"
#include "platform/clock.h"

namespace {
constexpr int32_t kFullScale = 268435455;  // 2^28 - 1
}

void TLTC2400AInPort::Create() {
  TSerialPort::Create();
  Name = PortKindName(TPortKind::AnalogueInputs);
  AddPin(Lang3("Eingang E1", "Input E1", "Entrée E1"), QStringLiteral("E1"), 0, 5, true);
  SetInputPort(true);
}

void TLTC2400AInPort::SimStart() {
  TSerialPort::SimStart();
  if (!Comm || !Comm->IsOpen()) return;
  // On the line itself: the port object's break would purge the queues.
  TSerialLine& line = *Comm->Line();
  line.SetBreak(true);
  line.SetBreak(false);
  line.SetBreak(true);
  Sleep(10);
  CommSetRTS(*Comm, true);
  CommSetRTS(*Comm, false);
}

void TLTC2400AInPort::MachEsJetzt() {
  if (!Comm || !Comm->IsOpen()) return;
  // Returning here leaves the pin at its last value.
  if (CommModemLine(*Comm, 1)) return;  // still converting
  TPin* pin = PinAt(*this, 0);
  const int32_t raw = ReadWord();
  // raw = kFullScale gives Max, and half of it gives Max / 2.
  if (pin) pin->SetValue(Extended(raw) / kFullScale * pin->Max);
}

int32_t TLTC2400AInPort::ReadWord() {
  CommSetRTS(*Comm, true);
  CommSetRTS(*Comm, false);
  uint32_t word = 0;
  for (int i = 0; i < 32; ++i) {
    // Bits come in most significant first, each sampled before its DTR clock.
    word = (word << 1) | (CommModemLine(*Comm, 1) ? 1u : 0u);
    CommSetDTR(*Comm, true);
    CommSetDTR(*Comm, false);
  }
  int32_t raw = int32_t(word & 0x0FFFFFFFu);
  // Bit 29 clear subtracts 2^28, so low bits 0FFFFFFFh give -1. With bits 29 and 28 set,
  // kFullScale is added, up to 2 × kFullScale.
  if (!(word & (1u << 29)))
    raw -= kFullScale + 1;  // the sign bit clear: below zero
  else if (word & (1u << 28))
    raw += kFullScale;  // above full scale
  return raw;
}
