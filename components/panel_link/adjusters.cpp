#include "components/panel_link/adjusters.h"

#include <cmath>

#include "core/class_registry.h"
#include "platform/canvas.h"
#include "platform/colors.h"

namespace {

const TLibraryInfo kSlider{
    {"Einsteller analog\r(Schieber)", "Adjustor analogue\r(Slider)", "Ajusteur analog.\r(Curseur)"},
    {"SR", "SR", "SR"},
    0,
    {},
    1,
    {},
    18155};
const TLibraryInfo kDSlider{
    {"Einsteller digital\r(Schieber)", "Slider (digital)", "Curseur (digital)"},
    {"DSR", "DSR", "DSR"},
    0,
    {},
    8,
    {},
    18115};

const TLibraryInfo kPoti{
    {"Einsteller analog\r(Potentiometer)", "Adjustor analogue\r(Potentiometer)",
     "Ajusteur analog.\r(Potentiomètre)"},
    {"PT", "PT", "PT"},
    0,
    {},
    1,
    {},
    18150};
const TLibraryInfo kDPoti{
    {"Einsteller digital\r(Potentiometer)", "Adjustor digital\r(Potentiometer)",
     "Ajusteur digital\r(Potentiomètre)"},
    {"DPT", "DPT", "DPT"},
    0,
    {},
    8,
    {},
    18110};

// The run-start memory of the analog adjusters: a value no element produces.
constexpr Extended kNoValue = 1e-8L;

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

void NameByteOutputs(TIOBauteil& component) {
  for (int32_t k = 0; k < component.Outputs.Count(); ++k)
    component.Outputs[k].SetName(QStringLiteral("D%1").arg(7 - k));
}

void WriteByteOutputs(TIOBauteil& component, int32_t v) {
  for (int32_t k = 0; k < 8; ++k) component.SetDigitalOutput(k, (v >> (7 - k)) & 1);
}

template <class E>
void TBTAdjuster<E>::Paint(TCanvas& canvas) {
  TBTFrontOf<E>::Paint(canvas);
  PaintSymbol(canvas);
  if (!FDigitalLabel) return;
  canvas.Font.Name = QStringLiteral("ARIAL");
  canvas.Font.Height = 25;
  canvas.Font.Style = 0;
  canvas.Font.Color = this->LineColor();
  canvas.Brush.Style = bsClear;
  const QString label = QStringLiteral("h00...hFF");
  canvas.TextOut(this->CentreX() - canvas.TextWidth(label) / 2, this->CentreY() + 50, label);
}

// ---- TBTSlider ----

TBTSlider::TBTSlider() : TBTAdjuster(kSlider) {}

void TBTSlider::Create() {
  TBTAdjuster::Create();
  FrontClassName() = QStringLiteral("TSlider");
}

void TBTSlider::SimStart() { FWritten = kNoValue; }

void TBTSlider::Step() {
  if (!FElement) return;
  const Extended v = FElement->GetWert();
  if (v == FWritten) return;
  FWritten = v;
  SetAnalogOutput(OutValue, v);
}

void TBTSlider::PaintSymbol(TCanvas& canvas) {
  PaintSliderSymbol(canvas, CentreX(), CentreY() - 10, LineColor());
}

// ---- TBTDSlider ----

TBTDSlider::TBTDSlider() : TBTAdjuster(kDSlider) { FDigitalLabel = true; }

void TBTDSlider::Create() {
  TBTAdjuster::Create();
  FrontClassName() = QStringLiteral("TDSlider");
}

void TBTDSlider::SimStart() { FWritten = -1; }

void TBTDSlider::Step() {
  if (!FElement) return;
  const auto v = int32_t(std::rint(FElement->GetWert()));
  if (v == FWritten) return;
  FWritten = v;
  WriteByteOutputs(*this, v);
}

void TBTDSlider::PaintSymbol(TCanvas& canvas) {
  PaintSliderSymbol(canvas, CentreX(), CentreY() - 20, LineColor());
}

// ---- TBTPoti ----

TBTPoti::TBTPoti() : TBTAdjuster(kPoti) {}

void TBTPoti::Create() {
  TBTAdjuster::Create();
  FrontClassName() = QStringLiteral("TPoti");
}

void TBTPoti::SimStart() { FWritten = double(kNoValue); }

void TBTPoti::Step() {
  if (!FElement) return;
  const double v = FElement->Wert;
  if (v == FWritten) return;
  FWritten = v;
  SetAnalogOutput(OutValue, v);
}

void TBTPoti::PaintSymbol(TCanvas& canvas) {
  PaintKnobSymbol(canvas, CentreX(), CentreY() - 10, LineColor());
}

// ---- TBTDPoti ----

TBTDPoti::TBTDPoti() : TBTAdjuster(kDPoti) { FDigitalLabel = true; }

void TBTDPoti::Create() {
  TBTAdjuster::Create();
  FrontClassName() = QStringLiteral("TDPoti");
}

void TBTDPoti::Step() {
  if (!FElement) return;
  const auto v = int32_t(std::rint(FElement->Wert));
  if (v == FWritten) return;
  FWritten = v;
  WriteByteOutputs(*this, v);
}

void TBTDPoti::PaintSymbol(TCanvas& canvas) {
  PaintKnobSymbol(canvas, CentreX(), CentreY() - 20, LineColor());
}

void RegisterAdjusterClasses() {
  RegisterBauteilClass<TBTPoti>(QStringLiteral("TBTPoti"));
  RegisterBauteilClass<TBTDPoti>(QStringLiteral("TBTDPoti"));
  RegisterBauteilClass<TBTSlider>(QStringLiteral("TBTSlider"));
  RegisterBauteilClass<TBTDSlider>(QStringLiteral("TBTDSlider"));
}
