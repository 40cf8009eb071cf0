#include "panel_instruments/recorder.h"

#include <QComboBox>
#include <QLabel>
#include <QResizeEvent>
#include <QToolButton>
#include <algorithm>
#include <cmath>

#include "core/globals.h"
#include "core/real48.h"
#include "core/routines.h"
#include "platform/clock.h"

namespace {

struct TTimebase {
  double Seconds;
  const char* Caption;
};
constexpr TTimebase kTimebases[20] = {
    {0.001, "1 ms"}, {0.002, "2 ms"},   {0.005, "5 ms"},   {0.01, "10 ms"},  {0.02, "20 ms"},
    {0.05, "50 ms"}, {0.1, "100 ms"},   {0.2, "200 ms"},   {0.5, "500 ms"},  {1, "1 s"},
    {2, "2 s"},      {5, "5 s"},        {10, "10 s"},      {30, "30 s"},     {60, "1 min"},
    {120, "2 min"},  {300, "5 min"},    {600, "10 min"},   {1200, "20 min"}, {1800, "30 min"},
};

// The value as the six-byte real holds it.
double AsReal48(double value) { return Real48ToDouble(DoubleToReal48(value).data()); }

constexpr TColor kTraceColors[kChannelCount] = {clRed, clBlue, clGreen, clFuchsia};
constexpr int32_t kBarHeight = 45;
constexpr int32_t kBarWidth = 317;

}  // namespace

double TimebaseSeconds(int32_t index) {
  return index >= 0 && index < 20 ? kTimebases[index].Seconds : 0;
}

QString TimebaseCaption(int32_t index) {
  return index >= 0 && index < 20 ? QString::fromLatin1(kTimebases[index].Caption) : QString();
}

TFPGraf::TFPGraf() {
  Graf = new TGraf(this);
  ControlFrame = new QWidget(this);
  ControlFrame->setAutoFillBackground(true);
  TB_Combo = new QComboBox(ControlFrame);
  for (int32_t i = 0; i < 20; ++i) TB_Combo->addItem(TimebaseCaption(i));
  QObject::connect(TB_Combo, &QComboBox::activated, ControlFrame, [this](int index) {
    TimebaseIndex = int16_t(index);
  });
  StatusLabel = new QLabel(ControlFrame);
  xPosLabel = new QLabel(ControlFrame);
  yPosLabel = new QLabel(ControlFrame);
  auto* toggle = new QToolButton(Graf);
  toggle->setAutoRaise(true);
  toggle->setFixedSize(15, 15);
  QObject::connect(toggle, &QToolButton::clicked, Graf,
                   [this] { SetBedienteilSichtbar(!FBedienteilSichtbar); });
  ToggleButton = toggle;
  QObject::connect(&SampleTimer, &QTimer::timeout, Graf, [this] {
    if (OnSampleTimer) OnSampleTimer();
  });
  SampleTimer.setTimerType(Qt::PreciseTimer);
  SampleTimer.setInterval(10);
}

TFPGraf::~TFPGraf() = default;

void TFPGraf::Create() {
  TFP_Element::Create();
  SetBounds(Left(), Top(), 320, 192);
  SetBevelOuter(bvLowered);
  SetBevelWidth(1);
  HintergrundFarbe = clWhite;
  Hint = Lang3("Y(t)-Schreiber", "Y(t)-Plotter", "Plotteur-Y(t)");
  SampleTime = AsReal48(0.1);
  setMinimumSize(kBarWidth, 2 * kBarHeight);

  Graf->Inset = 0;
  Graf->Color = HintergrundFarbe;
  Graf->SetBackColor(HintergrundFarbe);
  Graf->SetTimeMode(tmZeit);
  Graf->AutoZoom = false;
  Graf->OnZoomChanged = [this] { RebuildTraces(); };
  Graf->Raster->OnCursor = [this] { CursorMoved(); };
  Graf->SetStartZeit(Now());
  for (TColor color : kTraceColors) Graf->AddTrace()->Color = color;
  TRaster& r = *Graf->Raster;
  r.SetRange(r.XMin, r.XMax, YRangeLow, YRangeHigh);
  SetYUnit(YUnit);
  TB_Combo->setCurrentIndex(TimebaseIndex);
  LayoutParts();
  UpdateView(1);
}

void TFPGraf::SetHintergrundFarbe(TColor value) {
  TFP_Element::SetHintergrundFarbe(value);
  Graf->Color = HintergrundFarbe;
  Graf->SetBackColor(HintergrundFarbe);
}

void TFPGraf::SetYUnit(const QString& unit) {
  YUnit = unit.left(10);
  Graf->UnitLabel->setText(YUnit);
  Graf->UnitLabel->adjustSize();
}

void TFPGraf::SetBedienteilSichtbar(bool visible) {
  FBedienteilSichtbar = visible;
  ControlFrame->setVisible(visible);
  LayoutParts();
}

void TFPGraf::LayoutParts() {
  const int32_t f = FrameWidth();
  const int32_t w = std::max(0, width() - 2 * f), h = std::max(0, height() - 2 * f);
  const int32_t bar = FBedienteilSichtbar ? kBarHeight : 0;
  ControlFrame->setGeometry(f, f + h - bar, w, bar);
  Graf->setGeometry(f, f, w, std::max(0, h - bar));
  ToggleButton->move(1, Graf->height() - 16);
  ToggleButton->raise();
  TB_Combo->setGeometry(4, 4, 80, 20);
  StatusLabel->setGeometry(90, 4, 60, 20);
  xPosLabel->setGeometry(4, 24, 150, 18);
  yPosLabel->setGeometry(160, 24, 150, 18);
}

void TFPGraf::resizeEvent(QResizeEvent* event) {
  LayoutParts();
  TFP_Element::resizeEvent(event);
}

void TFPGraf::Fire(const std::function<void(TFPGraf&)>& callback) {
  if (callback) callback(*this);
}

void TFPGraf::AddPoint(int32_t channel, double time, double value) {
  if (channel < 0 || channel >= kChannelCount) return;
  TChannel& points = Channels[size_t(channel)];
  // The full size at once: the traces keep addresses into the buffer.
  if (points.capacity() < size_t(kChannelCapacity)) points.reserve(kChannelCapacity);
  if (points.size() < size_t(kChannelCapacity)) points.push_back({time, value});
  if (points.size() >= size_t(kChannelCapacity)) Fire(OnStop);
}

int32_t TFPGraf::VisibleStartSample() const {
  return SampleTime > 0 ? RoundHalfEven(Graf->Raster->XMin / SampleTime) : 0;
}

int32_t TFPGraf::VisibleEndSample() const {
  return SampleTime > 0 ? RoundHalfEven(Graf->Raster->XMax / SampleTime) : 0;
}

void TFPGraf::RebuildTraces() {
  if (!(SampleTime > 0)) return;
  const TRaster& r = *Graf->Raster;
  const Extended perPixel =
      std::max<Extended>(1, (r.XMax - r.XMin) / SampleTime / std::max(1, r.width()));
  for (size_t i = 0; i < Channels.size(); ++i) {
    const TChannel& points = Channels[i];
    if (points.size() <= 1) continue;
    TKurve& trace = *Graf->Traces[i];
    trace.Points.clear();
    const int64_t count = int64_t(points.size());
    const int64_t s = std::max(0, VisibleStartSample());
    const int64_t e = std::min<int64_t>(VisibleEndSample(), count - 1);
    if (s >= e) continue;
    trace.Points.push_back(&points[size_t(s > 0 ? s - 1 : s)]);
    int64_t index = s;
    for (int64_t k = 1;; ++k) {
      index = s + int64_t(std::nearbyint(k * perPixel));
      if (index > e) break;
      trace.Points.push_back(&points[size_t(index)]);
    }
    if (index < count) trace.Points.push_back(&points[size_t(index)]);
  }
}

void TFPGraf::UpdateView(int32_t n) {
  if (Graf->AutoZoom) {
    ZoomAll();
    return;
  }
  size_t most = 0;
  for (const TChannel& points : Channels) most = std::max(most, points.size());
  const double newest = SampleTime * double(most);
  const TRaster& r = *Graf->Raster;
  const int32_t w = std::max(1, r.width());
  if (TimeWindow > 0) {
    Graf->SetRange(newest - TimeWindow, newest, double(r.YMin), double(r.YMax));
    const int64_t now = QueryPerformanceCounter();
    if (double(now - LastRepaint) / double(QueryPerformanceFrequency()) >= TimeWindow / w) {
      Graf->RepaintPlot();
      Graf->RepaintXAxis();
      LastRepaint = now;
    }
    return;
  }
  Graf->SetRange(newest - SampleTime * w, newest - SampleTime, double(r.YMin), double(r.YMax));
  if (most > 1) {
    Graf->SoftScroll(n);
  } else {
    Graf->RepaintPlot();
    Graf->RepaintXAxis();
  }
}

void TFPGraf::RepaintAll() {
  Graf->RepaintPlot();
  Graf->RepaintXAxis();
  Graf->RepaintYAxis();
}

void TFPGraf::ZoomAll() {
  if (Running && !Graf->AutoZoom) return;
  double tMin = 1e30, tMax = -1e30, vMin = 1e30, vMax = -1e30;
  for (const TChannel& points : Channels) {
    for (const TGrafPoint& p : points) {
      tMin = std::min(tMin, p.X);
      tMax = std::max(tMax, p.X);
      vMin = std::min(vMin, p.Y);
      vMax = std::max(vMax, p.Y);
    }
  }
  if (vMin == vMax) {
    vMin -= 100000;
    vMax += 100000;
  }
  Graf->SetRange(tMin, tMax, vMin, vMax);
  RepaintAll();
}

void TFPGraf::ZoomReset() {
  const TRaster& r = *Graf->Raster;
  if (TimeWindow > 0) {
    Graf->SetRange(0, TimeWindow, YRangeLow, YRangeHigh);
  } else {
    Graf->SetRange(double(r.XMin), double(r.XMax), YRangeLow, YRangeHigh);
  }
  RepaintAll();
}

void TFPGraf::PageForward() {
  const TRaster& r = *Graf->Raster;
  const double w = double(r.XMax - r.XMin);
  Graf->SetRange(double(r.XMax), double(r.XMax) + w, YRangeLow, YRangeHigh);
  RepaintAll();
}

void TFPGraf::PageBack() {
  const TRaster& r = *Graf->Raster;
  const double w = double(r.XMax - r.XMin);
  Graf->SetRange(double(r.XMin) - w, double(r.XMin), YRangeLow, YRangeHigh);
  RepaintAll();
}

void TFPGraf::ClearRecording() {
  for (size_t i = 0; i < Channels.size(); ++i) {
    Graf->Traces[i]->Points.clear();
    Channels[i].clear();
  }
  const TRaster& r = *Graf->Raster;
  if (TimeWindow > 0) {
    Graf->SetRange(0, TimeWindow, YRangeLow, YRangeHigh);
  } else {
    Graf->SetRange(double(r.XMin), double(r.XMax), YRangeLow, YRangeHigh);
  }
  UpdateView(1);
  RepaintAll();
}

void TFPGraf::SetSampleTime(double seconds) {
  SampleTime = AsReal48(seconds);
  Fire(OnZeitbasis);
  if (!PlaybackMode) ClearRecording();
  if (Running) {
    const bool playback = PlaybackMode;
    Fire(OnStop);
    Fire(playback ? OnWiedergabe : OnAufnahme);
  }
}

void TFPGraf::ApplyTimebase() {
  const bool known = TimebaseIndex >= 0 && TimebaseIndex < 20;
  if (known) SetSampleTime(TimebaseSeconds(TimebaseIndex));
  TB_Combo->setCurrentIndex(known ? TimebaseIndex : -1);
}

void TFPGraf::SetRunning(bool running) {
  Running = running;
  Graf->RunLock = running;
  Graf->Raster->Locked = running;
  Graf->XLabel->setVisible(!running);
  xPosLabel->clear();
  yPosLabel->clear();
  TB_Combo->setEnabled(!running);
  if (!running) PlaybackMode = false;
  Graf->PlayCursor->setVisible(PlaybackMode);
}

void TFPGraf::CursorMoved() {
  xPosLabel->setText(Graf->Raster->XText);
  yPosLabel->setText(Graf->Raster->YText + u' ' + YUnit);
}

void RegisterRecorderClasses() { RegisterElementClass<TFPGraf>(QStringLiteral("TFPGraf")); }
