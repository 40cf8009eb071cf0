#include <gtest/gtest.h>

#include <QApplication>
#include <QMouseEvent>
#include <QWidget>
#include <cmath>
#include <limits>
#include <memory>
#include <vector>

#include "core/routines.h"
#include "panel_instruments/chart.h"
#include "tests/panel_instruments/instrument_fixtures.h"

namespace {

// The chart host counting the chart's zoom changes.
struct ChartHost : TChartHost {
  int zoomed = 0;

  ChartHost(int plotW, int plotH) : TChartHost(plotW, plotH) {
    graf->OnZoomChanged = [this] { ++zoomed; };
    Show();
  }
};

constexpr double kEps = 1e-9;

}  // namespace

TEST(Chart, MappingsRoundHalfToEvenAndGiveSentinelsOutsideThePixelRange) {
  // Plot area 9 x 9 (W - 1 = H - 1 = 8) over 0..16: half a pixel per unit.
  ChartHost c(9, 9);
  c.graf->SetRange(0, 16, 0, 16);
  ASSERT_EQ(c.raster().width(), 9);
  ASSERT_EQ(c.raster().height(), 9);
  struct Case {
    double v;
    int x, y, axisX, trace;
  };
  // x: round(0.5 v + 1) - 1; y: round(8 - 0.5 v); axis and trace x: round(0.5 v) - 1.
  for (const Case& k : std::vector<Case>{{0, 0, 8, -1, -1},
                                         {1, 1, 8, -1, -1},
                                         {3, 1, 6, 1, 1},
                                         {5, 3, 6, 1, 1},
                                         {16, 8, 0, 7, 7},
                                         {1e12, kXPixelOutside, kYPixelOutside, kXPixelOutside, kXPixelOutside},
                                         {-1e12, kXPixelOutside, kYPixelOutside, kXPixelOutside, kXPixelOutside},
                                         {std::nan(""), kXPixelOutside, kYPixelOutside, kXPixelOutside, kXPixelOutside}}) {
    SCOPED_TRACE(k.v);
    EXPECT_EQ(c.raster().XToPixel(k.v), k.x);
    EXPECT_EQ(c.raster().YToPixel(k.v), k.y);
    EXPECT_EQ(c.graf->XScale->ValueToPixel(k.v), k.axisX);
    TKurve trace;
    trace.SetRange(0, 16, 0, 16);
    EXPECT_EQ(trace.XToPixel(k.v, 9), k.trace);
    EXPECT_EQ(trace.YToPixel(k.v, 9), k.y);
  }
  EXPECT_EQ(kXPixelOutside, std::numeric_limits<int32_t>::max() - 1001);
  EXPECT_EQ(kYPixelOutside, std::numeric_limits<int32_t>::max() - 1000);
  // The pixel-to-value mappings are not the inverses: col 0 reads 16 * 1 / 8 = 2.
  EXPECT_DOUBLE_EQ(double(c.raster().PixelToX(0)), 2.0);
  EXPECT_DOUBLE_EQ(double(c.raster().PixelToX(7)), 16.0);
  EXPECT_DOUBLE_EQ(double(c.raster().PixelToY(9)), 0.0);
  EXPECT_DOUBLE_EQ(double(c.raster().PixelToY(0)), 16.0);
  // The value axis is the chart's height (34): top 5, bottom 34 - 20.
  EXPECT_EQ(c.graf->YScale->ValueToPixel(16), 5);
  EXPECT_EQ(c.graf->YScale->ValueToPixel(0), 14);
}

TEST(Chart, SetRangeRejectsClampsWidensAndKeepsEveryPartInStep) {
  ChartHost c(200, 100);
  c.graf->AddTrace();
  c.graf->SetRange(0, 10, -1, 1);
  const int before = c.zoomed;
  struct Rejected {
    double x1, x2, y1, y2;
  };
  for (const Rejected& r : std::vector<Rejected>{{5, 5, 0, 1},
                                                 {0, 1e34, 0, 1},  // clamped to 1e33: too wide
                                                 {0, 1, -1e30, 1e30},
                                                 {0, 1, 0, 1e-16},
                                                 {std::nan(""), 1, 0, 1},
                                                 {0, 1, 0, INFINITY}}) {
    c.graf->SetRange(r.x1, r.x2, r.y1, r.y2);
    EXPECT_EQ(c.raster().XMax, 10) << r.x1 << " " << r.x2 << " " << r.y1 << " " << r.y2;
  }
  EXPECT_EQ(c.zoomed, before);

  // Swapped ends are put in order; limits clamp (before the swap, as given).
  c.graf->YLimitHigh = 5;
  c.graf->SetRange(4, 2, 0, 10);
  EXPECT_EQ(c.zoomed, before + 1);
  EXPECT_EQ(c.graf->XScale->XMin, 2);
  EXPECT_EQ(c.graf->YScale->YMax, 5);
  EXPECT_EQ(c.graf->Traces[0]->YMax, 5);

  // A span below a ten-thousandth widens in the chart, below a thousandth in the plot area.
  c.graf->SetRange(100, 100.001, 0, 1);
  EXPECT_NEAR(c.graf->XScale->XMax, 100.01, kEps);
  EXPECT_NEAR(c.graf->Traces[0]->XMax, 100.01, kEps);
  EXPECT_NEAR(double(c.raster().XMax), 100.1, kEps);
  EXPECT_EQ(c.raster().XMin, 100);
}

TEST(Chart, SpacingSearch) {
  struct Case {
    TTimeMode mode;
    double range, pixelsPerUnit;
    bool grid;
    double step;
  };
  // pixels(s) = round(s * pixelsPerUnit)
  for (const Case& k : std::vector<Case>{
           {tmNone, 10, 50, false, 1},        // 10 -> 100 -> 10 (500 px) -> 2 -> 1
           {tmNone, 1000, 0.5, false, 100},   // 10000 -> 1000 (500 px) -> 200 (100) -> 100
           {tmNone, 0.003, 100000, false, 0.0005},
           {tmZeit, 0.5, 1000, false, 0.1},
           {tmZeit, 100, 5, false, 10},       // 1 s is 5 px: ladder 2, 5, 10 (50 px)
           {tmZeit, 100, 5, true, 5},         // the grid halves 50 px
           {tmZeit, 3600, 0.1, false, 600},   // 300 s is 30 px, 600 s 60 px
           {tmZeit, 86400, 599.0 / 86400, false, 7200},
           {tmZeit, 86400, 599.0 / 86400, true, 3600},
           {tmZeit, 1e9, 1e-9, false, 172800000},  // ladder exhausted
       }) {
    SCOPED_TRACE(testing::Message() << int(k.mode) << " " << k.range << " " << k.grid);
    const Extended s = ChooseXSpacing(
        k.mode, k.range, [&](Extended s) { return RoundHalfEven(s * k.pixelsPerUnit); }, k.grid);
    EXPECT_NEAR(double(s), k.step, k.step * 1e-9);
  }
  struct YCase {
    double range, pixelsPerUnit, step;
  };
  for (const YCase& k : std::vector<YCase>{{10, 20, 2}, {10, 2, 20}, {100, 4, 10}, {1e-3, 1e5, 5e-4}}) {
    const Extended s =
        ChooseYSpacing(k.range, [&](Extended s) { return RoundHalfEven(s * k.pixelsPerUnit); });
    EXPECT_NEAR(double(s), k.step, k.step * 1e-9) << k.range << " " << k.pixelsPerUnit;
  }
  // A control of no width ends after the bounded passes instead of looping.
  EXPECT_GT(double(ChooseXSpacing(tmNone, 10, [](Extended) { return 0; }, false)), 0);
  EXPECT_GT(double(ChooseYSpacing(10, [](Extended) { return 0; })), 0);
}

TEST(Chart, DayOnA600PixelAxisLabelsEveryTwoHoursWithHourlyGrid) {
  ChartHost c(600, 200);
  c.graf->SetRange(0, 86400, 0, 1);
  EXPECT_EQ(c.graf->XScale->Step, 7200);
  EXPECT_EQ(double(c.raster().XStep), 3600);
}

TEST(Chart, AxisAndCursorTexts) {
  EXPECT_EQ(ChartNumberText(0.5), "0,5");
  EXPECT_EQ(ChartNumberText(-2.5), "-2,5");
  EXPECT_EQ(ChartNumberText(123456), "1,235E5");
  EXPECT_EQ(ChartNumberText(0.00001), "1E-5");
  EXPECT_EQ(ChartNumberText(12), "12");
  // Durations within +-60 s are plain numbers; wider views use the duration text.
  EXPECT_EQ(ChartTimeText(tmZeit, 20, 0, 30, 0), "20");
  EXPECT_EQ(ChartTimeText(tmZeit, 75, 0, 90, 0), DurationText(75));
  EXPECT_NE(DurationText(75), "75");
  EXPECT_EQ(ChartTimeText(tmNone, 75, 0, 90, 0), "75");
  // Clock time: start at noon, 90.5 s later.
  EXPECT_EQ(ChartTimeText(tmUhrzeit, 90.5, 0, 100, 45000.5), "12:01:30,5");

  ChartHost c(101, 101);
  c.graf->SetRange(0, 10, 0, 10);
  QString x, y;
  c.raster().OnCursor = [&] {
    x = c.raster().XText;
    y = c.raster().YText;
  };
  Send(&c.raster(), QEvent::MouseMove, {49, 50}, Qt::NoButton);
  EXPECT_EQ(x, "t = 5");  // (49 + 1) * 10 / 100
  EXPECT_EQ(y, "y = " + ChartNumberText(c.raster().PixelToY(50)));
  c.graf->SetTimeMode(tmNone);
  Send(&c.raster(), QEvent::MouseMove, {49, 50}, Qt::NoButton);
  EXPECT_EQ(x, "x = 5");
  c.raster().Locked = true;
  x.clear();
  Send(&c.raster(), QEvent::MouseMove, {20, 50}, Qt::NoButton);
  EXPECT_TRUE(x.isEmpty());
}

TEST(Chart, PlotAreaPaintsFrameGridZeroLinesAndTraces) {
  InstrumentsReady();
  ChartHost c(101, 51);
  TKurve* trace = c.graf->AddTrace();
  const std::vector<TGrafPoint> points{{2, 3}, {8, 3}};
  for (auto& p : points) trace->Points.push_back(&p);
  c.graf->SetRange(-1, 9, -5, 5);
  c.graf->RepaintPlot();
  const QImage& img = c.raster().Picture();
  const TRaster& r = c.raster();
  ASSERT_GT(double(r.XStep), 0);
  // Grid lines at the multiples of the step, the zero lines in the axis colour.
  for (Extended t = FirstTick(r.XMin, r.XStep); t < r.XMax; t += r.XStep) {
    if (std::fabs(t) < 1e-9) continue;
    EXPECT_EQ(At(img, r.XToPixel(t), 5), Of(r.GridColor)) << double(t);
  }
  EXPECT_EQ(At(img, r.XToPixel(0), 5), Of(r.AxisColor));
  EXPECT_EQ(At(img, 30, r.YToPixel(0)), Of(r.AxisColor));
  EXPECT_EQ(At(img, 0, 20), Of(r.GridColor));    // frame
  EXPECT_EQ(At(img, 100, 20), Of(r.GridColor));
  // The trace from x 2 to 8 at y 3, one column left of the grid mapping, ends included.
  const int row = trace->YToPixel(3, 51);
  EXPECT_EQ(row, r.YToPixel(3));
  for (int col : {trace->XToPixel(2, 101), 50, trace->XToPixel(8, 101) - 1}) {
    EXPECT_EQ(At(img, col, row), Of(clRed)) << col;
  }
  EXPECT_EQ(trace->XToPixel(2, 101), r.XToPixel(2) - 1);
  EXPECT_NE(At(img, trace->XToPixel(8, 101) + 1, row), Of(clRed));

  // A trace of one point draws nothing; DrawLast(n) needs n + 1 points.
  QImage blank(20, 20, QImage::Format_RGB32);
  blank.fill(Qt::white);
  TKurve one;
  one.SetRange(0, 10, 0, 10);
  const std::vector<TGrafPoint> three{{1, 1}, {5, 5}, {9, 9}};
  one.Points = {&three[0]};
  {
    TCanvas canvas(&blank);
    one.Draw(canvas, 20, 20);
    one.Points = {&three[0], &three[1], &three[2]};
    one.DrawLast(canvas, 3, 20, 20);
  }
  for (int y = 0; y < 20; ++y)
    for (int x = 0; x < 20; ++x) ASSERT_EQ(At(blank, x, y), (Rgb{255, 255, 255}));
}

TEST(Chart, SoftScrollGivesTheSamePictureAsAFullRepaint) {
  InstrumentsReady();
  const int w = 120, h = 60;
  ChartHost c(w, h);
  TKurve* trace = c.graf->AddTrace();
  std::vector<TGrafPoint> points;
  points.reserve(400);
  // One sample per pixel column: the view ends one sample before the newest.
  auto follow = [&] {
    const double newest = double(points.size());
    c.graf->SetRange(newest - w, newest - 1, -10, 10);
  };
  auto add = [&](int count) {
    for (int i = 0; i < count; ++i) {
      const double t = double(points.size());
      points.push_back({t, 8 * std::sin(t / 7)});
      trace->Points.push_back(&points.back());
    }
  };
  add(150);
  follow();
  c.graf->RepaintPlot();
  (void)c.raster().Picture();
  for (int step : {1, 3, 5, 2}) {
    add(step);
    follow();
    c.graf->SoftScroll(step);
  }
  const QImage scrolled = c.raster().Picture().copy();
  c.graf->RepaintPlot();
  const QImage fresh = c.raster().Picture();
  int differing = 0;
  for (int y = 0; y < h; ++y)
    for (int x = 1; x < w; ++x) {  // the left frame column is not scrolled
      if (scrolled.pixel(x, y) == fresh.pixel(x, y)) continue;
      ++differing;
      ADD_FAILURE() << "pixel " << x << "," << y << " scrolled " << At(scrolled, x, y) << " fresh "
                    << At(fresh, x, y);
    }
  EXPECT_EQ(differing, 0);
  // Something was drawn: the newest segment is in the picture.
  int red = 0;
  for (int y = 0; y < h; ++y)
    for (int x = w - 4; x < w - 1; ++x) red += At(scrolled, x, y) == Of(clRed);
  EXPECT_GT(red, 0);

  // Without soft scrolling the call repaints whole.
  c.graf->SoftScrolling = false;
  add(4);
  follow();
  c.graf->SoftScroll(4);
  const QImage whole = c.raster().Picture().copy();
  c.graf->RepaintPlot();
  EXPECT_EQ(whole, c.raster().Picture());
}

TEST(Chart, ZoomRectangleAppliesThePixelEdgesUnlessLocked) {
  ChartHost c(101, 101);
  c.graf->SetRange(0, 10, 0, 10);
  c.zoomed = 0;
  c.raster().Locked = true;
  Send(&c.raster(), QEvent::MouseButtonPress, {19, 19}, Qt::LeftButton);
  Send(&c.raster(), QEvent::MouseMove, {49, 69}, Qt::NoButton);
  Send(&c.raster(), QEvent::MouseButtonRelease, {49, 69}, Qt::LeftButton);
  EXPECT_EQ(c.zoomed, 0);
  c.raster().Locked = false;

  Send(&c.raster(), QEvent::MouseButtonPress, {19, 19}, Qt::LeftButton);
  Send(&c.raster(), QEvent::MouseMove, {49, 69}, Qt::NoButton);
  Send(&c.raster(), QEvent::MouseButtonRelease, {49, 69}, Qt::LeftButton);
  EXPECT_GE(c.zoomed, 1);
  // x: (19 + 1) / 10 = 2 .. (49 + 1) / 10 = 5; y: 10 - 10 * 19 / 101 .. 10 - 10 * 69 / 101.
  EXPECT_NEAR(c.graf->XScale->XMin, 2, kEps);
  EXPECT_NEAR(c.graf->XScale->XMax, 5, kEps);
  EXPECT_NEAR(c.graf->YScale->YMax, 10 - 10.0 * 19 / 101, kEps);
  EXPECT_NEAR(c.graf->YScale->YMin, 10 - 10.0 * 69 / 101, kEps);
}

TEST(Chart, AxisDragsPanOrStretchAndAreLockedWhileRecording) {
  ChartHost c(100, 100);
  c.graf->SetRange(0, 10, 0, 10);
  QWidget* xAxis = c.graf->XScale;
  QWidget* yAxis = c.graf->YScale;
  auto drag = [](QWidget* w, QPoint from, QPoint to, Qt::KeyboardModifiers mods) {
    Send(w, QEvent::MouseButtonPress, from, Qt::LeftButton, mods);
    Send(w, QEvent::MouseMove, to, Qt::NoButton, mods);
    Send(w, QEvent::MouseButtonRelease, to, Qt::LeftButton, mods);
  };
  // 10 px right on a 100 px area of span 10: the view moves 1 left.
  drag(xAxis, {50, 5}, {60, 5}, Qt::NoModifier);
  EXPECT_NEAR(c.graf->XScale->XMin, -1, kEps);
  EXPECT_NEAR(c.graf->XScale->XMax, 9, kEps);
  // With Shift both ends move inwards.
  drag(xAxis, {50, 5}, {60, 5}, Qt::ShiftModifier);
  EXPECT_NEAR(c.graf->XScale->XMin, 0, kEps);
  EXPECT_NEAR(c.graf->XScale->XMax, 8, kEps);
  // Value axis: 10 px down moves the range up by a tenth of its span; Shift widens.
  drag(yAxis, {5, 50}, {5, 60}, Qt::NoModifier);
  EXPECT_NEAR(c.graf->YScale->YMin, 1, kEps);
  EXPECT_NEAR(c.graf->YScale->YMax, 11, kEps);
  drag(yAxis, {5, 50}, {5, 60}, Qt::ShiftModifier);
  EXPECT_NEAR(c.graf->YScale->YMin, 0, kEps);
  EXPECT_NEAR(c.graf->YScale->YMax, 12, kEps);

  // Recording: the time axis ignores drags and shows the arrow.
  c.graf->RunLock = true;
  drag(xAxis, {50, 5}, {70, 5}, Qt::NoModifier);
  EXPECT_NEAR(c.graf->XScale->XMin, 0, kEps);
  EXPECT_EQ(xAxis->cursor().shape(), Qt::ArrowCursor);
  // The value axis still drags unless auto zoom is on too.
  drag(yAxis, {5, 50}, {5, 60}, Qt::NoModifier);
  EXPECT_NEAR(c.graf->YScale->YMin, 1.2, kEps);
  c.graf->AutoZoom = true;
  drag(yAxis, {5, 50}, {5, 60}, Qt::NoModifier);
  EXPECT_NEAR(c.graf->YScale->YMin, 1.2, kEps);
  EXPECT_EQ(yAxis->cursor().shape(), Qt::ArrowCursor);
}

TEST(Chart, ZoomYInAndOutAboutTheMiddle) {
  ChartHost c(100, 100);
  c.graf->SetRange(0, 10, 0, 8);
  c.graf->ZoomYIn();
  EXPECT_NEAR(c.graf->YScale->YMin, 2, kEps);
  EXPECT_NEAR(c.graf->YScale->YMax, 6, kEps);
  c.graf->ZoomYOut();  // about the middle 4 again: 6 + 1 and 2 - 1
  EXPECT_NEAR(c.graf->YScale->YMin, 1, kEps);
  EXPECT_NEAR(c.graf->YScale->YMax, 7, kEps);
  EXPECT_NEAR(c.graf->XScale->XMax, 10, kEps);
}
