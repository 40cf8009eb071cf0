#include "components/panel_link/meter_component.h"

#include <cmath>

#include "core/class_registry.h"
#include "platform/canvas.h"

namespace {

const TLibraryInfo kMeterInfo{.Caption = {"Zeigerinstrument", "Meter", "Afficheur\ranalogique"},
                              .Prefix = {"M", "M", "M"},
                              .InputCount = 1,
                              .HelpContext = 18055,
                              .FrontClass = "TMeter"};

// Below any input, so that the first cycle pushes whatever the input is.
constexpr double kLowest = -1e8;

}  // namespace

TBTZeiger::TBTZeiger() : TBTFrontOf(kMeterInfo) {}

void TBTZeiger::Paint(TCanvas& canvas) {
  TBTFront::Paint(canvas);
  // A dial: the scale arc with three ticks and a needle from the pivot below it.
  const TRect& b = BodyRect;
  const int32_t cx = b.Left + b.Width() / 2, cy = b.Top + b.Height() / 2 + 14;
  constexpr double kPi = 3.14159265358979323846;
  auto at = [&](double angle, int32_t r) {
    return TPoint{cx + int32_t(std::lround(r * std::sin(angle))),
                  cy + int32_t(std::lround(r * std::cos(angle)))};
  };
  canvas.Pen = {Selected ? clRed : clBlack, 1, psSolid};
  TPoint p = at(0.75 * kPi, 26);
  canvas.MoveTo(p.X, p.Y);
  for (int i = 1; i <= 20; ++i) {
    p = at(0.75 * kPi + i * kPi / 40, 26);
    canvas.LineTo(p.X, p.Y);
  }
  for (double angle : {0.75 * kPi, kPi, 1.25 * kPi}) {
    const TPoint a = at(angle, 26), e = at(angle, 31);
    canvas.MoveTo(a.X, a.Y);
    canvas.LineTo(e.X, e.Y);
  }
  canvas.Pen = {0x0000FF, 2, psSolid};
  const TPoint tip = at(0.9 * kPi, 28);
  canvas.MoveTo(cx, cy);
  canvas.LineTo(tip.X, tip.Y);
}

void TBTZeiger::SimStart() {
  TBTFront::SimStart();
  FPushed = kLowest;
  // At rest the needle shows 0 (the element holds it to the range), as a numeric display at
  // rest reads 0: a -5 .. 5 meter beside one must not claim -5 after a stop.
  if (FElement) FElement->SetMWert(0);
}

void TBTZeiger::Step() {
  if (!FElement) return;
  const double x = double(GetAnalogInput(InValue));
  if (x == FPushed || (std::isnan(x) && std::isnan(FPushed))) return;
  FElement->SetMWert(x);
  FPushed = x;
}

void RegisterMeterComponentClasses() {
  KAL_REGISTER_BAUTEIL(TBTZeiger);
}
