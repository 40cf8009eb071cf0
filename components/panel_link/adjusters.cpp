/*
 * Implements the four adjuster components. Each one paints a slider or knob symbol in its body
 * and, on every step, reads the value of its linked element. It writes that value to its outputs
 * only when it differs from the value last written. The analog kinds write the value unchanged to
 * one analog output. The digital kinds round it to a whole number and spread its low eight bits
 * over eight logic outputs, with the highest bit on output 0. SimStart resets the memory of the
 * last written value and steps at once, so the outputs are set before the first cycle.
 */
#include "components/panel_link/adjusters.h"

#include <cmath>
#include <type_traits>

#include "core/class_registry.h"
#include "platform/canvas.h"
#include "platform/colors.h"

namespace {

const TLibraryInfo kSlider{
    .Caption = {"Einsteller analog\r(Schieber)", "Adjustor analogue\r(Slider)",
                "Ajusteur analog.\r(Curseur)"},
    .Prefix = {"SR", "SR", "SR"},
    .OutputCount = 1,
    .HelpContext = 18155,
    .FrontClass = "TSlider"};
// The digital kinds need OutputCount 8, because their Step writes outputs 0 to 7 without checking
// how many outputs exist.
const TLibraryInfo kDSlider{
    .Caption = {"Einsteller digital\r(Schieber)", "Slider (digital)", "Curseur (digital)"},
    .Prefix = {"DSR", "DSR", "DSR"},
    .OutputCount = 8,
    .HelpContext = 18115,
    .FrontClass = "TDSlider"};

const TLibraryInfo kPoti{
    .Caption = {"Einsteller analog\r(Potentiometer)", "Adjustor analogue\r(Potentiometer)",
                "Ajusteur analog.\r(Potentiomètre)"},
    .Prefix = {"PT", "PT", "PT"},
    .OutputCount = 1,
    .HelpContext = 18150,
    .FrontClass = "TPoti"};
const TLibraryInfo kDPoti{
    .Caption = {"Einsteller digital\r(Potentiometer)", "Adjustor digital\r(Potentiometer)",
     "Ajusteur digital\r(Potentiomètre)"},
    .Prefix = {"DPT", "DPT", "DPT"},
    .OutputCount = 8,
    .HelpContext = 18110,
    .FrontClass = "TDPoti"};

// The run-start memory of the analog adjusters: a value no element produces.
constexpr Extended kNoValue = 1e-8L;

// Draws a vertical track 80 high, centred on (cx, cy), with a silver thumb across its middle from
// cx-14 to cx+15. The brush is left clear afterwards, so later drawing on the canvas is not
// filled.
void PaintSliderSymbol(TCanvas& canvas, int32_t cx, int32_t cy, TColor color) {
  canvas.Pen.Color = color;
  canvas.Pen.Width = 2;
  canvas.MoveTo(cx, cy - 40);
  canvas.LineTo(cx, cy + 40);
  canvas.Brush.Style = bsSolid;
  canvas.Brush.Color = clSilver;
  canvas.Rectangle(cx - 14, cy - 6, cx + 15, cy + 7);
  canvas.Brush.Style = bsClear;
}

// Draws a silver disc of radius about 25 around (cx, cy), with a pointer line from the centre
// towards the upper left.
void PaintKnobSymbol(TCanvas& canvas, int32_t cx, int32_t cy, TColor color) {
  canvas.Pen.Color = color;
  canvas.Pen.Width = 2;
  canvas.Brush.Style = bsSolid;
  canvas.Brush.Color = clSilver;
  canvas.Ellipse(cx - 25, cy - 25, cx + 26, cy + 26);
  canvas.MoveTo(cx, cy);
  canvas.LineTo(cx - 15, cy - 18);
  canvas.Brush.Style = bsClear;
}

}  // namespace

template <class E>
void TBTAdjuster<E>::Paint(TCanvas& canvas) {
  // The base body is painted first, so the symbol lands on top of it.
  TBTFrontOf<E>::Paint(canvas);
  // The digital symbol sits higher, to leave room for the label.
  const int32_t cy = this->CentreY() - (FDigital ? 20 : 10);
  // This is chosen at compile time: TSlider gets the track symbol, and any other element type
  // (here TPoti) gets the knob.
  if constexpr (std::is_same_v<E, TSlider>)
    PaintSliderSymbol(canvas, this->CentreX(), cy, this->LineColor());
  else
    PaintKnobSymbol(canvas, this->CentreX(), cy, this->LineColor());
  // The label's top stands 50 below the body centre.
  if (FDigital)
    DrawBodyWord(canvas, this->CentreX(), this->CentreY() + 62, QStringLiteral("h00...hFF"), 25,
                 this->LineColor());
}

template <class E>
void TBTAnalogAdjuster<E>::SimStart() {
  // kNoValue is converted to the element's own value type (double for TPoti, Extended for
  // TSlider). The Step that follows then sees a change and writes the output.
  FWritten = decltype(FWritten)(kNoValue);
  Step();
}

template <class E>
void TBTAnalogAdjuster<E>::Step() {
  if (!this->FElement) return;
  const auto v = AdjusterValue(*this->FElement);
  // The comparison is exact and in the element's own type, so any change, however small, writes
  // the output again.
  if (v == FWritten) return;
  FWritten = v;
  this->SetAnalogOutput(this->OutValue, v);
}

template <class E>
void TBTDigitalAdjuster<E>::NameOutputPins() {
  for (int32_t k = 0; k < this->Outputs.Count(); ++k)
    this->Outputs[k].SetName(QStringLiteral("D%1").arg(7 - k));
}

template <class E>
void TBTDigitalAdjuster<E>::SimStart() {
  // -1 marks that nothing has been written, so the Step that follows writes all eight outputs
  // unless the rounded value is itself -1.
  FWritten = -1;
  Step();
}

template <class E>
void TBTDigitalAdjuster<E>::Step() {
  if (!this->FElement) return;
  // The value is rounded to the nearest whole number before comparing, so changes that round to
  // the same value write nothing. For example, 127.4 and 126.6 both give 127.
  const auto v = int32_t(std::rint(AdjusterValue(*this->FElement)));
  if (v == FWritten) return;
  FWritten = v;
  // Output k gets bit 7-k. For v = 165 (binary 10100101), outputs 0 to 7 become 1,0,1,0,0,1,0,1.
  // Bits above bit 7 are dropped, so 300 writes the same as 44.
  for (int32_t k = 0; k < 8; ++k) this->SetDigitalOutput(k, (v >> (7 - k)) & 1);
}

TBTSlider::TBTSlider() : TBTAnalogAdjuster(kSlider) {}
TBTDSlider::TBTDSlider() : TBTDigitalAdjuster(kDSlider) {}
TBTPoti::TBTPoti() : TBTAnalogAdjuster(kPoti) {}
TBTDPoti::TBTDPoti() : TBTDigitalAdjuster(kDPoti) {}

void RegisterAdjusterClasses() {
  KAL_REGISTER_BAUTEIL(TBTPoti);
  KAL_REGISTER_BAUTEIL(TBTDPoti);
  KAL_REGISTER_BAUTEIL(TBTSlider);
  KAL_REGISTER_BAUTEIL(TBTDSlider);
}
