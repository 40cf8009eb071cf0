#include "drivers/serial/clocked/kolter_usb.h"

#include "core/globals.h"
#include "drivers/pin_access.h"

void TKolterUSBInterface::Create() {
  TClockedSerialInterface::Create();
  Name = QStringLiteral("Kolter USB Interface");
  HelpContext = 38000;
}

void TKolterUSBInterface::InitLineSettings(TCate& comm) {
  comm.SetPort(NoPort);
  comm.SetBaudRate(_256000);
  comm.SetDatabits(_7);
  comm.SetParity(None);
  comm.SetStopbits(_1);
}

void TKolterUSBInterface::SimStart() {
  Turn = 0;
  TClockedSerialInterface::SimStart();
  ResetModule();
}

void TKolterUSBInterface::ResetModule() {
  TCommLines lines(*Comm());
  ResetKolterModule(lines);
}

void TKolterUSBInterface::MachEsJetzt() {
  if (IsWaiting() || Ports.empty()) return;
  // Pre-increment with wrap: after SimStart, three ports are served as 1, 2, 0, 1 and so on, and a
  // single port is always served as 0.
  if (++Turn > int32_t(Ports.size()) - 1) Turn = 0;
  Ports[size_t(Turn)]->MachEsJetzt();
}

// --- link ---

void TKolterUSBPort::Create() {
  TSerialPort::Create();
  SetInputPort(true);
}

void TKolterUSBPort::readFromStream(TStream& stream, TReader& reader) {
  TSerialPort::readFromStream(stream, reader);
  // Checked after loading because one transfer carries at most 16 bits.
  if (Pins.size() > MaxPins) throw InvalidPinCount(int32_t(Pins.size()), Name);
}

void TKolterUSBPort::ShiftOut(uint16_t word, uint8_t n) {
  CommSetRTS(*Comm, true);
  WaitMs(1);
  // Sends n + 1 bits with bit i going out i-th, so n = 15 sends the whole word.
  for (int i = 0; i <= n; ++i) {
    if (word & (1u << i))
      DataHigh();
    else
      DataLow();
    ClockPulse();
  }
  CommSetRTS(*Comm, false);
  WaitMs(1);
}

uint16_t TKolterUSBPort::ShiftIn(uint8_t n) {
  CommSetDTR(*Comm, true);
  CommSetDTR(*Comm, false);
  uint16_t result = 0;
  uint16_t weight = 1;
  for (int i = 0; i <= n; ++i) {
    // Bit i adds 2^i: with bits 0 and 2 set, result is 1 + 4 = 5.
    if (CommModemLine(*Comm, 1)) result = uint16_t(result + weight);
    ClockPulse();
    weight = uint16_t(weight * 2);
  }
  return result;
}

void TKolterUSBPort::DataHigh() { CommSetDTR(*Comm, true); }
void TKolterUSBPort::DataLow() { CommSetDTR(*Comm, false); }

void TKolterUSBPort::ClockPulse() {
  CommSetBreak(*Comm, false);
  CommSetBreak(*Comm, true);
  // Each bit costs at least 6 ms, so a 16-bit ShiftOut takes about 96 ms plus the 2 ms of RTS
  // framing.
  WaitMs(6);
  CommSetBreak(*Comm, false);
}

void TKolterPatternOutPort::SimStart() {
  TKolterUSBPort::SimStart();
  // -1 matches no pattern in 0 .. 65535, so the first exchange of a run always sends.
  LastPattern = -1;
}

void TKolterPatternOutPort::MachEsJetzt() {
  if (!LinkOpen() || Pins.empty()) return;
  int32_t pattern = 0;
  for (size_t i = 0; i < Pins.size() && i < 16; ++i)
    if (PinHigh(*this, i)) pattern |= 1 << i;
  if (pattern == LastPattern) return;
  LastPattern = pattern;
  // Pins is known to be non-empty here, so size - 1 does not wrap.
  ShiftOut(uint16_t(pattern), uint8_t(Pins.size() - 1));
}

void TKolterBitsInPort::MachEsJetzt() {
  if (!LinkOpen() || Pins.empty()) return;
  SetBits16(ShiftIn(uint8_t(Pins.size() - 1)));
}

// --- module ports ---

void TMini_DACOutPort::Create() {
  TKolterUSBPort::Create();
  Name = Lang3("DAC-Ausgang", "DAC output", "Sortie DAC");
  TPin& pin = AddPin(QStringLiteral("DAC"), QStringLiteral("DAC"), -10, 10, false);
  pin.RawMin = 0;
  pin.RawMax = 65535;
  SetInputPort(false);
}

void TMini_DACOutPort::MachEsJetzt() {
  TPin* pin = PinAt(*this, 0);
  if (!LinkOpen() || !pin) return;
  // The limits are set again on each exchange, so the mapping always runs over -10 .. 10 and 0 ..
  // 65535 whatever the pin holds.
  pin->Min = -10;
  pin->Max = 10;
  pin->RawMin = 0;
  pin->RawMax = 65535;
  // Raw 0 goes out as 65535, and raw 65535 as 0.
  const uint16_t word = uint16_t(65535 - pin->ValueToRaw());
  if (!LastWord.Due(word)) return;
  LastWord.Take(word);
  ShiftOut(word, 15);
}

void TMini_CounterInPort::Create() {
  TKolterUSBPort::Create();
  Name = Lang3("Zähler", "Counter", "Compteur");
  AddPin(Lang3("Zählerstand", "Count", "Compteur"), QStringLiteral("Z"), 0, 5, false);
  SetInputPort(true);
}

void TMini_CounterInPort::MachEsJetzt() {
  if (!LinkOpen()) return;
  SetPinValue(*this, 0, Extended(ReadCount()));
}

uint32_t TMini_CounterInPort::ReadCount() {
  ShiftOut(0x0000, 15);
  const uint32_t low = ShiftIn(15);
  ShiftOut(0x8000, 15);
  const uint32_t high = ShiftIn(15);
  // Command 0000h is answered with the low half and 8000h with the high half: high 1 and low 5
  // give 65541.
  return high * 65536u + low;
}

void TMini_CounterOutPort::Create() {
  TKolterUSBPort::Create();
  Name = QStringLiteral("Reset");
  AddPin(QStringLiteral("Reset"), QStringLiteral("RST"), 0, 5, false);
  SetInputPort(false);
}

void TMini_CounterOutPort::SimStart() {
  LastReset = false;
  TKolterUSBPort::SimStart();
}

void TMini_CounterOutPort::MachEsJetzt() {
  if (!LinkOpen()) return;
  const bool reset = PinHigh(*this, 0);
  if (reset == LastReset) return;
  LastReset = reset;
  // A rising pin is only recorded. Because LastReset starts false, a pin that is low at start
  // sends nothing.
  if (reset) return;  // the reset goes out when the pin falls
  ShiftOut(0x6000, 15);
  ShiftOut(0x0000, 15);
}
