/*
 * Implements the common base of front-panel elements: the frame drawing, the shared stream record,
 * background capture for transparent elements, a shared display tick, and number text helpers. An
 * element joins a shared tick list only while it both takes ticks and is shown. One timer runs
 * while that list is non-empty, and each timeout calls DisplayTick on every listed element.
 * ReadFromStream reads a whole record before it applies any of it. Mouse and focus events are
 * turned into ElementClick, ElementDblClick, ElementEnter and ElementExit, which subclasses
 * override.
 */
#include "panel/element.h"

#include <QCoreApplication>
#include <QFocusEvent>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPointer>
#include <QTimer>
#include <algorithm>
#include <charconv>
#include <string>

#include "core/globals.h"
#include "core/routines.h"
#include "core/stream.h"
#include "panel/gradient_button.h"
#include "panel/property_store.h"
#include "platform/canvas.h"
#include "platform/clock.h"

namespace {

// New elements start on a cascade. X advances by 32 and wraps back to 32 once it passes 160,
// moving Y down by 32 each time.
constexpr int32_t kStartStep = 32;
constexpr int32_t kStartLimit = 160;
// The panel number is stored minus 10000, so every number below 10000 comes out negative. The
// reader takes a negative value to mean that a raw size follows. Example: panel 2 is written as
// -9998 and read back as -9998 + 10000 = 2.
constexpr int32_t kPanelBias = 10000;  // panel number - 10000 < 0 marks a stored size

// A lowered bevel has its shadow on top and highlight below. Any other cut gets the reverse;
// callers only pass bevels other than bvNone.
void BevelColors(TBevelCut bevel, TColor& top, TColor& bottom) {
  top = bevel == bvLowered ? clBtnShadow : clBtnHighlight;
  bottom = bevel == bvLowered ? clBtnHighlight : clBtnShadow;
}

}  // namespace

// Codes outside bvNone..bvRaised throw EReadError, which aborts a frame read before anything is
// applied.
TBevelCut BevelFromCode(int32_t code) {
  if (code < bvNone || code > bvRaised) throw EReadError();
  return TBevelCut(code);
}

// ---- the display tick ----

namespace {

// The elements on screen that take display ticks, and the timer that runs while there are any.
std::vector<TFP_Element*>& Ticked() {
  static std::vector<TFP_Element*> elements;
  return elements;
}

// The timer is created lazily and parented to the application. QPointer goes null if the timer is
// destroyed, so the next call creates it again.
QTimer& TickTimer() {
  static QPointer<QTimer> timer;
  if (!timer) {
    timer = new QTimer(QCoreApplication::instance());
    timer->setInterval(TFP_Element::kDisplayTickMs);
    QObject::connect(timer, &QTimer::timeout, [] { TFP_Element::RunDisplayTick(); });
  }
  return *timer;
}

// Appends without looking for duplicates; callers guard with FTicks and FShown. The first entry
// starts the timer.
void StartTicks(TFP_Element* e) {
  Ticked().push_back(e);
  if (Ticked().size() == 1) TickTimer().start();
}

// Removal swaps in the last entry and pops it, so list order is not kept. An element not in the
// list is a no-op, and the timer stops when the list empties.
void StopTicks(TFP_Element* e) {
  auto& list = Ticked();
  const auto at = std::find(list.begin(), list.end(), e);
  if (at == list.end()) return;
  *at = list.back();
  list.pop_back();
  if (list.empty()) TickTimer().stop();
}

}  // namespace

void TFP_Element::RunDisplayTick() {
  // By index: a tick may show or hide elements.
  for (size_t i = 0; i < Ticked().size(); ++i) Ticked()[i]->DisplayTick();
}

// Counts the whole intervals of ms ended since due and moves due past now. Example: due 1000, ms
// 100, now 1250 gives late 250, ended 3, due 1300. A negative signed lateness, meaning not yet
// due, returns 0. ms is a divisor, so callers pass a positive interval.
uint32_t TFP_Element::IntervalsEnded(uint32_t& due, uint32_t ms) {
  const uint32_t late = GetTickCount() - due;
  if (int32_t(late) < 0) return 0;
  const uint32_t ended = late / ms + 1;
  due += ended * ms;
  return ended;
}

// If the element is already shown it joins the tick list now; otherwise the next non-spontaneous
// Show event adds it.
void TFP_Element::TakeDisplayTicks() {
  FTicks = true;
  if (FShown) StartTicks(this);
}

TFP_Element::TFP_Element() = default;

// The element is in the tick list only when both flags hold, so only then must it be removed.
TFP_Element::~TFP_Element() {
  if (FTicks && FShown) StopTicks(this);
}

void TFP_Element::Create() {
  BevelInner = bvNone;
  BevelOuter = bvNone;
  BevelWidth = 1;
  BorderWidth = 0;
  FarbeVonFrontplatte = true;
  HintergrundVonFrontplatte = false;
  HintergrundFarbe = FrontplattenFarbe;
  // The shared start position is kept at least one step from the top-left, then advanced so the
  // next element lands elsewhere.
  ElementStartPos.X = std::max(ElementStartPos.X, kStartStep);
  ElementStartPos.Y = std::max(ElementStartPos.Y, kStartStep);
  // The platform panel's size at creation; element classes set their own.
  setGeometry(ElementStartPos.X, ElementStartPos.Y, 185, 41);
  AdvanceStartPos();
  BauteilName.clear();
  Hintergrund = QImage();
  BisteTransparent = false;
  ZurLaufzeitEinstellbar = false;
  Design = nullptr;
  FrontplattenNR = 0;
  setFocusPolicy(Qt::NoFocus);
  Hotkeys.clear();
}

// Record order: ZOrder, transparency, biased panel number, raw width and height, hint, runtime
// flag, frame, hotkeys. ReadFromStream must read in exactly this order.
void TFP_Element::WriteToStream(TStream&, TWriter& writer) {
  writer.WriteInteger(ZOrder);
  writer.WriteBoolean(GetBisteTransparent());
  writer.WriteInteger(FrontplattenNR - kPanelBias);
  WriteRawSize(writer);
  writer.WriteString(Hint);
  writer.WriteBoolean(ZurLaufzeitEinstellbar);
  WriteFrame(writer);
  for (const auto& hotkey : Hotkeys) hotkey->WriteToStream(writer.Stream(), writer);
}

// Width then height, each as a raw 16-bit value.
void TFP_Element::WriteRawSize(TWriter& writer) const {
  WriteRawInt16(writer, int16_t(width()));
  WriteRawInt16(writer, int16_t(height()));
}

// A negative stored dimension counts as damage and throws EReadError.
QSize TFP_Element::ReadRawSize(TReader& reader) {
  const int32_t w = ReadRawInt16(reader);
  const int32_t h = ReadRawInt16(reader);
  if (w < 0 || h < 0) throw EReadError();
  return {w, h};
}

void TFP_Element::ReadFromStream(TStream& stream, TReader& reader, uint8_t version) {
  // Everything is read before anything is applied, so a damaged record changes nothing.
  const int32_t zOrder = reader.ReadInteger();
  const bool transparent = reader.ReadBoolean();
  // Version 3 added panel, size, hint and runtime flag; version 40 added frame and hotkeys. A
  // version 2 record holds only ZOrder and transparency.
  bool hasV3 = version >= 3, hasSize = false, hasV40 = version >= 40;
  int32_t panel = 0, w = 0, h = 0;
  QString hint;
  bool runtime = false;
  if (hasV3) {
    const int32_t n = reader.ReadInteger();
    hasSize = n < 0;
    panel = hasSize ? n + kPanelBias : n;
    if (hasSize) {
      w = ReadRawInt16(reader);
      h = ReadRawInt16(reader);
    }
    hint = reader.ReadString();
    runtime = reader.ReadBoolean();
  }
  TFrameSettings frame;
  std::vector<THotkey> hotkeys;
  if (hasV40) {
    frame = ReadFrame(reader);
    // The hotkey count is not stored. The reader reads as many hotkey records as this element
    // already has, so writer and reader classes must agree.
    hotkeys.resize(Hotkeys.size());
    for (THotkey& hotkey : hotkeys) hotkey.ReadFromStream(stream, reader, version);
  }

  // Apply phase: reached only when every read above succeeded.
  ZOrder = zOrder;
  SetBisteTransparent(transparent);
  if (hasV3) {
    SetFrontplattenNR(panel);
    // Only the size comes from the record; the current position is kept.
    if (hasSize) SetBounds(Left(), Top(), w, h);
    Hint = hint;
    ZurLaufzeitEinstellbar = runtime;
  }
  if (hasV40) {
    // Assigned here because ApplyFrame does not touch HintergrundFarbe.
    HintergrundFarbe = frame.HintergrundFarbe;
    ApplyFrame(frame);
    for (size_t i = 0; i < hotkeys.size(); ++i) {
      Hotkeys[i]->Taste = hotkeys[i].Taste;
      Hotkeys[i]->Umschalt = hotkeys[i].Umschalt;
      Hotkeys[i]->Aktion = hotkeys[i].Aktion;
    }
  }
}

void TFP_Element::WriteFrame(TWriter& writer) const {
  writer.WriteInteger(BorderWidth);
  writer.WriteInteger(BevelWidth);
  writer.WriteInteger(BevelInner);
  writer.WriteInteger(BevelOuter);
  writer.WriteInteger(int32_t(HintergrundFarbe));
  writer.WriteInteger(int32_t(Color));
  writer.WriteBoolean(FarbeVonFrontplatte);
  writer.WriteBoolean(HintergrundVonFrontplatte);
}

TFrameSettings TFP_Element::ReadFrame(TReader& reader) {
  TFrameSettings frame;
  frame.BorderWidth = reader.ReadInteger();
  frame.BevelWidth = reader.ReadInteger();
  frame.BevelInner = BevelFromCode(reader.ReadInteger());
  frame.BevelOuter = BevelFromCode(reader.ReadInteger());
  frame.HintergrundFarbe = TColor(reader.ReadInteger());
  frame.Color = TColor(reader.ReadInteger());
  frame.FarbeVonFrontplatte = reader.ReadBoolean();
  frame.HintergrundVonFrontplatte = reader.ReadBoolean();
  return frame;
}

// Sets every frame field except HintergrundFarbe, which callers assign themselves.
void TFP_Element::ApplyFrame(const TFrameSettings& frame) {
  SetBorderWidth(frame.BorderWidth);
  SetBevelWidth(frame.BevelWidth);
  SetBevelInner(frame.BevelInner);
  SetBevelOuter(frame.BevelOuter);
  SetColor(frame.Color);
  FarbeVonFrontplatte = frame.FarbeVonFrontplatte;
  HintergrundVonFrontplatte = frame.HintergrundVonFrontplatte;
}

int32_t TFP_Element::EditProperties() { return 0; }

void TFP_Element::SpareHook() {}

// The dialog hook edits a copy, and the values are applied only when it returns true. The title is
// " - ", the shown hint, a space and BauteilName.
void TFP_Element::EditFrame() {
  if (FrameDialogHook) {
    TFrameSettings s{GetBisteTransparent(), BevelInner,  BevelOuter,
                     BorderWidth,           BevelWidth,  HintergrundVonFrontplatte,
                     HintergrundFarbe,      FarbeVonFrontplatte, Color};
    if (FrameDialogHook(s, QStringLiteral(" - ") + ShownHint() + u' ' + BauteilName)) {
      SetBisteTransparent(s.Transparent);
      SetBevelInner(s.BevelInner);
      SetBevelOuter(s.BevelOuter);
      SetBorderWidth(s.BorderWidth);
      SetBevelWidth(s.BevelWidth);
      HintergrundVonFrontplatte = s.HintergrundVonFrontplatte;
      SetHintergrundFarbe(s.HintergrundFarbe);
      FarbeVonFrontplatte = s.FarbeVonFrontplatte;
      SetColor(s.Color);
    }
  }
  update();
}

// A top-level element has nothing behind it, so its background is simply its own Color.
void TFP_Element::CaptureBackground() {
  QWidget* top = window();
  if (top == this) {
    Hintergrund = QImage(size(), QImage::Format_RGB32);
    Hintergrund.fill(ToQColor(Color));
    return;
  }
  // What the window shows there while the element is hidden: its parents and siblings. A
  // window not shown, or an element outside it, shows nothing to capture; the window captures
  // again when it shows its layout.
  const QRect area(mapTo(top, QPoint(0, 0)), size());
  if (!top->isVisible() || !top->rect().intersects(area)) {
    Hintergrund = QImage();
    return;
  }
  // The grabbed pixels are forced to ratio 1 and scaled to the widget's size, so the image matches
  // the logical size Paint draws at.
  Hintergrund = top->grab(area).toImage().convertToFormat(QImage::Format_RGB32);
  Hintergrund.setDevicePixelRatio(1);
  if (Hintergrund.size() != size()) Hintergrund = Hintergrund.scaled(size());
}

// Repaints only when Store reports that the value changed.
void TFP_Element::SetBisteTransparent(bool value) {
  if (Store(BisteTransparent, value)) update();
}

bool TFP_Element::GetBisteTransparent() const { return BisteTransparent; }

void TFP_Element::ResetToDefault() {}

void TFP_Element::ResetRunState() {}

bool TFP_Element::GetBisteHSkalierbar() const { return true; }

bool TFP_Element::GetBisteVSkalierbar() const { return true; }

void TFP_Element::SetFrontplattenNR(int32_t value) { FrontplattenNR = value; }

void TFP_Element::SaveSettings(TIniFile&, const QString&) {}

bool TFP_Element::LoadSettings(TIniFile&, const QString&, bool) { return true; }

bool TFP_Element::OwnsSection(const QString& prefix, const QString& section) const {
  return SettingsSection(prefix) == section;
}

// 0 means no fixed ratio; KeepsAspectRatio then always returns true.
Extended TFP_Element::AspectRatio() const { return 0.0L; }

void TFP_Element::SetHintergrundFarbe(TColor value) {
  if (Store(HintergrundFarbe, value)) update();
}

void TFP_Element::HotkeyDown(uint16_t key, uint8_t shift) {
  for (const auto& hotkey : Hotkeys) hotkey->KeyDown(key, shift);
}

void TFP_Element::HotkeyUp(uint16_t key, uint8_t) {
  for (const auto& hotkey : Hotkeys) hotkey->KeyUp(key);
}

void TFP_Element::SetColor(TColor value) {
  if (Store(Color, value)) update();
}

void TFP_Element::SetBevelInner(TBevelCut value) {
  if (Store(BevelInner, value)) update();
}

void TFP_Element::SetBevelOuter(TBevelCut value) {
  if (Store(BevelOuter, value)) update();
}

void TFP_Element::SetBevelWidth(int32_t value) {
  if (Store(BevelWidth, value)) update();
}

void TFP_Element::SetBorderWidth(int32_t value) {
  if (Store(BorderWidth, value)) update();
}

void TFP_Element::SetBounds(int32_t left, int32_t top, int32_t width, int32_t height) {
  setGeometry(left, top, std::max(width, 0), std::max(height, 0));
}

// Border plus one BevelWidth for each bevel present. Example: border 2, bevel width 3, raised
// outer, no inner gives 5.
int32_t TFP_Element::FrameWidth() const {
  return BorderWidth + (BevelOuter != bvNone ? BevelWidth : 0) +
         (BevelInner != bvNone ? BevelWidth : 0);
}

// Compares the inner height with the inner width divided by the ratio, rounded half-even. Example:
// r 2, frame 1, 102 x 52 gives inner 100 / 2 = 50, matching 52 - 2.
bool TFP_Element::KeepsAspectRatio() const {
  const Extended r = AspectRatio();
  if (r <= 0) return true;
  const int32_t f = FrameWidth();
  return height() - 2 * f == RoundHalfEven(Extended(width() - 2 * f) / r);
}

// A size that keeps the ratio stays as it is: taking the width from a height that followed from
// the width may move it by a pixel, and an untouched dialog would change the element.
void TFP_Element::ApplyAspectRatio() {
  if (KeepsAspectRatio()) return;
  const Extended r = AspectRatio();
  const int32_t f = FrameWidth();
  // The width is derived from the height. Example: r 2, frame 1, height 52 gives round(2 * 50) + 2
  // = 102.
  SetBounds(Left(), Top(), RoundHalfEven(r * Extended(height() - 2 * f)) + 2 * f, height());
}

// A small filled red triangle in the top-left corner.
void TFP_Element::DrawFocusMark(TCanvas& canvas) const {
  canvas.Pen.Width = 0;
  canvas.Pen.Style = psSolid;
  canvas.Pen.Color = RGB(255, 0, 0);
  canvas.Brush.Style = bsSolid;
  canvas.Brush.Color = RGB(255, 0, 0);
  canvas.Polygon({{3, 0}, {5, 5}, {0, 3}});
}

// Only the first comma is turned into a dot, giving a locale-independent text.
QString TFP_Element::FloatToDotStr(Extended value) {
  QString text = ValueToText(value);
  const qsizetype comma = text.indexOf(u',');
  if (comma >= 0) text[comma] = u'.';
  return text;
}

// Accepts a comma or a dot and a leading "+". Every unparsable text yields 0. Example: " +1,5 "
// gives 1.5, "-" gives 0, and "12x" gives 12 because from_chars stops at the x.
Extended TFP_Element::DotStrToFloat(const QString& text) {
  QString t = text;
  const qsizetype comma = t.indexOf(u',');
  if (comma >= 0) t[comma] = u'.';
  std::string s = t.trimmed().toStdString();
  if (!s.empty() && s[0] == '+') s.erase(0, 1);
  const size_t first = !s.empty() && s[0] == '-' ? 1 : 0;
  // Only decimal numbers: no "inf", "nan" or hexadecimal forms.
  if (first >= s.size() || !(std::isdigit(uint8_t(s[first])) || s[first] == '.')) return 0;
  Extended value = 0;
  const auto res = std::from_chars(s.data(), s.data() + s.size(), value,
                                   std::chars_format::general);
  return res.ec == std::errc() ? value : 0;
}

// Example: X 160 becomes 192, which passes the limit, so X resets to 32 and Y grows by 32. When Y
// also passes 160, both reset to 32.
void TFP_Element::AdvanceStartPos() {
  ElementStartPos.X += kStartStep;
  if (ElementStartPos.X > kStartLimit) {
    ElementStartPos.X = kStartStep;
    ElementStartPos.Y += kStartStep;
    if (ElementStartPos.Y > kStartLimit) ElementStartPos = {kStartStep, kStartStep};
  }
}

// Opens the properties only in edit mode or when the element may be adjusted at run time.
void TFP_Element::ElementDblClick() {
  if (!userEdit && !ZurLaufzeitEinstellbar) return;
  EditProperties();
  update();
}

void TFP_Element::SetDefaultHint(const TText3& names) {
  FDefaultHint = names;
  Hint = names.Text();
}

// While Hint still holds one of FDefaultHint's texts, FDefaultHint.Text() is shown instead of the
// stored string.
QString TFP_Element::ShownHint() const {
  return FDefaultHint.Holds(Hint) ? FDefaultHint.Text() : Hint;
}

// Focus is taken only by an enabled, visible element.
void TFP_Element::ElementClick() {
  if (isEnabled() && isVisible()) setFocus(Qt::MouseFocusReason);
}

void TFP_Element::ElementEnter() { update(); }

void TFP_Element::ElementExit() { update(); }

// A transparent element draws only its captured background. Otherwise the panel colour may replace
// Color, and the frame is painted. The area inside FrameWidth is then filled, and that fill is
// stored as HintergrundFarbe, which schedules another repaint only if it changed.
void TFP_Element::Paint(TCanvas& canvas) {
  if (GetBisteTransparent()) {
    canvas.Draw(0, 0, Hintergrund);
    return;
  }
  if (FarbeVonFrontplatte) Color = FrontplattenFarbe;
  PaintPanel(canvas);
  const TColor fill = HintergrundVonFrontplatte ? FrontplattenFarbe : HintergrundFarbe;
  canvas.Pen.Width = 0;
  canvas.Pen.Style = psSolid;
  canvas.Brush.Style = bsSolid;
  canvas.Brush.Color = fill;
  SetHintergrundFarbe(fill);
  canvas.Pen.Color = fill;
  const int32_t f = FrameWidth();
  canvas.Rectangle(f, f, width() - f, height() - f);
}

// Draws the outer bevel, then the border in Color, then the inner bevel, all on the same rectangle
// r, and finally fills r with Color.
void TFP_Element::PaintPanel(TCanvas& canvas) {
  TRect r{0, 0, width(), height()};
  TColor top = 0, bottom = 0;
  if (BevelOuter != bvNone) {
    BevelColors(BevelOuter, top, bottom);
    Frame3D(canvas, r, top, bottom, BevelWidth);
  }
  Frame3D(canvas, r, Color, Color, BorderWidth);
  if (BevelInner != bvNone) {
    BevelColors(BevelInner, top, bottom);
    Frame3D(canvas, r, top, bottom, BevelWidth);
  }
  canvas.Brush.Style = bsSolid;
  canvas.Brush.Color = Color;
  canvas.FillRect(r);
}

// Non-spontaneous Show and Hide events drive FShown, and with it membership in the tick list while
// FTicks is set.
bool TFP_Element::event(QEvent* event) {
  // Spontaneous ones come from the window system (a minimised window) and leave isVisible().
  if (!event->spontaneous()) {
    if (event->type() == QEvent::Show && !FShown) {
      FShown = true;
      if (FTicks) StartTicks(this);
    }
    if (event->type() == QEvent::Hide && FShown) {
      FShown = false;
      if (FTicks) StopTicks(this);
    }
  }
  return QWidget::event(event);
}

void TFP_Element::paintEvent(QPaintEvent*) {
  TCanvas canvas(this);
  Paint(canvas);
}

void TFP_Element::mousePressEvent(QMouseEvent* event) {
  if (event->button() == Qt::LeftButton) FLeftDown = true;
  QWidget::mousePressEvent(event);
}

// A click is a left press followed by a left release inside the element's rectangle.
void TFP_Element::mouseReleaseEvent(QMouseEvent* event) {
  const bool click = FLeftDown && event->button() == Qt::LeftButton &&
                     rect().contains(event->position().toPoint());
  if (event->button() == Qt::LeftButton) FLeftDown = false;
  if (click) ElementClick();
  QWidget::mouseReleaseEvent(event);
}

// A left double click is consumed here and not passed on to QWidget.
void TFP_Element::mouseDoubleClickEvent(QMouseEvent* event) {
  if (event->button() == Qt::LeftButton) {
    ElementDblClick();
    return;
  }
  QWidget::mouseDoubleClickEvent(event);
}

void TFP_Element::focusInEvent(QFocusEvent* event) {
  ElementEnter();
  QWidget::focusInEvent(event);
}

void TFP_Element::focusOutEvent(QFocusEvent* event) {
  ElementExit();
  QWidget::focusOutEvent(event);
}

// A function-local static, so the registry exists before its first use.
TClassRegistry<TFP_Element>& ElementClasses() {
  static TClassRegistry<TFP_Element> registry;
  return registry;
}
