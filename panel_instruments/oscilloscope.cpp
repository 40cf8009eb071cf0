/*
 * Runs a two-channel oscilloscope window and the panel element that drives it. TOscillograph keeps
 * one sample array per channel and a cached screen image. TScopeDisplay only copies that image,
 * which Screen() redraws whole whenever it is marked invalid or resized. SetSample instead patches
 * one narrow strip of the image in place while it is valid and visible. Range, timebase and
 * trigger combo boxes push their choices into the window, and printing redraws the same traces on
 * a page canvas. TFP_Scope maps hotkeys onto those controls, edits the colour style and stores the
 * control settings in an INI section.
 */
#include "panel_instruments/oscilloscope.h"

#include <QComboBox>
#include <QGroupBox>
#include <QMouseEvent>
#include <QPainter>
#include <QToolButton>
#include <cmath>

#include "core/class_registry.h"
#include "core/globals.h"
#include "core/hotkey.h"
#include "core/language.h"
#include "core/property_dialog.h"
#include "core/routines.h"
#include "core/stream.h"
#include "panel/element_dialog.h"
#include "panel/element_hotkeys.h"
#include "platform/canvas.h"
#include "platform/ini_file.h"

namespace {

// Screen fills the display, Trace draws the curves on screen and on a page with background, and
// Paper draws them on a colour page printed without background.
struct TColourStyle {
  TColor Screen, Trace, Paper;
};
constexpr TColourStyle kStyles[3] = {
    {RGB(0, 0, 128), RGB(0, 255, 255), RGB(0, 0, 255)},
    {RGB(0, 100, 100), RGB(0, 255, 0), RGB(0, 128, 0)},
    {RGB(98, 98, 0), RGB(255, 255, 0), RGB(128, 128, 0)},
};
constexpr TColor kGrid = RGB(128, 128, 128), kCentreLine = RGB(192, 192, 192);

// Any style outside 0..2 falls back to the first (blue) style, so a stored out-of-range FarbStil
// still draws.
const TColourStyle& Style(int32_t farbStil) {
  return kStyles[farbStil >= 0 && farbStil < 3 ? farbStil : 0];
}

// Milliseconds per division, index-matched to kTimebaseTexts and to the CB_TimeBase items.
constexpr int32_t kTimebaseMs[] = {1, 2, 5, 10, 20, 50, 100, 200, 500, 1000, 2000, 5000, 10000};
constexpr const char* kTimebaseTexts[] = {"1 ms",   "2 ms",   "5 ms", "10 ms", "20 ms",
                                          "50 ms",  "100 ms", "200 ms", "500 ms", "1 s",
                                          "2 s",    "5 s",    "10 s"};
constexpr const char* kTriggerSources[] = {"OFF", "MAN", "A", "B", "TRG"};
// Index 0 is the unassigned entry; HotkeyPressed switches on the remaining indices as Aktion
// values.
constexpr const char* kScopeHotkeyActions[] = {" ---",  "= A+",  "= A-",  "= B+",  "= B-", "= T+",
                                          "= T-",  "= TGS", "= TGD", "= TRG", "= PRT"};
constexpr int32_t kScopeToolsWidth = 112;
// "MAN" in the trigger list.
constexpr int32_t kScopeManualTrigger = 1;

}  // namespace

// ================= screen =================

TScopeDisplay::TScopeDisplay(TOscillograph* owner)
    : TDblClickable<QWidget>(owner->P_Display), FOwner(owner) {
  // The display copies a full image in every paint, so Qt need not clear the background first.
  setAttribute(Qt::WA_OpaquePaintEvent);
}

void TScopeDisplay::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  // Screen() rebuilds the cached image first if it is stale, so every paint shows current samples.
  painter.drawImage(0, 0, FOwner->Screen());
}

// ================= window =================

TOscillograph::TOscillograph(QWidget* parent)
    : TInstrumentWindow(parent, kScopeToolsWidth, kScopeManualTrigger, QStringLiteral("Time/Div")) {
  SchwelleBtn = FlatButton(TriggerGroup, QStringLiteral("V"), QStringLiteral("Trigger Volt"));
  // In the tab order the threshold button comes before the slope button, as on the screen.
  setTabOrder(SB_Start, SchwelleBtn);
  TriggerBtn->setToolTip(QStringLiteral("Trigger pos./neg."));
  TriggerCombo->setStyleSheet(QStringLiteral("QComboBox { background: black; color: aqua; }"));
  for (const char* s : kTriggerSources) TriggerCombo->addItem(QString::fromLatin1(s));
  CB_TimeBase = new QComboBox(TimebaseGroup);
  for (const char* s : kTimebaseTexts) CB_TimeBase->addItem(QString::fromLatin1(s));
  RangeGroup = new QGroupBox(QStringLiteral("V/Div"), Panel2);
  RangeACombo = new QComboBox(RangeGroup);
  RangeACombo->setToolTip(QStringLiteral("Channel A"));
  RangeBCombo = new QComboBox(RangeGroup);
  RangeBCombo->setToolTip(QStringLiteral("Channel B"));
  for (int32_t i = 0; i < kRangeCount; ++i) {
    RangeACombo->addItem(RangeText(i));
    RangeBCombo->addItem(RangeText(i));
  }
  PB_Display = new TScopeDisplay(this);
  PB_Display->setFont(QFont(QStringLiteral("Arial")));

  // activated fires only on a user choice, so setting an index from code never runs these
  // handlers; LoadSettings applies the ranges itself for that reason.
  connect(SchwelleBtn, &QToolButton::clicked, this, [this] { SchwelleBtnClick(); });
  connect(CB_TimeBase, &QComboBox::activated, this, [this](int) { CB_TimeBaseChange(); });
  connect(RangeACombo, &QComboBox::activated, this, [this](int) { RangeAComboChange(); });
  connect(RangeBCombo, &QComboBox::activated, this, [this](int) { RangeBComboChange(); });

  // FormCreate
  SetCaption();
  // Initial state: first timebase, first trigger source, positive slope, no recording, blue style,
  // tools shown.
  PrintSettings.Zoom = 1.0;
  PrintSettings.ZoomPosition = 100;
  CB_TimeBase->setCurrentIndex(0);
  SetTriggerIndex(0);
  SetTriggerPositiv(true);
  SetAufnahme(false);
  SetFarbStil(0);
  SetToolsVisible(true);
}

void TOscillograph::SetCaption() {
  setWindowTitle(Lang3("Oszillogramm", "Oscillograph", "Oscillogramme"));
}

void TOscillograph::LayoutTools() {
  const int32_t gw = LayoutFrame();
  PB_Display->setGeometry(0, 0, P_Display->width(), P_Display->height());
  SchwelleBtn->move(24, 16);
  TriggerBtn->move(50, 16);
  TriggerCombo->setGeometry(4, 46, gw - 8, 22);
  TimebaseGroup->setGeometry(2, 78, gw, 50);
  CB_TimeBase->setGeometry(4, 20, gw - 8, 22);
  RangeGroup->setGeometry(2, 130, gw, 76);
  RangeACombo->setGeometry(4, 20, gw - 8, 22);
  RangeBCombo->setGeometry(4, 46, gw - 8, 22);
}

void TOscillograph::resizeEvent(QResizeEvent*) {
  LayoutTools();
  // The cached image no longer matches the display size, so the next paint redraws it whole.
  FScreenValid = false;
}

double TOscillograph::ChannelRange(int32_t channel) const {
  return channel == 0 ? RangeA : channel == 1 ? RangeB : 0;
}

// Maps a pixel row to one just outside the screen when it falls off: NaN or negative gives -1,
// above h gives h + 1. For example, y = 205.3 with h = 200 gives 201, and y = 57.5 rounds
// half-even to 58.
int32_t TOscillograph::ClampY(double y, int32_t h) {
  if (!(y >= 0)) return -1;
  if (y > h) return h + 1;
  return RoundHalfEven(y);
}

// Redraws the 9 horizontal grid lines across x1..x2, one pixel wider on each side, plus any
// vertical grid line inside (x1, x2]. With w = 500 the vertical lines sit at 50, 100, ... 450; the
// fifth line of each set is the centre line.
void TOscillograph::DrawGridSegment(TCanvas& canvas, int32_t x1, int32_t x2, int32_t w,
                                    int32_t h) const {
  canvas.Pen.Style = psSolid;
  canvas.Pen.Width = 0;
  for (int32_t i = 1; i <= 9; ++i) {
    canvas.Pen.Color = i == 5 ? kCentreLine : kGrid;
    const int32_t y = RoundHalfEven(i * h / 10.0);
    canvas.MoveTo(x1 - 1, y);
    canvas.LineTo(x2 + 1, y);
    const int32_t x = RoundHalfEven(i * w / 10.0);
    if (x1 < x && x <= x2) {
      canvas.MoveTo(x, 0);
      canvas.LineTo(x, h);
    }
  }
}

void TOscillograph::DrawTraces(TCanvas& canvas, const TRect& rect, bool withGrid) const {
  const int32_t w = rect.Right - rect.Left, h = rect.Bottom - rect.Top;
  const TColourStyle& style = Style(FarbStil);
  canvas.SetClipRect(rect);
  canvas.Pen = TPen{};
  canvas.Pen.Color = style.Screen;
  canvas.Brush = TBrush{style.Screen, bsSolid};
  canvas.FillRect(rect);
  if (withGrid) DrawGridSegment(canvas, 0, w, w, h);
  // d is pixels per division (ten per height), and the 101 samples 0..100 span the width at w /
  // 100 px each. With h = 200 and a range of 1 V, scale is 20 px/V, so 2.5 V lands at row 100 - 50
  // = 50.
  const double d = h / 10.0, step = w / 100.0;
  const int32_t centre = h / 2;
  canvas.Pen = TPen{};
  canvas.Pen.Color = style.Trace;
  canvas.Pen.Width = 0;
  for (int32_t c = 0; c < 2; ++c) {
    if (!(c == 0 ? ChannelAVisible : ChannelBVisible)) continue;
    const double scale = d / ChannelRange(c);
    const auto& s = Samples[size_t(c)];
    canvas.MoveTo(rect.Left, ClampY(centre - s[0] * scale, h) + rect.Top);
    for (int32_t j = 1; j <= 100; ++j) {
      const int32_t x = RoundHalfEven(j * step) + rect.Left;
      const int32_t y = ClampY(centre - s[size_t(j)] * scale, h) + rect.Top;
      // The segment from the newest sample (LastIndex) to the next is skipped, which leaves the
      // same gap SetSample leaves after erasing it; with LastIndex = 100 there is no gap.
      if (j == LastIndex + 1)
        canvas.MoveTo(x, y);
      else
        canvas.LineTo(x, y);
    }
  }
  canvas.ResetClip();
}

// The size is at least 1x1, so the image is never null. It is reallocated only when the size
// changes and redrawn when it is invalid or reallocated.
const QImage& TOscillograph::Screen() {
  const QSize size = PB_Display->size().expandedTo(QSize(1, 1));
  if (!FScreenValid || FScreen.size() != size) {
    if (FScreen.size() != size) FScreen = QImage(size, QImage::Format_RGB32);
    TCanvas canvas(&FScreen);
    DrawTraces(canvas, {0, 0, size.width(), size.height()}, true);
    FScreenValid = true;
  }
  return FScreen;
}

void TOscillograph::RepaintDisplay() {
  FScreenValid = false;
  PB_Display->update();
}

// Stores one sample and, when draw is set, shows it. An out-of-range index is ignored, and a
// channel other than 0 or 1 stores nothing. LastIndex always becomes index, which moves the trace
// gap.
void TOscillograph::SetSample(int32_t index, int32_t channel, bool draw, Extended value) {
  if (index < 0 || index >= kSampleCount) return;
  const bool known = channel == 0 || channel == 1;
  // Patching in place needs a valid image that is on screen; otherwise the value is only stored
  // and, if drawing, the whole image is redrawn later.
  if (!draw || !FScreenValid || !PB_Display->isVisible()) {
    // Nothing on the screen to update in place: store, and draw later as a whole.
    if (known) Samples[size_t(channel)][size_t(index)] = float(value);
    if (draw) RepaintDisplay();
    LastIndex = index;
    return;
  }
  const int32_t w = FScreen.width(), h = FScreen.height();
  // An unknown channel gets scale 0, so row() yields the centre line for it.
  const double scale = known ? (h / 10.0) / ChannelRange(channel) : 0;
  const double step = w / 100.0;
  const int32_t centre = h / 2;
  auto row = [&](int32_t i) {
    return ClampY(centre - (known ? Samples[size_t(channel)][size_t(i)] : 0.0f) * scale, h);
  };
  // The strip for this index runs from x1 to x2. With w = 500 and index 10, step is 5, so x1 = 50
  // and x2 = 55.
  const int32_t x1 = RoundHalfEven(index * step), x2 = RoundHalfEven((index + 1) * step);
  {
    TCanvas canvas(&FScreen);
    const TColourStyle& style = Style(FarbStil);
    DrawGridSegment(canvas, x1, x2, w, h);
    canvas.Pen = TPen{};
    canvas.Pen.Width = 0;
    // The order matters here. The old segment index to index + 1 is first erased in the screen
    // colour while row(index) still reads the old value. Only then is the new value stored, and
    // the segment from index - 1 is drawn in the trace colour with it. This leaves the gap after
    // the newest sample that DrawTraces also leaves.
    if (index < 100) {
      canvas.Pen.Color = style.Screen;
      canvas.MoveTo(x1, row(index));
      canvas.LineTo(x2, row(index + 1));
      if (known) Samples[size_t(channel)][size_t(index)] = float(value);
      if (index > 0) {
        canvas.Pen.Color = style.Trace;
        canvas.MoveTo(RoundHalfEven((index - 1) * step), row(index - 1));
        canvas.LineTo(x1, row(index));
      }
    } else if (known) {
      Samples[size_t(channel)][size_t(index)] = float(value);
    }
  }
  LastIndex = index;
  // The update rectangle covers the previous segment as well, one step plus 2 px on each side. In
  // the example above it runs from x = 43 with width 19.
  PB_Display->update(std::max(0, x1 - RoundHalfEven(step) - 2), 0,
                     x2 - x1 + 2 * RoundHalfEven(step) + 4, h + 1);
}

int32_t TOscillograph::TimebaseMs() const {
  const int32_t i = CB_TimeBase->currentIndex();
  // Without a valid selection (index -1) this falls back to 1 ms.
  return i >= 0 && i < int32_t(std::size(kTimebaseMs)) ? kTimebaseMs[i] : 1;
}

void TOscillograph::SetRangeA(double value) {
  RangeA = value;
  RepaintDisplay();
}

void TOscillograph::SetRangeB(double value) {
  RangeB = value;
  RepaintDisplay();
}

// Volts per division for a range index, following the 1-2-5 series from 1 µV at index 0. Index 18
// gives 1 V and index 20 gives 5 V. A negative index (no selection) gives 5.
Extended TOscillograph::RangeValue(int32_t index) {
  if (index < 0) return 5.0L;
  static constexpr int32_t kMantissa[] = {1, 2, 5};
  return kMantissa[index % 3] * std::pow(10.0L, Extended(index / 3 - 6));
}

// Label matching RangeValue. The mantissa is scaled within its thousand and the unit picks the
// thousand, capped at kV. For example, index 5 gives decade 1, so 5 * 10 = 50 with unit µV, shown
// as "50 µV".
QString TOscillograph::RangeText(int32_t index) {
  static constexpr int32_t kMantissa[] = {1, 2, 5};
  static const char* const kUnits[] = {"\u00B5V", "mV", "V", "kV"};
  const int32_t decade = index / 3;
  const int32_t number = kMantissa[index % 3] * int32_t(std::pow(10, decade % 3));
  return QString::number(number) + u' ' + QString::fromUtf8(kUnits[std::min(decade / 3, 3)]);
}

void TOscillograph::SetFarbStil(int32_t value) {
  FarbStil = value;
  // The value is kept even when out of range, but then the panel colour is left as it was; drawing
  // uses style 0 through Style().
  if (value < 0 || value > 2) return;
  QPalette palette = P_Display->palette();
  palette.setColor(QPalette::Window, ToQColor(kStyles[value].Screen));
  P_Display->setPalette(palette);
  RepaintDisplay();
}

void TOscillograph::SetToolsVisible(bool value) {
  RangeGroup->setVisible(value);
  TInstrumentWindow::SetToolsVisible(value);
  RepaintDisplay();
}

// Nothing is repainted here; the choice shows at the next full redraw.
void TOscillograph::SetChannelsVisible(bool a, bool b) {
  ChannelAVisible = a;
  ChannelBVisible = b;
}

void TOscillograph::CB_TimeBaseChange() {
  // Changing the timebase stops a running recording before the screen is redrawn.
  SetAufnahme(false);
  RepaintDisplay();
}

void TOscillograph::RangeAComboChange() { SetRangeA(double(RangeValue(RangeACombo->currentIndex()))); }

void TOscillograph::RangeBComboChange() { SetRangeB(double(RangeValue(RangeBCombo->currentIndex()))); }

void TOscillograph::SchwelleBtnClick() {
  Default_Dlg->setWindowTitle(QStringLiteral("Trigger"));
  Default_Dlg->HelpContext = 18075;
  // The dialog edits a copy, which is written back after exec whatever the dialog returns.
  Extended level = TriggerVoltage;
  Default_Dlg->Props->AddValueProp(Translate(QStringLiteral("Schwelle")), level, 64,
                                   TNumberLimits::Of(TNumberLimits::TStored::Double), u',',
                                   TShownDigits::Eight);
  Default_Dlg->exec();
  TriggerVoltage = double(level);
}

// One print line, for example "T: 1 ms/div    A: 1 V/div    B: 2 V/div    ".
QString TOscillograph::SettingsLine() const {
  const QString gap = QStringLiteral("/div    ");
  return QStringLiteral("T: ") + CB_TimeBase->currentText() + gap + QStringLiteral("A: ") +
         RangeACombo->currentText() + gap + QStringLiteral("B: ") + RangeBCombo->currentText() +
         gap;
}

TPoint TOscillograph::DrawingSize() const { return {PB_Display->width(), PB_Display->height()}; }

// Draws grid and traces at page origin with the caller's brush. Here the middle grid line takes
// kGrid and the others kCentreLine; black-white pages use black for everything. Traces use
// style.Trace with background and style.Paper without.
void TOscillograph::DrawPrintDisplay(TCanvas& canvas, bool blackWhite, bool background) const {
  const int32_t w = PB_Display->width(), h = PB_Display->height();
  const TColourStyle& style = Style(FarbStil);
  if (background) {
    canvas.Pen.Style = psClear;
    canvas.FillRect({0, 0, w, h});
  }
  canvas.Pen = TPen{};
  for (int32_t i = 1; i <= 9; ++i) {
    canvas.Pen.Color = blackWhite ? clBlack : i == 5 ? kGrid : kCentreLine;
    const int32_t y = RoundHalfEven(i * h / 10.0), x = RoundHalfEven(i * w / 10.0);
    canvas.MoveTo(0, y);
    canvas.LineTo(w, y);
    canvas.MoveTo(x, 0);
    canvas.LineTo(x, h);
  }
  canvas.Pen.Color = blackWhite ? clBlack : background ? style.Trace : style.Paper;
  const double d = h / 10.0, step = w / 100.0;
  const int32_t centre = h / 2;
  for (int32_t c = 0; c < 2; ++c) {
    if (!(c == 0 ? ChannelAVisible : ChannelBVisible)) continue;
    const double scale = d / ChannelRange(c);
    const auto& s = Samples[size_t(c)];
    canvas.MoveTo(0, ClampY(centre - s[0] * scale, h));
    for (int32_t j = 1; j <= 99; ++j) {
      const int32_t x = RoundHalfEven(j * step), y = ClampY(centre - s[size_t(j)] * scale, h);
      if (j == LastIndex + 1)
        canvas.MoveTo(x, y);
      else
        canvas.LineTo(x, y);
    }
  }
}

void TOscillograph::PaintPage(TCanvas& canvas, bool blackWhite, bool background) {
  const QString settings = SettingsLine();
  const int32_t left = PB_Display->mapTo(this, QPoint(0, 0)).x();
  const int32_t w = PB_Display->width(), h = PB_Display->height();
  canvas.Pen = TPen{};
  canvas.Pen.Width = 1;
  PrintHeadline(canvas, left, w, false);
  // The settings line sits one font height below the display. Comment lines follow from the third
  // font height on, one per line.
  canvas.TextOut(left, canvas.Font.Height + h, settings);
  for (qsizetype i = 0; i < PrintSettings.Comments.size(); ++i)
    canvas.TextOut(left, canvas.Font.Height * int32_t(i + 3) + h, PrintSettings.Comments[i]);
  // This brush fills the display area in DrawPrintDisplay when background is set.
  canvas.Brush = TBrush{blackWhite ? RGB(192, 192, 192) : Style(FarbStil).Screen, bsSolid};
  DrawPrintDisplay(canvas, blackWhite, background);
  canvas.Pen = TPen{};
  canvas.Pen.Color = clBlack;
  canvas.Brush.Style = bsClear;
  // The frame is drawn last so it lies over the grid and traces.
  canvas.Rectangle(0, 0, w, h);
}

// ================= element =================

void TFP_Scope::Create() {
  TDockingElement::Create();
  SetDefaultHint({"2-Kanal-Scope", "2-Channel-Scope", "Oscilloscope\r2 canaux"});
  // Ten hotkeys, whose action texts come from kScopeHotkeyActions.
  MakeTenHotkeys(*this, kScopeHotkeyActions);
}

void TFP_Scope::HotkeyPressed(THotkey* hotkey) {
  TOscillograph* o = Oszillograph;
  if (!o) return;
  switch (hotkey->Aktion) {
    // Each step is followed by its change handler, because stepping the combo from code does not
    // fire activated, and the handler turns the new index into the range or timebase.
    case 1: o->StepList(o->RangeACombo, -1); o->RangeAComboChange(); break;
    case 2: o->StepList(o->RangeACombo, +1); o->RangeAComboChange(); break;
    case 3: o->StepList(o->RangeBCombo, -1); o->RangeBComboChange(); break;
    case 4: o->StepList(o->RangeBCombo, +1); o->RangeBComboChange(); break;
    case 5: o->StepList(o->CB_TimeBase, -1); o->CB_TimeBaseChange(); break;
    case 6: o->StepList(o->CB_TimeBase, +1); o->CB_TimeBaseChange(); break;
    case 7: o->NextTriggerSource(); break;
    case 8: o->TriggerBtnClick(); break;
    case 9: o->SB_StartClick(); break;
    default: break;
  }
}

int32_t TFP_Scope::EditProperties() {
  TElementDialog dialog(*this, 0);
  TPropScrollbox& props = dialog.Props();
  // Without a window the combo starts at the first style, and the choice is applied only if a
  // window exists.
  int32_t style = Oszillograph ? Oszillograph->FarbStil : 0;
  props.AddCaptionProp(Translate(QStringLiteral("Farbe")));
  props.AddComboProp(Translate(QStringLiteral("Anzeige")), style, 80,
                     {Translate(QStringLiteral("Blau")), Translate(QStringLiteral("Grün")),
                      Translate(QStringLiteral("Gelb"))});
  const int32_t result = dialog.RunWithHotkeys();
  if (Oszillograph) Oszillograph->SetFarbStil(style);
  return result;
}

namespace {
const QString kTimebaseIndex = QStringLiteral("TimebaseIndex"),
              kTriggerSignal = QStringLiteral("TriggerSignal"),
              kTriggerPositiv = QStringLiteral("TriggerPositiv"),
              kRangeAIndex = QStringLiteral("RangeAIndex"),
              kRangeBIndex = QStringLiteral("RangeBIndex"),
              kToolsVisible = QStringLiteral("ToolsVisible"),
              kTriggervoltage = QStringLiteral("Triggervoltage");
}  // namespace

void TFP_Scope::SaveSettings(TIniFile& ini, const QString& prefix) {
  if (!Oszillograph) return;
  const TOscillograph& o = *Oszillograph;
  const QString section = SettingsSection(prefix);
  ini.WriteInteger(section, kTimebaseIndex, o.CB_TimeBase->currentIndex());
  ini.WriteInteger(section, kTriggerSignal, o.GetTriggerIndex());
  ini.WriteBool(section, kTriggerPositiv, o.TriggerPositiv);
  ini.WriteInteger(section, kRangeAIndex, o.RangeACombo->currentIndex());
  ini.WriteInteger(section, kRangeBIndex, o.RangeBCombo->currentIndex());
  ini.WriteBool(section, kToolsVisible, o.ToolsVisible);
  ini.WriteFloat(section, kTriggervoltage, o.TriggerVoltage);
}

// With checkOnly, this reports whether every key is present and changes nothing. Missing keys keep
// the current values as defaults.
bool TFP_Scope::LoadSettings(TIniFile& ini, const QString& prefix, bool checkOnly) {
  const QString section = SettingsSection(prefix);
  if (checkOnly)
    return ini.ValuesExist(section, {kTimebaseIndex, kTriggerSignal, kTriggerPositiv, kRangeAIndex,
                                     kRangeBIndex, kToolsVisible, kTriggervoltage});
  if (!Oszillograph) return true;
  TOscillograph& o = *Oszillograph;
  o.CB_TimeBase->setCurrentIndex(ini.ReadInteger(section, kTimebaseIndex, o.CB_TimeBase->currentIndex()));
  o.SetTriggerIndex(ini.ReadInteger(section, kTriggerSignal, o.GetTriggerIndex()));
  o.SetTriggerPositiv(ini.ReadBool(section, kTriggerPositiv, o.TriggerPositiv));
  o.RangeACombo->setCurrentIndex(ini.ReadInteger(section, kRangeAIndex, o.RangeACombo->currentIndex()));
  o.RangeBCombo->setCurrentIndex(ini.ReadInteger(section, kRangeBIndex, o.RangeBCombo->currentIndex()));
  o.SetToolsVisible(ini.ReadBool(section, kToolsVisible, o.ToolsVisible));
  o.TriggerVoltage = ini.ReadFloat(section, kTriggervoltage, o.TriggerVoltage);
  // Setting combo indices does not run their handlers, so the ranges are applied here from the
  // loaded indices.
  o.SetRangeA(double(TOscillograph::RangeValue(o.RangeACombo->currentIndex())));
  o.SetRangeB(double(TOscillograph::RangeValue(o.RangeBCombo->currentIndex())));
  return true;
}

void RegisterOscilloscopeClasses() {
  RegisterElementClass<TFP_Scope>(QStringLiteral("TFP_Scope"));
}
