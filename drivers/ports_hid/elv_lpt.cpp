#include "drivers/ports_hid/elv_lpt.h"

#include "core/globals.h"
#include "core/language.h"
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
  PortWriteByte(control, PortReadByte(control) | set);
  PortWriteByte(control, PortReadByte(control) & keep);
}

// The strobe that hands the data register to the module: control 00h, then 06h.
void Strobe(const TIOPort& port, uint8_t first) {
  PortWriteByte(ControlRegister(port), first);
  PortWriteByte(ControlRegister(port), 0x06);
}

// Replaces the parallel port's ports with the module's own.
void TakePorts(TLPTInterface& device, const QString& name, std::initializer_list<TIOPort*> ports,
               int32_t outputPins) {
  device.FreePorts();
  device.Name = name;
  for (TIOPort* port : ports) {
    device.Ports.emplace_back(port);
    port->Create();
  }
  device.RebuildPinList();
  device.OutputPinCount = outputPins;
  device.BaseAddress = 0;
  device.PropagateBaseAddress();
}

}  // namespace

void TCSI7001DOutPort::Create() {
  TDOutPort::Create();
  Name = Lang3("Relaisaugänge", "Relay outputs", "Sorties relais");
  ClearPins();
  const QString relay = Translate(QStringLiteral("Relais"));
  for (int32_t n = 1; n <= 8; ++n)
    AddPin(relay + QStringLiteral(" %1").arg(n), QStringLiteral("R%1").arg(n), 0, 5, false);
  SetInputPort(false);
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
  Name = Lang3("Optoeingänge", "Opto inputs", "Entrées opto");
  ClearPins();
  const QString input = Lang3("Optoeingang ", "Input ", "Entrée ");
  for (int32_t n = 1; n <= 8; ++n)
    AddPin(input + QString::number(n), QStringLiteral("IN%1").arg(n), 0, 5, false);
}

void TCSI7001DInPort::MachEsJetzt() {
  if (!CardAddressed(BaseAddress)) return;
  PulseControl(*this, 0x02, 0x0D);  // load the shift register
  uint16_t value = 0;
  for (int32_t i = 0; i < 8; ++i) {
    value = uint16_t(value * 2);
    if (!(PortReadByte(StatusRegister(*this)) & kAcknowledge)) value += 1;
    PulseControl(*this, 0x01, 0x0E);  // shift the next bit
  }
  SetBits16(value);
}

void TCSI7001::Create() {
  TLPTInterface::Create();
  TakePorts(*this, QStringLiteral("ELV-CSI 7001"), {new TCSI7001DOutPort, new TCSI7001DInPort},
            8);
}

void TELVAnalyserDOutPort::Create() {
  TDOutPort::Create();
  Name = Lang3("Digitalausgänge", "Digital outputs", "Sorties digitales");
  ClearPins();
  const QString output = Translate(QStringLiteral("Ausgang"));
  for (int32_t n = 1; n <= 12; ++n)
    AddPin(output + QStringLiteral(" A%1").arg(n), QStringLiteral("A%1").arg(n), 0, 5, false);
  SetInputPort(false);
}

void TELVAnalyserDOutPort::WriteWord(uint16_t word) {
  if (!Running || !CardAddressed(BaseAddress)) return;
  PortWriteByte(DataRegister(*this), uint8_t(word));
  Strobe(*this, 0x00);
  PortWriteByte(DataRegister(*this), uint8_t(word >> 8));
  Strobe(*this, 0x05);
  WaitMs(1);
  PortWriteByte(DataRegister(*this), 0x00);
}

void TELVAnalyserDOutPort::MachEsJetzt() { WriteWord(GetBits16()); }

void TELVAnalyserDInPort::Create() {
  TDInPort::Create();
  Name = Lang3("Digitaleingänge", "Digital inputs", "Entrées digitales");
  ClearPins();
  const QString input = Translate(QStringLiteral("Eingang"));
  for (int32_t n = 1; n <= 12; ++n)
    AddPin(input + QStringLiteral(" E%1").arg(n), QStringLiteral("E%1").arg(n), 0, 5, false);
}

void TELVAnalyserDInPort::MachEsJetzt() {
  if (!Running || !CardAddressed(BaseAddress)) return;
  uint16_t value = 0;
  for (int32_t n = 11; n >= 0; --n) {
    const uint8_t select = n < 8 ? uint8_t(0x80 + n) : uint8_t((n - 8) * 16 + 8);
    PortWriteByte(DataRegister(*this), select);
    Strobe(*this, 0x00);
    WaitMs(1);
    value = uint16_t(value * 2);
    if (!(PortReadByte(StatusRegister(*this)) & kAcknowledge)) value += 1;
    PortWriteByte(DataRegister(*this), 0x00);
  }
  SetBits16(value);
}

void TELVAnalyser::Create() {
  TLPTInterface::Create();
  TakePorts(*this, QStringLiteral("ELV-Analyzer"),
            {new TELVAnalyserDOutPort, new TELVAnalyserDInPort}, 12);
  OutputTurn = false;
}

void TELVAnalyser::MachEsJetzt() {
  TIOPort& side = *Ports[OutputTurn ? 0 : 1];
  if (side.Waiting) return;
  side.MachEsJetzt();
  OutputTurn = !OutputTurn;
}

void TELVAnalyser::SimStart() {
  TLPTInterface::SimStart();
  static_cast<TELVAnalyserDOutPort&>(*Ports[0]).WriteWord(0);
}

void TELVAnalyser::SimStop() {
  if (!Running) return;
  TLPTInterface::SimStop();
  if (CardAddressed(BaseAddress)) PortWriteByte(uint16_t(BaseAddress + 2), kStopControl);
}

void TELVAnalyser::ResetOutputs() {
  const bool wasRunning = Running;
  if (!wasRunning) SimStart();
  TLPTInterface::ResetOutputs();
  if (!wasRunning) SimStop();
}

}  // namespace elv_lpt
