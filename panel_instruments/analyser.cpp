/*
 * Implements a logic-analyser instrument window and its front-panel element. SetSample stores one
 * bit per channel at a sample position and advances a red progress bar. RefreshChannels then
 * repaints the traces, each a TKanalDisplay drawing its samples as a square wave. Holding the
 * right or middle button over the display or a channel label shows an XOR cursor line on a
 * transparent layer. TFP_Analyser maps hotkeys onto the window's handlers, edits channel names and
 * colours, and keeps the settings in an ini section.
 */
#include "panel_instruments/analyser.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QGroupBox>
#include <QMouseEvent>
#include <QPainter>
#include <QRadioButton>
#include <QSignalBlocker>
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

constexpr TColor kProgress = RGB(255, 0, 0);
// Index i of the system clock list selects kSysDividers[i] and shows kSysTexts[i]; SysClockDivider
// does the lookup.
constexpr int32_t kSysDividers[] = {0, 1, 3, 9, 19, 39, 99, 199, 399, 999};
constexpr const char* kSysTexts[] = {"Max",  "1/2 ",  "1/4",   "1/10",  "1/20",
                                     "1/40", "1/100", "1/200", "1/400", "1/1000"};
// Paired with kTimeTexts by index: each tick count times 0.05 s gives its text, so 20 ticks is "1
// s".
constexpr int32_t kTimeTicks[] = {1, 2, 4, 10, 20, 40, 100};
constexpr const char* kTimeTexts[] = {"0.05 s", "0.1 s", "0.2 s", "0.5 s", "1 s", "2 s", "5 s"};
// The index is the hotkey's action number, 0 meaning none; HotkeyPressed acts on 1 to 8.
constexpr const char* kAnalyserHotkeyActions[] = {" ---",  "= T+",  "= T-",  "= SYS", "= TME",
                                          "= EXT", "= TGD", "= TGS", "= TRG", "= PRT"};
constexpr int32_t kAnalyserToolsWidth = 122;
// "Manuell" in the trigger list.
constexpr int32_t kAnalyserManualTrigger = 0;

// The red part of the progress bar.
class TProgressBox : public QWidget {
 public:
  TProgressBox(TMyAnalyser* owner, QWidget* parent) : QWidget(parent), FOwner(owner) {}

 protected:
  // The bar spans x 0 to Progress, from y 3 to one above the bottom; a Progress of 0 or less shows
  // only the face.
  void paintEvent(QPaintEvent*) override {
    TCanvas canvas(this);
    canvas.Pen.Style = psClear;
    canvas.Brush = TBrush{clBtnFace, bsSolid};
    canvas.FillRect({0, 0, width(), height()});
    if (FOwner->Progress <= 0) return;
    canvas.Brush = TBrush{kProgress, bsSolid};
    canvas.FillRect({0, 3, FOwner->Progress, height() - 1});
  }

 private:
  TMyAnalyser* FOwner;
};

// The cursor line over the traces; the mouse passes through it.
class TCursorLayer : public QWidget {
 public:
  TCursorLayer(TMyAnalyser* owner, QWidget* parent) : QWidget(parent), FOwner(owner) {
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setAttribute(Qt::WA_NoSystemBackground);
  }

 protected:
  void paintEvent(QPaintEvent*) override {
    if (!FOwner->CursorShown) return;
    QPainter painter(this);
    // XOR drawing inverts what lies beneath, so the white line stays visible on any trace colour
    // and background.
    painter.setCompositionMode(QPainter::RasterOp_SourceXorDestination);
    painter.setPen(Qt::white);
    painter.drawLine(FOwner->CursorX, 0, FOwner->CursorX, height());
  }

 private:
  TMyAnalyser* FOwner;
};

}  // namespace

// ================= trace =================

TKanalDisplay::TKanalDisplay(QWidget* parent) : QWidget(parent) {
  // Starting size only; LayoutChannels sets the real geometry.
  resize(200, 20);
  // Mouse input over a trace reaches the display surface below it.
  setAttribute(Qt::WA_TransparentForMouseEvents);
}

// A high sample is drawn at the top (y 0), a low one at the bottom (y h - 1). Sample i sits at x =
// round(i × w / 101), so with w 202 sample 50 is at x 100. Equal neighbours extend the level, and
// a change draws a vertical edge at the new sample's x. With fill, a rising edge records x + 1 as
// the fill's left side and the next falling edge fills up to its own x. A run still high at the
// end is filled up to the last sample.
void TKanalDisplay::PaintTo(TCanvas& canvas, int32_t w, int32_t h, bool fill, TColor pen,
                            int32_t dx, int32_t dy) const {
  if (Count <= 0) return;
  canvas.Brush = TBrush{clWhite, bsSolid};
  canvas.Pen = TPen{};
  canvas.Pen.Color = pen;
  int32_t y = Samples[0] ? 0 : h - 1;
  int32_t fillLeft = 1;
  canvas.MoveTo(dx, dy + y);
  // Count may exceed the sample buffer; drawing stops at kSampleCount.
  const int32_t count = std::min(Count, kSampleCount);
  for (int32_t i = 1; i < count; ++i) {
    const int32_t x = RoundHalfEven(i * double(w) / 101);
    if (Samples[size_t(i)] == Samples[size_t(i - 1)]) {
      canvas.LineTo(dx + x, dy + y);
      continue;
    }
    if (fill) {
      if (Samples[size_t(i)])
        fillLeft = x + 1;
      else
        canvas.FillRect({dx + fillLeft, dy + 1, dx + x, dy + h});
    }
    canvas.LineTo(dx + x, dy + y);
    y = y == 0 ? h - 1 : 0;
    canvas.LineTo(dx + x, dy + y);
  }
  if (fill && count > 1 && Samples[size_t(count - 1)])
    canvas.FillRect(
        {dx + fillLeft, dy + 1, dx + RoundHalfEven((count - 1) * double(w) / 101), dy + h});
}

// Draws a frame around the trace, then the trace without fill: black on black-and-white pages,
// else in its own colour.
void TKanalDisplay::PrintTo(TCanvas& canvas, bool blackWhite, int32_t dx, int32_t dy) const {
  const int32_t w = width(), h = height();
  canvas.Brush.Style = bsClear;
  canvas.Pen = TPen{};
  canvas.Pen.Color = blackWhite ? clBlack : RGB(192, 192, 192);
  canvas.Rectangle(dx - 1, dy - 2, dx + w - 2, dy + h + 1);
  PaintTo(canvas, w, h, false, blackWhite ? clBlack : Farbe, dx, dy);
}

void TKanalDisplay::paintEvent(QPaintEvent*) {
  TCanvas canvas(this);
  PaintTo(canvas, width(), height(), Fill, Farbe);
}

TColor TLabel_D::FontColor() const { return ToTColor(palette().color(QPalette::WindowText)); }

void TLabel_D::SetFontColor(TColor color) {
  QPalette p = palette();
  p.setColor(QPalette::WindowText, ToQColor(color));
  setPalette(p);
}

// ================= display surface =================

TAnalyserDisplay::TAnalyserDisplay(TMyAnalyser* owner, QWidget* parent)
    : TDblClickable<QWidget>(parent), FOwner(owner) {}

void TAnalyserDisplay::mousePressEvent(QMouseEvent* event) {
  // Every press is forwarded; PB_DisplayMouseDown itself ignores all buttons but right and middle.
  FOwner->PB_DisplayMouseDown(event->button(), int32_t(event->position().x()));
  QWidget::mousePressEvent(event);
}

void TAnalyserDisplay::mouseMoveEvent(QMouseEvent* event) {
  FOwner->PB_DisplayMouseMove(int32_t(event->position().x()));
}

void TAnalyserDisplay::mouseReleaseEvent(QMouseEvent* event) {
  FOwner->PB_DisplayMouseUp(event->button());
}

// ================= window =================

TMyAnalyser::TMyAnalyser(QWidget* parent)
    : TInstrumentWindow(parent, kAnalyserToolsWidth, kAnalyserManualTrigger, QStringLiteral("Timebase")) {
  // The tool panel has a face of its own: the element's background (black by default) would
  // otherwise show through behind its black words.
  Panel2->setAutoFillBackground(true);
  QPalette face = Panel2->palette();
  face.setColor(QPalette::Window, ToQColor(clBtnFace));
  face.setColor(QPalette::WindowText, ToQColor(clBtnText));
  face.setColor(QPalette::ButtonText, ToQColor(clBtnText));
  Panel2->setPalette(face);
  // Starts hidden; cb_FillClick passes its state to SetFill.
  cb_Fill = new QCheckBox(QStringLiteral("Flächen &füllen"), Panel2);
  cb_Fill->setVisible(false);
  P_Fortschritt = new QWidget(TriggerGroup);
  PaintBox1 = new TProgressBox(this, P_Fortschritt);
  TriggerCombo->setStyleSheet(QStringLiteral("QComboBox { background: black; color: white; }"));
  RB_System = new QRadioButton(QStringLiteral("Sys"), TimebaseGroup);
  CB_Systemtakt = new QComboBox(TimebaseGroup);
  for (const char* s : kSysTexts) CB_Systemtakt->addItem(QString::fromLatin1(s));
  RB_Time = new QRadioButton(QStringLiteral("Time"), TimebaseGroup);
  CB_TimeBase = new QComboBox(TimebaseGroup);
  for (const char* s : kTimeTexts) CB_TimeBase->addItem(QString::fromLatin1(s));
  RB_Ext = new QRadioButton(QStringLiteral("Ext"), TimebaseGroup);
  QPalette black = P_Display->palette();
  black.setColor(QPalette::Window, Qt::black);
  P_Display->setPalette(black);
  PB_Display = new TAnalyserDisplay(this, P_Display);

  // clicked is emitted for user clicks, not for setChecked, so code that checks a radio button
  // calls its handler itself, as HotkeyPressed does.
  connect(cb_Fill, &QCheckBox::clicked, this, [this] { cb_FillClick(); });
  connect(RB_System, &QRadioButton::clicked, this, [this] { RB_SystemClick(); });
  connect(RB_Time, &QRadioButton::clicked, this, [this] { RB_TimeClick(); });
  connect(RB_Ext, &QRadioButton::clicked, this, [this] { RB_ExtClick(); });

  // FormCreate
  SetCaption();
  for (int32_t i = 0; i < kChannelCount; ++i) {
    auto* trace = new TKanalDisplay(P_Display);
    // Provisional rows 36 px apart from y 12; LayoutChannels replaces them once the window is
    // shown.
    trace->setGeometry(60, (20 + 16) * i + 12, 200, 20);
    Channels[size_t(i)] = trace;
    auto* label = new TLabel_D(P_Display);
    label->setGeometry(2, trace->y(), 50, 20);
    label->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    label->setFont(QFont(QStringLiteral("Arial"), 9));
    label->setText(QStringLiteral("Data ") + QString::number(i));
    label->SetFontColor(trace->Farbe);
    // The left button drags the docked window; the others reach the display surface.
    label->installEventFilter(this);
    Labels[size_t(i)] = label;
  }
  // Created after all traces and labels, so it stacks above them; LayoutTools and LayoutChannels
  // raise it again.
  CursorLayer = new TCursorLayer(this, P_Display);
  RB_System->setChecked(true);
  CB_Systemtakt->setCurrentIndex(0);
  CB_TimeBase->setCurrentIndex(0);
  CB_TimeBase->setEnabled(false);
  FillTriggerList();
  SetTriggerIndex(0);
  PrintSettings.SetZoomPosition(120);
  PrintSettings.Centred = true;
  PrintSettings.PrinterIndex = -1;
  SetTriggerPositiv(true);
  SetAufnahme(false);
  SetToolsVisible(true);
}

TMyAnalyser::~TMyAnalyser() = default;

void TMyAnalyser::SetCaption() {
  setWindowTitle(Lang3("Logikanalyser", "Logic analyser", "Analyseur logique"));
}

// Only mouse events on channel labels are turned into display events, with the position mapped
// into display coordinates; returning false lets the label handle the event as well.
bool TMyAnalyser::eventFilter(QObject* watched, QEvent* event) {
  auto* label = dynamic_cast<TLabel_D*>(watched);
  if (!label) return QWidget::eventFilter(watched, event);
  auto* mouse = dynamic_cast<QMouseEvent*>(event);
  if (!mouse) return false;
  const int32_t x = int32_t(label->mapTo(PB_Display, mouse->position().toPoint()).x());
  switch (event->type()) {
    case QEvent::MouseButtonPress: PB_DisplayMouseDown(mouse->button(), x); break;
    case QEvent::MouseMove: PB_DisplayMouseMove(x); break;
    case QEvent::MouseButtonRelease: PB_DisplayMouseUp(mouse->button()); break;
    default: break;
  }
  return false;
}

void TMyAnalyser::LayoutTools() {
  // The tool controls below are placed at fixed offsets and sized to the width gw that LayoutFrame
  // returns.
  const int32_t gw = LayoutFrame();
  PB_Display->setGeometry(0, 0, P_Display->width(), P_Display->height());
  CursorLayer->setGeometry(PB_Display->geometry());
  CursorLayer->raise();
  TriggerBtn->move(24, 16);
  P_Fortschritt->setGeometry(6, 38, 60, 7);
  PaintBox1->setGeometry(0, 0, 60, 7);
  TriggerCombo->setGeometry(4, 48, gw - 8, 22);
  TimebaseGroup->setGeometry(2, 78, gw, 112);
  RB_System->setGeometry(4, 18, gw - 8, 18);
  CB_Systemtakt->setGeometry(4, 36, gw - 8, 20);
  RB_Time->setGeometry(4, 56, gw - 8, 18);
  CB_TimeBase->setGeometry(4, 74, gw - 8, 20);
  RB_Ext->setGeometry(4, 94, gw - 8, 16);
  cb_Fill->setGeometry(2, 192, gw, 18);
}

void TMyAnalyser::resizeEvent(QResizeEvent*) {
  // Channels are laid out only while visible; showEvent covers the first showing.
  LayoutTools();
  if (isVisible()) LayoutChannels();
}

void TMyAnalyser::showEvent(QShowEvent*) { LayoutChannels(); }

// Close requests are refused, so the window stays open.
void TMyAnalyser::closeEvent(QCloseEvent* event) { event->ignore(); }

void TMyAnalyser::SetAufnahme(bool value) {
  TInstrumentWindow::SetAufnahme(value);
  // Stopping a recording also empties the progress bar.
  if (!value) {
    Progress = 0;
    PaintBox1->update();
  }
}

// Positions outside the buffer are ignored, and bit n of bits goes to channel n, lowest bit first.
// Count only grows, so a sample written behind the end does not shorten the recording. Traces are
// not repainted here; SamplesWaiting marks them as holding unshown samples until RefreshChannels.
// With a 60 px bar, position 49 gives progress round(60 × 50 / 100) - 1 = 29.
void TMyAnalyser::SetSample(int32_t position, int32_t bits) {
  if (position < 0 || position >= TKanalDisplay::kSampleCount) return;
  for (TKanalDisplay* c : Channels) {
    c->Samples[size_t(position)] = bits & 1;
    c->Count = std::max(c->Count, position + 1);
    bits >>= 1;
  }
  SamplesWaiting = true;
  Progress = RoundHalfEven(PaintBox1->width() * (position + 1) / 100.0) - 1;
  PaintBox1->update();
}

void TMyAnalyser::RefreshChannels() {
  SamplesWaiting = false;
  for (TKanalDisplay* c : Channels) c->update();
  CursorLayer->update();
}

void TMyAnalyser::ClearChannels() {
  // Only Count is reset; PaintTo draws nothing for a channel until new samples arrive.
  for (TKanalDisplay* c : Channels) c->Count = 0;
  SamplesWaiting = true;
}

int32_t TMyAnalyser::SysClockDivider() const {
  const int32_t i = CB_Systemtakt->currentIndex();
  // An index outside the table, such as -1 for an empty selection, gives 0, the same divider as
  // "Max".
  return i >= 0 && i < int32_t(std::size(kSysDividers)) ? kSysDividers[i] : 0;
}

int32_t TMyAnalyser::TimeClockTicks() const {
  const int32_t i = CB_TimeBase->currentIndex();
  // An index outside the table falls back to 1 tick.
  return i >= 0 && i < int32_t(std::size(kTimeTicks)) ? kTimeTicks[i] : 1;
}

int32_t TMyAnalyser::ClockMode() const {
  // Returns 0 for the system clock and 1 for the time base; 2 means external and also covers no
  // button checked.
  return RB_System->isChecked() ? 0 : RB_Time->isChecked() ? 1 : 2;
}

void TMyAnalyser::LayoutChannels() {
  const int32_t w = PB_Display->width(), h = PB_Display->height();
  // Row height c = (h - 12) / 12, and rows are round(1.5 c) apart from y 12, with traces starting
  // at x 60. With h 300, c is 24, the pitch 36 and the tops 12, 48, 84 and so on; labels sit at
  // top + c/2 - 4. A display under 24 px high gives c 0.
  const int32_t c = std::max(0, (h - 12) / 12);
  RowHeight = c;
  TraceWidth = w - 60;
  for (int32_t i = 0; i < kChannelCount; ++i) {
    const int32_t top = i * RoundHalfEven(c * 15 / 10.0) + 12;
    Channels[size_t(i)]->setGeometry(60, top, std::max(0, w - 60), c);
    Labels[size_t(i)]->setGeometry(2, top + c / 2 - 4, 50, 20);
  }
  CursorLayer->raise();
}

// Rebuilding keeps the selected index, with signals blocked so no trigger change fires. Three
// fixed sources come first, index 0 being kAnalyserManualTrigger. One entry per channel follows
// with the label's current text, so the list must be rebuilt whenever names change.
void TMyAnalyser::FillTriggerList() {
  const int index = TriggerCombo->currentIndex();
  const QSignalBlocker block(TriggerCombo);
  TriggerCombo->clear();
  TriggerCombo->addItem(Lang3("Manuell", "Manual", "Manuel"));
  TriggerCombo->addItem(Lang3("Schleife", "Loop", "Boucle"));
  TriggerCombo->addItem(Lang3("Extern", "External", "Externe"));
  for (const TLabel_D* label : Labels) TriggerCombo->addItem(label ? label->text() : QString());
  TriggerCombo->setCurrentIndex(index);
}

void TMyAnalyser::SetToolsVisible(bool value) {
  TInstrumentWindow::SetToolsVisible(value);
  if (isVisible()) LayoutChannels();
}

void TMyAnalyser::SetFill(bool value) {
  for (TKanalDisplay* c : Channels) {
    c->Fill = value;
    c->update();
  }
}

void TMyAnalyser::DrawCursor(int32_t x) {
  CursorX = x;
  CursorLayer->update();
}

void TMyAnalyser::PB_DisplayMouseDown(Qt::MouseButton button, int32_t x) {
  // Only the right and middle buttons show the cursor; the window is raised above its siblings
  // first.
  if (button != Qt::RightButton && button != Qt::MiddleButton) return;
  raise();
  CursorShown = true;
  DrawCursor(x);
}

void TMyAnalyser::PB_DisplayMouseMove(int32_t x) {
  if (CursorShown) DrawCursor(x);
}

void TMyAnalyser::PB_DisplayMouseUp(Qt::MouseButton button) {
  // Release hides the cursor only for the same buttons and only when it was shown.
  if ((button != Qt::RightButton && button != Qt::MiddleButton) || !CursorShown) return;
  CursorShown = false;
  CursorLayer->update();
}

// Each timebase button enables its own list, disables the other and stops any recording.
void TMyAnalyser::RB_SystemClick() {
  CB_Systemtakt->setEnabled(true);
  CB_TimeBase->setEnabled(false);
  SetAufnahme(false);
}

void TMyAnalyser::RB_TimeClick() {
  CB_Systemtakt->setEnabled(false);
  CB_TimeBase->setEnabled(true);
  SetAufnahme(false);
}

void TMyAnalyser::RB_ExtClick() {
  CB_Systemtakt->setEnabled(false);
  CB_TimeBase->setEnabled(false);
  SetAufnahme(false);
}

void TMyAnalyser::cb_FillClick() { SetFill(cb_Fill->isChecked()); }

void TMyAnalyser::PaintPage(TCanvas& canvas, bool blackWhite, bool background) {
  const int32_t w = PB_Display->width(), h = PB_Display->height();
  const int32_t left = PB_Display->mapTo(this, QPoint(0, 0)).x();
  // Comments go below the display, and the font shrinks in proportion so that a too-wide line
  // fits. A 500 px line in a 400 px display at height 15 gives 12, and each later line is measured
  // with the shrunken font.
  PrintHeadline(canvas, left, w, true);
  for (const QString& line : PrintSettings.Comments) {
    const int32_t tw = canvas.TextWidth(line);
    if (tw > w) canvas.Font.Height = std::max(1, canvas.Font.Height * w / tw);
  }
  for (qsizetype i = 0; i < PrintSettings.Comments.size(); ++i)
    canvas.TextOut(left, canvas.Font.Height * int32_t(i + 1) + h, PrintSettings.Comments[i]);
  canvas.Pen = TPen{};
  canvas.Pen.Color = clBlack;
  const TColor back = ToTColor(P_Display->palette().color(QPalette::Window));
  // The display rectangle is white without background, light grey on black-and-white pages, else
  // the display's own colour.
  canvas.Brush = TBrush{!background ? clWhite : blackWhite ? RGB(192, 192, 192) : back, bsSolid};
  canvas.Rectangle(0, 0, w, h);
  canvas.Font.Height = 12;
  canvas.Font.Style = 0;
  for (int32_t i = 0; i < kChannelCount; ++i) {
    const TKanalDisplay* trace = Channels[size_t(i)];
    const TLabel_D* label = Labels[size_t(i)];
    trace->PrintTo(canvas, blackWhite, trace->x(), trace->y());
    const TColor fontColor = canvas.Font.Color;
    // Label colours are printed only on coloured pages with background, and the previous font
    // colour is restored for each channel.
    if (background && !blackWhite) canvas.Font.Color = label->FontColor();
    canvas.Brush.Style = bsClear;
    // Each label ends 10 px left of its trace.
    canvas.TextOut(trace->x() - canvas.TextWidth(label->text()) - 10, trace->y(), label->text());
    canvas.Font.Color = fontColor;
  }
}

// ================= element =================

void TFP_Analyser::Create() {
  TDockingElement::Create();
  // The display background defaults to black.
  HintergrundFarbe = clBlack;
  SetDefaultHint({"8-Kanal-Analyser", "Logic analyser", "Analyseur logique"});
  MakeTenHotkeys(*this, kAnalyserHotkeyActions);
}

void TFP_Analyser::SetHintergrundFarbe(TColor value) {
  TFP_Element::SetHintergrundFarbe(value);
  // Before the window exists, only the base setter runs.
  if (!Analyser) return;
  QPalette p = Analyser->P_Display->palette();
  p.setColor(QPalette::Window, ToQColor(HintergrundFarbe));
  Analyser->P_Display->setPalette(p);
}

void TFP_Analyser::HotkeyPressed(THotkey* hotkey) {
  TMyAnalyser* a = Analyser;
  if (!a) return;
  // Plus and minus step the list of the active timebase; with Ext selected they do nothing.
  auto stepList = [a](int delta) {
    QComboBox* list = a->RB_System->isChecked() ? a->CB_Systemtakt
                      : a->RB_Time->isChecked() ? a->CB_TimeBase
                                                : nullptr;
    if (list) a->StepList(list, delta);
  };
  switch (hotkey->Aktion) {
    case 1: stepList(+1); break;
    case 2: stepList(-1); break;
    // setChecked does not emit clicked, so each handler is called directly.
    case 3: a->RB_System->setChecked(true); a->RB_SystemClick(); break;
    case 4: a->RB_Time->setChecked(true); a->RB_TimeClick(); break;
    case 5: a->RB_Ext->setChecked(true); a->RB_ExtClick(); break;
    case 6: a->TriggerBtnClick(); break;
    case 7: a->NextTriggerSource(); break;
    case 8: a->SB_StartClick(); break;
    default: break;
  }
}

int32_t TFP_Analyser::EditProperties() {
  TElementDialog dialog(*this, 0);
  TPropScrollbox& props = dialog.Props();
  // The dialog edits these copies, and the window gets them only when the dialog is accepted;
  // without a window they stay empty names in green.
  std::array<QString, TMyAnalyser::kChannelCount> names;
  std::array<TColor, TMyAnalyser::kChannelCount> colours;
  colours.fill(RGB(0, 255, 0));
  for (int32_t i = 0; i < TMyAnalyser::kChannelCount && Analyser; ++i) {
    names[size_t(i)] = Analyser->Labels[size_t(i)]->text();
    colours[size_t(i)] = Analyser->Channels[size_t(i)]->Farbe;
  }
  auto numbered = [](const char* german, int32_t n) {
    return Translate(QString::fromUtf8(german)) + u' ' + QString::number(n);
  };
  props.AddCaptionProp(Translate(QStringLiteral("Name")));
  for (int32_t i = 0; i < TMyAnalyser::kChannelCount; ++i)
    props.AddEditProp(numbered("Kanal", i), names[size_t(i)], 100, 0);
  props.AddCaptionProp(Translate(QStringLiteral("Farbe")));
  for (int32_t i = 0; i < TMyAnalyser::kChannelCount; ++i)
    props.AddColorProp(numbered("Kanal", i), colours[size_t(i)]);
  dialog.AddBackground();
  const int32_t result = dialog.RunWithHotkeys();
  if (dialog.Accepted() && Analyser) {
    for (int32_t i = 0; i < TMyAnalyser::kChannelCount; ++i) {
      Analyser->Labels[size_t(i)]->setText(names[size_t(i)]);
      Analyser->Channels[size_t(i)]->Farbe = colours[size_t(i)];
      Analyser->Channels[size_t(i)]->update();
      Analyser->Labels[size_t(i)]->SetFontColor(colours[size_t(i)]);
    }
    // The trigger list shows the channel names, so it is rebuilt after renaming.
    Analyser->FillTriggerList();
  }
  // Pushes HintergrundFarbe to the display again after an accepted dialog.
  if (dialog.Accepted()) SetHintergrundFarbe(HintergrundFarbe);
  return result;
}

namespace {
const QString kTriggerPositiv = QStringLiteral("TriggerPositiv"),
              kToolsVisible = QStringLiteral("ToolsVisible"),
              kTriggerSignal = QStringLiteral("TriggerSignal"), kSysClock = QStringLiteral("SysClock"),
              kTimeClock = QStringLiteral("TimeClock"), kExtClock = QStringLiteral("ExtClock"),
              kSysClockIndex = QStringLiteral("SysClockIndex"),
              kTimeClockIndex = QStringLiteral("TimeClockIndex");
// One key pair per channel, so channel 3 uses ChName3 and ChColour3.
QString NameKey(int32_t n) { return QStringLiteral("ChName") + QString::number(n); }
QString ColourKey(int32_t n) { return QStringLiteral("ChColour") + QString::number(n); }
}  // namespace

void TFP_Analyser::SaveSettings(TIniFile& ini, const QString& prefix) {
  // Nothing is written before the window exists; these keys are the ones LoadSettings checks for.
  if (!Analyser) return;
  const TMyAnalyser& a = *Analyser;
  const QString section = SettingsSection(prefix);
  ini.WriteBool(section, kTriggerPositiv, a.TriggerPositiv);
  ini.WriteBool(section, kToolsVisible, a.ToolsVisible);
  ini.WriteInteger(section, kTriggerSignal, a.GetTriggerIndex());
  ini.WriteBool(section, kSysClock, a.RB_System->isChecked());
  ini.WriteBool(section, kTimeClock, a.RB_Time->isChecked());
  ini.WriteBool(section, kExtClock, a.RB_Ext->isChecked());
  ini.WriteInteger(section, kSysClockIndex, a.CB_Systemtakt->currentIndex());
  ini.WriteInteger(section, kTimeClockIndex, a.CB_TimeBase->currentIndex());
  for (int32_t n = 0; n < TMyAnalyser::kChannelCount; ++n) {
    ini.WriteString(section, NameKey(n), a.Labels[size_t(n)]->text());
    ini.WriteInteger(section, ColourKey(n), int32_t(a.Channels[size_t(n)]->Farbe));
  }
}

bool TFP_Analyser::LoadSettings(TIniFile& ini, const QString& prefix, bool checkOnly) {
  const QString section = SettingsSection(prefix);
  // In check mode only the presence of every key is tested, which decides whether a settings file
  // matches; nothing is changed.
  if (checkOnly) {
    QStringList keys{kTriggerPositiv, kToolsVisible, kTriggerSignal,  kSysClock,
                     kTimeClock,      kExtClock,     kSysClockIndex, kTimeClockIndex};
    for (int32_t n = 0; n < TMyAnalyser::kChannelCount; ++n) keys << NameKey(n) << ColourKey(n);
    return ini.ValuesExist(section, keys);
  }
  if (!Analyser) return true;
  TMyAnalyser& a = *Analyser;
  // Each value falls back to the current one, so a missing key leaves that setting alone.
  a.SetTriggerPositiv(ini.ReadBool(section, kTriggerPositiv, a.TriggerPositiv));
  a.SetToolsVisible(ini.ReadBool(section, kToolsVisible, a.ToolsVisible));
  a.SetTriggerIndex(ini.ReadInteger(section, kTriggerSignal, a.GetTriggerIndex()));
  // The buttons are checked directly, so the handlers that enable the lists and stop recording do
  // not run here.
  a.RB_System->setChecked(ini.ReadBool(section, kSysClock, a.RB_System->isChecked()));
  a.RB_Time->setChecked(ini.ReadBool(section, kTimeClock, a.RB_Time->isChecked()));
  a.RB_Ext->setChecked(ini.ReadBool(section, kExtClock, a.RB_Ext->isChecked()));
  a.CB_Systemtakt->setCurrentIndex(
      ini.ReadInteger(section, kSysClockIndex, a.CB_Systemtakt->currentIndex()));
  a.CB_TimeBase->setCurrentIndex(
      ini.ReadInteger(section, kTimeClockIndex, a.CB_TimeBase->currentIndex()));
  for (int32_t n = 0; n < TMyAnalyser::kChannelCount; ++n) {
    TLabel_D* label = a.Labels[size_t(n)];
    label->setText(ini.ReadString(section, NameKey(n), label->text()));
    TKanalDisplay* trace = a.Channels[size_t(n)];
    trace->Farbe = TColor(ini.ReadInteger(section, ColourKey(n), int32_t(trace->Farbe)));
    trace->update();
  }
  // Rebuilt last, so the trigger list shows the loaded channel names.
  a.FillTriggerList();
  return true;
}

void RegisterAnalyserClasses() {
  // Makes TFP_Analyser known to the element registry under its own class name.
  RegisterElementClass<TFP_Analyser>(QStringLiteral("TFP_Analyser"));
}
