/*
 * Implements the SIOS and CompuLAB ports and the request cycle both boxes share. Output ports send
 * a command byte followed by one data byte; input ports ask with one byte and store the one-byte
 * answer in their pins. Each call of TRequestInterface::MachEsJetzt takes one step: it either
 * reads the answer owed to the current phase's inputs, or it writes one output port and sends a
 * new request. When a turn is finished, that port moves to its next channel and the phase switches
 * between digital and analog inputs. ResetOutputs clears this state, and SimStart calls it before
 * the base start.
 */
#include "drivers/serial/sios.h"

#include "core/globals.h"
#include "drivers/device_building.h"
#include "drivers/pin_access.h"

namespace {

// RawMax 255 lets the pin's raw value fill one data byte.
void AddAnalogPin(TIOPort& port, const QString& description, const QString& name, Extended max) {
  TPin& pin = port.AddPin(description, name, 0, max, true);
  pin.RawMax = 255;
}

// Gives 0 when the port has no pin at i.
uint8_t RawOf(TIOPort& port, size_t i) {
  const TPin* pin = PinAt(port, i);
  return pin ? uint8_t(pin->ValueToRaw()) : 0;
}

}  // namespace

// ---- SIOS ports ----

void TSiosDOutPort::ResetOutputs() { CommSend(*Comm, {0x10, 0x00}); }

void TSiosAOutPort::Create() {
  TSerialPort::Create();
  Name = PortKindName(TPortKind::AnalogueOutputs);
  AddAnalogPin(*this, Lang3("Analog Ausgang A", "Analogue output A", "Sortie analogique A"),
               QStringLiteral("AOA"), 5);
  AddAnalogPin(*this, Lang3("Analog Ausgang B", "Analogue output B", "Sortie analogique B"),
               QStringLiteral("AOB"), 5);
  SetInputPort(false);
}

void TSiosAOutPort::MachEsJetzt() {
  // The first exchange writes AOB.
  if (ChannelA)
    CommSend(*Comm, {0x40, RawOf(*this, 0)});
  else
    CommSend(*Comm, {0x41, RawOf(*this, 1)});
  // Each call writes one channel, so A and B are each refreshed on every second call.
  ChannelA = !ChannelA;
}

void TSiosAOutPort::ResetOutputs() {
  CommSend(*Comm, {0x40, 0x00});
  CommSend(*Comm, {0x41, 0x00});
}

void TSiosAInPort::Create() {
  TRequestPort::Create();
  Name = PortKindName(TPortKind::AnalogueInputs);
  int k = 0;
  // Inputs A and B get a maximum of 5, C and D 2.5.
  for (const char letter : {'A', 'B', 'C', 'D'})
    AddAnalogPin(*this, PinKindName(TPortKind::AnalogueInputs) + QLatin1Char(letter),
                 QStringLiteral("AI") + QLatin1Char(letter), k++ < 2 ? 5.0L : 2.5L);
  SetInputPort(true);
}

void TSiosAInPort::Answer(uint8_t b) {
  // Channel still names the input that was asked, because Next runs only once the turn is done.
  if (TPin* pin = PinAt(*this, size_t(Channel))) pin->SetFromRaw(b);
}

// ---- CompuLAB ports ----

void TCompuLabAInPort::Create() {
  TRequestPort::Create();
  Name = PortKindName(TPortKind::AnalogueInputs);
  AddAnalogPin(*this, Lang3("Analog A", "Analogue A", "Analogique A"), QStringLiteral("AIA"), 5);
  AddAnalogPin(*this, Lang3("Analog B", "Analogue B", "Analogique B"), QStringLiteral("AIB"), 5);
  SetInputPort(true);
}

void TCompuLabAInPort::Answer(uint8_t b) {
  // ":" asks for B, "<" for A.
  if (TPin* pin = PinAt(*this, ChannelA ? 0 : 1)) pin->SetFromRaw(b);
}

// ---- the devices ----

void TRequestInterface::InitLineSettings(TCate& comm) { SetModuleLine(comm, __19200, None, _2); }

void TRequestInterface::MachEsJetzt() {
  if (!CommOpen(DigitalInputs())) return;
  TCate& comm = *DigitalInputs().Comm;
  TAskedInputs& inputs =
      AnalogPhase ? static_cast<TAskedInputs&>(AnalogInputs()) : DigitalInputs();
  // With no answer owed, a new request waits for an empty output queue, so it is not queued behind
  // bytes still being sent.
  if (!inputs.Outstanding && comm.OutQueCount() != 0) return;
  const bool next = Request.Turn(comm, inputs.Outstanding, [&] {
    if (inputs.Outstanding) {
      inputs.ReceiveAnswer(comm);
      return;
    }
    // The output ports take turns with each new request, so that each is refreshed however
    // many exchanges an answer takes.
    OutputPort(OutputToggle).MachEsJetzt();
    OutputToggle = !OutputToggle;
    inputs.Ask(comm);
  }, [] {});
  if (!next) return;
  // Only the inputs just handled move on (the analog port to its next channel, the digital port
  // not at all), and the phase switches to the other kind.
  inputs.Next();
  AnalogPhase = !AnalogPhase;
}

// The next run starts with a digital request, output port 0 and no answer owed.
void TRequestInterface::ResetOutputs() {
  AnalogPhase = false;
  OutputToggle = false;
  DigitalInputs().Outstanding = false;
  AnalogInputs().Outstanding = false;
  Request.Clear();
  TComByteDevice::ResetOutputs();
}

void TRequestInterface::SimStart() {
  ResetOutputs();
  TComByteDevice::SimStart();
}
