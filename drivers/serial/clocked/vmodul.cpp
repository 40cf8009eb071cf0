/*
 * Drives the Kolter VModul A/D and I/O modules by switching a COM port's modem lines. Each device
 * builds its ports, hands them its own line, and each port's MachEsJetzt runs one step of an
 * exchange per call. The A/D port alternates between two half steps: first it requests a channel
 * by shifting an 8-bit command out, then it reads 16 bits back, stepping round its channels. The
 * output port shifts its 16 relay bits out only when the pattern changes, and the input port reads
 * its 16 inputs after a minimum gap. The USB forms change only the clock, the timings and the CTS
 * polarity, and they restart the line with USB settings.
 */
#include "drivers/serial/clocked/vmodul.h"

#include "core/globals.h"
#include "core/language.h"
#include "core/property_dialog.h"
#include "drivers/pin_access.h"
#include "platform/clock.h"

namespace {

// The range codes of the A/D module's jumper and their dialog items.
struct TRange {
  // The physical span that SetRange gives every pin of the A/D port, whose raw span is 0 .. 65535.
  Extended Min, Max;
  const char* Item;
};
// Indexed by RangeCode, and the dialog lists the items in this order, so a combo index equals the
// range code; SetRange falls back to entry 0 for any code past the end.
constexpr TRange kRanges[] = {
    {-10, 10, "+/- 10,0 V"}, {0, 10, "0...10,0 V"}, {-5, 5, "+/-  5,0 V"},
    {0, 5, "0 .. 5,0 V"},    {0, 2.5, "0 .. 2,5 V"}, {0, 25, "0 .. 25 mA (Shunt)"},
};

// The start of a USB form: the line closes so that the RS232 form's start opens it anew, then it
// takes the USB settings and the module is reset.
template <class TRs232Form>
void StartOnUsb(TRs232Form& device) {
  device.Line.Close();
  // Qualified so the RS232 form's start runs; a plain SimStart() would dispatch back to the USB
  // form's override and recurse.
  device.TRs232Form::SimStart();
  // Runs after the RS232 start, so these settings are the ones in force for the run.
  device.Line.ApplyUsbSettings();
  ResetKolterModule(device.Line);
}

}  // namespace

// --- A/D device ---

void TVModulAD::Create() {
  TOwnLineInterface::Create();
  Name = QStringLiteral("Kolter VModul A/D");
  // MakePort frees any port first, so when a subclass's Create calls MakePort again, only its own
  // port class remains.
  MakePort<TVModulADAInPort>();
}

void TVModulAD::FinishPorts() {
  // Only ports of the A/D class take the device's line, which lets the port that MakePort has just
  // added talk before any exchange.
  for (auto& port : Ports)
    if (auto* ad = dynamic_cast<TVModulADAInPort*>(port.get())) ad->Line = &Line;
  RebuildPinList();
  PropagateBaseAddress();
}

void TVModulAD::ApplyRange() {
  // Only the first port takes the range, and before any port exists nothing happens.
  if (!Ports.empty())
    if (auto* ad = dynamic_cast<TVModulADAInPort*>(Ports[0].get())) ad->SetRange(RangeCode);
}

void TVModulAD::getKonfigData() {
  TOwnLineInterface::getKonfigData();
  // Filled once, on the first dialog, from kRanges.
  if (FRangeList.isEmpty())
    for (const TRange& r : kRanges) FRangeList << QString::fromLatin1(r.Item);
  // The combo edits this copy; SetKonfigData turns it back into RangeCode. Example: picking "0 ..
  // 5,0 V" gives 3, and every pin then spans 0 .. 5.
  FRangeChoice = RangeCode;
  if (TDefault_Dlg* d = PropDialog())
    d->Props->AddComboProp(Translate(QStringLiteral("Bereich")) + QStringLiteral(" [Jumper]"),
                           FRangeChoice, 130, FRangeList);
}

void TVModulAD::SetKonfigData() {
  RangeCode = uint8_t(FRangeChoice);
  ApplyRange();
  TOwnLineInterface::SetKonfigData();
}

void TVModulAD::SimStart() {
  TOwnLineInterface::SimStart();
  // With base address 0 the ports keep their state and no reset is sent; their MachEsJetzt returns
  // at once as well.
  if (BaseAddress == 0) return;
  for (auto& port : Ports)
    if (auto* ad = dynamic_cast<TVModulADAInPort*>(port.get())) {
      // With Pending false the first half step of a run is a request, and it asks for channel 0.
      ad->Pending = false;
      ad->Channel = 0;
      ad->LastHalfStep = 0;
    }
  ResetKolterModule(Line);
}

void TVModulAD::writeToStream(TStream& stream, TWriter& writer) {
  // RangeCode goes ahead of the base data, and readFromStream must read it back in this same
  // position.
  writer.WriteInteger(RangeCode);
  TOwnLineInterface::writeToStream(stream, writer);
}

void TVModulAD::readFromStream(TStream& stream, TReader& reader) {
  RangeCode = uint8_t(reader.ReadInteger());
  TOwnLineInterface::readFromStream(stream, reader);
  // Applied after the base read, to the ports as they stand then.
  ApplyRange();
}

void TVModulADUSB::Create() {
  TVModulAD::Create();
  Name = QStringLiteral("VModul A/D-USB");
  // Replaces the RS232 port made by TVModulAD::Create, so the device ends up with one USB port on
  // the same line.
  MakePort<TVModulADUSBAInPort>();
}

void TVModulADUSB::SimStart() { StartOnUsb<TVModulAD>(*this); }

void TMini_AD::Create() {
  TVModulADUSB::Create();
  Name = QStringLiteral("VModul A/D-USB -mini-");
  MakePort<TMini_ADAInPort>();
}

// --- A/D ports ---

void TVModulADAInPort::Create() {
  TAInPort::Create();
  // Sixteen pins numbered 0 to 15, one per channel; SetRange(0) then gives all of them ±10.
  AddNumberedPins(*this, Lang3("Analog ", "Analogue ", "Analogique "), QStringLiteral("A"), 0, 15,
                  -10, 10);
  SetInputPort(true);
  SetRange(0);
}

void TMini_ADAInPort::Create() {
  TVModulADUSBAInPort::Create();
  Name = Lang3("Analogeingang", "Analogue input", "Entrée analogique");
  // The sixteen pins from the base Create are replaced by one, so Read's channel stays 0.
  ClearPins();
  AddPin(Lang3("Analogeingang", "Analogue input", "Entrée analogique"), QStringLiteral("A"), -10,
         10, false);
  SetInputPort(true);
  SetRange(0);
}

void TVModulADAInPort::SetRange(uint8_t code) {
  // Example: code 1 gives 0 .. 10 on every pin; code 9 is past the table and gives ±10.
  const TRange& r = kRanges[code < std::size(kRanges) ? code : 0];
  for (auto& pin : Pins) {
    pin->Min = r.Min;
    pin->Max = r.Max;
    // 0 .. 65535 is the span of the 16 bits that Read gathers.
    pin->RawMin = 0;
    pin->RawMax = 65535;
  }
}

void TVModulADAInPort::MachEsJetzt() {
  // A call does at most one half step. Because LastHalfStep is stamped after the work, the 9 ms
  // are counted from the end of the previous half step.
  if (BaseAddress == 0 || !TickPassed(LastHalfStep, 9)) return;
  if (Pending)
    Receive();
  else
    KanalAnfordern();
  LastHalfStep = GetTickCount();
}

void TVModulADAInPort::DataBit(bool one) {
  // The 1 ms wait lets DTR settle before the clock.
  Line->Dtr(one);
  WaitMs(1);
}

void TVModulADAInPort::Clock() {
  // The break is cleared first, so each pulse rises from the off state and lasts 1 ms.
  Line->Break(false);
  Line->Break(true);
  WaitMs(1);
  Line->Break(false);
}

void TVModulADAInPort::Request(double strobeMs) {
  // Set before shifting, so the next half step reads this channel's result.
  Pending = true;
  Line->Rts(true);
  WaitMs(strobeMs);
  // The command is the channel plus one, sent least significant bit first. Example: channel 2
  // sends 3, that is 1, 1, then six 0 bits.
  const uint8_t command = uint8_t(Channel + 1);
  for (int i = 0; i < 8; ++i) {
    DataBit(command & (1u << i));
    Clock();
  }
  Line->Rts(false);
}

void TVModulADAInPort::Read(bool invertedCts) {
  // A 1 ms DTR pulse starts the read-out. In the loop, each CTS bit is sampled before the clock
  // that moves on to the next one.
  Line->Dtr(true);
  WaitMs(1);
  Line->Dtr(false);
  uint16_t result = 0;
  for (int i = 0; i < 16; ++i) {
    const bool cts = Line->Cts();
    Clock();
    // Bits are gathered least significant first; with invertedCts a low CTS counts as 1.
    if (cts != invertedCts) result |= uint16_t(1u << i);
  }
  // If a channel has no pin, PinAt gives null and the reading is dropped.
  if (TPin* pin = PinAt(*this, Channel)) pin->SetFromRaw(result);
  // Steps round the pins: with 16 pins the channel goes 0 .. 15 and back to 0, and with one pin it
  // stays 0.
  if (++Channel > int32_t(Pins.size()) - 1) Channel = 0;
  Pending = false;
}

void TVModulADAInPort::KanalAnfordern() { Request(2); }
void TVModulADAInPort::Receive() { Read(false); }

void TVModulADUSBAInPort::Clock() {
  // One written character takes the place of the break pulse, and 2 ms are allowed for it.
  Line->WriteZero();
  WaitMs(2);
}
// The USB request waits 1 ms after the strobe instead of 2, and its reading takes CTS inverted.
void TVModulADUSBAInPort::KanalAnfordern() { Request(1); }
void TVModulADUSBAInPort::Receive() { Read(true); }

// --- I/O device ---

void TVModul::Create() {
  TOwnLineInterface::Create();
  Name = QStringLiteral("VModul-I/O");
  // The output port is made first, so it is Ports[0], and the input port is Ports[1].
  MakePorts<TVModulOutPort, TVModulInPort>(Lang3("Relais", "Relays", "Relais"),
                                           Lang3("Optoeingänge", "Opto inputs", "Entrées Opto"));
}

void TVModul::FinishPorts() {
  for (auto& port : Ports) {
    // Each port is tested against both classes, and either kind gets the device's line.
    if (auto* out = dynamic_cast<TVModulOutPort*>(port.get())) out->Line = &Line;
    if (auto* in = dynamic_cast<TVModulInPort*>(port.get())) in->Line = &Line;
  }
  CompletePorts(*this);
}

void TVModul::ResetOutputs() { RestartWithOutputsOff(); }

void TVModul::SetKonfigData() {
  TOwnLineInterface::SetKonfigData();
  ClearOutputsBetweenRuns();
}

void TVModulUSB::Create() {
  TVModul::Create();
  Name = QStringLiteral("VModul-I/O-USB");
  // Replaces both ports that TVModul::Create made with their USB classes.
  MakePorts<TVModulUSBOutPort, TVModulUSBInPort>(
      Lang3("Relais des VModul-I/O", "VModul relays", "Relais VModul"),
      Lang3("Opto-Eingänge des VModul-I/O", "VModul inputs", "Entrées VModul"));
}

void TVModulUSB::SimStart() { StartOnUsb<TVModul>(*this); }

void TxcomUSB::Create() {
  TVModulUSB::Create();
  Name = QStringLiteral("Kolter USB-PROTO");
  // TTL outputs of their own class; the inputs keep the VModul USB input class.
  MakePorts<TxcomUSBOutPort, TVModulUSBInPort>(
      Lang3("TTL-Ausgänge", "TTL outputs", "Sorties TTL"),
      Lang3("TTL-Eingänge", "TTL inputs", "Entrées TTL"));
}

// --- I/O ports ---

void TVModulOutPort::Create() {
  TDOutPort::Create();
  // Sixteen pins numbered 1 to 16.
  MakeNumberedPort(*this, TPortKind::DigitalOutputs, Lang3("Relais ", "Relay ", "Relais "),
                   QStringLiteral("R"), 1, 16);
}

void TxcomUSBOutPort::Create() {
  TVModulUSBOutPort::Create();
  // Replaces the relay pins made by the base Create with sixteen pins named as outputs.
  MakeNumberedPort(*this, TPortKind::DigitalOutputs, Lang3("Ausgang ", "Output ", "Sortie "),
                   QStringLiteral("O"), 1, 16);
}

void TVModulOutPort::SimStart() {
  TDOutPort::SimStart();
  LastPattern = -1;  // a value no pattern takes: the first exchange sends whatever it finds
}

void TVModulOutPort::MachEsJetzt() {
  if (BaseAddress == 0) return;
  const uint16_t pattern = GetBits16();
  // LastPattern is 32-bit, so -1 never equals a 16-bit pattern; only a change, or the first call
  // of a run, reaches the module.
  if (pattern == LastPattern) return;
  set_relais(pattern);
  LastPattern = pattern;
}

void TVModulOutPort::set_relais(uint16_t pattern) {
  // RS232: RTS is held 5 ms before the first bit, and each bit is taken by a 3 ms break pulse.
  ShiftPattern(pattern, 5, [this] {
    Line->Break(true);
    WaitMs(3);
    Line->Break(false);
  });
}

void TVModulUSBOutPort::set_relais(uint16_t pattern) {
  // USB: the lead is 1 ms, and each bit is taken by one written character.
  ShiftPattern(pattern, 1, [this] { Line->WriteZero(); });
}

void TVModulInPort::Create() {
  TDInPort::Create();
  MakeNumberedPort(*this, TPortKind::DigitalInputs, Lang3("Eingang ", "Input ", "Entrée "),
                   QStringLiteral("I"), 1, 16);
}

void TVModulInPort::SimStart() {
  TDInPort::SimStart();
  // Reset at each start, so the gap is measured from 0.
  LastReading = 0;
}

// The RS232 form allows at most one reading per 11 ms.
void TVModulInPort::MachEsJetzt() { ReadInputs(11); }

void TVModulUSBInPort::MachEsJetzt() {
  // If the tick count has dropped below the stamp, the stamp is pulled back to now, and the gap
  // restarts from there.
  if (GetTickCount() < LastReading) LastReading = GetTickCount();
  ReadInputs(16);
}

void TVModulInPort::ReadInputs(uint32_t gapMs) {
  if (BaseAddress == 0 || !TickPassed(LastReading, gapMs)) return;
  // Load latches the inputs. Pin i then gets the i-th CTS sample, each taken before the clock that
  // moves on to the next input.
  Load();
  for (size_t i = 0; i < 16; ++i) {
    SetPinDigital(*this, i, Line->Cts());
    Clock();
  }
  // Stamped after the 16 bits, so the gap counts from the end of a reading.
  LastReading = GetTickCount();
}

void TVModulInPort::Load() {
  // RTS low marks a reading rather than a transfer; the 1 ms DTR pulse loads the inputs.
  Line->Rts(false);
  Line->Dtr(true);
  WaitMs(1);
  Line->Dtr(false);
}

void TVModulInPort::Clock() {
  Line->Break(false);
  Line->Break(true);
  WaitMs(3);
  Line->Break(false);
}

void TVModulUSBInPort::Load() {
  TVModulInPort::Load();
  Line->Rts(false);
}

void TVModulUSBInPort::Clock() {
  // The break is cleared before the character, and 7 ms are allowed for it.
  Line->Break(false);
  Line->WriteZero();
  WaitMs(7);
}
