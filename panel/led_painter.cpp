/*
 * Implements TIAgaloLED. Most setters store a value and then call either ShapeChanged, which
 * refits the control's size and rebuilds its outlines, or ColourChanged, which only marks the
 * cached pictures stale. BuildOutlines makes four nested outlines from the unrotated body, each
 * grown from the one before, then rotates them about the control's centre, rounds them and masks
 * the control to the outermost. The lit and unlit pictures are drawn together on the first paint
 * after a change: a grained, shaded body, a gap ring, then bevels whose bands are split into light
 * and dark by edge direction. The glow is a separate sibling widget that SyncHalo rebuilds after
 * changes of state, size, position or visibility.
 */
#include "panel/led_painter.h"

#include <QEvent>
#include <QPainter>
#include <QRandomGenerator>
#include <QResizeEvent>
#include <algorithm>
#include <cmath>
#include <numbers>
#include <random>

#include "panel/property_store.h"
#include "platform/canvas.h"
#include "platform/colors.h"

namespace {

constexpr double Pi = std::numbers::pi;

// std::rint rounds halves to the even neighbour under the default rounding mode: 2.5 gives 2 and
// 127.5 gives 128.
int32_t RoundInt(double v) { return int32_t(std::rint(v)); }

uint8_t Clamp255(int32_t v) { return uint8_t(std::clamp(v, 0, 255)); }

// Each channel is clamped on its own, so 0xF08020 lightened by 32 gives 0xFFA040 and the hue
// shifts near the limits.
TColor ShiftColor(TColor color, int32_t delta) {
  const TColor c = ColorToRGB(color);
  return RGB(Clamp255(GetRValue(c) + delta), Clamp255(GetGValue(c) + delta),
             Clamp255(GetBValue(c) + delta));
}

QImage ShiftBitmap(const QImage& picture, int32_t delta) {
  // Converting to RGB32 first makes every pixel one QRgb, so the scan lines can be walked as
  // arrays; any alpha is dropped.
  QImage out = picture.convertToFormat(QImage::Format_RGB32);
  for (int y = 0; y < out.height(); ++y) {
    auto* line = reinterpret_cast<QRgb*>(out.scanLine(y));
    for (int x = 0; x < out.width(); ++x)
      line[x] = qRgb(Clamp255(qRed(line[x]) + delta), Clamp255(qGreen(line[x]) + delta),
                     Clamp255(qBlue(line[x]) + delta));
  }
  return out;
}

// Covers the whole picture with `substance`, tiled from (0, 0) or stretched.
void CoverWith(TCanvas& canvas, const QImage& substance, TIAglSubstanceMode mode, int32_t w,
               int32_t h) {
  // Callers pass only non-null substances, so each tile step below is at least one pixel.
  if (mode == iasmStretch) {
    canvas.StretchDraw({0, 0, w, h}, substance);
    return;
  }
  // Tiles start at (0, 0); the last row and column may run past w and h and are clipped to the
  // image.
  for (int32_t y = 0; y < h; y += substance.height())
    for (int32_t x = 0; x < w; x += substance.width()) canvas.Draw(x, y, substance);
}

// The band between edge i of outline a and the same edge of b, wrapping the last edge to the
// first; both outlines need the same point count, which Grown keeps.
QRegion Quad(const QPolygon& a, const QPolygon& b, int i) {
  const int j = (i + 1) % int(a.size());
  return QRegion(QPolygon({a[i], b[i], b[j], a[j]}), Qt::WindingFill);
}

// The additive glow over whatever lies beneath it, the LED included.
class THalo : public QWidget {
 public:
  // It takes neither mouse input nor focus, so clicks on the glow reach the widgets beneath it.
  explicit THalo(QWidget* parent) : QWidget(parent) {
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setFocusPolicy(Qt::NoFocus);
  }
  QImage Glow;

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter p(this);
    p.setCompositionMode(QPainter::CompositionMode_Plus);  // adds, saturating at 255
    p.drawImage(0, 0, Glow);
  }
};

}  // namespace

TColor LighterColor(TColor color) { return ShiftColor(color, 32); }
TColor DarkerColor(TColor color) { return ShiftColor(color, -32); }
QImage LightenBitmap(const QImage& picture) { return ShiftBitmap(picture, 64); }
QImage DarkenBitmap(const QImage& picture) { return ShiftBitmap(picture, -64); }

TIAgaloLED::TIAgaloLED(QWidget* parent) : QWidget(parent) {
  setAttribute(Qt::WA_OpaquePaintEvent);
  // The size follows the default body at once, so the pictures match the control.
  FitWindowSize();
}

// The halo is a child of the LED's parent, not of the LED, so it would outlive it; the QPointer is
// null if Qt already deleted it.
TIAgaloLED::~TIAgaloLED() { delete FHalo.data(); }

// --- property writes ---

void TIAgaloLED::ShapeChanged() {
  // FitWindowSize also rebuilds the outlines and mask; the halo follows because the geometry may
  // have changed.
  FitWindowSize();
  FStatesStale = true;
  update();
  SyncHalo();
}

void TIAgaloLED::ColourChanged() {
  FStatesStale = true;
  update();
}

bool TIAgaloLED::AtRightAngle() const {
  // True at 0, 90, 180 and -90 degrees, with a small tolerance for the rounding of sin and cos.
  const double theta = FAngle * Pi / 1800;
  return std::fabs(std::sin(theta)) < 1e-4 || std::fabs(std::cos(theta)) < 1e-4;
}

// Turns an outside size into a body size. Upright, the width feeds the LED width; at ±90 degrees
// they swap: frame 2, angle 900, w 30, h 50 gives FLedWidth 46 and FLedHeight 26, and ShapeChanged
// then computes a control of 30 × 50 again.
void TIAgaloLED::FollowClientSize(int32_t w, int32_t h) {
  if (!AtRightAngle()) {
    resize(FWidth, FHeight);  // any other angle keeps the computed size
    return;
  }
  const int32_t t = FrameThickness();
  const bool upright = std::fabs(std::sin(FAngle * Pi / 1800)) < 1e-4;
  FLedWidth = std::max(0, (upright ? w : h) - 2 * t);
  FLedHeight = std::max(0, (upright ? h : w) - 2 * t);
  ShapeChanged();
}

void TIAgaloLED::SetHeight(int32_t value) {
  // At other angles the value is dropped, since the size there follows from body size and angle
  // alone.
  if (value != FHeight && AtRightAngle()) FollowClientSize(FWidth, value);
}

void TIAgaloLED::SetWidth(int32_t value) {
  if (value != FWidth && AtRightAngle()) FollowClientSize(value, FHeight);
}

void TIAgaloLED::SetLedClass(TIALedClass value) {
  if (Store(FLedClass, value)) ShapeChanged();
}

// 2000 becomes -1600 and -1800 becomes 1800, so each direction has one stored value.
void TIAgaloLED::SetAngle(int32_t value) {
  while (value > 1800) value -= 3600;
  while (value < -1799) value += 3600;
  if (Store(FAngle, value)) ShapeChanged();
}

void TIAgaloLED::SetBorderColor(TColor value) {
  if (Store(FBorderColor, value)) ColourChanged();
}

void TIAgaloLED::SetGap(int32_t value) {
  if (Store(FGap, value, value >= 0)) ShapeChanged();
}

void TIAgaloLED::SetInnerBorderDepth(int32_t value) {
  if (Store(FInnerBorderDepth, value, value >= 0)) ShapeChanged();
}

void TIAgaloLED::SetInnerBorderStyle(TIABorderLedStyle value) {
  if (Store(FInnerBorderStyle, value)) ShapeChanged();
}

void TIAgaloLED::SetGapColor(TColor value) {
  if (Store(FGapColor, value)) ColourChanged();
}

void TIAgaloLED::SetLedPlasticColor(TColor value) {
  if (!Store(FLedPlasticColor, value)) return;
  ColourChanged();
  SyncHalo();  // the glow takes the plastic's colour
}

void TIAgaloLED::SetLedPlasticDepth(int32_t value) {
  if (Store(FLedPlasticDepth, value, value >= 1 && value <= 10)) ColourChanged();
}

void TIAgaloLED::SetOuterBorderDepth(int32_t value) {
  if (Store(FOuterBorderDepth, value, value >= 0)) ShapeChanged();
}

void TIAgaloLED::SetOuterBorderStyle(TIABorderLedStyle value) {
  if (Store(FOuterBorderStyle, value)) ShapeChanged();
}

void TIAgaloLED::SetLedOn(bool value) {
  // Both pictures are finished: switching only selects the other one.
  if (!Store(FLedOn, value)) return;
  update();
  SyncHalo();
}

void TIAgaloLED::SetLedHeight(int32_t value) {
  if (Store(FLedHeight, value, value >= 0)) ShapeChanged();
}

void TIAgaloLED::SetLedWidth(int32_t value) {
  if (Store(FLedWidth, value, value >= 0)) ShapeChanged();
}

void TIAgaloLED::SetLedPlasticSubsMode(TIAglSubstanceMode value) {
  if (Store(FLedPlasticSubsMode, value)) ColourChanged();
}

void TIAgaloLED::SetBorderSubsMode(TIAglSubstanceMode value) {
  if (Store(FBorderSubsMode, value)) ColourChanged();
}

void TIAgaloLED::SetGaloON(bool value) {
  if (!Store(FGaloON, value)) return;
  update();
  SyncHalo();
}

void TIAgaloLED::SetGaloSize(int32_t value) {
  if (!Store(FGaloSize, value, value >= 0 && value <= 49)) return;
  update();
  SyncHalo();
}

void TIAgaloLED::SetGaloIntensity(int32_t value) {
  if (!Store(FGaloIntensity, value, value >= 1 && value <= 10)) return;
  update();
  SyncHalo();
}

void TIAgaloLED::SetBorderSubstance(const QImage& picture) {
  // The light and dark copies are made once here so DrawBorder only picks one; an empty picture
  // clears all three and bevels fall back to BorderColor.
  if (picture.width() > 0 && picture.height() > 0) {
    FBorderSubstance = picture.convertToFormat(QImage::Format_RGB32);
    FBorderLight = LightenBitmap(FBorderSubstance);
    FBorderDark = DarkenBitmap(FBorderSubstance);
  } else {
    FBorderSubstance = FBorderLight = FBorderDark = QImage();
  }
  ColourChanged();
}

void TIAgaloLED::SetLedPlasticSubstance(const QImage& picture) {
  FLedPlasticSubstance = picture.width() > 0 && picture.height() > 0
                             ? picture.convertToFormat(QImage::Format_RGB32)
                             : QImage();
  ColourChanged();
}

// --- geometry ---

int32_t TIAgaloLED::FrameThickness() const {
  // With the defaults (gap 0, no inner border, outer depth 2) the thickness is 2.
  int32_t t = FGap;
  if (FInnerBorderStyle != iablsNone) t += FInnerBorderDepth;
  if (FOuterBorderStyle != iablsNone) t += FOuterBorderDepth;
  return t;
}

TIAgaloLED::TOutline TIAgaloLED::BodyOutline(int32_t t) const {
  const int32_t W = FLedWidth, H = FLedHeight;
  const double f = t, w = W, h = H;
  TOutline o;
  switch (FLedClass) {
    case ialcRect: o = {{f, f}, {f + w, f}, {f + w, f + h}, {f, f + h}}; break;
    case ialcRound: {
      // One point per half step of the longer side, at least two: a 22 × 12 body has 44, starting
      // at the top and running clockwise on screen.
      const int n = 2 * std::max({W, H, 1});
      for (int i = 0; i < n; ++i) {
        const double a = i * Pi / (n / 2);
        o.push_back({f + w / 2 + std::sin(a) * w / 2, f + h / 2 - std::cos(a) * h / 2});
      }
      break;
    }
    case ialcRomb:
      // W / 2 and H / 2 are integer halves, so an odd width puts the apex half a pixel left of
      // centre: W = 21 gives 10.
      o = {{f + W / 2, f}, {f + w, f + H / 2}, {f + W / 2, f + h}, {f, f + H / 2}};
      break;
    case ialcHalfCircle: {
      const int n = 2 * std::max({W, H, 1});
      for (int i = 0; i < n; ++i) {
        // The arc runs from the top-left corner through the right-hand bulge to the bottom-left;
        // the two points added after it close the straight left edge, which Grown counts on.
        const double a = i * Pi / (n - 1);
        o.push_back({f + std::sin(a) * w, f + h / 2 - std::cos(a) * h / 2});
      }
      o.push_back({f, f + h});
      o.push_back({f, f});
      break;
    }
    case ialcTriangle: o = {{f + W / 2, f}, {f + w, f + h}, {f, f + h}}; break;
    case ialcTrapezium:
      o = {{f + W / 4, f}, {f + 3 * W / 4, f}, {f + w, f + h}, {f, f + h}};
      break;
  }
  return o;
}

// Each point moves outwards on its own; not a true parallel curve.
TIAgaloLED::TOutline TIAgaloLED::Grown(const TOutline& outline, int32_t d) const {
  // Point count and order stay the same, so point i of every outline sits at the same place on the
  // shape.
  TOutline o = outline;
  const int n = int(o.size());
  auto shift = [&o](int i, double dx, double dy) {
    o[size_t(i)].rx() += dx;
    o[size_t(i)].ry() += dy;
  };
  switch (FLedClass) {
    case ialcRect:
      shift(0, -d, -d);
      shift(1, d, -d);
      shift(2, d, d);
      shift(3, -d, d);
      break;
    case ialcRound:
      for (int i = 0; i < n; ++i) {
        // Each point moves d along the direction of a circle at its angle, not along the ellipse's
        // normal.
        const double a = i * Pi / (n / 2);
        shift(i, std::sin(a) * d, -std::cos(a) * d);
      }
      break;
    case ialcRomb:
      shift(0, 0, -d);
      shift(1, d, 0);
      shift(2, 0, d);
      shift(3, -d, 0);
      break;
    case ialcHalfCircle: {
      // The arc is all but the last two points, the closing pair, which move out to the left and
      // up or down.
      const int arc = n - 2;
      for (int i = 0; i < arc; ++i) {
        const double a = i * Pi / (arc - 1);
        shift(i, std::sin(a) * d, -std::cos(a) * d);
      }
      shift(arc, -d, d);
      shift(arc + 1, -d, -d);
      break;
    }
    case ialcTriangle:
      shift(0, 0, -d);
      shift(1, d, d);
      shift(2, -d, d);
      break;
    case ialcTrapezium:
      // d / 2 is integer division: d = 3 moves the top corners 1 sideways and 3 up.
      shift(0, -(d / 2), -d);
      shift(1, d / 2, -d);
      shift(2, d, d);
      shift(3, -d, d);
      break;
  }
  return o;
}

void TIAgaloLED::RotateOutline(TOutline& outline) const {
  // With screen y downwards, a positive angle turns counter-clockwise: (1, 0) goes to (cos, -sin).
  const double theta = FAngle * Pi / 1800, c = std::cos(theta), s = std::sin(theta);
  const double t = FrameThickness();
  const double cx = t + FLedWidth / 2.0, cy = t + FLedHeight / 2.0;
  // The centre of the unrotated frame lands on the centre of the control.
  const double gx = FWidth / 2.0 - (cx * c + cy * s);
  const double gy = FHeight / 2.0 - (-cx * s + cy * c);
  for (QPointF& p : outline) p = QPointF(gx + p.x() * c + p.y() * s, gy - p.x() * s + p.y() * c);
}

// The unrounded points stay in FRealOutlines for DrawBorder's edge directions; the rounded ones
// make the regions and the mask.
void TIAgaloLED::RoundOutlines() {
  for (int k = 0; k < 4; ++k) {
    FOutlines[k].clear();
    for (const QPointF& p : FRealOutlines[k])
      FOutlines[k].append(QPoint(RoundInt(p.x()), RoundInt(p.y())));
  }
}

// Each outline grows from the one before, and rotation comes after all growing because Grown moves
// points along unrotated axes. A border with no style copies the outline within it, so its band is
// empty.
void TIAgaloLED::BuildOutlines() {
  const int32_t t = FrameThickness();
  TOutline& body = FRealOutlines[0];
  body = BodyOutline(t);
  FRealOutlines[1] = Grown(body, FGap);
  FRealOutlines[2] = FInnerBorderStyle == iablsNone ? FRealOutlines[1]
                                                    : Grown(FRealOutlines[1], FInnerBorderDepth);
  FRealOutlines[3] = FOuterBorderStyle == iablsNone ? FRealOutlines[2]
                                                    : Grown(FRealOutlines[2], FOuterBorderDepth);
  for (TOutline& o : FRealOutlines) RotateOutline(o);
  RoundOutlines();
  setMask(QRegion(FOutlines[3], Qt::WindingFill));
}

// The size is the bounding box of the rotated frame: the default 26 × 16 frame gives 26 × 16 at
// angle 0, 30 × 30 at 450 and 16 × 26 at 900.
void TIAgaloLED::FitWindowSize() {
  const int32_t t = FrameThickness();
  const double A = 2 * t + FLedWidth, B = 2 * t + FLedHeight;
  const double theta = FAngle * Pi / 1800;
  const double c = std::fabs(std::cos(theta)), s = std::fabs(std::sin(theta));
  FWidth = RoundInt(c * A + s * B);
  FHeight = RoundInt(s * A + c * B);
  // The fields are set before resize, so the resize event finds the sizes equal and does not feed
  // them back through FollowClientSize.
  resize(FWidth, FHeight);
  update();
  BuildOutlines();
}

// --- pictures ---

bool TIAgaloLED::EdgeIsShaded(int32_t phi) {
  const double a = phi * Pi / 1800, s = std::sin(a), c = std::cos(a);
  const double limit = 1 / std::sqrt(2.0);
  // An edge pointing right (0) is lit; 1800 and -900 are shaded, 900 is lit.
  return (s > 0 && c <= -limit) || (s <= 0 && c <= limit);
}

void TIAgaloLED::RenderStates() const {
  // The flag is cleared first; both states are drawn together, each with its own grain.
  if (!FStatesStale) return;
  FStatesStale = false;
  FUnlitPicture = RenderPicture(false);
  FLitPicture = RenderPicture(true);
}

QImage TIAgaloLED::RenderPicture(bool lit) const {
  QImage picture(FWidth, FHeight, QImage::Format_RGB32);
  if (picture.isNull()) return picture;  // nothing to paint on a control of no size
  picture.fill(Qt::black);
  if (!FBackground.isNull()) {
    TCanvas canvas(&picture);
    canvas.Draw(0, 0, FBackground);
  }
  ShadeBody(picture, lit);
  if (FGap > 0) {
    QRegion ring;
    for (int i = 0; i < FOutlines[0].size(); ++i) ring += Quad(FOutlines[0], FOutlines[1], i);
    // With a border substance set, the gap ring is covered with that picture instead of GapColor.
    Cover(picture, ring, FGapColor, FBorderSubstance);
  }
  if (FOuterBorderStyle != iablsNone) DrawBorder(picture, 2, FOuterBorderStyle);
  if (FInnerBorderStyle != iablsNone) DrawBorder(picture, 1, FInnerBorderStyle);
  return picture;
}

void TIAgaloLED::ShadeBody(QImage& picture, bool lit) const {
  const int32_t wc = picture.width(), hc = picture.height();
  const double t = FrameThickness();
  const double hx = wc / 2.0 - t, hy = hc / 2.0 - t;
  // A deeper plastic gives a larger o and a smaller denominator, so the brightness falls off more
  // steeply.
  const double o = FLedPlasticDepth / 20.0 * std::min(hx, hy);
  const double denominator = hx + hy - 2 * o;
  QImage substance;
  if (!FLedPlasticSubstance.isNull()) {
    substance = QImage(wc, hc, QImage::Format_RGB32);
    TCanvas canvas(&substance);
    CoverWith(canvas, FLedPlasticSubstance, FLedPlasticSubsMode, wc, hc);
  }
  // A substance picture gets a steeper fall-off than the plain colour.
  const int32_t k = substance.isNull() ? 90 : 127;
  const TColor plastic = ColorToRGB(FLedPlasticColor);
  const int32_t pr = GetRValue(plastic), pg = GetGValue(plastic), pb = GetBValue(plastic);
  // Seeded anew on every render, so the grain differs between the two pictures.
  std::minstd_rand grain(QRandomGenerator::global()->generate());
  std::uniform_int_distribution<int32_t> r(0, 3 * FLedPlasticDepth - 1);
  for (int32_t y = 0; y < hc; ++y) {
    auto* line = reinterpret_cast<QRgb*>(picture.scanLine(y));
    const QRgb* cover =
        substance.isNull() ? nullptr : reinterpret_cast<const QRgb*>(substance.constScanLine(y));
    for (int32_t x = 0; x < wc; ++x) {
      int32_t i = 0;
      if (denominator != 0) {
        const double distance = std::fabs(x - wc / 2.0) + std::fabs(y - hc / 2.0);
        // Brightness falls linearly with |dx| + |dy| from the centre, a diamond-shaped highlight.
        // Defaults: hx 11, hy 6, o 1.5, denominator 14; a body corner 17 away gives 255 - 17 × 90
        // / 14, about 146.
        i = RoundInt(255 - distance * k / denominator);
      }
      // The grain adds between 16 - 3 × depth and 15: +1..+15 at depth 5, -14..+15 at depth 10.
      i = std::clamp(i + 15 - r(grain), 0, 255);
      int32_t cr = pr, cg = pg, cb = pb;
      if (cover) {
        cr = qRed(cover[x]);
        cg = qGreen(cover[x]);
        cb = qBlue(cover[x]);
      }
      // Unlit halves the colour before the shading scales it: channel 255 at i = 146 gives 146 lit
      // and 127 × 146 / 255 = 72 unlit.
      if (!lit) {
        cr /= 2;
        cg /= 2;
        cb /= 2;
      }
      line[x] = qRgb(i * cr / 255, i * cg / 255, i * cb / 255);
    }
  }
}

void TIAgaloLED::DrawBorder(QImage& picture, int inner, TIABorderLedStyle style) const {
  const QPolygon& from = FOutlines[inner];
  const QPolygon& to = FOutlines[inner + 1];
  const TOutline& edges = FRealOutlines[inner + 1];
  const int n = int(edges.size());
  QRegion light, dark;
  for (int i = 0; i < n; ++i) {
    const QPointF a = edges[size_t(i)], b = edges[size_t((i + 1) % n)];
    const double dx = b.x() - a.x(), dy = a.y() - b.y();  // screen y turned upwards
    int32_t phi;
    // Near-vertical edges snap to ±900; an edge no longer than half a pixel either way counts as
    // 0.
    if (RoundInt(dx) == 0)
      phi = RoundInt(dy) == 0 ? 0 : (dy > 0 ? 900 : -900);
    else
      phi = RoundInt(std::atan2(dy, dx) * 1800 / Pi);
    // For the clockwise rectangle the top edge gives 0 and the left 900, both lit, the right -900
    // and the bottom 1800, both shaded: a raised bevel; iablsDown adds 180 degrees and swaps the
    // sides. The edges are rotated, so light stays top-left on screen at any angle.
    if (style == iablsDown) phi += 1800;
    (EdgeIsShaded(phi) ? dark : light) += Quad(from, to, i);
  }
  if (FBorderSubstance.isNull()) {
    Cover(picture, light, LighterColor(FBorderColor), QImage());
    Cover(picture, dark, DarkerColor(FBorderColor), QImage());
  } else {
    // The colour is unused when a substance is given.
    Cover(picture, light, 0, FBorderLight);
    Cover(picture, dark, 0, FBorderDark);
  }
}

void TIAgaloLED::Cover(QImage& picture, const QRegion& region, TColor colour,
                       const QImage& substance) const {
  TCanvas canvas(&picture);
  if (substance.isNull()) {
    canvas.Brush = TBrush{ColorToRGB(colour), bsSolid};
    for (const QRect& r : region)
      canvas.FillRect({r.left(), r.top(), r.right() + 1, r.bottom() + 1});
    return;
  }
  // The substance covers the whole picture through a clip to the region, with BorderSubsMode used
  // for the gap ring too.
  canvas.Painter().setClipRegion(region);
  CoverWith(canvas, substance, FBorderSubsMode, picture.width(), picture.height());
  canvas.ResetClip();
}

// --- painting and the glow ---

void TIAgaloLED::paintEvent(QPaintEvent*) {
  TCanvas canvas(this);
  canvas.Draw(0, 0, FLedOn ? LitPicture() : UnlitPicture());
  // While the parent has focus, a small red triangle marks the top-left corner.
  if (parentWidget() && parentWidget()->hasFocus()) {
    canvas.Pen = TPen{clRed, 1, psSolid};
    canvas.Brush = TBrush{clRed, bsSolid};
    canvas.Polygon({{3, 0}, {5, 5}, {0, 3}});
  }
}

QWidget* TIAgaloLED::Halo() const {
  return FHalo && !FHalo->isHidden() ? FHalo.data() : nullptr;
}

void TIAgaloLED::SyncHalo() {
  QWidget* parent = parentWidget();
  // A glow already made is hidden rather than deleted, so it can be shown again without a new
  // widget.
  if (!(FLedOn && FGaloON && FGaloSize > 0 && parent && !isHidden())) {
    if (FHalo) FHalo->hide();  // what lay beneath is painted again
    return;
  }
  // A child of the parent, so the glow can reach beyond the LED's masked area.
  if (!FHalo) FHalo = new THalo(parent);
  auto* halo = static_cast<THalo*>(FHalo.data());
  const int32_t g = FGaloSize;
  const QRect area = geometry().adjusted(-g, -g, g, g);
  const int32_t w = area.width(), h = area.height();
  const TColor plastic = ColorToRGB(FLedPlasticColor);
  QImage glow(w, h, QImage::Format_ARGB32_Premultiplied);
  for (int32_t row = 0; row < h; ++row) {
    auto* line = reinterpret_cast<QRgb*>(glow.scanLine(row));
    // u and v run from -1 towards 1 across the area; the glow is 0 from elliptic radius 1
    // outwards. At the centre, intensity 5 gives 127.5, rounded to 128.
    const double u = 2.0 * row / h - 1;
    for (int32_t col = 0; col < w; ++col) {
      const double v = 2.0 * col / w - 1;
      const int32_t add = Clamp255(
          RoundInt((255 - 255 * std::sqrt(u * u + v * v)) * FGaloIntensity / 10.0));
      // With additive compositing a black pixel adds nothing, so the corners outside the ellipse
      // leave what lies beneath unchanged.
      line[col] = qRgba(add * GetRValue(plastic) / 255, add * GetGValue(plastic) / 255,
                        add * GetBValue(plastic) / 255, 255);
    }
  }
  halo->Glow = glow;
  halo->setGeometry(area);
  // Directly above the LED, so that the glow lies over it too but under later siblings.
  const QObjectList& siblings = parent->children();
  QWidget* above = nullptr;
  // The parent's children list is its stacking order; the first widget sibling after the LED,
  // skipping the halo, is what the glow goes under.
  for (qsizetype i = siblings.indexOf(this) + 1; i < siblings.size() && !above; ++i) {
    auto* w = qobject_cast<QWidget*>(siblings[i]);
    if (w && w != halo) above = w;
  }
  if (above)
    halo->stackUnder(above);
  else
    halo->raise();
  halo->show();
  halo->update();
}

void TIAgaloLED::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  // A size from outside that differs from the computed one becomes a new body size at right angles
  // and is reverted at other angles.
  if (event->size() != QSize(FWidth, FHeight)) FollowClientSize(event->size().width(),
                                                                 event->size().height());
  SyncHalo();
}

void TIAgaloLED::moveEvent(QMoveEvent* event) {
  QWidget::moveEvent(event);
  // The glow is a sibling, so it must be moved with the LED.
  SyncHalo();
}

void TIAgaloLED::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  // SyncHalo's isHidden test shows or hides the glow with the LED.
  SyncHalo();
}

void TIAgaloLED::hideEvent(QHideEvent* event) {
  QWidget::hideEvent(event);
  SyncHalo();
}

bool TIAgaloLED::event(QEvent* event) {
  if (event->type() == QEvent::ParentChange && FHalo && FHalo->parentWidget() != parentWidget())
    delete FHalo.data();  // made again beside the LED's new place
  return QWidget::event(event);
}
