/*
 * Drives two ELV parallel-port modules through the data register at the base address, the status
 * register at base+1 and the control register at base+2. The CSI 7001 writes its eight relays as
 * one data byte and clocks its eight opto inputs in serially by pulsing control bits and sampling
 * the acknowledge bit. The analyser selects each input and writes its output word through strobed
 * data bytes, and alternates the output and input sides between cycles.
 */
#include "drivers/ports_hid/elv_lpt.h"

#include "core/globals.h"
#include "core/language.h"
#include "drivers/device_building.h"
#include "drivers/pin_access.h"
#include "drivers/port_card.h"

namespace elv_lpt {

namespace {

// Control bits 0 (strobe) and 1 (autofeed) are inverted at the connector, bit 2 (init) is not.
constexpr uint8_t kAcknowledge = 0x40;
constexpr uint8_t kStopControl = 0x04;  // strobe and autofeed inactive, init high

uint16_t DataRegister(const TIOPort& port) { return port.BaseAddress; }
uint16_t StatusRegister(const TIOPort& port) { return uint16_t(port.BaseAddress + 1); }
uint16_t ControlRegister(const TIOPort& port) { return uint16_t(port.BaseAddress + 2); }

// Control read back and written with the given bits set, or kept (the others cleared).
void PulseControl(const TIOPort& port, uint8_t set, uint8_t keep) {
  const uint16_t control = ControlRegister(port);
  // The register is read back before each write, so other bits survive the set; keep then clears
  // every bit it lacks, for example 0Dh clears only bit 1.
  PortWriteByte(control, PortReadByte(control) | set);
  PortWriteByte(control, PortReadByte(control) & keep);
}

// The strobe that hands the data register to the module: control 00h, then 06h.
void Strobe(const TIOPort& port, uint8_t first) {
  PortWriteByte(ControlRegister(port), first);
  // first is 00h for an input select byte and for the low output byte, and 05h for the high output
  // byte.
  PortWriteByte(ControlRegister(port), 0x06);
}

}  // namespace

void TCSI7001DOutPort::Create() {
  TDOutPort::Create();
  MakeNumberedPort(*this, Lang3("Relaisaugänge", "Relay outputs", "Sorties relais"), false,
                   Translate(QStringLiteral("Relais")) + QLatin1Char(' '), QStringLiteral("R"), 1,
                   8);
}

void TCSI7001DOutPort::MachEsJetzt() {
  if (CardAddressed(BaseAddress)) PortWriteByte(DataRegister(*this), uint8_t(GetBits16()));
}

void TCSI7001DOutPort::readFromStream(TStream& stream, TReader& reader) {
  TDOutPort::readFromStream(stream, reader);
  DropStrobePins(*this);
}

void TCSI7001DInPort::Create() {
  TDInPort::Create();
  MakeNumberedPort(*this, Lang3("Optoeingänge", "Opto inputs", "Entrées opto"), true,
                   Lang3("Optoeingang ", "Input ", "Entrée "), QStringLiteral("IN"), 1, 8);
}

void TCSI7001DInPort::MachEsJetzt() {
  if (!CardAddressed(BaseAddress)) return;
  PulseControl(*this, 0x02, 0x0D);  // load the shift register
  uint16_t value = 0;
  for (int32_t i = 0; i < 8; ++i) {
    value = uint16_t(value * 2);
    // Bits come most significant first, so the first bit read ends up in bit 7; a low acknowledge
    // line counts as 1.
    if (!(PortReadByte(StatusRegister(*this)) & kAcknowledge)) value += 1;
    PulseControl(*this, 0x01, 0x0E);  // shift the next bit
  }
  SetBits16(value);
}

void TCSI7001::Create() {
  TLPTInterface::Create();
  Name = QStringLiteral("ELV-CSI 7001");
  ReplacePorts<TCSI7001DOutPort, TCSI7001DInPort>(*this);
}

void TELVAnalyserDOutPort::Create() {
  TDOutPort::Create();
  MakeNumberedPort(*this, Lang3("Digitalausgänge", "Digital outputs", "Sorties digitales"), false,
                   Translate(QStringLiteral("Ausgang")) + QStringLiteral(" A"), QStringLiteral("A"),
                   1, 12);
}

void TELVAnalyserDOutPort::WriteWord(uint16_t word) {
  if (!Running || !CardAddressed(BaseAddress)) return;
  PortWriteByte(DataRegister(*this), uint8_t(word));
  // The low byte goes first, then the high byte with the other strobe; after 1 ms the data lines
  // return to 0.
  Strobe(*this, 0x00);
  PortWriteByte(DataRegister(*this), uint8_t(word >> 8));
  Strobe(*this, 0x05);
  WaitMs(1);
  PortWriteByte(DataRegister(*this), 0x00);
}

void TELVAnalyserDOutPort::MachEsJetzt() { WriteWord(GetBits16()); }

void TELVAnalyserDInPort::Create() {
  TDInPort::Create();
  MakeNumberedPort(*this, Lang3("Digitaleingänge", "Digital inputs", "Entrées digitales"), true,
                   Translate(QStringLiteral("Eingang")) + QStringLiteral(" E"), QStringLiteral("E"),
                   1, 12);
}

void TELVAnalyserDInPort::MachEsJetzt() {
  if (!Running || !CardAddressed(BaseAddress)) return;
  uint16_t value = 0;
  for (int32_t n = 11; n >= 0; --n) {
    // Inputs 0..7 are selected with 80h+n and inputs 8..11 with (n-8)*16+8; for example, input 10
    // uses 28h.
    const uint8_t select = n < 8 ? uint8_t(0x80 + n) : uint8_t((n - 8) * 16 + 8);
    PortWriteByte(DataRegister(*this), select);
    Strobe(*this, 0x00);
    WaitMs(1);
    // Reading runs from input 11 down to 0, so each doubling moves the earlier bits up and input n
    // lands in bit n.
    value = uint16_t(value * 2);
    if (!(PortReadByte(StatusRegister(*this)) & kAcknowledge)) value += 1;
    PortWriteByte(DataRegister(*this), 0x00);
  }
  SetBits16(value);
}

void TELVAnalyser::Create() {
  TLPTInterface::Create();
  Name = QStringLiteral("ELV-Analyzer");
  ReplacePorts<TELVAnalyserDOutPort, TELVAnalyserDInPort>(*this);
  OutputTurn = false;
}

void TELVAnalyser::MachEsJetzt() {
  TIOPort& side = *Ports[OutputTurn ? 0 : 1];
  // A waiting side skips its turn without toggling, so the same side is tried again in the next
  // cycle.
  if (side.Waiting) return;
  side.MachEsJetzt();
  OutputTurn = !OutputTurn;
}

void TELVAnalyser::SimStart() {
  TLPTInterface::SimStart();
  // Sets all twelve outputs to 0; WriteWord does nothing unless Running is set.
  static_cast<TELVAnalyserDOutPort&>(*Ports[0]).WriteWord(0);
}

void TELVAnalyser::SimStop() {
  if (!Running) return;
  TLPTInterface::SimStop();
  // The control register is written only when a running analyser stops.
  if (CardAddressed(BaseAddress)) PortWriteByte(uint16_t(BaseAddress + 2), kStopControl);
}

void TELVAnalyser::ResetOutputs() {
  const bool wasRunning = Running;
  // Without a run, the base reset is bracketed by a start and a stop, because the port writes do
  // nothing unless Running is set.
  if (!wasRunning) SimStart();
  TLPTInterface::ResetOutputs();
  if (!wasRunning) SimStop();
}

}  // namespace elv_lpt
