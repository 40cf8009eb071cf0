/*
 * Draws with Windows GDI conventions over a QPainter: each call maps logical coordinates through
 * window and viewport origins and extents to device pixels, and turns the public Pen, Brush and
 * Font into Qt objects. A canvas either owns a painter on a device or borrows one and restores its
 * state when destroyed. Thin lines are stepped pixel by pixel so that each segment leaves out its
 * end point.
 */
#include "platform/canvas.h"

#include <QFontMetricsF>
#include <QLinearGradient>
#include <QPaintDevice>
#include <QPolygonF>
#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace {

// Half a pixel always rounds the same way, so shapes do not shift where coordinates change sign.
int32_t RoundHalfUp(double v) { return int32_t(std::floor(v + 0.5)); }

// Windows MulDiv: the product rounded, halves away from zero.
int32_t MulDiv(int32_t a, int32_t b, int32_t c) {
  // Example: MulDiv(-11, 72, 96) is -8.25, rounded to -8; 2.5 would give 3 and -2.5 give -3.
  double v = double(a) * b / c;
  return int32_t(v < 0 ? -std::floor(-v + 0.5) : std::floor(v + 0.5));
}

// 96 pixels to 72 points per inch, used by the point-size conversions below.
constexpr int32_t kScreenDpi = 96;
// An 11-pixel em, taken wherever a font's Height is 0.
constexpr int32_t kDefaultHeight = -11;

// Swaps ends so Left <= Right and Top <= Bottom; a negative extent in the mapping yields reversed
// rectangles.
TRect Normalized(TRect r) {
  if (r.Right < r.Left) std::swap(r.Left, r.Right);
  if (r.Bottom < r.Top) std::swap(r.Top, r.Bottom);
  return r;
}

QFont BaseFont(const TFont& font) {
  QFont f(MapFontName(font.Name));
  f.setBold((font.Style & fsBold) != 0);
  f.setItalic((font.Style & fsItalic) != 0);
  f.setUnderline((font.Style & fsUnderline) != 0);
  f.setStrikeOut((font.Style & fsStrikeOut) != 0);
  return f;
}

// A font whose em (height < 0) or cell (height > 0) is |height| device pixels.
QFont SizedFont(QFont f, double height) {
  double em = std::abs(height);
  if (height > 0) {
    // A cell height is turned into an em by measuring ascent plus descent at 1000 pixels: if those
    // sum to 1150, a cell of 23 gives an em of 20.
    QFont probe = f;
    probe.setPixelSize(1000);
    QFontMetricsF fm(probe);
    em = height * 1000.0 / (fm.ascent() + fm.descent());
  }
  // At least 1 pixel, as a tiny em would round to 0.
  f.setPixelSize(std::max(1, RoundHalfUp(em)));
  return f;
}

}  // namespace

// Example: Height -11 gives MulDiv(-11, 72, 96) = -8, so Size is 8 points; SetSize(8) maps back
// through 10.67 to Height -11.
int32_t TFont::Size() const { return -MulDiv(Height, 72, kScreenDpi); }

void TFont::SetSize(int32_t points) { Height = -MulDiv(points, kScreenDpi, 72); }

// The lookup ignores case and surrounding spaces; an unknown name is returned unchanged, spaces
// and case included.
QString MapFontName(const QString& name) {
  QString key = name.trimmed().toLower();
  if (key == u"arial" || key == u"ms sans serif" || key == u"microsoft sans serif" ||
      key == u"tahoma" || key == u"verdana")
    return QStringLiteral("Liberation Sans");
  if (key == u"times new roman" || key == u"times") return QStringLiteral("Liberation Serif");
  if (key == u"courier new" || key == u"courier") return QStringLiteral("Liberation Mono");
  return name;
}

QFont ToQFont(const TFont& font) {
  return SizedFont(BaseFont(font), font.Height == 0 ? kDefaultHeight : font.Height);
}

TCanvas::TCanvas(QPaintDevice* device)
    : OwnPainter_(std::make_unique<QPainter>(device)), Painter_(OwnPainter_.get()) {
  Painter_->setRenderHint(QPainter::Antialiasing, false);
  Painter_->setRenderHint(QPainter::TextAntialiasing, true);
}

TCanvas::TCanvas(QPainter* painter) : Painter_(painter) {
  // The borrowed painter's state is saved here and restored by the destructor, so hints and
  // clipping set through this canvas do not outlast it.
  Painter_->save();
  Painter_->setRenderHint(QPainter::Antialiasing, false);
  Painter_->setRenderHint(QPainter::TextAntialiasing, true);
}

TCanvas::~TCanvas() {
  if (!OwnPainter_) Painter_->restore();
}

void TCanvas::SetWindowOrg(int32_t x, int32_t y) { WindowOrg_ = {x, y}; }

void TCanvas::SetViewportOrg(int32_t x, int32_t y) { ViewportOrg_ = {x, y}; }

// A zero extent would make the mapping singular; Windows refuses it too.
void TCanvas::SetWindowExt(int32_t cx, int32_t cy) {
  if (cx != 0 && cy != 0) WindowExt_ = {cx, cy};
}

void TCanvas::SetViewportExt(int32_t cx, int32_t cy) {
  if (cx != 0 && cy != 0) ViewportExt_ = {cx, cy};
}

// Extents of 1 give the identity mapping and keep the divisions in the mappings away from zero.
void TCanvas::ResetMapping() {
  WindowOrg_ = ViewportOrg_ = {0, 0};
  WindowExt_ = ViewportExt_ = {1, 1};
}

TPoint TCanvas::LPtoDP(TPoint p) const {
  // Example: window org 0 and ext 100, viewport org 10 and ext 50: logical 25 gives 12.5, rounded
  // up to 13, plus 10 is 23.
  return {RoundHalfUp(double(p.X - WindowOrg_.X) * ViewportExt_.X / WindowExt_.X) + ViewportOrg_.X,
          RoundHalfUp(double(p.Y - WindowOrg_.Y) * ViewportExt_.Y / WindowExt_.Y) + ViewportOrg_.Y};
}

TPoint TCanvas::DPtoLP(TPoint p) const {
  return {RoundHalfUp(double(p.X - ViewportOrg_.X) * WindowExt_.X / ViewportExt_.X) + WindowOrg_.X,
          RoundHalfUp(double(p.Y - ViewportOrg_.Y) * WindowExt_.Y / ViewportExt_.Y) + WindowOrg_.Y};
}

TRect TCanvas::LPtoDP(const TRect& r) const {
  TPoint a = LPtoDP(TPoint{r.Left, r.Top}), b = LPtoDP(TPoint{r.Right, r.Bottom});
  return {a.X, a.Y, b.X, b.Y};
}

TRect TCanvas::DPtoLP(const TRect& r) const {
  TPoint a = DPtoLP(TPoint{r.Left, r.Top}), b = DPtoLP(TPoint{r.Right, r.Bottom});
  return {a.X, a.Y, b.X, b.Y};
}

void TCanvas::SetClipRect(const TRect& r) {
  TRect d = Normalized(LPtoDP(r));
  Painter_->setClipRect(QRect(d.Left, d.Top, d.Width(), d.Height()));
  Clipped_ = true;
}

void TCanvas::ResetClip() {
  Painter_->setClipping(false);
  Clipped_ = false;
}

TRect TCanvas::ClipRect() const {
  QRect d = Clipped_ ? Painter_->clipBoundingRect().toAlignedRect()
                     : QRect(0, 0, Painter_->device()->width(), Painter_->device()->height());
  return Normalized(DPtoLP(TRect{d.left(), d.top(), d.left() + d.width(), d.top() + d.height()}));
}

int32_t TCanvas::DeviceLength(int32_t logical, bool horizontal) const {
  // Scales a length without origins, as an absolute value: logical 3 at a viewport-to-window ratio
  // of -2 gives 6.
  double scale = horizontal ? double(ViewportExt_.X) / WindowExt_.X
                            : double(ViewportExt_.Y) / WindowExt_.Y;
  return RoundHalfUp(std::abs(logical * scale));
}

int32_t TCanvas::LogicalLength(double device, bool horizontal) const {
  double scale = horizontal ? double(WindowExt_.X) / ViewportExt_.X
                            : double(WindowExt_.Y) / ViewportExt_.Y;
  return RoundHalfUp(std::abs(device * scale));
}

QPointF TCanvas::DevicePoint(TPoint p) const {
  TPoint d = LPtoDP(p);
  // Pixel centres: a one-pixel stroke through them covers one pixel row rather than two
  // half-covered ones.
  return QPointF(d.X + 0.5, d.Y + 0.5);
}

QPen TCanvas::DevicePen() const {
  if (Pen.Style == psClear) return QPen(Qt::NoPen);
  QPen pen(ToQColor(Pen.Color));
  // Broken styles exist only for thin pens, as with Windows pens; wider ones draw solid.
  if (Pen.Style != psSolid && Pen.Width <= 1) {
    // Qt counts dash lengths in pen widths, so with width 1 they are pixels: psDash is 18 on, 6
    // off.
    pen.setWidth(1);
    switch (Pen.Style) {
      case psDash: pen.setDashPattern({18, 6}); break;
      case psDot: pen.setDashPattern({3, 3}); break;
      case psDashDot: pen.setDashPattern({9, 6, 3, 6}); break;
      default: pen.setDashPattern({9, 3, 3, 3, 3, 3}); break;
    }
    return pen;
  }
  // Width 0, and any width that scales below one pixel, still draws one pixel.
  int32_t width = std::max(1, DeviceLength(Pen.Width, true));
  pen.setWidth(width);
  // Wider pens have round ends and joins, as Windows geometric pens do.
  pen.setCapStyle(width == 1 ? Qt::FlatCap : Qt::RoundCap);
  pen.setJoinStyle(width == 1 ? Qt::MiterJoin : Qt::RoundJoin);
  return pen;
}

void TCanvas::PreparePen() { Painter_->setPen(DevicePen()); }

void TCanvas::PrepareFill() {
  if (Brush.Style == bsClear)
    Painter_->setBrush(Qt::NoBrush);
  else
    Painter_->setBrush(ToQColor(Brush.Color));
}

// Only moves the pen; LineTo draws from here and leaves the pen at its end, so successive LineTo
// calls chain.
void TCanvas::MoveTo(int32_t x, int32_t y) { PenPos_ = {x, y}; }

void TCanvas::LineTo(int32_t x, int32_t y) {
  TPoint to{x, y};
  Polyline({PenPos_, to});
  PenPos_ = to;
}

void TCanvas::Polyline(std::span<const TPoint> points) {
  // Fewer than two points draw nothing; wide pens go to Qt through pixel centres.
  if (points.size() < 2) return;
  QPen pen = DevicePen();
  if (pen.style() == Qt::NoPen) return;
  Painter_->setPen(pen);
  if (pen.width() > 1) {
    QPolygonF poly;
    for (TPoint p : points) poly << DevicePoint(p);
    Painter_->drawPolyline(poly);
    return;
  }
  // Thin lines are stepped here: Qt leaves out whichever end lies further right or down,
  // whereas every segment must leave out its own end point whatever its direction.
  const bool solid = pen.style() == Qt::SolidLine;
  QPolygon pixels;
  for (size_t i = 0; i + 1 < points.size(); ++i) {
    TPoint a = LPtoDP(points[i]), b = LPtoDP(points[i + 1]);
    // A solid straight run is one rectangle: grids and scales are made of them, and filling
    // costs a fraction of setting their pixels one by one.
    if (solid && (a.X == b.X) != (a.Y == b.Y)) {
      // Holds for horizontal or vertical segments, not zero-length ones, which the loop below
      // skips. Example: a (5,2) to b (1,2) fills x 2 to 5, covering the start and leaving out the
      // end at 1.
      const int32_t left = a.X <= b.X ? a.X : b.X + 1, top = a.Y <= b.Y ? a.Y : b.Y + 1;
      Painter_->fillRect(QRect(left, top, std::max(1, std::abs(b.X - a.X)),
                               std::max(1, std::abs(b.Y - a.Y))),
                         pen.color());
      continue;
    }
    // Bresenham stepping in every direction; the loop stops on reaching b without adding it, so
    // (0,0) to (2,1) yields (0,0) and (1,1).
    int dx = std::abs(b.X - a.X), dy = -std::abs(b.Y - a.Y);
    int sx = a.X < b.X ? 1 : -1, sy = a.Y < b.Y ? 1 : -1;
    int err = dx + dy;
    for (int x = a.X, y = a.Y; x != b.X || y != b.Y;) {
      pixels << QPoint(x, y);
      int e2 = 2 * err;
      if (e2 >= dy) {
        err += dy;
        x += sx;
      }
      if (e2 <= dx) {
        err += dx;
        y += sy;
      }
    }
  }
  if (solid) {
    if (!pixels.isEmpty()) Painter_->drawPoints(pixels);
    return;
  }
  // Broken styles: the pattern runs along the stepped pixels, as a Windows cosmetic pen's does.
  const QList<qreal> pattern = pen.dashPattern();
  qreal period = 0;
  for (qreal d : pattern) period += d;
  QPolygon on;
  for (qsizetype i = 0; i < pixels.size(); ++i) {
    // Finds where pixel i falls in the repeating pattern, counted across all segments: even
    // entries are dashes, odd ones gaps. With psDot's {3, 3}, pixel 7 has phase 1 and is drawn;
    // pixel 10 has phase 4, in the gap.
    qreal phase = std::fmod(qreal(i), period);
    for (qsizetype k = 0; k < pattern.size(); phase -= pattern[k++])
      if (phase < pattern[k]) {
        if (k % 2 == 0) on << pixels[i];
        break;
      }
  }
  pen.setStyle(Qt::SolidLine);
  Painter_->setPen(pen);
  Painter_->drawPoints(on);
}

void TCanvas::Polygon(std::span<const TPoint> points) {
  if (points.size() < 2) return;
  QPolygonF poly;
  for (TPoint p : points) poly << DevicePoint(p);
  PreparePen();
  PrepareFill();
  // Odd-even fill leaves regions that the outline encloses an even number of times empty.
  Painter_->drawPolygon(poly, Qt::OddEvenFill);
}

void TCanvas::Rectangle(int32_t left, int32_t top, int32_t right, int32_t bottom) {
  TRect d = Normalized(LPtoDP(TRect{left, top, right, bottom}));
  if (d.Width() <= 0 || d.Height() <= 0) return;
  // The fill covers the whole rectangle and the outline is drawn over it.
  if (Brush.Style != bsClear)
    Painter_->fillRect(QRect(d.Left, d.Top, d.Width(), d.Height()), ToQColor(Brush.Color));
  QPen pen = DevicePen();
  if (pen.style() == Qt::NoPen) return;
  pen.setJoinStyle(Qt::MiterJoin);
  Painter_->setPen(pen);
  Painter_->setBrush(Qt::NoBrush);
  // The outline runs through the centres of the outermost pixels inside the rectangle.
  Painter_->drawRect(QRectF(d.Left + 0.5, d.Top + 0.5, d.Width() - 1, d.Height() - 1));
}

void TCanvas::RoundRect(int32_t left, int32_t top, int32_t right, int32_t bottom,
                        int32_t cornerWidth, int32_t cornerHeight) {
  TRect d = Normalized(LPtoDP(TRect{left, top, right, bottom}));
  if (d.Width() <= 0 || d.Height() <= 0) return;
  PreparePen();
  PrepareFill();
  // Qt takes corner radii, so the corner ellipse's width and height are halved.
  Painter_->drawRoundedRect(QRectF(d.Left + 0.5, d.Top + 0.5, d.Width() - 1, d.Height() - 1),
                            DeviceLength(cornerWidth, true) / 2.0,
                            DeviceLength(cornerHeight, false) / 2.0, Qt::AbsoluteSize);
}

void TCanvas::Ellipse(int32_t left, int32_t top, int32_t right, int32_t bottom) {
  TRect d = Normalized(LPtoDP(TRect{left, top, right, bottom}));
  if (d.Width() <= 0 || d.Height() <= 0) return;
  PreparePen();
  PrepareFill();
  // Inset to pixel centres as Rectangle's outline is, so the ellipse stays inside its bounds.
  Painter_->drawEllipse(QRectF(d.Left + 0.5, d.Top + 0.5, d.Width() - 1, d.Height() - 1));
}

void TCanvas::FillRect(const TRect& r) {
  if (Brush.Style == bsClear) return;
  TRect d = Normalized(LPtoDP(r));
  Painter_->fillRect(QRect(d.Left, d.Top, d.Width(), d.Height()), ToQColor(Brush.Color));
}

void TCanvas::GradientFill(const TRect& r, TColor a, TColor b, bool horizontal) {
  TRect d = Normalized(LPtoDP(r));
  if (d.Width() <= 0 || d.Height() <= 0) return;
  // Stops on the centres of the first and last pixel row, so both ends show their colours.
  QLinearGradient g(horizontal ? QPointF(d.Left + 0.5, 0) : QPointF(0, d.Top + 0.5),
                    horizontal ? QPointF(d.Right - 0.5, 0) : QPointF(0, d.Bottom - 0.5));
  g.setColorAt(0, ToQColor(a));
  g.setColorAt(1, ToQColor(b));
  Painter_->fillRect(QRect(d.Left, d.Top, d.Width(), d.Height()), g);
}

void TCanvas::Draw(int32_t x, int32_t y, const QImage& image) {
  // Natural size in logical units, so the mapping scales the image.
  StretchDraw(TRect{x, y, x + image.width(), y + image.height()}, image);
}

void TCanvas::StretchDraw(const TRect& r, const QImage& image) {
  TRect d = LPtoDP(r);
  if (d.Width() == 0 || d.Height() == 0) return;
  Painter_->drawImage(QRectF(d.Left, d.Top, d.Width(), d.Height()), image);
}

QFont TCanvas::DeviceFont() const {
  int32_t height = Font.Height == 0 ? kDefaultHeight : Font.Height;
  // The height keeps its sign through the scale, so em or cell survives: Height -11 at a
  // viewport-to-window ratio of 2 gives a 22-pixel em.
  double device = height * std::abs(double(ViewportExt_.Y) / WindowExt_.Y);
  return SizedFont(BaseFont(Font), device);
}

void TCanvas::TextOut(int32_t x, int32_t y, const QString& text) {
  QFont font = DeviceFont();
  QFontMetricsF fm(font, Painter_->device());
  TPoint d = LPtoDP(TPoint{x, y});
  Painter_->save();
  Painter_->translate(d.X, d.Y);
  // Orientation is in tenths of a degree counterclockwise; Qt turns clockwise with y down, so 900
  // becomes -90 and the text runs upward.
  if (Font.Orientation != 0) Painter_->rotate(-Font.Orientation / 10.0);
  if (Brush.Style != bsClear)
    Painter_->fillRect(QRectF(0, 0, fm.horizontalAdvance(text), fm.ascent() + fm.descent()),
                       ToQColor(Brush.Color));
  Painter_->setFont(font);
  Painter_->setPen(ToQColor(Font.Color));
  // The baseline lies ascent below the given point, making (x, y) the top-left of the text cell.
  Painter_->drawText(QPointF(0, fm.ascent()), text);
  Painter_->restore();
  // The pen advances by the text width along x in logical units, even for rotated text.
  PenPos_ = {x + TextWidth(text), y};
}

int32_t TCanvas::TextWidth(const QString& text) const {
  QFontMetricsF fm(DeviceFont(), Painter_->device());
  return LogicalLength(fm.horizontalAdvance(text), true);
}

int32_t TCanvas::TextHeight(const QString&) const {
  QFontMetricsF fm(DeviceFont(), Painter_->device());
  return LogicalLength(fm.ascent() + fm.descent(), false);
}
