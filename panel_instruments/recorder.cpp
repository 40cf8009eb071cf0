/*
 * Implements a four-channel Y(t) recorder element. Each channel's samples live in their own
 * buffer, and the chart's traces hold pointers into those buffers, thinned to about one sample per
 * pixel. Recording, playback and stopping are fired as OnAufnahme, OnWiedergabe and OnStop; the
 * control bar, popup menu and hotkeys all reach them through the action tags of ControlClick.
 * Samples arrive through AddPoint. The time base index selects one of twenty sample times, and
 * ApplyTimebase puts it into effect through SetSampleTime, which clears the recording outside
 * playback. Records, ini sections and the property dialog all carry the same settings.
 */
#include "panel_instruments/recorder.h"

#include <QComboBox>
#include <QContextMenuEvent>
#include <QLabel>
#include <QMenu>
#include <QResizeEvent>
#include <QToolButton>
#include <algorithm>
#include <cmath>
#include <iterator>
#include <optional>

#include "core/globals.h"
#include "core/language.h"
#include "core/property_dialog.h"
#include "core/real48.h"
#include "core/routines.h"
#include "core/stream.h"
#include "panel/element_dialog.h"
#include "panel/element_hotkeys.h"
#include "panel/element_menu.h"
#include "panel_instruments/grf_file.h"
#include "platform/clock.h"
#include "platform/dialogs.h"
#include "platform/ini_file.h"

namespace {

// One entry of the time base table: the sample time in seconds and the caption shown in the combo
// box.
struct TTimebase {
  double Seconds;
  const char* Caption;
};
// Indexes 0 to 19 with rising sample times. The combo box is filled in the same order, so a combo
// index equals a table index and TimebaseIndex.
constexpr TTimebase kTimebases[20] = {
    {0.001, "1 ms"}, {0.002, "2 ms"},   {0.005, "5 ms"},   {0.01, "10 ms"},  {0.02, "20 ms"},
    {0.05, "50 ms"}, {0.1, "100 ms"},   {0.2, "200 ms"},   {0.5, "500 ms"},  {1, "1 s"},
    {2, "2 s"},      {5, "5 s"},        {10, "10 s"},      {30, "30 s"},     {60, "1 min"},
    {120, "2 min"},  {300, "5 min"},    {600, "10 min"},   {1200, "20 min"}, {1800, "30 min"},
};

// The value as the six-byte real holds it.

constexpr TColor kTraceColors[kChannelCount] = {clRed, clBlue, clGreen, clFuchsia};
constexpr int32_t kBarHeight = TYT_Control::kHeight;

// Hotkey action captions indexed by THotkey::Aktion: 0 is no action, 1 to 11 map through
// HotkeyPressed to strip actions, and 12 and 13 step the time base.
constexpr const char* kRecorderHotkeyActions[] = {" ---",   "= REC", "= STP", "= PLY", "= CPY",
                                          "= PRT",  "= ZM+", "= ZM-", "= ZMA", "= ZMR",
                                          "= SC+",  "= SC-", "= TB+", "= TB-"};
// The smallest width the element can be given; Create sets it as the minimum width.
constexpr int32_t kBarWidth = 317;

}  // namespace

// Outside 0..19 the sample time is 0, which RebuildTraces and the visible-sample functions treat
// as no time base.
double TimebaseSeconds(int32_t index) {
  return index >= 0 && index < 20 ? kTimebases[index].Seconds : 0;
}

QString TimebaseCaption(int32_t index) {
  return index >= 0 && index < 20 ? QString::fromLatin1(kTimebases[index].Caption) : QString();
}

TFPGraf::TFPGraf() {
  Graf = new TGraf(this);
  ControlFrame = new TYT_Control(this);
  for (int32_t i = 0; i < 20; ++i) ControlFrame->TB_Combo->addItem(TimebaseCaption(i));
  // A combo choice only stores the index in TimebaseIndex; nothing in this handler changes
  // SampleTime.
  QObject::connect(ControlFrame->TB_Combo, &QComboBox::activated, ControlFrame,
                   [this](int) { TimebaseChanged(); });
  ControlFrame->OnClick = [this](int32_t tag) { ControlClick(tag); };
  auto* toggle = new QToolButton(Graf);
  toggle->setAutoRaise(true);
  toggle->setFixedSize(15, 15);
  QObject::connect(toggle, &QToolButton::clicked, Graf, [this] { ToggleControls(); });
  ToggleButton = toggle;
  BuildPopupMenu();
  // Each 10 ms tick calls OnSampleTimer when one is set.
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
  SetDefaultHint({"Y(t)-Schreiber", "Y(t)-Plotter", "Plotteur-Y(t)"});
  // The sample time of the time base the element starts with, which a run or reading applies.
  SampleTime = AsReal48(TimebaseSeconds(TimebaseIndex));
  // The minimum is wide enough for the control bar, and tall enough for the bar plus the same
  // height of chart.
  setMinimumSize(kBarWidth, 2 * kBarHeight);
  Graf->PrintScale = 0.5;
  Graf->PrintZoom = 120;
  MakeTenHotkeys(*this, kRecorderHotkeyActions);

  Graf->Inset = 0;
  Graf->Color = HintergrundFarbe;
  Graf->SetBackColor(HintergrundFarbe);
  Graf->SetTimeMode(tmZeit);
  Graf->AutoZoom = false;
  Graf->OnZoomChanged = [this] { RebuildTraces(); };
  Graf->Raster->OnCursor = [this] { CursorMoved(); };
  Graf->SetStartZeit(Now());
  // There is one trace per channel in kTraceColors order, so Traces[i] draws Channels[i].
  for (TColor color : kTraceColors) Graf->AddTrace()->Color = color;
  TRaster& r = *Graf->Raster;
  // Only the Y range is taken from the stored range; the X range is kept.
  r.SetRange(r.XMin, r.XMax, YRangeLow, YRangeHigh);
  SetYUnit(YUnit);
  ControlFrame->TB_Combo->setCurrentIndex(TimebaseIndex);
  LayoutParts();
  UpdateView(1);
}

void TFPGraf::SetHintergrundFarbe(TColor value) {
  TFP_Element::SetHintergrundFarbe(value);
  Graf->Color = HintergrundFarbe;
  Graf->SetBackColor(HintergrundFarbe);
}

void TFPGraf::SetYUnit(const QString& unit) {
  // The unit is cut to ten characters, the length the record's short string holds.
  YUnit = unit.left(10);
  Graf->UnitLabel->setText(YUnit);
  Graf->UnitLabel->adjustSize();
}

void TFPGraf::SetBedienteilSichtbar(bool visible) {
  FBedienteilSichtbar = visible;
  ControlFrame->setVisible(visible);
  // The arrow points down while the bar is shown and up while it is hidden.
  ToggleButton->setText(visible ? QStringLiteral("\u25BC") : QStringLiteral("\u25B2"));
  LayoutParts();
  ControlFrame->raise();
}

void TFPGraf::ToggleControls() { SetBedienteilSichtbar(!FBedienteilSichtbar); }

void TFPGraf::LayoutParts() {
  const int32_t f = FrameWidth();
  const int32_t w = std::max(0, width() - 2 * f), h = std::max(0, height() - 2 * f);
  // The bar takes the bottom kBarHeight pixels inside the frame and the chart takes the rest; when
  // the bar is hidden it has zero height and the chart fills the whole inner area.
  const int32_t bar = FBedienteilSichtbar ? kBarHeight : 0;
  ControlFrame->setGeometry(f, f + h - bar, w, bar);
  Graf->setGeometry(f, f, w, std::max(0, h - bar));
  // The toggle button sits at the chart's lower left corner, 16 pixels above its bottom edge.
  ToggleButton->move(1, Graf->height() - 16);
  ToggleButton->raise();
}

void TFPGraf::resizeEvent(QResizeEvent* event) {
  LayoutParts();
  TFP_Element::resizeEvent(event);
}

void TFPGraf::Fire(const std::function<void(TFPGraf&)>& callback) {
  if (callback) callback(*this);
}

void TFPGraf::AddPoint(int32_t channel, double time, double value) {
  // Points for channels outside 0..kChannelCount - 1 are dropped.
  if (channel < 0 || channel >= kChannelCount) return;
  TChannel& points = Channels[size_t(channel)];
  // The full size at once: the traces keep addresses into the buffer.
  if (points.capacity() < size_t(kChannelCapacity)) points.reserve(kChannelCapacity);
  // A full buffer keeps its points and drops new ones. OnStop fires when the capacity is reached
  // and again on every later call.
  if (points.size() < size_t(kChannelCapacity)) points.push_back({time, value});
  if (points.size() >= size_t(kChannelCapacity)) Fire(OnStop);
}

int32_t TFPGraf::VisibleStartSample() const {
  // Gives the sample index at the chart's left edge, rounded half to even: XMin 1.0 s at 0.01 s
  // per sample gives 100.
  return SampleTime > 0 ? RoundHalfEven(Graf->Raster->XMin / SampleTime) : 0;
}

int32_t TFPGraf::VisibleEndSample() const {
  return SampleTime > 0 ? RoundHalfEven(Graf->Raster->XMax / SampleTime) : 0;
}

void TFPGraf::RebuildTraces() {
  if (!(SampleTime > 0)) return;
  const TRaster& r = *Graf->Raster;
  // Samples per pixel, at least 1: 10 s shown at 0.01 s per sample over 200 pixels gives 1000 /
  // 200 = 5.
  const Extended perPixel =
      std::max<Extended>(1, (r.XMax - r.XMin) / SampleTime / std::max(1, r.width()));
  for (size_t i = 0; i < Channels.size(); ++i) {
    const TChannel& points = Channels[i];
    // Channels with fewer than two samples keep their trace as it is.
    if (points.size() <= 1) continue;
    TKurve& trace = *Graf->Traces[i];
    trace.Points.clear();
    const int64_t count = int64_t(points.size());
    const int64_t s = std::max(0, VisibleStartSample());
    const int64_t e = std::min<int64_t>(VisibleEndSample(), count - 1);
    // The trace has already been emptied, so a channel with no samples in view draws nothing.
    if (s >= e) continue;
    // One sample before the window starts the line outside the left edge, so that it reaches the
    // edge.
    trace.Points.push_back(&points[size_t(s > 0 ? s - 1 : s)]);
    int64_t index = s;
    for (int64_t k = 1;; ++k) {
      // The loop takes every perPixel-th sample from s, rounded: with 5 and s = 100 the trace gets
      // 99, 105, 110 and so on up to e.
      index = s + int64_t(std::rint(k * perPixel));
      if (index > e) break;
      trace.Points.push_back(&points[size_t(index)]);
    }
    // The first sample past e, when there is one, carries the line beyond the right edge.
    if (index < count) trace.Points.push_back(&points[size_t(index)]);
  }
}

void TFPGraf::UpdateView(int32_t n) {
  // With auto-zoom, every update refits the view to the whole recording.
  if (Graf->AutoZoom) {
    ZoomAll();
    return;
  }
  size_t most = 0;
  for (const TChannel& points : Channels) most = std::max(most, points.size());
  // Gives the time just after the newest sample of the longest channel: 300 samples at 0.01 s give
  // 3 s.
  const double newest = SampleTime * double(most);
  const TRaster& r = *Graf->Raster;
  const int32_t w = std::max(1, r.width());
  if (TimeWindow > 0) {
    Graf->SetRange(newest - TimeWindow, newest, double(r.YMin), double(r.YMax));
    const int64_t now = QueryPerformanceCounter();
    // With a time window the chart repaints at most once per pixel's worth of time, measured with
    // the performance counter: a 10 s window over 500 pixels repaints at most every 0.02 s.
    if (double(now - LastRepaint) / double(QueryPerformanceFrequency()) >= TimeWindow / w) {
      Graf->RepaintPlot();
      Graf->RepaintXAxis();
      LastRepaint = now;
    }
    return;
  }
  // Without a window, one pixel holds one sample and the view ends one sample before newest. From
  // two samples on, the chart soft-scrolls by n instead of repainting.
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
  // During a run, zoom-all applies only when auto-zoom is on, which is the case in which
  // UpdateView calls it.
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
  // A flat recording would give an empty Y range, so the range is widened by 100000 on each side.
  if (vMin == vMax) {
    vMin -= 100000;
    vMax += 100000;
  }
  Graf->SetRange(tMin, tMax, vMin, vMax);
  RepaintAll();
}

void TFPGraf::ShowStartRange() {
  const TRaster& r = *Graf->Raster;
  if (TimeWindow > 0) {
    // With a time window the view returns to 0..TimeWindow; without one the X range stays and only
    // Y returns to the stored range.
    Graf->SetRange(0, TimeWindow, YRangeLow, YRangeHigh);
  } else {
    Graf->SetRange(double(r.XMin), double(r.XMax), YRangeLow, YRangeHigh);
  }
}

void TFPGraf::ZoomReset() {
  ShowStartRange();
  RepaintAll();
}

void TFPGraf::PageForward() {
  const TRaster& r = *Graf->Raster;
  // A page moves by one view width and keeps that width, and Y returns to the stored range: 2..4 s
  // becomes 4..6 s forward or 0..2 s back.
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
    // The traces' pointers into a buffer are dropped before that buffer is cleared.
    Graf->Traces[i]->Points.clear();
    Channels[i].clear();
  }
  Graf->Raster->ClearComments();
  ShowStartRange();
  UpdateView(1);
  RepaintAll();
}

void TFPGraf::SetSampleTime(double seconds) {
  // The sample time is stored at six-byte real precision, so it matches what the record keeps.
  SampleTime = AsReal48(seconds);
  Fire(OnZeitbasis);
  // Outside playback the recording is cleared.
  if (!PlaybackMode) ClearRecording();
  if (Running) {
    // A run is stopped and then restarted in the same mode; the mode is read before OnStop fires.
    const bool playback = PlaybackMode;
    Fire(OnStop);
    Fire(playback ? OnWiedergabe : OnAufnahme);
  }
}

void TFPGraf::ApplyTimebase() {
  // An index outside the table leaves SampleTime unchanged and leaves the combo box with no
  // selection.
  const bool known = TimebaseIndex >= 0 && TimebaseIndex < 20;
  if (known) SetSampleTime(TimebaseSeconds(TimebaseIndex));
  ControlFrame->TB_Combo->setCurrentIndex(known ? TimebaseIndex : -1);
}

void TFPGraf::SetRunning(bool running) {
  Running = running;
  Graf->RunLock = running;
  // During a run the chart and raster are locked, the combo box is disabled and the cursor labels
  // are cleared. Ending a run also ends playback, and the play cursor shows only in playback.
  Graf->Raster->Locked = running;
  Graf->XLabel->setVisible(!running);
  ControlFrame->xPosLabel->clear();
  ControlFrame->yPosLabel->clear();
  ControlFrame->TB_Combo->setEnabled(!running);
  if (!running) PlaybackMode = false;
  Graf->PlayCursor->setVisible(PlaybackMode);
}

void TFPGraf::CursorMoved() {
  ControlFrame->xPosLabel->setText(Graf->Raster->XText);
  // The Y text is followed by a space and the unit.
  ControlFrame->yPosLabel->setText(Graf->Raster->YText + u' ' + YUnit);
}

// ---------------------------------------------------------------------------------------------
// Controls

void TFPGraf::ControlClick(int32_t tag) {
  switch (tag) {
    case raRecord:
      // A new recording always starts from empty buffers, cleared before OnAufnahme fires.
      ClearRecording();
      Fire(OnAufnahme);
      break;
    case raStop:
      Fire(OnStop);
      Graf->RepaintPlot();
      break;
    case raZoomAll: ZoomAll(); break;
    case raPrint: Graf->PrintPreview(); break;
    case raSave: SaveWithDialog(); break;
    case raLoad: LoadWithDialog(); break;
    case raProperties: EditProperties(); break;
    case raClipboard: Graf->CopyToClipboard(); break;
    case raZoomYIn: Graf->ZoomYIn(); break;
    case raZoomYOut: Graf->ZoomYOut(); break;
    case raPlay: Fire(OnWiedergabe); break;
    case raZoomReset: ZoomReset(); break;
    case raPageBack: PageBack(); break;
    case raPageForward: PageForward(); break;
    // Unknown tags, raNone included, do nothing.
    default: break;
  }
}

void TFPGraf::HotkeyPressed(THotkey* hotkey) {
  // Hotkey actions 0 to 11 are strip actions; "= PRT" (5) acts on release.
  static constexpr int32_t kPressTags[] = {raNone,      raRecord,  raStop,     raPlay,
                                           raClipboard, raNone,    raZoomYIn,  raZoomYOut,
                                           raZoomAll,   raZoomReset, raPageForward, raPageBack};
  // Actions 0 and 5 map to raNone, so pressing them does nothing; action 5 prints in
  // HotkeyReleased instead.
  const int32_t action = hotkey->Aktion;
  if (action >= 0 && action < int32_t(std::size(kPressTags))) {
    ControlClick(kPressTags[action]);
    return;
  }
  QComboBox* list = ControlFrame->TB_Combo;
  // The time base cannot be stepped while the combo box is disabled, that is, during a run.
  if (!list->isEnabled()) return;
  const int index = list->currentIndex();
  // Action 12 moves to the next longer sample time and 13 to the next shorter one, stopping at 19
  // and at 0. Like a combo choice, this only stores the index.
  if (action == 12 && index < 19) {
    list->setCurrentIndex(index + 1);
    TimebaseChanged();
  } else if (action == 13 && index > 0) {
    list->setCurrentIndex(index - 1);
    TimebaseChanged();
  }
}

void TFPGraf::HotkeyReleased(THotkey* hotkey) {
  if (hotkey->Aktion == 5) Graf->PrintNow();
}

// Only the combo's index is stored, which is -1 when nothing is selected.
void TFPGraf::TimebaseChanged() { TimebaseIndex = int16_t(ControlFrame->TB_Combo->currentIndex()); }

void TFPGraf::SetPlaybackAllowed(bool allowed) {
  ControlFrame->SB_Play->setVisible(allowed);
  // FMenuItems[1] is the Play entry, the second one added in BuildPopupMenu.
  FMenuItems[1]->setVisible(allowed);
}

void TFPGraf::BuildPopupMenu() {
  const QString separator = QStringLiteral("-");
  PopupMenu = new QMenu(this);
  // The menu entries carry the same tags as the control bar, so each choice runs through
  // ControlClick.
  FMenuItems = AddMenuEntries(
      PopupMenu,
      {{Lang3("Aufnahme", "Record", "Record"), raRecord},
       {Lang3("Wiedergabe", "Play", "Play"), raPlay},
       {QStringLiteral("Stop"), raStop},
       {separator},
       {Lang3("Einstellungen...", "Settings...", "Setup..."), raProperties},
       {separator},
       {Lang3("Zoom alles", "Zoom all", "Zoomer tout"), raZoomAll},
       {QStringLiteral("Zoom reset"), raZoomReset},
       {separator},
       {Lang3("Laden...", "Load...", "Charger..."), raLoad},
       {Lang3("Speichern...", "Save...", "Sauver..."), raSave},
       {Lang3("Drucken...", "Print...", "Imprimer..."), raPrint},
       {Lang3("Zwischenablage", "Clipboard", "Presse-papiers"), raClipboard}},
      [this](int32_t tag) { ControlClick(tag); });
}

void TFPGraf::PopupOpened() {
  FMenuItems[7]->setEnabled(!Running);
  FMenuItems[9]->setEnabled(!Running);
}

void TFPGraf::contextMenuEvent(QContextMenuEvent* event) {
  // The enabled state of entries is refreshed from Running each time the menu opens.
  PopupOpened();
  PopupMenu->popup(event->globalPos());
}

namespace {
const QString kGrfFilter = QStringLiteral("Graph (*.GRF)|*.GRF");

// A GRF file error is shown to the operator, not thrown into the event loop.
template <class Action>
void ShowingGrfErrors(const QString& caption, Action action) {
  // Only EGrfError is turned into a message box; any other exception passes on.
  try {
    action();
  } catch (const EGrfError& e) {
    MessageBox(e.Message(), caption, TMsgType::Error, TMsgButtons::OK);
  }
}
}  // namespace

void TFPGraf::SaveWithDialog() {
  const QString name = SaveFileDialog(Lang3("Speichern", "Save", "Sauver"), kGrfFilter,
                                      QStringLiteral("GRF"), QString());
  // An empty name means the dialog was cancelled; error messages are captioned with the element's
  // hint.
  if (!name.isEmpty()) ShowingGrfErrors(Hint, [&] { SaveGrf(name); });
}

void TFPGraf::LoadWithDialog() {
  const QString name = OpenFileDialog(Lang3("Laden", "Load", "Charger"), kGrfFilter,
                                      QStringLiteral("GRF"), QString());
  if (!name.isEmpty()) ShowingGrfErrors(Hint, [&] { LoadGrf(name); });
}

// ---------------------------------------------------------------------------------------------
// Property dialog, record and settings

namespace {

// Numbered("Kanal", 2) gives the translated word followed by " 2".
QString Numbered(const char* german, int32_t i) {
  return Translate(QString::fromUtf8(german)) + u' ' + QString::number(i);
}

}  // namespace

int32_t TFPGraf::EditProperties() {
  TElementDialog dialog(*this, 0);
  TPropScrollbox& props = dialog.Props();
  // The range and the window are stored as six-byte reals; the chart shows a range as typed only
  // when it rises, and no window of negative length.
  const TNumberLimits real48 = TNumberLimits::Of(TNumberLimits::TStored::Real48);
  // The dialog edits copies of the settings, and the element changes only when the dialog is
  // accepted.
  QString low = real48.Shown(YRangeLow, u'.'), high = real48.Shown(YRangeHigh, u'.');
  QString unit = YUnit, window = real48.Shown(TimeWindow, u'.');
  // TimeMode is shifted down by one so that combo index 0 is Relativ and 1 is Absolut; applying
  // the result adds the one back.
  int32_t timebase = TimebaseIndex, mode = int32_t(Graf->TimeMode()) - 1;
  std::array<TColor, kChannelCount> colors{};
  std::array<int32_t, kChannelCount> pens{};
  for (size_t i = 0; i < colors.size(); ++i) {
    colors[i] = Graf->Traces[i]->Color;
    pens[i] = Graf->Traces[i]->PenWidth;
  }
  TGrafColors chartColors = Graf->Colors();
  QString prefix = FilePrefix, import = ImportFile;
  bool overwrite = OverwriteFile, soft = Graf->SoftScrolling, autoZoom = Graf->AutoZoom;
  QStringList timebases;
  for (int32_t i = 0; i < 20; ++i) timebases << TimebaseCaption(i);

  props.AddCaptionProp(Translate(QStringLiteral("Bereich")));
  props.AddNumberRangeProp(Translate(QStringLiteral("Bereich")), low, high, real48)->Usable =
      ChartShowsRange;
  props.AddEditProp(Translate(QStringLiteral("Einheit")), unit, 64, 10);
  props.AddCaptionProp(Translate(QStringLiteral("Zeitbasis")));
  props.AddComboProp(Translate(QStringLiteral("Abtastrate")), timebase, 120, timebases);
  props.AddComboProp(Translate(QStringLiteral("Anzeige")), mode, 120,
                     {Translate(QStringLiteral("Relativ")), Translate(QStringLiteral("Absolut"))});
  // The window may not be negative; 0 means no time window, since UpdateView and ShowStartRange
  // test for a window above 0.
  props.AddNumberProp(Translate(QStringLiteral("Zeitfenster")) + QStringLiteral(" [s]"), window, 64,
                      TNumberLimits::Of(TNumberLimits::TStored::Real48, 0));
  props.AddCaptionProp(Translate(QStringLiteral("Farbe")));
  for (int32_t i = 0; i < kChannelCount; ++i)
    props.AddColorProp(Numbered("Kanal", i + 1), colors[size_t(i)]);
  props.AddCaptionProp(Translate(QStringLiteral("Stiftbreite")));
  for (int32_t i = 0; i < kChannelCount; ++i)
    props.AddSpinProp(Numbered("Kanal", i + 1), pens[size_t(i)], 64, 10, 0);
  AddGrafColorRows(dialog, chartColors);
  props.AddCaptionProp(Translate(QStringLiteral("Export")));
  props.AddEditProp(Translate(QStringLiteral("Dateipräfix")), prefix, 120, 0);
  props.AddCheckProp(Translate(QStringLiteral("Datei überschreiben")), overwrite);
  props.AddCaptionProp(Translate(QStringLiteral("Import")));
  props.AddFileProp(Translate(QStringLiteral("Datei")), import, QStringLiteral("GRF"), kGrfFilter,
                    200, 0);

  const auto ownOptions = [&] {
    props.AddCheckProp(QStringLiteral("Soft-Scrolling"), soft);
    props.AddCheckProp(QStringLiteral("Auto-Zoom"), autoZoom);
  };
  const int32_t result = dialog.RunWithHotkeys(ownOptions);
  if (!dialog.Accepted()) return result;
  if (mode == 0 || mode == 1) Graf->SetTimeMode(TTimeMode(mode + 1));
  // The time base is applied only when it changed, because ApplyTimebase clears the recording
  // outside playback.
  if (timebase != TimebaseIndex) {
    TimebaseIndex = int16_t(timebase);
    ApplyTimebase();
  }
  SetYUnit(unit);
  YRangeLow = double(DotStrToFloat(low));
  YRangeHigh = double(DotStrToFloat(high));
  TimeWindow = double(DotStrToFloat(window));
  for (size_t i = 0; i < colors.size(); ++i) {
    Graf->Traces[i]->Color = colors[i];
    Graf->Traces[i]->PenWidth = pens[i];
  }
  Graf->SetColors(chartColors);
  FilePrefix = prefix;
  OverwriteFile = overwrite;
  ImportFile = import;
  Graf->SoftScrolling = soft;
  Graf->AutoZoom = autoZoom;
  // ZoomReset shows the new Y range at once, and with a time window it also shows the window's
  // start.
  ZoomReset();
  return result;
}

// Fields are written in the order ReadFromStream reads them: the raw fields first, then the later
// fields, with the time window last.
void TFPGraf::WriteToStream(TStream& stream, TWriter& writer) {
  TFP_Element::WriteToStream(stream, writer);
  WriteRawSize(writer);
  WriteRawReal48(writer, SampleTime);
  WriteRawReal48(writer, YRangeLow);
  WriteRawReal48(writer, YRangeHigh);
  WriteRawShortString(writer, YUnit, 10);
  WriteRawUInt8(writer, Graf->SoftScrolling ? 1 : 0);
  WriteRawInt16(writer, TimebaseIndex);
  writer.WriteBoolean(Graf->AutoZoom);
  for (const auto& trace : Graf->Traces) writer.WriteInteger(int32_t(trace->Color));
  WriteGrafColors(writer, Graf->Colors());
  for (const auto& trace : Graf->Traces) writer.WriteInteger(trace->PenWidth);
  writer.WriteString(FilePrefix);
  writer.WriteString(ImportFile);
  writer.WriteBoolean(OverwriteFile);
  writer.WriteBoolean(FBedienteilSichtbar);
  writer.WriteInteger(int32_t(Graf->TimeMode()));
  const TGraf& g = *Graf;
  WriteGrafPrintSettings(writer, g);
  writer.WriteFloat(TimeWindow);
}

void TFPGraf::ReadFromStream(TStream& stream, TReader& reader, uint8_t version) {
  TFP_Element::ReadFromStream(stream, reader, version);
  // Everything is read before anything is applied, so a damaged record changes nothing.
  const QSize size = ReadRawSize(reader);
  const double sampleTime = ReadRawReal48(reader);
  const double low = ReadRawReal48(reader), high = ReadRawReal48(reader);
  const QString unit = ReadRawShortString(reader, 10);
  const bool soft = ReadRawUInt8(reader) != 0;
  int16_t timebase = ReadRawInt16(reader);
  if (version < 3) timebase = int16_t(timebase + 6);  // older records counted from 100 ms
  struct TLater {
    bool AutoZoom = false;
    std::array<TColor, kChannelCount> Colors{};
    TGrafColors Chart;
    std::array<int32_t, kChannelCount> Pens{};
    QString Prefix, Import;
    bool Overwrite = false, Controls = true;
    int32_t Mode = 0;
    TGrafPrintSettings Print;
  };
  std::optional<TLater> later;
  // The block from auto-zoom to the print settings exists only in records after version 39, and
  // the time window only after version 40; older records keep the current values for these.
  if (version > 39) {
    TLater& l = later.emplace();
    l.AutoZoom = reader.ReadBoolean();
    for (TColor& c : l.Colors) c = TColor(reader.ReadInteger());
    l.Chart = ReadGrafColors(reader);
    for (int32_t& p : l.Pens) p = reader.ReadInteger();
    l.Prefix = reader.ReadString();
    l.Import = reader.ReadString();
    l.Overwrite = reader.ReadBoolean();
    l.Controls = reader.ReadBoolean();
    l.Mode = reader.ReadInteger();
    // A time mode outside the enum's range marks a damaged record.
    if (l.Mode < tmNone || l.Mode > tmUhrzeit) throw EReadError();
    l.Print = ReadGrafPrintSettings(reader);
  }
  std::optional<Extended> window;
  if (version > 40) window = reader.ReadFloat();

  SampleTime = sampleTime;
  YRangeLow = low;
  YRangeHigh = high;
  SetYUnit(unit);
  Graf->SoftScrolling = soft;
  TimebaseIndex = timebase;
  // ApplyTimebase sets SampleTime again from a known index, so the sample time just read survives
  // only when the index lies outside the table; a known index also clears the recording outside
  // playback.
  ApplyTimebase();
  SetBounds(Left(), Top(), size.width(), size.height());
  if (later) {
    const TLater& l = *later;
    TGraf& g = *Graf;
    g.AutoZoom = l.AutoZoom;
    for (size_t i = 0; i < l.Colors.size(); ++i) {
      g.Traces[i]->Color = l.Colors[i];
      g.Traces[i]->PenWidth = l.Pens[i];
    }
    g.SetColors(l.Chart);
    FilePrefix = l.Prefix;
    // A non-empty import name is resolved to the data file path found for it.
    ImportFile = l.Import.isEmpty() ? l.Import : FindDataFile(l.Import);
    OverwriteFile = l.Overwrite;
    SetBedienteilSichtbar(l.Controls);
    g.SetTimeMode(TTimeMode(l.Mode));
    // Only the print-settings part of the chart is assigned.
    static_cast<TGrafPrintSettings&>(g) = l.Print;
  }
  if (window) TimeWindow = double(*window);
  // The view is reset to the range just read.
  ZoomReset();
}

namespace {
// These are the ini keys of one recorder section, shared by SaveSettings and LoadSettings.
const QString kLow = QStringLiteral("yRangeLow"), kHigh = QStringLiteral("yRangeHigh"),
              kUnit = QStringLiteral("yRangeUnit"), kTimebase = QStringLiteral("TimebaseIndex"),
              kSoft = QStringLiteral("Softscroll"), kAuto = QStringLiteral("Autozoom"),
              kControls = QStringLiteral("Controls");
}  // namespace

void TFPGraf::SaveSettings(TIniFile& ini, const QString& prefix) {
  const QString section = SettingsSection(prefix);
  ini.WriteFloat(section, kLow, YRangeLow);
  ini.WriteFloat(section, kHigh, YRangeHigh);
  ini.WriteString(section, kUnit, YUnit);
  ini.WriteInteger(section, kTimebase, TimebaseIndex);
  ini.WriteBool(section, kSoft, Graf->SoftScrolling);
  ini.WriteBool(section, kAuto, Graf->AutoZoom);
  ini.WriteBool(section, kControls, FBedienteilSichtbar);
}

bool TFPGraf::LoadSettings(TIniFile& ini, const QString& prefix, bool checkOnly) {
  const QString section = SettingsSection(prefix);
  // With checkOnly the function reports whether every key exists and changes nothing.
  if (checkOnly)
    return ini.ValuesExist(section, {kLow, kHigh, kUnit, kTimebase, kSoft, kAuto, kControls});
  // This case is taken once: clearing the flag lets the next call read the section.
  if (LoadedAtStart) {
    // The recording imported at the start keeps its own view.
    LoadedAtStart = false;
    return true;
  }
  YRangeLow = ini.ReadFloat(section, kLow, YRangeLow);
  YRangeHigh = ini.ReadFloat(section, kHigh, YRangeHigh);
  const QString unit = ini.ReadString(section, kUnit, YUnit);
  const int32_t timebase = ini.ReadInteger(section, kTimebase, TimebaseIndex);
  // An integer outside the int16 range becomes -1, an unknown index that ApplyTimebase leaves
  // without effect.
  TimebaseIndex = timebase >= INT16_MIN && timebase <= INT16_MAX ? int16_t(timebase) : int16_t(-1);
  Graf->SoftScrolling = ini.ReadBool(section, kSoft, Graf->SoftScrolling);
  Graf->AutoZoom = ini.ReadBool(section, kAuto, Graf->AutoZoom);
  SetBedienteilSichtbar(ini.ReadBool(section, kControls, FBedienteilSichtbar));
  // The time base is applied after all fields are read, and the Y range is then set with the X
  // range kept.
  ApplyTimebase();
  SetYUnit(unit);
  const TRaster& r = *Graf->Raster;
  Graf->SetRange(double(r.XMin), double(r.XMax), YRangeLow, YRangeHigh);
  RepaintAll();
  return true;
}

void RegisterRecorderClasses() { RegisterElementClass<TFPGraf>(QStringLiteral("TFPGraf")); }
