/*
 * Implements the multiplexer and demultiplexer families: each size is a thin subclass that only
 * passes its pin table and select width to TBTMux or TBTDemux. Step reads EN and the select word
 * on every run. The multiplexer rewrites both outputs each time. The demultiplexer writes only
 * when its selection changes and remembers the raised output in Selected.
 * RegisterMultiplexerClasses hands all eight classes to the class registry.
 */
#include "components/logic/multiplexers.h"

#include "components/logic/registers_common.h"
#include "core/class_registry.h"

namespace {

// The input count is EN, the selects, then the data pins: 1 + 1 + 2 = 4 here. The 4, 8 and 16
// tables follow the same 1 + b + 2^b sum (7, 12, 21).
constexpr TLibraryInfo kMux2Info{
    .Caption = {"2-Kanal\rMultiplexer", "2-Channel\rMultiplexer", "Multiplexeur\r2 canaux"},
    .Prefix = {"2MUX", "2MUX", "2MUX"}, .InputCount = 4, .OutputCount = 2, .HelpContext = 27000,
    .BodyText = {"Mux (2)", "Mux (2)", "Mux (2)"}};
constexpr TLibraryInfo kMux4Info{
    .Caption = {"4-Kanal\rMultiplexer", "4-Channel\rMultiplexer", "Multiplexeur\r4 canaux"},
    .Prefix = {"4MUX", "4MUX", "4MUX"}, .InputCount = 7, .OutputCount = 2, .HelpContext = 27000,
    .BodyText = {"Mux (4)", "Mux (4)", "Mux (4)"}};
constexpr TLibraryInfo kMux8Info{
    .Caption = {"8-Kanal\rMultiplexer", "8-Channel\rMultiplexer", "Multplixeur\r8 canaux"},
    .Prefix = {"8MUX", "8MUX", "8MUX"}, .InputCount = 12, .OutputCount = 2, .HelpContext = 27000,
    .BodyText = {"Mux (8)", "Mux (8)", "Mux (8)"}};
constexpr TLibraryInfo kMux16Info{
    .Caption = {"16-Kanal\rMultiplexer", "16-Channel\rMultiplexer", "Multiplexeur\r16 canaux"},
    .Prefix = {"16MUX", "16MUX", "16MUX"}, .InputCount = 21, .OutputCount = 2, .HelpContext = 27000,
    .BodyText = {"Mux (16)", "Mux (16)", "Mux (16)"}};

// A demultiplexer needs only EN and the selects as inputs, so 2DMX has 2 inputs and 16DMX has 5
// inputs for its 16 outputs.
constexpr TLibraryInfo kDemux2Info{
    .Caption = {"2-Kanal\rDemultiplexer", "2-Channel\rDemultiplexer", "Démultiplexeur\r2 canaux"},
    .Prefix = {"2DMX", "2DMX", "2DMX"}, .InputCount = 2, .OutputCount = 2, .HelpContext = 27000,
    .BodyText = {"DMux", "DMux", "DMux"}};
constexpr TLibraryInfo kDemux4Info{
    .Caption = {"4-Kanal\rDemultiplexer", "4-Channel\rDemultiplexer", "Démultiplexeur\r4 canaux"},
    .Prefix = {"4DMX", "4DMX", "4DMX"}, .InputCount = 3, .OutputCount = 4, .HelpContext = 27000,
    .BodyText = {"DMux (4)", "DMux (4)", "DMux (4)"}};
constexpr TLibraryInfo kDemux8Info{
    .Caption = {"8-Kanal\rDemultiplexer", "8-Channel\rDemultiplexer", "Démultiplexeur\r8 canaux"},
    .Prefix = {"8DMX", "8DMX", "8DMX"}, .InputCount = 4, .OutputCount = 8, .HelpContext = 27000,
    .BodyText = {"DMux (8)", "DMux (8)", "DMux (8)"}};
constexpr TLibraryInfo kDemux16Info{
    .Caption = {"16-Kanal\rDemultiplexer", "16-Channel\rDemultiplexer", "Démultiplexeur\r16 canaux"},
    .Prefix = {"16DMX", "16DMX", "16DMX"}, .InputCount = 5, .OutputCount = 16, .HelpContext = 27000,
    .BodyText = {"DMux (16)", "DMux (16)", "DMux (16)"}};

// "EN" on the first input, then "S0" ...; multiplexer and demultiplexer alike.
void NameEnableAndSelects(TPinList& inputs, int32_t bits) {
  inputs[TBTMux::InEN].SetName(QStringLiteral("EN"));
  for (int32_t b = 0; b < bits; ++b)
    inputs[TBTMux::InS0 + b].SetName(QStringLiteral("S%1").arg(b));
}

}  // namespace

// ---- multiplexers ----

void TBTMux::Step() {
  const bool enabled = GetDigitalInput(InEN);
  // S0 is bit 0 of the select word, and data input D(s) sits right after the selects. Example for
  // 4MUX: S0 high and S1 low give s = 1, which is input 1 + 2 + 1 = 4, the pin NameInputPins names
  // D1.
  const int32_t s = ReadInputWord(*this, InS0, FSelectBits);
  // A low EN forces Q low and /Q high whatever the data.
  const bool d = enabled && GetDigitalInput(InS0 + FSelectBits + s);
  SetDigitalOutput(OutQ, d);
  SetDigitalOutput(OutNQ, !d);
}

// Outputs start as a disabled or low-data Step would leave them: Q low, /Q high.
void TBTMux::SimStart() {
  SetDigitalOutput(OutQ, false);
  SetDigitalOutput(OutNQ, true);
}

void TBTMux::NameInputPins() {
  NameEnableAndSelects(Inputs, FSelectBits);
  // The data pins get the count left after EN and the selects, e.g. 7 - 1 - 2 = 4 for 4MUX, so the
  // table's InputCount decides how many D pins exist.
  NameInputWord(*this, InS0 + FSelectBits, Inputs.Count() - InS0 - FSelectBits);
}

void TBTMux::NameOutputPins() {
  Outputs[OutNQ].SetName(QStringLiteral("/Q"));
  Outputs[OutQ].SetName(QStringLiteral("Q"));
}

// The second argument is the select width; 2^width has to equal the table's data inputs, or Step
// would read a data index outside Inputs.
TBTMUX2::TBTMUX2() : TBTMux(kMux2Info, 1) {}
TBTMUX4::TBTMUX4() : TBTMux(kMux4Info, 2) {}
TBTMUX8::TBTMUX8() : TBTMux(kMux8Info, 3) {}
TBTMUX16::TBTMUX16() : TBTMux(kMux16Info, 4) {}

// ---- demultiplexers ----
//
// Outputs are written only when the selection changes, so that another driver on a shared net
// keeps its say in between.

void TBTDemux::Step() {
  const bool enabled = GetDigitalInput(InEN);
  const int32_t s = ReadInputWord(*this, InS0, FSelectBits);
  // -1 means no output is raised, so disabling counts as a selection change and drops the raised
  // output once.
  const int32_t sel = enabled ? s : -1;
  if (sel != Selected) WriteSelection(sel);
}

// Writes every output low and sets Selected to -1, so the first Step with EN high sees a change
// and writes its selection.
void TBTDemux::SimStart() { WriteSelection(-1); }

// Writes "Q0" (the top output, the last in the list) up to the highest.
void TBTDemux::WriteSelection(int32_t sel) {
  const int32_t n = OutputCount;
  // Selection number k lands on pin n - 1 - k. For 4DMX with sel = 2, pin 1 goes high, which
  // NameOutputPins names Q2; sel = -1 matches no k and clears all.
  for (int32_t k = 0; k < n; ++k) SetDigitalOutput(n - 1 - k, k == sel);
  Selected = sel;
}

void TBTDemux::NameInputPins() { NameEnableAndSelects(Inputs, FSelectBits); }

void TBTDemux::NameOutputPins() {
  const int32_t n = Outputs.Count();
  for (int32_t i = 0; i < n; ++i) Outputs[i].SetName(QStringLiteral("Q%1").arg(n - 1 - i));
}

TBTDMUX2::TBTDMUX2() : TBTDemux(kDemux2Info, 1) {}
// The select width has to fit OutputCount: with 2 bits every value 0 .. 3 has a pin, while a wider
// word could pick a number no pin matches.
TBTDMUX4::TBTDMUX4() : TBTDemux(kDemux4Info, 2) {}
TBTDMUX8::TBTDMUX8() : TBTDemux(kDemux8Info, 3) {}
TBTDMUX16::TBTDMUX16() : TBTDemux(kDemux16Info, 4) {}

void RegisterMultiplexerClasses() {
  KAL_REGISTER_BAUTEIL(TBTMUX2);
  KAL_REGISTER_BAUTEIL(TBTMUX4);
  KAL_REGISTER_BAUTEIL(TBTMUX8);
  KAL_REGISTER_BAUTEIL(TBTMUX16);
  KAL_REGISTER_BAUTEIL(TBTDMUX2);
  KAL_REGISTER_BAUTEIL(TBTDMUX4);
  KAL_REGISTER_BAUTEIL(TBTDMUX8);
  KAL_REGISTER_BAUTEIL(TBTDMUX16);
}
