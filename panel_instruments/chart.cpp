/*
 * Draws a chart of sampled traces with a grid, zero lines, X and Y scales and comment labels, and
 * lets the user zoom and pan it. TGraf owns the parts and is where a range change goes through:
 * SetRange clamps the range to its limits and hands it to the raster, both scales and every trace,
 * each of which keeps its own copy and picks its tick spacing with ChooseXSpacing or
 * ChooseYSpacing. TRaster renders grid, leaders and traces into a cached QImage only when marked
 * dirty, and can instead shift the image left and paint a new strip (Scroll) or repaint a span of
 * columns (RepaintSpan). Mouse input reaches TGraf as rubber-band zooms from the raster through
 * OnChange and as drags on the scales through DragXAxis and DragYAxis. The PrintTo methods redraw
 * the same parts onto another canvas at an offset and scale.
 */
#include "panel_instruments/chart.h"

#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QRubberBand>
#include <algorithm>
#include <cmath>
#include <cstring>

#include "core/language.h"
#include "core/property_dialog.h"
#include "core/routines.h"
#include "core/stream.h"
#include "panel/element_dialog.h"
#include "panel_instruments/chart_comments.h"
#include "platform/canvas.h"
#include "platform/clock.h"

namespace {

// Values at or beyond ± this bound map to the outside marker in ChartPixel, keeping the rounded
// pixel inside int32_t.
constexpr Extended kPixelLimit = 2147482647.0L;
// Grid lines or ticks drawn at most per paint, whatever spacing a degenerate size produced.
constexpr int kMaxLines = 4096;

// Candidate spacings for time axes in rising order; ChooseXSpacing takes them one by one while the
// current spacing is under 50 pixels wide.
constexpr double kLadder[] = {2,       5,       10,       30,       60,       120,     300,
                              600,     1800,    3600,     7200,     21600,    43200,   86400,
                              172800,  432000,  864000,   1728000,  2592000,  4320000, 8640000,
                              17280000, 43200000, 86400000, 172800000};

constexpr Extended kNarrowestSpan = 1e-15L;

// Spans from 1e-15 to 1e15 are accepted; a NaN span fails both tests and is refused.
bool SpanAccepted(Extended span) { return span >= kNarrowestSpan && span <= 1e15L; }

// Divisor for a pixel count that may be 0 or negative on a control not laid out yet.
Extended Pixels(int32_t n) { return n > 0 ? Extended(n) : 1.0L; }

TFont AxisFont(TColor color) {
  TFont font;
  font.Name = QStringLiteral("ARIAL");
  font.Height = 12;
  font.Color = color;
  return font;
}

// Calls f(t) for every tick from FirstTick(lo, step) while t <= hi (or t < hi).
template <class F>
void ForTicks(Extended lo, Extended hi, Extended step, bool inclusive, F&& f) {
  // Rejects a zero, negative or NaN step, which would never advance. Example: lo 0.3, hi 2, step
  // 0.5 gives 0.5, 1, 1.5, and 2 only when inclusive.
  if (!(step > 0)) return;
  Extended t = FirstTick(lo, step);
  for (int i = 0; i < kMaxLines && (inclusive ? t <= hi : t < hi); ++i, t += step) f(t);
}

// Chart pixel to printout pixel: the part's origin (ox, oy) added, then scaled by s.
struct TScaled {
  int32_t OX, OY;
  Extended S;
  int32_t X(Extended x) const { return RoundHalfEven((x + OX) * S); }
  int32_t Y(Extended y) const { return RoundHalfEven((y + OY) * S); }
  int32_t Len(Extended n) const { return RoundHalfEven(n * S); }
};

// The seconds into the day of a date-time and its whole days.
double SecondsOfDay(double dateTime) { return (dateTime - std::floor(dateTime)) * 86400.0; }

}  // namespace

bool ChartShowsRange(Extended low, Extended high) { return high - low >= kNarrowestSpan; }

int32_t ChartPixel(Extended value, int32_t outside) {
  // A NaN fails both comparisons, so it maps to outside as well.
  if (!(value < kPixelLimit && value > -kPixelLimit)) return outside;
  return RoundHalfEven(value);
}

QString ChartNumberText(Extended value) {
  // Zero, including -0, prints as a plain "0".
  if (value == 0) return QStringLiteral("0");
  // Four significant digits, then the exponent is rewritten with a capital E and no sign or
  // padding, and the point becomes a comma: 123456 becomes "1,235E5", 0.5 becomes "0,5".
  QString text = QString::number(double(value), 'g', 4);
  const qsizetype e = text.indexOf(u'e');
  if (e >= 0) {
    const int exponent = text.mid(e + 1).toInt();
    text = text.left(e) + u'E' + QString::number(exponent);
  }
  text.replace(u'.', u',');
  return text;
}

QString ChartTimeText(TTimeMode mode, Extended t, Extended lo, Extended hi, double startZeit) {
  switch (mode) {
    case tmNone: return ChartNumberText(t);
    case tmZeit:
      // A time range lying wholly inside -60..60 shows plain numbers; anything wider uses
      // DurationText.
      if (lo > -60 && lo < 60 && hi > -60 && hi < 60) return ChartNumberText(t);
      return DurationText(double(t));
    case tmUhrzeit:
      // Clock mode: the start's seconds into its day plus t, on the start's whole day. A start of
      // 1.25 days and t = 60 gives 21660 seconds on day 1.
      return TimeText(true, SecondsOfDay(startZeit) + double(t), std::floor(startZeit));
  }
  return {};
}

QString CommentText(TTimeMode mode, Extended x, Extended y, Extended lo, Extended hi,
                    double startZeit) {
  // The "x=" prefix goes only with the plain-number forms, the same choice ChartTimeText makes.
  const bool plain = mode == tmNone || (mode == tmZeit && lo > -60 && lo < 60 && hi > -60 && hi < 60);
  return (plain ? QStringLiteral("x=") : QString()) + ChartTimeText(mode, x, lo, hi, startZeit) +
         QStringLiteral(" ; y=") + ChartNumberText(y);
}

Extended FirstTick(Extended lo, Extended step) {
  // The nearest multiple of step, moved up one step if it fell below lo: lo -0.3 and step 0.5 give
  // rint(-0.6) = -1, so -0.5, then 0.
  Extended t = std::rint(lo / step) * step;
  if (t < lo) t += step;
  return t;
}

namespace {

// s starts at 1 and is brought within a decade of range.
Extended DecadeOf(Extended range) {
  // Range 350 gives 1000, the first power of ten above it; range 0.05 gives 0.01, the first one
  // below it.
  Extended s = 1;
  if (range > s) {
    while (s <= range) s *= 10;
  } else {
    while (s >= range) s /= 10;
  }
  return s;
}

// At most 21 passes bringing the pixel width of s within lo..hi.
Extended Settle(Extended s, int32_t lo, int32_t hi, const std::function<int32_t(Extended)>& px) {
  // Each pass widens by 10 when narrower than lo and narrows by 10 when wider than hi, stopping
  // once inside; the pass count ends a search that cannot settle.
  for (int pass = 0; pass < 21; ++pass) {
    if (px(s) < lo) s *= 10;
    if (px(s) > hi) s /= 10;
    const int32_t p = px(s);
    if (p >= lo && p <= hi) break;
  }
  return s;
}

}  // namespace

Extended ChooseXSpacing(TTimeMode mode, Extended range,
                        const std::function<int32_t(Extended)>& pixels, bool forGrid) {
  if (mode == tmNone) {
    // Plain numbers: a decade settled to 50..500 pixels, then divided by 5 above 200 and by 2
    // above 80. A settled 450 pixels becomes 90 and then 45.
    Extended s = Settle(DecadeOf(range), 50, 500, pixels);
    if (pixels(s) > 200) s /= 5;
    if (pixels(s) > 80) s /= 2;
    return s;
  }
  // Time axes wider than one unit start from 1, shrink by 10, 5 and 2 while wide, climb the ladder
  // until a rung is at least 50 pixels, and for the grid halve a spacing wider than 40 pixels.
  Extended s = 1;
  if (range > 1) {
    if (pixels(s) > 500) s /= 10;
    if (pixels(s) > 250) s /= 5;
    if (pixels(s) > 100) s /= 2;
    for (double rung : kLadder) {
      if (pixels(s) < 50) s = rung;
    }
    if (forGrid && pixels(s) > 40) s /= 2;
    return s;
  }
  while (s >= range) s /= 10;
  s = Settle(s, 50, 500, pixels);
  if (pixels(s) > 250) s /= 5;
  if (pixels(s) > 100) s /= 2;
  return s;
}

Extended ChooseYSpacing(Extended range, const std::function<int32_t(Extended)>& pixels) {
  // Y ticks may lie closer: settled to 20..200 pixels, then divided by 5 above 100 and by 2 above
  // 40.
  Extended s = Settle(DecadeOf(range), 20, 200, pixels);
  if (pixels(s) > 100) s /= 5;
  if (pixels(s) > 40) s /= 2;
  return s;
}

// ---------------------------------------------------------------------------------------------
// TKurve

void TKurve::SetRange(double xMin, double xMax, double yMin, double yMax) {
  // Each trace keeps its own copy of the range, set by TGraf::SetRange and AddTrace.
  XMin = xMin;
  XMax = xMax;
  YMin = yMin;
  YMax = yMax;
}

int32_t TKurve::XToPixel(double x, int32_t w) const {
  // XMin maps to column -1 and XMax to w - 2, one column left of TRaster's mapping; the outside
  // marker passes through unchanged.
  const int32_t p = ChartPixel(Extended(x - XMin) * (w - 1) / (XMax - XMin), kXPixelOutside);
  return p == kXPixelOutside ? p : p - 1;
}

int32_t TKurve::YToPixel(double y, int32_t h) const {
  // YMax maps to row 0 and YMin to row h - 1.
  return ChartPixel(h - 1 - Extended(h - 1) / (YMax - YMin) * (y - YMin), kYPixelOutside);
}

void TKurve::Draw(TCanvas& canvas, int32_t w, int32_t h) {
  if (Points.size() >= 2) DrawRange(canvas, 0, Points.size() - 1, w, h);
}

void TKurve::DrawLast(TCanvas& canvas, int32_t n, int32_t w, int32_t h) {
  // The last n segments need n + 1 points; with fewer nothing is drawn.
  if (n < 1 || Points.size() < size_t(n) + 1) return;
  DrawRange(canvas, Points.size() - size_t(n) - 1, Points.size() - 1, w, h);
}

void TKurve::DrawColumns(TCanvas& canvas, int32_t left, int32_t right, int32_t w, int32_t h) {
  if (Points.size() < 2) return;
  // Each segment is stepped on its own, so the ones from the last point left of the columns to
  // the first one right of them draw every pixel the whole polyline draws there; a wide pen
  // reaches into them from further out.
  left -= PenWidth;
  right += PenWidth;
  const auto column = [&](const TGrafPoint* p) { return XToPixel(p->X, w); };
  // partition_point needs the points' columns to rise with their index.
  const auto first = std::partition_point(Points.begin(), Points.end(),
                                          [&](const TGrafPoint* p) { return column(p) < left; });
  const auto last = std::partition_point(first, Points.end(),
                                         [&](const TGrafPoint* p) { return column(p) <= right; });
  const size_t from = size_t(first - Points.begin()), to = size_t(last - Points.begin());
  // One point before the first column and the first one after the last are included, so the
  // segments crossing the edges are drawn.
  DrawRange(canvas, from > 0 ? from - 1 : 0, std::min(to, Points.size() - 1), w, h);
}

void TKurve::DrawRange(TCanvas& canvas, size_t first, size_t last, int32_t w, int32_t h) {
  canvas.Pen.Color = Color;
  canvas.Pen.Width = PenWidth;
  canvas.Pen.Style = psSolid;
  // Runs of points that map into the pixel range; a point beyond it breaks the line.
  FPixels.clear();
  auto flush = [&] {
    // Polyline needs at least two points; a lone point between two outside ones draws nothing.
    if (FPixels.size() >= 2) canvas.Polyline(std::span<const TPoint>(FPixels));
    FPixels.clear();
  };
  for (size_t i = first; i <= last; ++i) {
    const TPoint p{XToPixel(Points[i]->X, w), YToPixel(Points[i]->Y, h)};
    if (p.X == kXPixelOutside || p.Y == kYPixelOutside) {
      flush();
      continue;
    }
    FPixels.push_back(p);
  }
  flush();
}

void TKurve::PrintTo(TCanvas& canvas, int32_t ox, int32_t oy, bool blackWhite, Extended s,
                     int32_t w, int32_t h) const {
  if (Points.size() < 2) return;
  const TScaled p{ox, oy, s};
  // Clipped to the chart's printed area, so a line running outside the plot is cut at its edge.
  canvas.SetClipRect({p.X(0), p.Y(0), p.X(w), p.Y(h)});
  // The pen is one pixel wider than on screen, scaled.
  canvas.Pen = TPen{blackWhite ? clBlack : Color, p.Len(PenWidth + 1), psSolid};
  for (size_t i = 1; i < Points.size(); ++i) {
    const int32_t x0 = XToPixel(Points[i - 1]->X, w), y0 = YToPixel(Points[i - 1]->Y, h);
    const int32_t x1 = XToPixel(Points[i]->X, w), y1 = YToPixel(Points[i]->Y, h);
    // Segments with either end outside are skipped whole.
    if (x0 == kXPixelOutside || x1 == kXPixelOutside || y0 == kYPixelOutside ||
        y1 == kYPixelOutside)
      continue;
    canvas.MoveTo(p.X(x0), p.Y(y0));
    canvas.LineTo(p.X(x1), p.Y(y1));
  }
  canvas.Pen.Width = 1;
  canvas.ResetClip();
}

// ---------------------------------------------------------------------------------------------
// TRaster

TRaster::TRaster(TGraf* graf, QWidget* parent) : QWidget(parent), FGraf(graf) {
  setCursor(Qt::CrossCursor);
  setMouseTracking(true);
  // paintEvent draws the cached image over the widget, so Qt need not clear the background first.
  setAttribute(Qt::WA_OpaquePaintEvent);
  // A 50 ms timer whose every timeout calls FreeDeletedComment.
  DeleteTimer.setInterval(50);
  QObject::connect(&DeleteTimer, &QTimer::timeout, this, [this] { FreeDeletedComment(); });
}

TRaster::~TRaster() = default;

int32_t TRaster::XToPixel(Extended x) const {
  // With width 101 and range 0..100, x = 0 maps to column 0 and x = 100 to column 100; the outside
  // marker is passed on unchanged.
  const int32_t p = ChartPixel((width() - 1) / (XMax - XMin) * (x - XMin) + 1, kXPixelOutside);
  return p == kXPixelOutside ? p : p - 1;
}

int32_t TRaster::YToPixel(Extended y) const {
  const int32_t h = height();
  return ChartPixel(h - 1 - (h - 1) / (YMax - YMin) * (y - YMin), kYPixelOutside);
}

Extended TRaster::PixelToX(int32_t col) const {
  // Column to value with a one-column shift: with width 101 and range 0..100, column 0 gives 1 and
  // column 99 gives 100.
  return (XMax - XMin) * (col + 1) / Pixels(width() - 1) + XMin;
}

Extended TRaster::PixelToY(int32_t row) const {
  const int32_t h = height();
  // Row 0 gives YMax and row h gives YMin.
  return YMin - (YMax - YMin) * (row - h) / Pixels(h);
}

void TRaster::SetRange(Extended x1, Extended x2, Extended y1, Extended y2) {
  // Ends may come in either order, as from a rubber band.
  const Extended xMin = std::min(x1, x2), xMax = std::max(x1, x2);
  const Extended yMin = std::min(y1, y2), yMax = std::max(y1, y2);
  // A refused span keeps the old range and grid.
  if (!SpanAccepted(xMax - xMin) || !SpanAccepted(yMax - yMin)) return;
  XMin = xMin;
  // A span tiny beside its values is widened to a thousandth of |min|: 1e6 to 1e6 + 1 becomes 1e6
  // to 1e6 + 1000.
  XMax = std::max(xMax, xMin + std::fabs(xMin) / 1000);
  YMin = yMin;
  YMax = std::max(yMax, yMin + std::fabs(yMin) / 1000);
  // Grid spacing and comment places depend on the range, so they follow it at once.
  ChooseGrid();
  PlaceComments();
}

void TRaster::ChooseGrid() {
  const int32_t x0 = XToPixel(XMin);
  XStep = ChooseXSpacing(TimeMode, std::fabs(XMax - XMin),
                         [&](Extended s) { return int32_t(XToPixel(XMin + s) - x0); }, true);
  const int32_t y0 = YToPixel(YMin);
  YStep = ChooseYSpacing(std::fabs(YMax - YMin), [&](Extended s) {
    // The Y mapping falls as values rise, so the width is an absolute difference taken in 64 bits
    // and capped at INT32_MAX.
    return int32_t(std::min<int64_t>(std::abs(int64_t(YToPixel(YMin + s)) - y0), INT32_MAX));
  });
}

void TRaster::Invalidate() {
  // Only marks and schedules; the image is rebuilt on the next Picture call.
  FDirty = true;
  update();
}

const QImage& TRaster::Picture() {
  // Rebuilt when marked dirty or when the widget size no longer matches the image.
  if (FDirty || FImage.size() != size()) Render();
  return FImage;
}

void TRaster::Render() {
  FDirty = false;
  // FDirty is cleared first, so an empty widget is not rendered again on every paint.
  if (width() <= 0 || height() <= 0) return;
  if (FImage.size() != size()) FImage = QImage(size(), QImage::Format_RGB32);
  TCanvas canvas(&FImage);
  PaintGrid(canvas);
  PaintLeaders(canvas);
  // Traces are drawn last, over grid and leaders.
  for (auto& trace : FGraf->Traces) trace->Draw(canvas, width(), height());
}

void TRaster::PaintGrid(TCanvas& canvas) {
  const int32_t w = width(), h = height();
  canvas.Pen = TPen{GridColor, 1, psSolid};
  canvas.Brush = TBrush{BackColor, bsSolid};
  // The background rectangle is drawn with the grid pen, which also gives the outer frame.
  canvas.Rectangle(0, 0, w, h);
  const int32_t left = XToPixel(XMin), right = XToPixel(XMax);
  ForTicks(XMin, XMax, XStep, false, [&](Extended t) {
    const int32_t c = XToPixel(t);
    if (c == kXPixelOutside) return;
    canvas.MoveTo(c, 0);
    canvas.LineTo(c, h);
  });
  ForTicks(YMin, YMax, YStep, false, [&](Extended t) {
    const int32_t r = YToPixel(t);
    if (r == kYPixelOutside) return;
    // Horizontal lines run only between the XMin and XMax columns.
    canvas.MoveTo(left, r);
    canvas.LineTo(right, r);
  });
  canvas.Pen.Color = AxisColor;
  // Zero lines are drawn in the axis colour where 0 maps inside the plot.
  const int32_t zx = XToPixel(0), zy = YToPixel(0);
  const int32_t top = YToPixel(YMax), bottom = YToPixel(YMin);
  if (zx != kXPixelOutside) {
    canvas.MoveTo(zx, top);
    canvas.LineTo(zx, bottom);
  }
  if (zy != kYPixelOutside) {
    canvas.MoveTo(left, zy);
    canvas.LineTo(right, zy);
  }
}

void TRaster::PaintStrip(TCanvas& canvas, int32_t n) {
  const int32_t w = width(), h = height();
  // The strip covers the rightmost n + 1 columns from w - n - 1: the n new inner columns and the
  // right frame column.
  const int32_t from = w - n - 1;
  canvas.Brush = TBrush{BackColor, bsSolid};
  canvas.FillRect({from, 0, w, h});
  canvas.Pen = TPen{GridColor, 1, psSolid};
  canvas.MoveTo(from, 0);
  canvas.LineTo(w, 0);
  canvas.MoveTo(from, h - 1);
  canvas.LineTo(w, h - 1);
  canvas.MoveTo(w - 1, 0);
  canvas.LineTo(w - 1, h);
  ForTicks(XMin, XMax, XStep, false, [&](Extended t) {
    const int32_t c = XToPixel(t);
    // Only ticks within the strip are redrawn, and the frame column is left alone.
    if (c < from || c >= w - 1) return;
    canvas.MoveTo(c, 0);
    canvas.LineTo(c, h + 1);
  });
  ForTicks(YMin, YMax, YStep, false, [&](Extended t) {
    const int32_t r = YToPixel(t);
    if (r == kYPixelOutside) return;
    canvas.MoveTo(from, r);
    canvas.LineTo(w - 1, r);
  });
  canvas.Pen.Color = AxisColor;
  // The vertical zero line is drawn only when it falls on column w - 2.
  if (XToPixel(0) == w - 2) {
    canvas.MoveTo(w - 2, YToPixel(YMax));
    canvas.LineTo(w - 2, YToPixel(YMin));
  }
  const int32_t zy = YToPixel(0);
  if (zy != kYPixelOutside) {
    canvas.MoveTo(from, zy);
    canvas.LineTo(w - 1, zy);  // up to the frame, as the full paint draws it
  }
}

void TRaster::Scroll(int32_t n) {
  const int32_t w = width(), h = height();
  // A shift of nothing, or of the whole inside, leaves no pixels to keep.
  if (FDirty || FImage.size() != size() || n <= 0 || n >= w - 2) {
    // A pending full repaint draws the new range anyway.
    Invalidate();
    return;
  }
  // The frame rows and the left frame column stay (a trace crossing that column is redrawn there
  // by the next full repaint); the inside moves n columns left.
  for (int32_t row = 1; row < h - 1; ++row) {
    auto* line = reinterpret_cast<uint32_t*>(FImage.scanLine(row));
    // Each row moves w - 2 - n pixels from column n + 1 to column 1, 4 bytes each as in
    // Format_RGB32. Width 200, n 5: columns 6..198 move to 1..193 and PaintStrip repaints
    // 194..199.
    std::memmove(line + 1, line + 1 + n, size_t(w - 2 - n) * sizeof(uint32_t));
  }
  {
    TCanvas canvas(&FImage);
    PaintStrip(canvas, n);
    for (auto& trace : FGraf->Traces) {
      // Each trace draws only its last n segments, which reach into the new strip.
      if (trace->Points.size() > 1) trace->DrawLast(canvas, n, w, h);
    }
  }
  // The whole widget is updated, since every inner column moved.
  update();
}

void TRaster::RepaintSpan(Extended x1, Extended x2) {
  const int32_t w = width(), h = height();
  if (FDirty || FImage.size() != size() || w <= 0 || h <= 0) {
    Invalidate();  // a full repaint is due anyway
    return;
  }
  const auto column = [&](Extended x, int32_t outside) {
    const int32_t c = XToPixel(std::clamp(x, XMin, XMax));
    return c == kXPixelOutside ? outside : c;
  };
  int32_t pen = 1;
  // The widest pen of any trace sets the margin.
  for (const auto& trace : FGraf->Traces) pen = std::max(pen, trace->PenWidth);
  // The trace's columns may lie one off the grid's; the pen reaches half its width further.
  const int32_t left = std::max(0, column(std::min(x1, x2), 0) - pen - 1);
  const int32_t right = std::min(w - 1, column(std::max(x1, x2), w - 1) + pen + 1);
  {
    TCanvas canvas(&FImage);
    // Clipped to the span, so the full grid paint touches only those columns.
    canvas.SetClipRect({left, 0, right + 1, h});
    PaintGrid(canvas);
    PaintLeaders(canvas);
    for (auto& trace : FGraf->Traces) trace->DrawColumns(canvas, left, right, w, h);
    canvas.ResetClip();
  }
  update(QRect(left, 0, right - left + 1, h));
}

void TRaster::paintEvent(QPaintEvent*) {
  const QImage& picture = Picture();
  QPainter painter(this);
  painter.drawImage(0, 0, picture);
}

// The image is only marked; Picture rebuilds it at the new size on the next paint.
void TRaster::resizeEvent(QResizeEvent*) { FDirty = true; }

void TRaster::mousePressEvent(QMouseEvent* event) {
  if (event->button() != Qt::LeftButton || Locked || ZoomRectDisabled) return;
  // The rubber band is created on first use and reused afterwards.
  if (!FBand) FBand = std::make_unique<QRubberBand>(QRubberBand::Rectangle, this);
  FBandOrigin = event->position().toPoint();
  FBand->setGeometry(QRect(FBandOrigin, QSize()));
  FBand->show();
}

void TRaster::mouseMoveEvent(QMouseEvent* event) {
  if (Locked) return;
  const QPoint pos = event->position().toPoint();
  const Extended x = PixelToX(pos.x());
  const Extended y = PixelToY(pos.y());
  // Cursor texts are refreshed on every move, with or without a button, since mouse tracking is
  // on.
  XText = (TimeMode == tmNone ? QStringLiteral("x = ") : QStringLiteral("t = ")) +
          ChartTimeText(TimeMode, x, XMin, XMax, StartZeit);
  YText = QStringLiteral("y = ") + ChartNumberText(y);
  if (OnCursor) OnCursor();
  if (!ZoomRectDisabled && FBand && FBand->isVisible()) {
    // normalized keeps the band's geometry valid when dragged up or left of its origin.
    FBand->setGeometry(QRect(FBandOrigin, pos).normalized());
  }
}

void TRaster::mouseReleaseEvent(QMouseEvent*) {
  if (Locked || ZoomRectDisabled || !FBand || !FBand->isVisible()) return;
  const QRect r = FBand->geometry();  // corners at the press and release positions
  FBand->hide();
  // The top row gives the higher value; SetRange orders the ends itself.
  SetRange(PixelToX(r.left()), PixelToX(r.right()), PixelToY(r.top()), PixelToY(r.bottom()));
  // OnChange leads to TGraf::RasterZoomed, which passes the new range to the other parts.
  if (OnChange) OnChange();
}

void TRaster::PrintTo(TCanvas& canvas, int32_t ox, int32_t oy, bool blackWhite, bool background,
                      Extended s) const {
  const TScaled p{ox, oy, s};
  const int32_t w = width(), h = height();
  // The raster's rectangle in printout pixels, used for the clip, the background and the frame.
  const TRect area{p.X(0), p.Y(0), p.X(w), p.Y(h)};
  canvas.SetClipRect(area);
  if (background && !blackWhite) {
    canvas.Brush = TBrush{BackColor, bsSolid};
    canvas.FillRect(area);
  }
  const TColor grid = blackWhite ? clBlack : GridColor;
  canvas.Pen = TPen{grid, 0, psSolid};
  const int32_t left = XToPixel(XMin), right = XToPixel(XMax);
  ForTicks(XMin, XMax, XStep, false, [&](Extended t) {
    const int32_t c = XToPixel(t);
    // Column 0 is skipped, so no grid line lies on the left frame.
    if (c == kXPixelOutside || c <= 0) return;
    canvas.MoveTo(p.X(c), p.Y(0));
    canvas.LineTo(p.X(c), p.Y(h));
  });
  ForTicks(YMin, YMax, YStep, false, [&](Extended t) {
    const int32_t r = YToPixel(t);
    if (r == kYPixelOutside) return;
    canvas.MoveTo(p.X(left), p.Y(r));
    canvas.LineTo(p.X(right), p.Y(r));
  });
  canvas.Pen.Color = blackWhite ? clBlack : AxisColor;
  // Zero lines print when 0 lies strictly inside the range, tested on values rather than on
  // pixels.
  if (XMin < 0 && XMax > 0) {
    canvas.MoveTo(p.X(XToPixel(0)), p.Y(YToPixel(YMax)));
    canvas.LineTo(p.X(XToPixel(0)), p.Y(YToPixel(YMin)));
  }
  if (YMin < 0 && YMax > 0) {
    canvas.MoveTo(p.X(left), p.Y(YToPixel(0)));
    canvas.LineTo(p.X(right), p.Y(YToPixel(0)));
  }
  for (const auto& c : Comments) {
    // Only comments whose point lies strictly inside the range are printed.
    if (!(c->PointX > XMin && c->PointX < XMax && c->PointY > YMin && c->PointY < YMax)) continue;
    // The label's geometry is moved by the raster's position, so its corners count from the
    // raster's origin like the chart pixels.
    const QRect label = c->geometry().translated(-pos());
    canvas.Pen = TPen{blackWhite ? clBlack : AxisColor, 0, psSolid};
    canvas.MoveTo(p.X(XToPixel(c->PointX)), p.Y(YToPixel(c->PointY)));
    // A leader from the marked point to the label's centre, then a white box with the label's text
    // on it.
    canvas.LineTo(p.X(label.center().x()), p.Y(label.center().y()));
    TFont font = c->LabelFont();
    font.Height = p.Len(font.Height);
    if (blackWhite) font.Color = clBlack;
    canvas.Font = font;
    canvas.Brush = TBrush{clWhite, bsSolid};
    canvas.FillRect({p.X(label.left()), p.Y(label.top()), p.X(label.left() + label.width()),
                     p.Y(label.top() + label.height())});
    canvas.Brush.Style = bsClear;
    canvas.TextOut(p.X(label.left()), p.Y(label.top()), c->text());
  }
  // The frame is drawn after the clip is reset.
  canvas.ResetClip();
  canvas.Brush.Style = bsClear;
  canvas.Pen = TPen{grid, 0, psSolid};
  canvas.Rectangle(area);
}

// ---------------------------------------------------------------------------------------------
// TChartScale

namespace {
Qt::CursorShape DragCursor(Qt::Orientation along) {
  return along == Qt::Horizontal ? Qt::SizeHorCursor : Qt::SizeVerCursor;
}
}  // namespace

TChartScale::TChartScale(TGraf* graf, QWidget* parent, Qt::Orientation along, double step)
    : QWidget(parent), Step(step), FGraf(graf), FAlong(along) {
  setCursor(DragCursor(along));
  setMouseTracking(true);
}

int32_t TChartScale::Along(const QMouseEvent* event) const {
  return int32_t(FAlong == Qt::Horizontal ? event->position().x() : event->position().y());
}

void TChartScale::paintEvent(QPaintEvent*) {
  TCanvas canvas(this);
  Paint(canvas);
}

void TChartScale::mousePressEvent(QMouseEvent* event) {
  if (Locked() || event->button() != Qt::LeftButton) return;
  FDragging = true;
  FLast = Along(event);
}

void TChartScale::mouseMoveEvent(QMouseEvent* event) {
  // The cursor follows the lock state on each move, an arrow while locked.
  setCursor(Locked() ? Qt::ArrowCursor : DragCursor(FAlong));
  if (!FDragging) return;
  const int32_t at = Along(event);
  // FLast moves only when the drag was applied, so a refused one carries its delta into the next
  // move.
  if (Drag(event->modifiers(), at - FLast)) FLast = at;
}

void TChartScale::mouseReleaseEvent(QMouseEvent*) { FDragging = false; }

// ---------------------------------------------------------------------------------------------
// TXScale

TXScale::TXScale(TGraf* graf, QWidget* parent) : TChartScale(graf, parent, Qt::Horizontal, 10) {}

// X scale drags are refused while RunLock is set.
bool TXScale::Locked() const { return FGraf->RunLock; }

bool TXScale::Drag(Qt::KeyboardModifiers shift, int32_t delta) {
  return FGraf->DragXAxis(shift, delta);
}

int32_t TXScale::ValueToPixel(double x) const {
  // The same mapping as TKurve::XToPixel, one column left of TRaster's.
  const int32_t p = ChartPixel(Extended(x - XMin) * (width() - 1) / (XMax - XMin), kXPixelOutside);
  return p == kXPixelOutside ? p : p - 1;
}

void TXScale::SetRange(double xMin, double xMax) {
  XMin = xMin;
  XMax = xMax;
  ChooseStep();
}

void TXScale::ChooseStep() {
  const int32_t x0 = ValueToPixel(XMin);
  // forGrid is false, so the labels keep a spacing the grid may halve.
  Step = double(ChooseXSpacing(
      Mode, std::fabs(XMax - XMin),
      [&](Extended s) { return int32_t(ValueToPixel(double(XMin + s)) - x0); }, false));
}

void TXScale::Paint(TCanvas& canvas) {
  canvas.Font = AxisFont(TextColor);
  canvas.Pen = TPen{TextColor, 1, psSolid};
  canvas.Brush.Style = bsClear;
  // Inclusive, so a tick at XMax is labelled too.
  ForTicks(XMin, XMax, Step, true, [&](Extended t) {
    const int32_t c = ValueToPixel(double(t));
    if (c == kXPixelOutside) return;
    canvas.MoveTo(c, 0);
    canvas.LineTo(c, 2);
    const QString text = ChartTimeText(Mode, t, XMin, XMax, StartZeit);
    const int32_t left = c - canvas.TextWidth(text) / 2;
    // A label that would start left of 0 is left out; its tick still shows.
    if (left >= 0) canvas.TextOut(left, 2, text);
    // Clock mode adds the date under each tick after the start.
    if (Mode == tmUhrzeit && t > 0) {
      const QString date = DateText(SecondsOfDay(StartZeit) + double(t), std::floor(StartZeit));
      const int32_t dateLeft = c - canvas.TextWidth(date) / 2;
      if (dateLeft >= 0) canvas.TextOut(dateLeft, 12, date);
    }
  });
}

void TXScale::PrintTo(TCanvas& canvas, int32_t ox, int32_t oy, bool blackWhite, bool background,
                      Extended s) const {
  const TScaled p{ox, oy, s};
  const int32_t w = width();
  if (background && !blackWhite) {
    canvas.Brush = TBrush{FGraf->Raster->BackColor, bsSolid};
    canvas.FillRect({p.X(0), p.Y(0), p.X(w), p.Y(height())});
  }
  const TColor color = blackWhite ? clBlack : TextColor;
  TFont font = AxisFont(color);
  font.Height = p.Len(11);
  canvas.Font = font;
  canvas.Pen = TPen{color, 1, psSolid};
  canvas.Brush.Style = bsClear;
  const int32_t first = p.X(0), last = p.X(0) + p.Len(w);
  auto label = [&](int32_t centre, int32_t top, const QString& text) {
    const int32_t left = centre - canvas.TextWidth(text) / 2;
    // A label is printed only when it lies wholly within the scale's printed width.
    if (left >= first && left + canvas.TextWidth(text) <= last) canvas.TextOut(left, top, text);
  };
  ForTicks(XMin, XMax, Step, true, [&](Extended t) {
    const int32_t c = ValueToPixel(double(t));
    if (c == kXPixelOutside) return;
    canvas.MoveTo(p.X(c), p.Y(0));
    canvas.LineTo(p.X(c), p.Y(2));
    label(p.X(c), p.Y(2), ChartTimeText(Mode, t, XMin, XMax, StartZeit));
    if (Mode == tmUhrzeit && t > 0)
      label(p.X(c), p.Y(15), DateText(SecondsOfDay(StartZeit) + double(t), std::floor(StartZeit)));
  });
}

// ---------------------------------------------------------------------------------------------
// TYScale

TYScale::TYScale(TGraf* graf, QWidget* parent) : TChartScale(graf, parent, Qt::Vertical, 5) {}

// Y drags are refused only while RunLock and AutoZoom are both set.
bool TYScale::Locked() const { return FGraf->RunLock && FGraf->AutoZoom; }

bool TYScale::Drag(Qt::KeyboardModifiers shift, int32_t delta) {
  return FGraf->DragYAxis(shift, delta);
}

int32_t TYScale::ValueToPixel(double y) const {
  const int32_t h = height();
  // Leaves 5 pixels above and 20 below: with height 125, YMax maps to row 5 and YMin to row 105.
  return ChartPixel(h - 25 - Extended(y - YMin) * (h - 25) / (YMax - YMin) + 5, kYPixelOutside);
}

void TYScale::SetRange(double yMin, double yMax) {
  YMin = yMin;
  YMax = yMax;
  ChooseStep();
}

void TYScale::ChooseStep() {
  const int32_t y0 = ValueToPixel(YMin);
  Step = double(ChooseYSpacing(std::fabs(YMax - YMin), [&](Extended s) {
    return int32_t(
        std::min<int64_t>(std::abs(int64_t(ValueToPixel(double(YMin + s))) - y0), INT32_MAX));
  }));
}

void TYScale::Paint(TCanvas& canvas) {
  canvas.Brush = TBrush{BackColor, bsSolid};
  canvas.FillRect({0, 0, width(), height()});
  canvas.Font = AxisFont(TextColor);
  canvas.Brush.Style = bsClear;
  // Ticks within a 100000th of the span from zero print as 0, so a tick sum that misses 0 slightly
  // does not print a tiny exponent.
  const Extended zero = (Extended(YMax) - YMin) / 100000;
  ForTicks(YMin, YMax, Step, true, [&](Extended t) {
    const int32_t row = ValueToPixel(double(t));
    if (row == kYPixelOutside) return;
    const QString text = ChartNumberText(std::fabs(t) < zero ? 0 : t);
    const int32_t top = row - 10;
    // Labels are right-aligned and raised 10 pixels above their row; one whose top would be 8 or
    // less is left out.
    if (top > 8) canvas.TextOut(width() - 1 - canvas.TextWidth(text), top, text);
  });
}

void TYScale::PrintTo(TCanvas& canvas, int32_t ox, int32_t oy, bool blackWhite, bool background,
                      Extended s) const {
  const TScaled p{ox, oy, s};
  if (background && !blackWhite) {
    canvas.Brush = TBrush{BackColor, bsSolid};
    canvas.FillRect({p.X(0), p.Y(0), p.X(width()), p.Y(height())});
  }
  TFont font = AxisFont(blackWhite ? clBlack : TextColor);
  font.Height = p.Len(10);
  canvas.Font = font;
  canvas.Brush.Style = bsClear;
  // One scaled pixel in from the scale's printed right edge.
  const int32_t right = p.X(0) + p.Len(width()) - p.Len(1);
  const Extended zero = (Extended(YMax) - YMin) / 100000;
  ForTicks(YMin, YMax, Step, true, [&](Extended t) {
    const int32_t row = ValueToPixel(double(t));
    // The same cut-off as on screen, taken on screen rows.
    if (row == kYPixelOutside || row - 10 <= 8) return;
    const QString text = ChartNumberText(std::fabs(t) < zero ? 0 : t);
    canvas.TextOut(right - canvas.TextWidth(text), p.Y(row) - p.Len(4), text);
  });
}

// ---------------------------------------------------------------------------------------------
// TGraf

namespace {
QLabel* Caption(QWidget* parent, const QString& text) {
  auto* label = new QLabel(text, parent);
  // Labels fill their background, whose colour SetBackColor sets.
  label->setAutoFillBackground(true);
  QPalette palette = label->palette();
  palette.setColor(QPalette::WindowText, ToQColor(clGray));
  label->setPalette(palette);
  return label;
}
}  // namespace

TGraf::TGraf(QWidget* parent) : QWidget(parent) {
  setGeometry(5, 5, 200, 100);
  PlotPanel = new QWidget(this);
  // YScale sits directly on the chart; the raster, axis strip, labels and play cursor sit on
  // PlotPanel, and LayoutParts places them all.
  Raster = new TRaster(this, PlotPanel);
  Raster->OnChange = [this] { RasterZoomed(); };
  YScale = new TYScale(this, this);
  AxisStrip = new QWidget(PlotPanel);
  XScale = new TXScale(this, AxisStrip);
  XLabel = Caption(PlotPanel, QStringLiteral("t"));
  UnitLabel = Caption(PlotPanel, QStringLiteral("mAh"));
  // A green line one pixel wide, hidden at first; LayoutParts gives it the raster's height.
  PlayCursor = new QWidget(PlotPanel);
  PlayCursor->setAutoFillBackground(true);
  QPalette palette = PlayCursor->palette();
  palette.setColor(QPalette::Window, ToQColor(clGreen));
  PlayCursor->setPalette(palette);
  PlayCursor->setGeometry(10, 0, 1, 1);
  PlayCursor->hide();
  // Start time and mode go through the setters, which copy them to the X scale and the raster.
  SetStartZeit(Now());
  SetTimeMode(tmZeit);
  SetBackColor(Color);
  LayoutParts();
}

TGraf::~TGraf() = default;

void TGraf::SetTimeMode(TTimeMode mode) {
  // The mode is kept in three places; this setter keeps them in step.
  FTimeMode = mode;
  XScale->Mode = mode;
  Raster->TimeMode = mode;
}

void TGraf::SetStartZeit(double value) {
  FStartZeit = value;
  XScale->StartZeit = value;
  Raster->StartZeit = value;
}

void TGraf::SetBackColor(TColor color) {
  // The element hands its colour on at each paint; only a new one draws the plot again.
  if (Raster->BackColor == color && YScale->BackColor == color) return;
  Raster->BackColor = color;
  YScale->BackColor = color;
  for (QLabel* label : {XLabel, UnitLabel}) {
    QPalette palette = label->palette();
    palette.setColor(QPalette::Window, ToQColor(color));
    label->setPalette(palette);
  }
  RepaintPlot();
  RepaintYAxis();
}

void TGraf::SetRange(double xMin, double xMax, double yMin, double yMax) {
  // The limits clamp first; clamping can invert the ends, so they are swapped back: xMin 5 with
  // XLimitHigh 3 gives 3..5.
  yMax = std::min(yMax, YLimitHigh);
  yMin = std::max(yMin, YLimitLow);
  xMax = std::min(xMax, XLimitHigh);
  xMin = std::max(xMin, XLimitLow);
  if (xMin > xMax) std::swap(xMin, xMax);
  if (yMin > yMax) std::swap(yMin, yMax);
  // A refused span leaves every part at its old range and skips OnZoomChanged.
  if (!SpanAccepted(Extended(xMax) - xMin) || !SpanAccepted(Extended(yMax) - yMin)) return;
  // A span tiny beside its values widens to a ten-thousandth of |min|: 500 to 500.01 becomes 500
  // to 500.05.
  xMax = std::max(xMax, xMin + std::fabs(xMin) / 10000);
  yMax = std::max(yMax, yMin + std::fabs(yMin) / 10000);
  // Every part gets the same range; repainting is left to the caller.
  Raster->SetRange(xMin, xMax, yMin, yMax);
  XScale->SetRange(xMin, xMax);
  YScale->SetRange(yMin, yMax);
  for (auto& trace : Traces) trace->SetRange(xMin, xMax, yMin, yMax);
  if (OnZoomChanged) OnZoomChanged();
}

void TGraf::SetTextColor(TColor color) {
  CaptionColor = color;
  for (QLabel* label : {XLabel, UnitLabel}) {
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, ToQColor(color));
    label->setPalette(palette);
  }
  XScale->TextColor = color;
  YScale->TextColor = color;
  RepaintXAxis();
  RepaintYAxis();
}

TGrafColors TGraf::Colors() const { return {Raster->GridColor, Raster->AxisColor, CaptionColor}; }

void TGraf::SetColors(const TGrafColors& colors) {
  Raster->GridColor = colors.Grid;
  Raster->AxisColor = colors.Axis;
  SetTextColor(colors.Text);
}

void WriteGrafColors(TWriter& writer, const TGrafColors& colors) {
  // Grid, axis, text, in the order ReadGrafColors takes them back.
  for (TColor c : {colors.Grid, colors.Axis, colors.Text}) writer.WriteInteger(int32_t(c));
}

TGrafColors ReadGrafColors(TReader& reader) {
  TGrafColors colors;
  for (TColor* c : {&colors.Grid, &colors.Axis, &colors.Text}) *c = TColor(reader.ReadInteger());
  return colors;
}

void AddGrafColorRows(TElementDialog& dialog, TGrafColors& colors) {
  TPropScrollbox& props = dialog.Props();
  props.AddCaptionProp(Translate(QStringLiteral("Farbe")));
  // The dialog's background row sits between the caption and the three colours.
  dialog.AddBackground();
  props.AddColorProp(Translate(QStringLiteral("Raster")), colors.Grid);
  props.AddColorProp(Translate(QStringLiteral("Nulllinien")), colors.Axis);
  props.AddColorProp(Translate(QStringLiteral("Text")), colors.Text);
}

TKurve* TGraf::AddTrace() {
  // The trace object is held by unique_ptr, so the returned pointer stays valid when Traces grows.
  Traces.push_back(std::make_unique<TKurve>());
  TKurve* trace = Traces.back().get();
  // A new trace takes the X range of the X scale and the Y range of the Y scale.
  trace->SetRange(XScale->XMin, XScale->XMax, YScale->YMin, YScale->YMax);
  return trace;
}

void TGraf::ZoomYIn() {
  const Extended c = (Raster->YMax + Raster->YMin) / 2;
  // Halves the Y span around its centre: 0..100 becomes 25..75; ZoomYOut doubles it, 0..100 to
  // -50..150.
  SetRange(double(Raster->XMin), double(Raster->XMax), double(Raster->YMin - (Raster->YMin - c) / 2),
           double(Raster->YMax - (Raster->YMax - c) / 2));
  RepaintPlot();
  RepaintYAxis();
}

void TGraf::ZoomYOut() {
  const Extended c = (Raster->YMax + Raster->YMin) / 2;
  SetRange(double(Raster->XMin), double(Raster->XMax), double(Raster->YMin + (Raster->YMin - c) / 2),
           double(Raster->YMax + (Raster->YMax - c) / 2));
  RepaintPlot();
  RepaintYAxis();
}

void TGraf::RasterZoomed() {
  // The raster already holds the zoomed range; passing it through SetRange applies the limits and
  // brings the scales and traces along.
  SetRange(double(Raster->XMin), double(Raster->XMax), double(Raster->YMin),
           double(Raster->YMax));
  RepaintPlot();
  RepaintXAxis();
  RepaintYAxis();
}

void TGraf::SoftScroll(int32_t n) {
  // Without soft scrolling the whole plot is rebuilt; with it the cached image moves n columns.
  if (!SoftScrolling) {
    RepaintPlot();
  } else {
    Raster->Scroll(n);
  }
  RepaintXAxis();
}

void TGraf::RepaintPlot() { Raster->Invalidate(); }
void TGraf::RepaintXAxis() { XScale->update(); }
void TGraf::RepaintYAxis() { YScale->update(); }

bool TGraf::DragYAxis(Qt::KeyboardModifiers shift, int32_t delta) {
  if (Raster->height() <= 0) return false;
  // d is delta pixels turned into values: height 100, range 0..100 and a delta of 10 give d = 10.
  const Extended d = Extended(delta) * (Raster->YMax - Raster->YMin) / Raster->height();
  // A plain drag shifts both ends by d, 0..100 to 10..110; with Shift the ends move apart or
  // together, 0..100 to -10..110.
  const Extended low = (shift & Qt::ShiftModifier) ? Raster->YMin - d : Raster->YMin + d;
  SetRange(double(Raster->XMin), double(Raster->XMax), double(low), double(Raster->YMax + d));
  RepaintPlot();
  RepaintYAxis();
  return true;
}

bool TGraf::DragXAxis(Qt::KeyboardModifiers shift, int32_t delta) {
  // Returns false when there is no width, so the scale keeps its drag origin.
  if (Raster->width() <= 0) return false;
  const Extended w = Raster->width();
  const Extended d = Extended(delta) * (Raster->XMax - Raster->XMin) / w;
  if (shift & Qt::ShiftModifier) {
    // With Shift both ends move inward by d, and the new span is applied only while a pixel stays
    // between 1e-6 and 1e6 units.
    const Extended lo = Raster->XMin + d, hi = Raster->XMax - d;
    const Extended perPixel = (hi - lo) / w;
    if (perPixel > 1e-6L && perPixel < 1e6L) {
      SetRange(double(lo), double(hi), double(Raster->YMin), double(Raster->YMax));
    }
  } else {
    // A plain drag moves the range against the mouse, so dragging right brings smaller x values
    // into view.
    SetRange(double(Raster->XMin - d), double(Raster->XMax - d), double(Raster->YMin),
             double(Raster->YMax));
  }
  // Returns true even when the zoom was refused, so the scale moves its drag origin on.
  RepaintPlot();
  RepaintXAxis();
  return true;
}

void TGraf::LayoutParts() {
  const QRect inner = rect().adjusted(Inset, Inset, -Inset, -Inset);
  // A 30-pixel Y scale on the left; the plot panel takes the rest, with the raster above a
  // 25-pixel X axis strip.
  YScale->setGeometry(inner.left(), inner.top(), 30, std::max(0, inner.height()));
  const int32_t pw = std::max(0, inner.width() - 30), ph = std::max(0, inner.height());
  PlotPanel->setGeometry(inner.left() + 30, inner.top(), pw, ph);
  const int32_t rh = std::max(0, ph - 25);
  AxisStrip->setGeometry(0, rh, pw, 25);
  XScale->setGeometry(0, 0, pw, 25);
  Raster->setGeometry(0, 0, pw, rh);
  PlayCursor->resize(1, rh);
  QFont font(MapFontName(QStringLiteral("Arial")));
  font.setBold(true);
  // The caption font grows with the chart: a height of 300 gives 19 pixels.
  font.setPixelSize(height() / 30 + 9);
  for (QLabel* label : {XLabel, UnitLabel}) {
    label->setFont(font);
    label->adjustSize();
    // Labels are raised above the raster; the play cursor then goes on top of all.
    label->raise();
  }
  // The unit caption sits at the raster's top left, the x caption at its bottom right.
  UnitLabel->move(3, 3);
  XLabel->move(pw - XLabel->width() - 5, rh - XLabel->height() - 5);
  PlayCursor->raise();
}

void TGraf::resizeEvent(QResizeEvent*) {
  LayoutParts();
  // Ranges are set again so the tick spacings are chosen for the new pixel sizes.
  Raster->SetRange(Raster->XMin, Raster->XMax, Raster->YMin, Raster->YMax);
  XScale->SetRange(XScale->XMin, XScale->XMax);
  YScale->SetRange(YScale->YMin, YScale->YMax);
  RepaintPlot();
}

void TGraf::paintEvent(QPaintEvent*) {
  // With no inset the parts cover the whole chart and nothing is drawn here.
  if (Inset <= 0) return;
  QPainter painter(this);
  painter.fillRect(rect(), ToQColor(Color));
  const QRect outer = rect().adjusted(0, 0, -1, -1);
  const QRect inner = rect().adjusted(Inset - 1, Inset - 1, -Inset, -Inset);
  auto bevel = [&](const QRect& r, QColor topLeft, QColor bottomRight) {
    painter.setPen(topLeft);
    painter.drawLine(r.topLeft(), r.topRight());
    painter.drawLine(r.topLeft(), r.bottomLeft());
    painter.setPen(bottomRight);
    painter.drawLine(r.bottomLeft(), r.bottomRight());
    painter.drawLine(r.topRight(), r.bottomRight());
  };
  // A raised outer bevel and a sunken inner one around the parts.
  bevel(outer, Qt::white, ToQColor(clGray));
  bevel(inner, ToQColor(clGray), Qt::white);
}
