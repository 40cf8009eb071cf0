/*
 * Routes analog values by a binary select word read from digital inputs, in one direction or the
 * other. TBTAnalogRouter holds the shared channel setting, index 0 .. 3 for 2, 4, 8 or 16
 * channels. SetChannelIndex lets the subclass set its pin counts and then renames the pins, and
 * the renaming derives FSelectBits from the new input count, which Step reads. The demultiplexer
 * remembers the raised output and its value in Selected and LastValue, so a step writes only what
 * changed.
 */
#include "components/analog/analog_multiplexers.h"

#include <QStringList>

#include "core/class_registry.h"
#include "core/language.h"
#include "core/property_dialog.h"
#include "platform/colors.h"

namespace {

constexpr TLibraryInfo kMuxInfo{
    .Caption = {"Multiplexer\ranalog", "Analogue\rMultiplexer", "Multipléxeur\ranalogique"},
    .Prefix = {"AMUX", "AMUX", "AMUX"}, .InputCount = 12, .OutputCount = 1, .HelpContext = 18455,
    .Editable = true};
constexpr TLibraryInfo kDemuxInfo{
    .Caption = {"Demultiplexer\ranalog", "Analogue\rDemultiplexer", "Démultiplexeur\ranalogique"},
    .Prefix = {"ADMX", "ADMX", "ADMX"}, .InputCount = 5, .OutputCount = 8, .HelpContext = 18460,
    .Editable = true};

constexpr int32_t kDefaultIndex = 2;  // 8 channels

// Inputs of the multiplexer per channel index: "EN", the selects and the data inputs.
constexpr int32_t kMuxInputs[4] = {4, 7, 12, 21};

// The channel index of a multiplexer input count, -1 for none.
int32_t MuxIndexOf(int32_t inputs) {
  for (int32_t k = 0; k < 4; ++k)
    if (inputs == kMuxInputs[k]) return k;
  return -1;
}

// The select word on inputs first .. first + bits - 1 ("S0" bit 0).
inline int32_t SelectWord(const TIOBauteil& c, int32_t first, int32_t bits) {
  int32_t s = 0;
  // The select inputs form a binary number with "S0" as the low bit: S0 high, S1 low and S2 high
  // give 5.
  for (int32_t b = 0; b < bits; ++b)
    if (c.GetDigitalInput(first + b)) s |= 1 << b;
  return s;
}

}  // namespace

// ---- shared ----

void TBTAnalogRouter::Create() {
  TBTAnalog::Create();
  SetChannelIndex(kDefaultIndex);
}

void TBTAnalogRouter::SetChannelIndex(int32_t index) {
  if (index < 0 || index > 3) return;
  // The counts are set first because both naming methods read the new pin lists.
  SetPinCounts(index);
  NameInputPins();
  NameOutputPins();
}

void TBTAnalogRouter::Paint(TCanvas& canvas) {
  TBTAnalog::Paint(canvas);
  DrawBodyText(canvas, Prefix, clBlack);
}

int32_t TBTAnalogRouter::EditProperties() {
  TPropScrollbox& props = OpenDialog(Prefix);
  // ChannelIndex is -1 for pin counts outside the table; if it stays -1, SetChannelIndex below
  // changes nothing.
  int32_t index = ChannelIndex();
  props.AddComboProp(
      Translate(QStringLiteral("Kanäle")), index, 64,
      {QStringLiteral("2"), QStringLiteral("4"), QStringLiteral("8"), QStringLiteral("16")});
  const int32_t result = RunDialog(false);
  // The chosen index is applied whatever RunDialog returns.
  SetChannelIndex(index);
  return result;
}

// ---- multiplexer ----

TBTAnalogMux::TBTAnalogMux() : TBTAnalogRouter(kMuxInfo) {}

int32_t TBTAnalogMux::ChannelIndex() const {
  return OutputCount == 1 ? MuxIndexOf(InputCount) : -1;
}

void TBTAnalogMux::SetPinCounts(int32_t index) {
  SetInputCount(kMuxInputs[index]);
  SetOutputCount(1);
}

void TBTAnalogMux::NameInputPins() {
  // The channel index plus one is the number of select bits: 12 inputs give index 2 and 3 bits,
  // and an unknown count gives 0 bits.
  FSelectBits = MuxIndexOf(Inputs.Count()) + 1;
  if (Inputs.Count() == 0) return;
  Inputs[InEN].SetName(QStringLiteral("EN"));
  for (int32_t b = 0; b < FSelectBits; ++b) Inputs[InS0 + b].SetName(QStringLiteral("S%1").arg(b));
  // Data inputs start after the selects: with 12 inputs and 3 bits, inputs 4 .. 11 become "I0" ..
  // "I7".
  for (int32_t k = InS0 + FSelectBits; k < Inputs.Count(); ++k)
    Inputs[k].SetName(QStringLiteral("I%1").arg(k - InS0 - FSelectBits));
}

void TBTAnalogMux::NameOutputPins() {
  if (Outputs.Count() > OutA) Outputs[OutA].SetName(QStringLiteral("A"));
}

void TBTAnalogMux::SimStart() { SetAnalogOutput(OutA, 0); }

void TBTAnalogMux::Step() {
  const bool enabled = GetDigitalInput(InEN);
  const int32_t s = SelectWord(*this, InS0, FSelectBits);
  // The data input for select word s sits s places after the last select: with 3 bits, s = 5 reads
  // input 9, which is "I5".
  SetAnalogOutput(OutA, enabled ? GetAnalogInput(InS0 + FSelectBits + s) : 0.0L);
}

// ---- demultiplexer ----

TBTAnalogDemux::TBTAnalogDemux() : TBTAnalogRouter(kDemuxInfo) {}

int32_t TBTAnalogDemux::ChannelIndex() const {
  // The inputs are "EN", "IN" and index + 1 selects, and the outputs number 2 << index: index 2
  // means 5 inputs and 8 outputs. Any other pairing gives -1.
  const int32_t index = InputCount - 3;
  if (index < 0 || index > 3 || OutputCount != 2 << index) return -1;
  return index;
}

void TBTAnalogDemux::SetPinCounts(int32_t index) {
  SetInputCount(index + 3);
  SetOutputCount(2 << index);
}

void TBTAnalogDemux::NameInputPins() {
  const int32_t n = Inputs.Count();
  // The two inputs in front of the selects are not counted: 5 inputs give 3 select bits.
  FSelectBits = n >= 3 ? n - 2 : 0;
  if (n > InEN) Inputs[InEN].SetName(QStringLiteral("EN"));
  if (n > InIN) Inputs[InIN].SetName(QStringLiteral("IN"));
  for (int32_t b = 0; b < FSelectBits; ++b) Inputs[InS0 + b].SetName(QStringLiteral("S%1").arg(b));
}

void TBTAnalogDemux::NameOutputPins() {
  const int32_t n = Outputs.Count();
  // With 8 outputs, output 0 is "A7" and output 7 is "A0".
  for (int32_t j = 0; j < n; ++j) Outputs[j].SetName(QStringLiteral("A%1").arg(n - 1 - j));
}

// Selection -1 writes 0.0 to every output and resets Selected and LastValue.
void TBTAnalogDemux::SimStart() { WriteSelection(-1, 0); }

// Every output from "A0" (the top one, the last in the list) up: x on the selected one, 0.0 on
// all others.
void TBTAnalogDemux::WriteSelection(int32_t sel, Extended x) {
  const int32_t n = OutputCount;
  for (int32_t k = 0; k < n; ++k) SetAnalogOutput(n - 1 - k, k == sel ? x : 0.0L);
  Selected = sel;
  LastValue = x;
}

void TBTAnalogDemux::Step() {
  const Extended x = GetAnalogInput(InIN);
  const bool enabled = GetDigitalInput(InEN);
  const int32_t s = SelectWord(*this, InS0, FSelectBits);
  // While disabled, no output is selected.
  const int32_t sel = enabled ? s : -1;
  // A new selection rewrites every output, which also drops the previously raised output to 0.0.
  if (sel != Selected) {
    WriteSelection(sel, x);
  } else if (x != LastValue && sel != -1) {
    LastValue = x;
    SetAnalogOutput(OutputCount - 1 - sel, x);
  }
}

void RegisterAnalogMultiplexerClasses() {
  KAL_REGISTER_BAUTEIL(TBTAnalogMux);
  KAL_REGISTER_BAUTEIL(TBTAnalogDemux);
}
