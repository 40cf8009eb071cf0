#include "components/panel_link/adjusters.h"

#include <cmath>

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
