/*
 * Implements what the instrument windows and their docking element share. The constructor makes
 * the tool panel, its buttons, the trigger and time base groups and the display area, and wires
 * the buttons to the handlers. LayoutFrame places the shared parts, and the subclass's LayoutTools
 * places its own. TDockingElement keeps its window inside the bevel on every resize and unparents
 * it without deleting it.
 */
#include "panel_instruments/instrument_window.h"

#include <QComboBox>
#include <QGroupBox>
#include <QPainter>
#include <QToolButton>
#include <algorithm>

#include "core/routines.h"
#include "core/stream.h"
#include "platform/canvas.h"
#include "platform/colors.h"

namespace {
constexpr TColor kLampOn = RGB(255, 0, 0), kLampOff = RGB(192, 192, 192);
// The hidden panel is just wide enough for the button column: 27 - 24 puts the 23-pixel buttons at
// x 3.
constexpr int32_t kToolsHiddenWidth = 27;
}  // namespace

// ================= lamp =================

TRecordLamp::TRecordLamp(QWidget* parent) : QWidget(parent) { setFixedSize(14, 14); }

void TRecordLamp::SetOn(bool on) {
  if (on == FOn) return;
  FOn = on;
  update();
}

void TRecordLamp::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.fillRect(rect(), ToQColor(FOn ? kLampOn : kLampOff));
  painter.setPen(Qt::gray);
  painter.drawRect(rect().adjusted(0, 0, -1, -1));
}

// ================= window =================

TInstrumentWindow::TInstrumentWindow(QWidget* parent, int32_t toolsWidth, int32_t manualTrigger,
                                     const QString& timebaseTitle)
    : QWidget(parent), FToolsWidth(toolsWidth), FManualTrigger(manualTrigger) {
  Panel2 = new QWidget(this);
  ToolBtn = FlatButton(Panel2, QString(), QString());
  PrintBtn = FlatButton(Panel2, QStringLiteral("P"), QString());
  SB_Start = FlatButton(Panel2, QStringLiteral("\u25B6"), QStringLiteral("Trigger"));
  TriggerGroup = new QGroupBox(QStringLiteral("Trigger"), Panel2);
  P_Color = new TRecordLamp(TriggerGroup);
  TriggerBtn = FlatButton(TriggerGroup, QString(), QString());
  TriggerCombo = new QComboBox(TriggerGroup);
  TimebaseGroup = new QGroupBox(timebaseTitle, Panel2);
  P_Display = new QWidget(this);
  P_Display->setAutoFillBackground(true);

  connect(ToolBtn, &QToolButton::clicked, this, [this] { ToolBtnClick(); });
  connect(PrintBtn, &QToolButton::clicked, this, [this] { PrintBtnClick(); });
  connect(SB_Start, &QToolButton::clicked, this, [this] { SB_StartClick(); });
  connect(TriggerBtn, &QToolButton::clicked, this, [this] { TriggerBtnClick(); });
  // activated fires only on a user's choice, not on setCurrentIndex, so SetTriggerIndex does not
  // call back into this handler.
  connect(TriggerCombo, &QComboBox::activated, this, [this](int) { TriggerComboChange(); });

  setMinimumSize(300, 165);
  resize(470, 310);
}

QToolButton* TInstrumentWindow::FlatButton(QWidget* parent, const QString& text,
                                           const QString& hint) {
  auto* b = new QToolButton(parent);
  b->setAutoRaise(true);
  b->setText(text);
  b->setToolTip(hint);
  b->setFixedSize(23, 22);
  return b;
}

int32_t TInstrumentWindow::LayoutFrame() {
  const int32_t w = width(), h = height();
  // Example: at width 470 with tools width 150, the panel spans 320..470 and the display 0..320;
  // with tools hidden the panel spans 443..470. The display never gets a negative width.
  const int32_t panelWidth = ToolsVisible ? FToolsWidth : kToolsHiddenWidth;
  Panel2->setGeometry(w - panelWidth, 0, panelWidth, h);
  P_Display->setGeometry(0, 0, std::max(0, w - panelWidth), h);
  const int32_t bx = panelWidth - 24;
  ToolBtn->move(bx, 2);
  PrintBtn->move(bx, 26);
  SB_Start->move(bx, 50);
  // Based on the shown tools width even while hidden; 28 pixels stay free for the button column.
  const int32_t groupWidth = FToolsWidth - 28;
  TriggerGroup->setGeometry(2, 0, groupWidth, 76);
  P_Color->move(6, 20);
  return groupWidth;
}

void TInstrumentWindow::SetAufnahme(bool value) {
  Aufnahme = value;
  P_Color->SetOn(value);
}

void TInstrumentWindow::SetTriggerIndex(int32_t value) {
  TriggerCombo->setCurrentIndex(value);
  SB_Start->setVisible(value == FManualTrigger);
}

int32_t TInstrumentWindow::GetTriggerIndex() const { return TriggerCombo->currentIndex(); }

void TInstrumentWindow::TriggerComboChange() { SetTriggerIndex(TriggerCombo->currentIndex()); }

void TInstrumentWindow::NextTriggerSource() {
  // Wraps to 0 after the last entry; max(1, ...) keeps the modulo defined for an empty list.
  TriggerCombo->setCurrentIndex((TriggerCombo->currentIndex() + 1) %
                                std::max(1, TriggerCombo->count()));
  // Called directly because setCurrentIndex does not emit activated, so the manual-trigger button
  // follows the new source.
  TriggerComboChange();
}

void TInstrumentWindow::StepList(QComboBox* list, int32_t delta) {
  const int32_t next = list->currentIndex() + delta;
  if (next >= 0 && next < list->count()) list->setCurrentIndex(next);
}

void TInstrumentWindow::SetTriggerPositiv(bool value) {
  TriggerPositiv = value;
  TriggerBtn->setText(value ? QStringLiteral("\u2197") : QStringLiteral("\u2198"));
}

void TInstrumentWindow::SetToolsVisible(bool value) {
  ToolsVisible = value;
  TriggerGroup->setVisible(value);
  TimebaseGroup->setVisible(value);
  ToolBtn->setText(value ? QStringLiteral("\u00BB") : QStringLiteral("\u00AB"));
  LayoutTools();
}

void TInstrumentWindow::PrintHeadline(TCanvas& canvas, int32_t left, int32_t width,
                                      bool fitWidth) const {
  canvas.Brush.Style = bsClear;
  canvas.Font.Name = QStringLiteral("Arial");
  canvas.Font.Color = clBlack;
  canvas.Font.Style = fsBold;
  canvas.Font.Height = 12;
  const QString& headline = PrintSettings.Headline;
  if (!fitWidth || !headline.isEmpty()) {
    const int32_t tw = canvas.TextWidth(headline);
    // Height scales by width / tw. Example: height 12, width 300 and tw 400 give 9; it is never
    // below 1. The text then sits centred, 1.5 font heights above the origin.
    if (fitWidth && tw > width) canvas.Font.Height = std::max(1, canvas.Font.Height * width / tw);
    canvas.TextOut(left + (width - canvas.TextWidth(headline)) / 2,
                   -RoundHalfEven(1.5 * canvas.Font.Height), headline);
  }
  canvas.Font.Style = 0;
  canvas.Font.Height = 10;
}

// ================= element =================

QRect DockRect(const TFP_Element& element) {
  // Example: a 320 x 192 element with bevel width 1 docks its window at 1,1 with size 318 x 190.
  const int32_t b = element.BevelOuter != bvNone ? element.BevelWidth : 0;
  return element.rect().adjusted(b, b, -b, -b);
}

void TDockingElement::Create() {
  TFP_Element::Create();
  SetBevelOuter(bvLowered);
  SetBevelWidth(1);
  SetBounds(Left(), Top(), 320, 192);
}

TDockingElement::~TDockingElement() {
  // The window belongs to its component, so it is only unparented; as a child it would be deleted
  // with the element.
  if (FWindow) FWindow->setParent(nullptr);
}

void TDockingElement::DockWindow(TInstrumentWindow* window) {
  // A different window that is already docked is let go the same way first.
  if (FWindow && FWindow != window) FWindow->setParent(nullptr);
  FWindow = window;
  if (!window) return;
  window->setParent(this);
  window->setGeometry(DockRect(*this));
  window->show();
}

void TDockingElement::HotkeyReleased(THotkey* hotkey) {
  if (hotkey->Aktion == FPrintAction && FWindow) FWindow->PrintNow();
}

void TDockingElement::resizeEvent(QResizeEvent* event) {
  TFP_Element::resizeEvent(event);
  if (FWindow) FWindow->setGeometry(DockRect(*this));
}

void TDockingElement::WriteToStream(TStream& stream, TWriter& writer) {
  TFP_Element::WriteToStream(stream, writer);
  WriteRawSize(writer);
}

void TDockingElement::ReadFromStream(TStream& stream, TReader& reader, uint8_t version) {
  TFP_Element::ReadFromStream(stream, reader, version);
  // Sizeless records get 400 x 300, not Create's 320 x 192.
  int16_t w = 400, h = 300;
  if (version >= FSizedSince) {
    w = ReadRawInt16(reader);
    h = ReadRawInt16(reader);
  }
  SetBounds(Left(), Top(), w, h);
}
