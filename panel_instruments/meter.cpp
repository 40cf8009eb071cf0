/*
 * Draws an analogue meter. TMeter, the panel element, holds the range, value and settings, clamps
 * them and copies them into a child tmesswerk widget that paints the dial, the ticks, four labels
 * and the needle. SetMWert maps a value to a target angle through AngleFor; with damping 0 the
 * needle jumps there, otherwise ServiceTimer moves CurrentAngle toward it tick by tick. Eight
 * layouts choose the pivot, the scale geometry and where the labels go. Streams and the dialog
 * apply values through the same setters, so the range must be set before the value, and the layout
 * before the size that follows from it.
 */
#include "panel_instruments/meter.h"

#include <QLocale>
#include <QPaintEvent>
#include <QResizeEvent>
#include <algorithm>
#include <cmath>
#include <limits>

#include "core/body_drawing.h"
#include "core/globals.h"
#include "core/language.h"
#include "core/property_dialog.h"
#include "core/routines.h"
#include "core/stream.h"
#include "panel/element_dialog.h"
#include "platform/clock.h"

namespace {

// Angles follow the default layout's sin/cos mapping, where π points straight up from the pivot;
// the left end of the scale lies 45° to the left of that at 1.25π and the right end 45° to the
// right at 0.75π, so a rising value lowers the angle.
constexpr double kPi = 3.14159265358979323846;
constexpr double kLeftEnd = 1.25 * kPi;
constexpr double kRightEnd = 0.75 * kPi;
constexpr double kSweep = kPi / 2;

// A pixel coordinate from a real one, toward zero; a value that is not a number or lies
// beyond the coordinate range is held at the range's edge instead of being converted.
int32_t Trunc(double v) {
  constexpr double kLimit = 1e6;
  // A value that is not a number gives 0; only finite values beyond ±1e6 are held at the edge.
  if (!(v > -kLimit)) return v != v ? 0 : int32_t(-kLimit);
  if (v > kLimit) return int32_t(kLimit);
  return int32_t(v);
}

int32_t RoundClamped(double v) { return RoundHalfEven(std::clamp(v, -1e6, 1e6)); }

void Line(TCanvas& canvas, TPoint a, TPoint b) {
  canvas.MoveTo(a.X, a.Y);
  canvas.LineTo(b.X, b.Y);
}

}  // namespace

// ---- TMeterLabel ----

namespace {
// Measures texts as the canvas would draw them.
TCanvas& MeasuringCanvas() {
  // One 1 by 1 image and its canvas serve every measurement; each call sets the font before
  // measuring.
  static QImage image(1, 1, QImage::Format_RGB32);
  static TCanvas canvas(&image);
  return canvas;
}
}  // namespace

int32_t TMeterLabel::Width() const {
  TCanvas& c = MeasuringCanvas();
  c.Font = Font;
  return c.TextWidth(Text);
}

int32_t TMeterLabel::Height() const {
  TCanvas& c = MeasuringCanvas();
  c.Font = Font;
  // An empty label is measured as a space, so it still gets a line's height in the layout.
  return c.TextHeight(Text.isEmpty() ? QStringLiteral(" ") : Text);
}

// ---- tmesswerk ----

tmesswerk::tmesswerk(TMeter& meter) : QWidget(&meter), FMeter(meter) {
  // Mouse input reaches the element, so its double-click opens the properties.
  setAttribute(Qt::WA_TransparentForMouseEvents);
  // Label order throughout: 0 unit, 1 left end value, 2 right end value, 3 caption.
  for (TMeterLabel& label : Labels) {
    label.Font.Name = QStringLiteral("Arial");
    label.Font.Style = fsBold;
  }
  // FDue is the time of the first inertia tick, and ServiceTimer counts from it.
  FDue = GetTickCount() + kTickMs;
}

// Side layouts 2 and 3 scale from the width, all others from the height.
int32_t tmesswerk::BaseRadius() const { return Layout == 2 || Layout == 3 ? width() : height(); }

TPoint tmesswerk::PivotPoint() const {
  const int32_t W = width(), H = height();
  switch (Layout) {
    case 2: return {(-W) / 2, H / 2};
    case 3: return {W + W / 2, H / 2};
    case 4: return {RoundClamped(W / 10.0), RoundClamped(H - 0.125 * H)};
    case 5: return {RoundClamped(W - W / 10.0), RoundClamped(H - 0.125 * H)};
    case 6: return {RoundClamped(W / 10.0), RoundClamped(0.125 * H)};
    case 7: return {RoundClamped(W - W / 10.0), RoundClamped(0.125 * H)};
    // Layouts 0 and 1 put the pivot below the widget: 150 by 90 gives (75, 135).
    default: return {W / 2, H + H / 2};
  }
}

TPoint tmesswerk::ScalePoint(double a, double angle) const {
  const TPoint P = PivotPoint();
  const int32_t W = width(), H = height();
  // f runs from 0.5 at the left end to -0.5 at the right end and places points on the straight
  // scales of layouts 1 to 3; c turns the quarter dials of layouts 4 to 7 by 45°.
  const double f = (angle - kPi) / kSweep, c = angle - kPi / 4;
  switch (Layout) {
    // Layout 1 is a straight scale: x goes from 0.1 W to 0.9 W, and y drops by 3 for each unit of
    // radius; with H 80, pivot y 120 and radius 90, y is 120 + 200 - 270 = 50.
    case 1: return {P.X - RoundClamped(f * 0.8 * W), P.Y + RoundClamped(2.5 * H) - RoundClamped(3 * a)};
    case 2: return {RoundClamped(3 * a) + P.X - RoundClamped(2.5 * W), P.Y - RoundClamped(0.8 * H * f)};
    case 3: return {P.X + RoundClamped(2.5 * W) - RoundClamped(3 * a), P.Y - RoundClamped(0.8 * H * f)};
    case 4: return {P.X + Trunc(0.6 * a * std::sin(c)), P.Y + Trunc(0.6 * a * std::cos(c))};
    case 5: return {P.X - Trunc(0.6 * a * std::sin(c)), P.Y + Trunc(0.6 * a * std::cos(c))};
    case 6: return {P.X + Trunc(0.6 * a * std::sin(c)), P.Y - Trunc(0.6 * a * std::cos(c))};
    case 7: return {P.X - Trunc(0.6 * a * std::sin(c)), P.Y - Trunc(0.6 * a * std::cos(c))};
    default: return {P.X + Trunc(a * std::sin(angle)), P.Y + Trunc(a * std::cos(angle))};
  }
}

TPoint tmesswerk::NeedleTip(double angle) const {
  const TPoint P = PivotPoint();
  const int32_t W = width(), H = height();
  const double f = (angle - kPi) / kSweep, c = angle - kPi / 4;
  const double L = RoundClamped(0.8 * H);
  switch (Layout) {
    case 1: return {P.X - RoundClamped(f * 0.8 * W), RoundClamped(H / 3.0)};
    case 2: return {RoundClamped(2.0 * W / 3), P.Y + RoundClamped(0.8 * H * f)};
    case 3: return {RoundClamped(W - 2.0 * W / 3), P.Y + RoundClamped(0.8 * H * f)};
    case 4: return {P.X - Trunc(L * std::cos(c)), P.Y - Trunc(L * std::sin(c))};
    case 5: return {P.X + Trunc(L * std::cos(c)), P.Y - Trunc(L * std::sin(c))};
    case 6: return {P.X + Trunc(L * std::sin(c)), P.Y - Trunc(L * std::cos(c))};
    case 7: return {P.X - Trunc(L * std::sin(c)), P.Y - Trunc(L * std::cos(c))};
    default: {
      // The default needle is H + H / 5.6 long: with H 90 that is about 106, so at angle π the tip
      // sits at y 135 - 106 = 29.
      const double a = H + H / 5.6;
      return {P.X + Trunc(a * std::sin(angle)), P.Y + Trunc(a * std::cos(angle))};
    }
  }
}

std::array<std::pair<TPoint, TPoint>, 2> tmesswerk::NeedleLines(TPoint tip) const {
  const TPoint P = PivotPoint();
  const int32_t W = width(), H = height();
  switch (Layout) {
    // Each needle is two one-pixel lines side by side; on the straight scales the needle starts at
    // the widget's edge instead of at the pivot.
    case 1: return {{{{tip.X, H - 1}, tip}, {{tip.X + 1, H - 1}, {tip.X + 1, tip.Y}}}};
    case 2: return {{{{1, tip.Y}, tip}, {{1, tip.Y + 1}, {tip.X, tip.Y + 1}}}};
    case 3: return {{{{W, tip.Y}, tip}, {{W, tip.Y + 1}, {tip.X, tip.Y + 1}}}};
    case 5:
    case 6: return {{{P, tip}, {{P.X + 1, P.Y - 1}, {tip.X + 1, tip.Y - 1}}}};
    case 4:
    case 7: return {{{P, tip}, {{P.X + 1, P.Y + 1}, {tip.X + 1, tip.Y + 1}}}};
    default: return {{{P, tip}, {{P.X + 1, P.Y}, {tip.X + 1, tip.Y}}}};
  }
}

double tmesswerk::TickAngle(int32_t k) const {
  // k runs from 1 to Divisions + 1, so t goes from 0 to 1; with 10 divisions, k 6 gives t 0.5,
  // which is π on a linear scale.
  const double t = double(k - 1) / std::max<int32_t>(Divisions, 1);
  // log10(9 t + 1) also goes from 0 to 1; at t 0.5 it is about 0.74 of the sweep.
  const double logShare = std::log10(9 * t + 1) * kSweep;
  // In layouts 2 to 5 the log spacing starts from the other end of the scale.
  const bool mirrored = Layout >= 2 && Layout <= 5;
  switch (ScaleKind) {
    case 1: return mirrored ? kRightEnd + logShare : kLeftEnd - logShare;
    case 2: return mirrored ? kLeftEnd - logShare : kRightEnd + logShare;
    default: return kLeftEnd - kSweep * t;
  }
}

bool tmesswerk::IsMajorTick(int32_t k) const {
  if (MajorStart <= 0) return false;
  if (k == MajorStart) return true;
  // MajorStart 1 and MajorStep 5 mark ticks 1, 6, 11 and so on; a MajorStart of 0 or less marks
  // none, and a step of 0 or less marks only the start tick.
  return k > MajorStart && MajorStep > 0 && (k - MajorStart) % MajorStep == 0;
}

TRect tmesswerk::NeedleBounds(TPoint tip) const {
  TRect r{tip.X, tip.Y, tip.X, tip.Y};
  for (const auto& [a, b] : NeedleLines(tip))
    for (TPoint p : {a, b}) {
      r.Left = std::min(r.Left, p.X);
      r.Top = std::min(r.Top, p.Y);
      r.Right = std::max(r.Right, p.X);
      r.Bottom = std::max(r.Bottom, p.Y);
    }
  // The box around both lines grows by 1 at the top left and by 2 at the bottom right to take in
  // the second, offset line.
  return {r.Left - 1, r.Top - 1, r.Right + 2, r.Bottom + 2};
}

void tmesswerk::DrawNeedle(TPoint tip) {
  if (FNeedleDrawn && tip == FLastTip) return;
  // Only the band of the old and the new needle is painted again.
  if (FMeter.Shown()) {
    if (FNeedleDrawn) {
      const TRect old = NeedleBounds(FLastTip);
      update(old.Left, old.Top, old.Width(), old.Height());
    }
    const TRect now = NeedleBounds(tip);
    update(now.Left, now.Top, now.Width(), now.Height());
  }
  // The tip is recorded even while hidden; paintEvent works it out again anyway.
  FLastTip = tip;
  FNeedleDrawn = true;
}

void tmesswerk::InertiaTicks(uint32_t ticks) {
  const double D = Damping;
  // Damping 0 or less means no inertia: SetMWert then draws the needle straight away.
  if (D <= 0) return;
  for (uint32_t t = 0; t < ticks; ++t) {
    const double d = TargetAngle - CurrentAngle;
    for (int i = 0; i < 5; ++i) {
      if (std::fabs(d) < 0.6) {
        // Each tick measures the distance once and then takes five steps of d / D / 6, twice that
        // within 0.6 of the target; with D 20, a d of 1.0 moves about 0.042 a tick and a d of 0.3
        // about 0.025.
        CurrentAngle += d / (D / 2) / 6;
        CurrentAngle = std::clamp(CurrentAngle, kRightEnd, kLeftEnd);
      } else {
        CurrentAngle = std::clamp(CurrentAngle, kRightEnd, kLeftEnd);
        CurrentAngle += d / D / 6;
      }
    }
  }
  // The picture shows the last position only, so the steps between need no drawing.
  DrawNeedle(NeedleTip(CurrentAngle));
}

void tmesswerk::ServiceTimer() {
  // After 100 s off screen the slowest needle has long come to rest.
  constexpr uint32_t kMostTicks = 2000;
  // The tick count that IntervalsEnded reports for FDue and kTickMs runs in one batch, capped at
  // 2000.
  if (const uint32_t ended = TFP_Element::IntervalsEnded(FDue, kTickMs))
    InertiaTicks(std::min(ended, kMostTicks));
}

void tmesswerk::LayoutLabels() {
  const int32_t W = width(), H = height();
  TMeterLabel &unit = Labels[0], &left = Labels[1], &right = Labels[2], &caption = Labels[3];
  // Font heights are stored negative and at least 1 in size; they are set before centring, because
  // Width measures with the label's font.
  auto height = [](TMeterLabel& l, int32_t h) { l.Font.Height = -std::max(h, 1); };
  auto centre = [W](TMeterLabel& l) { l.Left = W / 2 - l.Width() / 2; };
  switch (Layout) {
    case 0:
      // Layout 0 with H 90: unit 15 high at top 54, end values 9 high at top 77, caption 10 high
      // at top 10.
      height(unit, H / 6), height(left, H / 10), height(right, H / 10), height(caption, H / 9);
      unit.Top = 12 * H / 20, centre(unit);
      left.Top = right.Top = 12 * H / 14;
      left.Left = W / 13;
      right.Left = W - W / 13 - right.Width();
      caption.Top = H / 9, centre(caption);
      break;
    case 1:
      height(unit, H / 6), height(left, RoundClamped(H / 8.0)), height(right, RoundClamped(H / 8.0));
      height(caption, RoundClamped(H / 8.0));
      unit.Top = RoundClamped(16.0 * H / 20), centre(unit);
      left.Top = right.Top = caption.Top = RoundClamped(H / 20.0);
      left.Left = W / 13;
      right.Left = W - W / 13 - right.Width();
      centre(caption);
      break;
    case 2:
    case 3: {
      const int32_t h = RoundClamped(H / 30.0 + 4);
      height(unit, H / 30 + 4), height(left, h), height(right, h), height(caption, h);
      unit.Top = H / 2 - unit.Height() / 2, unit.Left = RoundClamped(0.8 * W);
      left.Top = H - left.Height(), left.Left = RoundClamped(W / 4.0);
      right.Top = 0, right.Left = RoundClamped(W / 4.0);
      caption.Top = H / 2 - caption.Height() / 2, caption.Left = RoundClamped(W / 20.0);
      break;
    }
    default: {
      // Layouts 4 to 7: the lower quarter dials 4 and 5 have the pivot at the bottom, and 4 and 6
      // have it on the left.
      const bool lower = Layout == 4 || Layout == 5;
      const bool pivotLeft = Layout == 4 || Layout == 6;
      height(unit, H / 6), height(left, H / 12), height(right, H / 12), height(caption, H / 9);
      unit.Top = RoundClamped((lower ? 2.0 * H / 3 : H / 3.0) - unit.Height() / 2.0);
      unit.Left = RoundClamped((pivotLeft ? W / 3.0 : 2.0 * W / 3) - unit.Width() / 2.0);
      const int32_t m = lower ? 2 : 3;  // margin from the right edge
      // The left value sits at the needle's left end, the right value at its other end.
      left.Top = H - left.Height();
      right.Top = 2;
      const bool leftValueRight = Layout == 4 || Layout == 7;
      left.Left = leftValueRight ? W - left.Width() - m : 2;
      right.Left = leftValueRight ? 2 : W - right.Width() - m;
      caption.Top = lower ? 2 : H - caption.Height();
      caption.Left = pivotLeft ? W - caption.Width() - m : 2;
      break;
    }
  }
}

void tmesswerk::resizeEvent(QResizeEvent* event) {
  // Label positions depend on the size, so they are laid out again on every resize.
  LayoutLabels();
  QWidget::resizeEvent(event);
}

void tmesswerk::DrawScale(TCanvas& canvas) {
  // Scale kind 3 draws no scale at all, ticks and arcs included.
  if (ScaleKind == 3) return;
  const int32_t R0 = BaseRadius();
  // The scale arc lies an eighth beyond the base radius: with R0 90, b is 101, long ticks are 12
  // and short ticks 7.
  const int32_t b = R0 + R0 / 8;
  canvas.Pen = {ScaleColour, 1, psSolid};
  auto arc = [&](double radius, int steps) {
    const TPoint start = ScalePoint(radius, kRightEnd);
    canvas.MoveTo(start.X, start.Y);
    for (int i = 1; i <= steps; ++i) {
      const TPoint p = ScalePoint(radius, kRightEnd + i * kSweep / steps);
      canvas.LineTo(p.X, p.Y);
    }
  };
  arc(b, 100);
  canvas.Pen = {MirrorColour, 2, psSolid};
  // The mirror arc, two pixels wide, lies inside the scale by R0 / 25 on straight scales and by R0
  // / 10 on the others.
  arc(b - ((Layout >= 1 && Layout <= 3) ? R0 / 25 : R0 / 10), 50);
  canvas.Pen = {ScaleColour, 1, psSolid};
  const int32_t longTick = R0 / 7, shortTick = R0 / 12;
  // This tick marks the left end for any scale kind; with scale kind 1 in layouts 2 to 5, or kind
  // 2 in the others, tick 1 lies at the right end, so both ends get a tick.
  Line(canvas, ScalePoint(b, kLeftEnd),
       ScalePoint(b + (MajorStart == 1 ? longTick : shortTick), kLeftEnd));
  const int32_t n = std::max<int32_t>(Divisions, 1);
  for (int32_t k = 1; k <= n + 1; ++k) {
    const double angle = TickAngle(k);
    Line(canvas, ScalePoint(b, angle),
         ScalePoint(b + (IsMajorTick(k) ? longTick : shortTick), angle));
  }
}

void tmesswerk::PaintNeedle(TCanvas& canvas, TPoint tip) {
  // Over the plain dial the needle shows in its own colour.
  canvas.Pen = {NeedleColour, 1, psSolid};
  for (const auto& [a, b] : NeedleLines(tip)) Line(canvas, a, b);
}

void tmesswerk::paintEvent(QPaintEvent* event) {
  TCanvas canvas(this);
  const QRect clip = event->rect();
  // QRect's right and bottom are inclusive, hence the + 1 for the canvas rectangle.
  canvas.SetClipRect({clip.left(), clip.top(), clip.right() + 1, clip.bottom() + 1});
  const TRect all{0, 0, width(), height()};
  // The dial lets the panel show through like the element does.
  if (!FMeter.GetBisteTransparent() && !FMeter.HintergrundVonFrontplatte) {
    const TColor bg = ColorToRGB(Background);
    GradientRect(canvas, all, bg, true, true, ScaleColor(bg, 1.08));
  }
  DrawScale(canvas);
  canvas.Brush.Style = bsClear;
  auto text = [&](const TMeterLabel& label, const QString& s) {
    canvas.Font = label.Font;
    canvas.Font.Color = ScaleColour;
    canvas.TextOut(label.Left, label.Top, s);
  };
  // Layouts 2 and 3 draw only the two end values, each followed by the unit; the unit and caption
  // labels are not drawn there.
  if (Layout == 2 || Layout == 3) {
    text(Labels[1], Labels[1].Text + u' ' + Labels[0].Text);
    text(Labels[2], Labels[2].Text + u' ' + Labels[0].Text);
  } else {
    for (const TMeterLabel& label : Labels) text(label, label.Text);
  }
  canvas.Brush.Style = bsSolid;
  // The needle is drawn at the damped angle when damping is on and at the target otherwise, and
  // the drawn tip is recorded for DrawNeedle's next comparison.
  FLastTip = NeedleTip(Damping != 0 ? CurrentAngle : TargetAngle);
  FNeedleDrawn = true;
  PaintNeedle(canvas, FLastTip);
}

// ---- TMeter ----

TMeter::TMeter() = default;
TMeter::~TMeter() = default;

void TMeter::Create() {
  TFP_Element::Create();
  MEinheit = QStringLiteral("mA");
  // The movement must exist before the setters below, which write into it.
  Movement = new tmesswerk(*this);
  TakeDisplayTicks();
  SetBevelInner(bvLowered);
  SetBevelOuter(bvRaised);
  SetBevelWidth(1);
  SetBorderWidth(0);
  SetHintergrundFarbe(0xFFFFFF);
  setMinimumSize(20, 20);
  SetDefaultHint({"Zeigerinstrument", "Meter", "Vumètre"});
  Movement->Labels[3].Text = QStringLiteral("Instrument");
  // 160 wide, as high as the dial's ratio asks inside the frame: the size reads back the same.
  SetBounds(Left(), Top(), 160, HeightFor(160, AspectRatio()));
  AlignMovement();
  // Labels are laid out once the movement has its size, and SetMWert places the needle for the
  // range.
  UpdateLabels();
  SetMWert(MWert);
}

void TMeter::AlignMovement() {
  const int32_t f = FrameWidth();
  Movement->setGeometry(f, f, std::max(width() - 2 * f, 0), std::max(height() - 2 * f, 0));
}

void TMeter::resizeEvent(QResizeEvent* event) {
  if (Movement) AlignMovement();
  TFP_Element::resizeEvent(event);
}

void TMeter::SetHintergrundFarbe(TColor value) {
  TFP_Element::SetHintergrundFarbe(value);
  // Movement is null until Create has made it, so an earlier call sets only the element's colour.
  if (!Movement) return;
  if (Movement->Background != value) {
    Movement->Background = value;
    Movement->update();
  }
}

Extended TMeter::AspectRatio() const {
  // Layout 0 asks for 5:3 and layouts 4 to 7 for 1:1; the straight layouts 1 to 3 return -1, which
  // ReadFromStream treats as no ratio.
  const int32_t layout = Movement ? Movement->Layout : 0;
  if (layout == 0) return 5.0L / 3.0L;
  if (layout <= 3) return -1.0L;
  return 1.0L;
}

double TMeter::InRange(double x) const {
  if (x != x) return MLinks;  // a value that is not a number shows the left end
  // min and max rather than std::clamp: its reference result costs a trip through memory.
  return MLinks < MRechts ? std::max(MLinks, std::min(x, MRechts))
                          : std::max(MRechts, std::min(x, MLinks));
}

double TMeter::AngleFor(double x) const {
  x = InRange(x);
  double angle = kLeftEnd;
  if (MLinks < MRechts) {
    const double s = MRechts - MLinks;
    switch (Characteristic) {
      // With range 0 to 10, x 2.5 gives 1.125π on the linear scale, while x 5 on log up gives
      // 1.25π minus about 0.74 of the sweep.
      case 1: angle = kLeftEnd - std::log10((x - MLinks) * 9 / s + 1) * kSweep; break;
      case 2: angle = kRightEnd + std::log10((MRechts - x) * 9 / s + 1) * kSweep; break;
      default: angle = kLeftEnd - (x - MLinks) * kSweep / s; break;
    }
  } else {
    // A reversed range, MLinks above MRechts, is always linear: MLinks maps to the left end and
    // MRechts to the right end.
    angle = kRightEnd + (x - MRechts) / (MLinks - MRechts) * kSweep;
  }
  // A range with an infinite end gives no angle; the needle then rests at the left end.
  return std::isfinite(angle) ? angle : kLeftEnd;
}

void TMeter::SetMWert(double value) {
  // A span under 1e-6 stores the value, with a NaN stored as MLinks, and leaves the target angle
  // where it was.
  if (std::fabs(MRechts - MLinks) < 1e-6) {
    MWert = value != value ? MLinks : value;
    return;
  }
  MWert = InRange(value);
  Movement->TargetAngle = AngleFor(MWert);
  // With damping the timer moves the needle; without it the needle is drawn at once.
  if (Movement->Damping == 0) Movement->DrawNeedle(Movement->NeedleTip(Movement->TargetAngle));
}

void TMeter::SetMLinks(double value) { SetRange(value, MRechts); }

void TMeter::SetMRechts(double value) { SetRange(MLinks, value); }

// Ends closer than 1e-16 are refused; the dialog's range row uses the same test.
bool TMeter::UsableRange(double left, double right) { return std::fabs(left - right) >= 1e-16; }

void TMeter::SetRange(double left, double right) {
  if (!UsableRange(left, right)) return;
  MLinks = left;
  MRechts = right;
  UpdateLabels();
  // The value is clamped into the new range, and the end labels are rebuilt before both widgets
  // repaint.
  SetMWert(MWert);
  update();
  Movement->update();
}

void TMeter::SetMEinheit(const QString& value) {
  // 255 characters is also the limit of the unit's short string in the stream.
  MEinheit = value.left(255);
  UpdateLabels();
  Movement->update();
}

void TMeter::SetCaption(const QString& value) {
  Caption = value;
  Movement->Labels[3].Text = value;
  Movement->LayoutLabels();
  Movement->update();
}

void TMeter::SetMSkalenteile(int32_t value) {
  // At least one division: the tick angles divide by their count.
  MSkalenteile = std::clamp(value, 1, 100);
  Movement->Divisions = int16_t(MSkalenteile);
  Movement->update();
}

void TMeter::SetMGrossStart(int32_t value) {
  // A negative start turns major ticks off; see IsMajorTick.
  MGrossStart = std::clamp(value, -100, 100);
  Movement->MajorStart = int16_t(MGrossStart);
  Movement->update();
}

void TMeter::SetMGrossSchritt(int32_t value) {
  MGrossSchritt = std::clamp(value, -100, 100);
  Movement->MajorStep = int16_t(MGrossSchritt);
  Movement->update();
}

void TMeter::SetMTraegheit(int32_t value) {
  // A negative damping (possible only in a hand-made record) would drive the needle away.
  MTraegheit = std::clamp(value, 0, 100);
  Movement->Damping = int16_t(MTraegheit);
  SetMWert(MWert);
}

void TMeter::SetFarbStil(TFarbStil value) {
  FarbStil = value;
  // The style sets background, scale and needle colours but not the mirror colour, and repaints
  // nothing itself.
  switch (value) {
    case TFarbStil::schwarz:
      Movement->Background = 0x000000, Movement->ScaleColour = 0xFFFFFF;
      Movement->NeedleColour = 0x808000;
      break;
    case TFarbStil::gelb:
      Movement->Background = clInfoBk, Movement->ScaleColour = 0x808000;
      Movement->NeedleColour = 0x0000FF;
      break;
    default:
      Movement->Background = 0xFFFFFF, Movement->ScaleColour = 0x000000;
      Movement->NeedleColour = 0x0000FF;
      break;
  }
}

void TMeter::SetCharacteristic(int32_t value) {
  Characteristic = std::clamp(value, 0, 2);
  SetMWert(MWert);
}

void TMeter::SetLayout(int32_t value) {
  // The size is not adjusted here; Settle fits it to the new layout's ratio.
  Movement->Layout = std::clamp(value, 0, 7);
  Movement->LayoutLabels();
  Movement->update();
}

void TMeter::UpdateLabels() {
  // General format with the system's decimal separator.
  auto number = [](double v) {
    return QString::number(v, 'g', 15).replace(u'.', QLocale::system().decimalPoint());
  };
  Movement->Labels[0].Text = MEinheit;
  Movement->Labels[1].Text = number(MLinks);
  Movement->Labels[2].Text = number(MRechts);
  Movement->Labels[3].Text = Caption;
  Movement->LayoutLabels();
}

int32_t TMeter::HeightFor(int32_t w, Extended r) const {
  const int32_t f = FrameWidth();
  // The inside width divided by the ratio, plus the frame: width 160, frame 2 and ratio 5:3 give
  // 94 + 4 = 98.
  return RoundHalfEven((w - 2 * f) / r) + 2 * f;
}

void TMeter::Settle() {
  const Extended r = AspectRatio();
  if (!KeepsAspectRatio()) {
    const int32_t f = FrameWidth();
    const int32_t w = width() - 2 * f, h = height() - 2 * f;
    // When KeepsAspectRatio is false, the inside is fitted to the ratio: an inside of 200 by 90 at
    // 5:3 is wider than 150, so the width shrinks to 150 plus the frame; a narrower inside sets
    // the height from the width.
    if (w > RoundHalfEven(r * h))
      SetBounds(Left(), Top(), RoundHalfEven(r * h) + 2 * f, height());
    else
      SetBounds(Left(), Top(), width(), HeightFor(width(), r));
  }
  AlignMovement();
  UpdateLabels();
  SetMWert(MWert);
  update();
  Movement->update();
}

void TMeter::WriteToStream(TStream& stream, TWriter& writer) {
  TFP_Element::WriteToStream(stream, writer);
  // Field order: range, unit (255), caption (20), damping, divisions, major start, major step,
  // colour style, width, four colours, height, layout, characteristic, scale kind; ReadFromStream
  // reads the same.
  WriteRawDouble(writer, MLinks);
  WriteRawDouble(writer, MRechts);
  WriteRawShortString(writer, MEinheit, 255);
  WriteRawShortString(writer, Caption, 20);
  for (int32_t v : {MTraegheit, MSkalenteile, MGrossStart, MGrossSchritt})
    WriteRawInt16(writer, int16_t(v));
  WriteRawUInt8(writer, uint8_t(FarbStil));
  WriteRawInt16(writer, int16_t(width()));
  for (TColor c : {Movement->ScaleColour, Movement->NeedleColour, Movement->MirrorColour,
                   Movement->Background})
    WriteRawInt32(writer, int32_t(c));
  writer.WriteInteger(height());
  writer.WriteInteger(Movement->Layout);
  writer.WriteInteger(Characteristic);
  writer.WriteInteger(Movement->ScaleKind);
}

void TMeter::ReadFromStream(TStream& stream, TReader& reader, uint8_t version) {
  TFP_Element::ReadFromStream(stream, reader, version);
  const double left = ReadRawDouble(reader);
  const double right = ReadRawDouble(reader);
  const QString unit = ReadRawShortString(reader, 255);
  const QString caption = ReadRawShortString(reader, 20);
  const int32_t damping = ReadRawInt16(reader), divisions = ReadRawInt16(reader),
                start = ReadRawInt16(reader), step = ReadRawInt16(reader);
  const uint8_t style = ReadRawUInt8(reader);
  // The style, and for version 3 and later the layout, characteristic and scale kind, are checked
  // before anything is applied.
  if (style > uint8_t(TFarbStil::gelb)) throw EReadError();
  // The width is read unsigned, so widths up to 65535 come back intact.
  const int32_t w = uint16_t(ReadRawInt16(reader));
  std::array<TColor, 4> colours{};
  int32_t h = height(), layout = Movement->Layout, characteristic = Characteristic,
          scaleKind = Movement->ScaleKind;
  // Records before version 3 end after the width; their colours, layout, characteristic and height
  // keep the current values.
  if (version >= 3) {
    for (TColor& c : colours) c = TColor(ReadRawInt32(reader));
    h = reader.ReadInteger();
    layout = reader.ReadInteger();
    characteristic = reader.ReadInteger();
    scaleKind = reader.ReadInteger();
    if (layout < 0 || layout > 7 || characteristic < 0 || characteristic > 2 || scaleKind < 0 ||
        scaleKind > 3)
      throw EReadError();
  }
  // The range comes first, so the later SetMWert calls clamp and place the value within it.
  SetRange(left, right);
  SetMEinheit(unit);
  SetCaption(caption);
  SetMTraegheit(damping);
  SetMSkalenteile(divisions);
  SetMGrossSchritt(step);
  SetMGrossStart(start);
  // The colour style sets its preset colours, which version 3 records then replace with the stored
  // ones.
  SetFarbStil(TFarbStil(style));
  if (version >= 3) {
    Movement->ScaleColour = colours[0];
    Movement->NeedleColour = colours[1];
    Movement->MirrorColour = colours[2];
    Movement->Background = colours[3];
    Movement->Layout = layout;
    Characteristic = characteristic;
    Movement->ScaleKind = scaleKind;
  }
  // Layouts with a positive ratio take their height from the width: width 160 at 5:3 with frame 2
  // gives 98; the straight layouts keep the stored height.
  if (const Extended r = AspectRatio(); r > 0) h = HeightFor(w, r);
  SetBounds(Left(), Top(), w, h);
  AlignMovement();
  UpdateLabels();
  SetMWert(MWert);
  Movement->update();
}

int32_t TMeter::EditProperties() {
  TElementDialog dlg(*this, 18055);
  TPropScrollbox& p = dlg.Props();
  TColor scale = Movement->ScaleColour, needle = Movement->NeedleColour,
         mirror = Movement->MirrorColour, background = Movement->Background;
  p.AddCaptionProp(Translate(QStringLiteral("Farbe")));
  p.AddColorProp(Translate(QStringLiteral("Skale")), scale);
  p.AddColorProp(Translate(QStringLiteral("Zeiger")), needle);
  p.AddColorProp(Translate(QStringLiteral("Spiegel")), mirror);
  // The background row is offered only when the meter paints its own background.
  if (!GetBisteTransparent() && !HintergrundVonFrontplatte)
    p.AddColorProp(Translate(QStringLiteral("Hintergrund")), background);
  p.AddCaptionProp(Translate(QStringLiteral("Messwerk")));
  const TNumberLimits range = TNumberLimits::Of(TNumberLimits::TStored::Double);
  double from = MLinks, to = MRechts;
  QString unit = MEinheit;
  // The dialog gets the same usable-range test that SetRange applies.
  p.AddValueRangeProp(Translate(QStringLiteral("Bereich")), from, to, range, u'.')->Usable =
      [](Extended left, Extended right) { return UsableRange(double(left), double(right)); };
  p.AddEditProp(Translate(QStringLiteral("Einheit")), unit, 64, 255);
  const QString log = Translate(QStringLiteral("Logarithmisch")) + u' ';
  const QStringList characteristics{Translate(QStringLiteral("Linear")),
                                    log + Translate(QStringLiteral("Auf")),
                                    log + Translate(QStringLiteral("Ab"))};
  int32_t characteristic = Characteristic, damping = MTraegheit, layout = Movement->Layout;
  p.AddComboProp(Translate(QStringLiteral("Charakteristik")), characteristic, 120,
                 characteristics);
  // Up to the damping the meter takes (100): a narrower row would cut the default of 20.
  p.AddSpinProp(Translate(QStringLiteral("Trägheit")), damping, 64, 100, 0);
  QList<QPixmap> pictures;
  QStringList names;
  // One picture per layout, in layout order; the names stay empty.
  for (int32_t i = 0; i < 8; ++i) {
    pictures << QPixmap::fromImage(MeterLayoutPicture(i));
    names << QString();
  }
  p.AddImageComboProp(Translate(QStringLiteral("Typ")), layout, pictures, 50, names);
  p.AddCaptionProp(Translate(QStringLiteral("Skale")));
  int32_t scaleKind = Movement->ScaleKind, divisions = MSkalenteile, step = MGrossSchritt,
          start = MGrossStart;
  // The scale kinds are the three characteristics plus a fourth, index 3, that draws no scale.
  p.AddComboProp(Translate(QStringLiteral("Skale")), scaleKind, 120,
                 characteristics + QStringList{Translate(QStringLiteral("Keine"))});
  p.AddSpinProp(Translate(QStringLiteral("Teilungen")), divisions, 64, 100, 1);
  p.AddSpinProp(Translate(QStringLiteral("Abstand")), step, 64, 100, 1);
  p.AddSpinProp(Translate(QStringLiteral("Start")), start, 64, 100, 1);
  dlg.AddOptions();
  const int32_t result = dlg.Run();
  // A cancelled dialog changes nothing.
  if (!dlg.Accepted()) return result;
  Movement->ScaleColour = scale;
  Movement->NeedleColour = needle;
  Movement->MirrorColour = mirror;
  if (!GetBisteTransparent() && !HintergrundVonFrontplatte) SetHintergrundFarbe(background);
  SetMSkalenteile(divisions);
  SetMGrossSchritt(step);
  SetMGrossStart(start);
  // Scale kind, layout and characteristic are set before SetRange, so its SetMWert uses the new
  // characteristic, and Settle comes last to fit the size, labels and needle to the new layout.
  Movement->ScaleKind = std::clamp(scaleKind, 0, 3);
  Movement->Layout = std::clamp(layout, 0, 7);
  Characteristic = std::clamp(characteristic, 0, 2);
  SetRange(from, to);
  SetMEinheit(unit);
  SetMTraegheit(damping);
  Settle();
  return result;
}

QImage MeterLayoutPicture(int32_t layout) {
  // The picture resources are registered once, on the first call.
  static const bool loaded = [] {
    Q_INIT_RESOURCE(meter_pictures);
    return true;
  }();
  (void)loaded;
  // The picture is picked from the resources by layout number.
  return QImage(QStringLiteral(":/meters/METER%1.png").arg(layout));
}

void RegisterMeterClasses() { RegisterElementClass<TMeter>(QStringLiteral("TMeter")); }
