/*
 * Implements the joystick, the thumbwheel and the knob widget that paints for both. The joystick
 * stores its value as the place of the knob. Every move goes through PlaceKnob, which clamps the
 * centre into the travel Xa..Xb, Ya..Yb, sets the two cross lines and reads FPosition back from
 * the knob centre, so the value and the pixel always agree. Knob mouse events reach the element
 * through eventFilter, while wheel, keys and hotkeys place the knob directly. The thumbwheel turns
 * every gesture into StepUp or StepDown, each of which queues one TWheelEvent and shifts the knurl
 * lines.
 */
#include "panel/inputs/gesture_inputs.h"

#include <QApplication>
#include <QCursor>
#include <QFrame>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QWheelEvent>
#include <algorithm>
#include <cmath>

#include "core/body_drawing.h"
#include "core/globals.h"
#include "core/hotkey.h"
#include "core/language.h"
#include "core/property_dialog.h"
#include "panel/element_dialog.h"
#include "panel/element_hotkeys.h"
#include "panel/inputs/record_fields.h"
#include "platform/canvas.h"
#include "platform/colors.h"
#include "platform/ini_file.h"

namespace {

// std::rint rounds to nearest, and under the default rounding mode a half goes to the even
// neighbour: 40.5 gives 40 and 41.5 gives 42.
int32_t Round(double x) { return int32_t(std::rint(x)); }

constexpr int32_t kKnobSize = 15;
// When Einrasten is set, a drag that comes closer than this many pixels to the centre of an axis
// snaps onto that centre.
constexpr int32_t kCatchDistance = 5;

}  // namespace

// ---- TKnopf ----

TKnopf::TKnopf(QWidget* parent, bool knurl) : QWidget(parent), FKnurl(knurl) {
  setCursor(Qt::PointingHandCursor);
  // The knurl draws only lines, so its background stays translucent and the element's gradient
  // shows through.
  if (knurl) setAttribute(Qt::WA_TranslucentBackground);
}

void TKnopf::TurnBack() {
  Versatz = Versatz - 1 < 1 ? 4 : Versatz - 1;
  update();
}

void TKnopf::TurnOn() {
  Versatz = Versatz + 1 >= 4 ? 0 : Versatz + 1;
  update();
}

void TKnopf::paintEvent(QPaintEvent*) {
  QPainter p(this);
  // The joystick knob is a circle filled with Farbe, with a white highlight in its top-left
  // quarter.
  if (!FKnurl) {
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(ToQColor(Farbe));
    p.drawEllipse(rect());
    p.setBrush(Qt::white);
    p.drawEllipse(QRect(QPoint(2, 2), QPoint(width() / 2, height() / 2)));
    return;
  }
  // Knurl lines are drawn 4 pixels apart and shifted by Versatz. The loop bound includes a line at
  // or past the edge, so the pattern reaches the far side at every offset.
  p.setPen(ToQColor(RaendelFarbe));
  if (Horizontal) {
    for (int32_t a = 0; a <= width() / 4; ++a)
      p.drawLine(4 * a + Versatz, 0, 4 * a + Versatz, height());
  } else {
    for (int32_t a = 0; a <= height() / 4; ++a)
      p.drawLine(0, 4 * a + Versatz, width(), 4 * a + Versatz);
  }
}

// ---- TFPJoystick ----

void TFPJoystick::Create() {
  TFP_Element::Create();
  Vorgabe = QPoint(0, 0);
  Einrasten = true;
  Rueckstellung = false;
  Bewegt = false;
  SetBevelOuter(bvRaised);
  SetBevelInner(bvLowered);
  SetBevelWidth(1);
  SetBorderWidth(6);
  HintergrundFarbe = clBlack;
  HintergrundVonFrontplatte = false;
  Hint = QStringLiteral("Joystick");
  setFocusPolicy(Qt::StrongFocus);
  // Deleting first lets Create run again without leaving the earlier children behind. On a first
  // call the pointers are null and delete does nothing.
  delete LineH;
  delete LineV;
  delete Knopf;
  LineH = new QFrame(this);
  LineV = new QFrame(this);
  for (QFrame* line : {LineH, LineV}) {
    line->setAutoFillBackground(true);
    QPalette p = line->palette();
    p.setColor(QPalette::Window, Qt::black);
    line->setPalette(p);
    // The lines ignore the mouse, so a click on them reaches the element underneath instead.
    line->setAttribute(Qt::WA_TransparentForMouseEvents);
  }
  Knopf = new TKnopf(this, false);
  Knopf->resize(kKnobSize, kKnobSize);
  // Filtering the knob's events is how a drag becomes KnobPress, KnobMove and KnobRelease.
  Knopf->installEventFilter(this);
  MakeTenHotkeys(*this);
  // The index is the hotkey's Aktion: 1 is the centre, 2 is the preset, and 3 to 10 are the
  // directions in the order of kDirections.
  HotkeyAktionen = std::make_unique<QStringList>(
      QStringList{QStringLiteral(" ---"), QStringLiteral("= NUL"), QStringLiteral("= RST"),
                  QStringLiteral("= N"), QStringLiteral("= NW"), QStringLiteral("= W"),
                  QStringLiteral("= SW"), QStringLiteral("= S"), QStringLiteral("= SE"),
                  QStringLiteral("= E"), QStringLiteral("= NE")});
  SetBounds(Left(), Top(), 96, 96);
  ResetToDefault();
}

QPoint TFPJoystick::ValueToPixel(QPoint v) const {
  // Maps each axis linearly from -100..100 onto the travel. With Xa 10 and Xb 70, value 0 gives 40
  // and value 50 gives Round(150/200*60+10) = 55.
  return {Round((v.x() + 100) / 200.0 * (Xb() - Xa()) + Xa()),
          Round((v.y() + 100) / 200.0 * (Yb() - Ya()) + Ya())};
}

QPoint TFPJoystick::PixelToValue(QPoint p) const {
  auto axis = [](int32_t c, int32_t a, int32_t b) {
    // The centre pixel yields exactly 0, and a zero-width travel yields 0 instead of dividing by
    // zero. With a at 10 and b at 70, pixel 41 gives Round(31/60*200-100) = 3.
    if (b == a || c == Round(a + (b - a) * 0.5)) return 0;
    return Round(double(c - a) / (b - a) * 200 - 100);
  };
  return {axis(p.x(), Xa(), Xb()), axis(p.y(), Ya(), Yb())};
}

void TFPJoystick::PlaceKnob(int32_t x, int32_t y) {
  // Because of this clamp, out-of-range pixels from the wheel, the keys or loaded settings stop at
  // the ends of the travel.
  x = std::max(std::min(x, Xb()), Xa());
  y = std::max(std::min(y, Yb()), Ya());
  // Y counts from the bottom, so it is flipped into widget coordinates. Half the knob size (7 for
  // 15) is taken off so the knob's centre lands on the point.
  Knopf->move(x - Knopf->width() / 2, height() - y - Knopf->height() / 2);
  LineH->setGeometry(Xa(), height() - y, std::max(0, Xb() - Xa()), 1);
  // max(0, …) keeps the line sizes non-negative when the element is smaller than the frame plus
  // its margins.
  LineV->setGeometry(x, height() - Yb(), 1, std::max(0, Yb() - Ya()));
  // The value is read back from the knob's actual place. With a 60-pixel travel, SetPosition of
  // value 1 puts the knob on pixel 40, so FPosition becomes 0.
  FPosition = PixelToValue(KnobCentre());
}

QPoint TFPJoystick::KnobCentre() const {
  return {Knopf->x() + Knopf->width() / 2, height() - Knopf->y() - Knopf->height() / 2};
}

void TFPJoystick::SetPosition(QPoint value) {
  const QPoint p = ValueToPixel(value);
  PlaceKnob(p.x(), p.y());
}

void TFPJoystick::ResetToDefault() { SetPosition(Vorgabe); }

void TFPJoystick::resizeEvent(QResizeEvent* event) {
  TFP_Element::resizeEvent(event);
  // Knopf is null until Create has made it. Every resize puts the knob back at the preset, so the
  // current position is lost.
  if (Knopf) ResetToDefault();
}

void TFPJoystick::Paint(TCanvas& canvas) {
  TFP_Element::Paint(canvas);
  if (hasFocus()) DrawFocusMark(canvas);
}

void TFPJoystick::KnobPress(bool left) {
  // Only the left button starts a drag, but any button takes focus and sets Bewegt.
  if (left) FDragging = true;
  if (isEnabled() && isVisible()) setFocus(Qt::MouseFocusReason);
  Bewegt = true;
}

void TFPJoystick::KnobMove(QPoint point) {
  if (!FDragging) return;
  int32_t x = point.x();
  int32_t y = height() - point.y();
  if (Einrasten) {
    const int32_t my = Round(Ya() + (Yb() - Ya()) / 2.0);
    const int32_t mx = Round(Xa() + (Xb() - Xa()) / 2.0);
    // The test is strictly less than kCatchDistance: with a centre of 40, pixels 36 to 44 snap,
    // while 35 and 45 do not.
    if (std::abs(y - my) < kCatchDistance) y = my;
    if (std::abs(x - mx) < kCatchDistance) x = mx;
  }
  // The round trip through the value snaps the knob onto the pixel its value maps to.
  const QPoint p = ValueToPixel(PixelToValue({x, y}));
  PlaceKnob(p.x(), p.y());
}

void TFPJoystick::KnobRelease(bool left) {
  if (isEnabled() && isVisible()) setFocus(Qt::MouseFocusReason);
  if (left) FDragging = false;
  if (Rueckstellung) ResetToDefault();
  // Any button clears Bewegt and, if Rueckstellung is set, springs the knob back to Vorgabe. Only
  // the left button ends a drag.
  Bewegt = false;
}

bool TFPJoystick::eventFilter(QObject* watched, QEvent* event) {
  if (watched == Knopf) {
    switch (event->type()) {
      case QEvent::MouseButtonPress:
        KnobPress(static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton);
        // Press, move and release on the knob are consumed here. Everything else goes to the base
        // filter.
        return true;
      case QEvent::MouseMove:
        // The event position is relative to the knob, so it is mapped into element coordinates, as
        // KnobMove expects.
        KnobMove(Knopf->mapTo(this, static_cast<QMouseEvent*>(event)->position().toPoint()));
        return true;
      case QEvent::MouseButtonRelease:
        KnobRelease(static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton);
        return true;
      default:
        break;
    }
  }
  return TFP_Element::eventFilter(watched, event);
}

void TFPJoystick::wheelEvent(QWheelEvent* event) {
  event->accept();
  // Vertical wheel movement wins; the X delta is used only when the Y delta is 0.
  const int delta =
      event->angleDelta().y() != 0 ? event->angleDelta().y() : event->angleDelta().x();
  if (delta == 0) return;
  // Each event moves one pixel, whatever the size of the delta. Shift moves X instead of Y.
  const int32_t step = delta > 0 ? 1 : -1;
  const QPoint c = KnobCentre();
  if (event->modifiers() & Qt::ShiftModifier)
    PlaceKnob(c.x() + step, c.y());
  else
    PlaceKnob(c.x(), c.y() + step);
}

void TFPJoystick::keyPressEvent(QKeyEvent* event) {
  const bool onX = event->modifiers() & Qt::ShiftModifier;
  const QPoint c = KnobCentre();
  // Keys work in pixels on one axis, with Shift choosing X. PageUp and PageDown move one pixel,
  // End goes to the top or right end, and Home to the bottom or left end. Keys set no Bewegt and
  // do not trigger Rueckstellung.
  int32_t v = onX ? c.x() : c.y();
  switch (event->key()) {
    case Qt::Key_PageUp:
      ++v;
      break;
    case Qt::Key_PageDown:
      --v;
      break;
    case Qt::Key_End:
      v = onX ? Xb() : Yb();
      break;
    case Qt::Key_Home:
      v = onX ? Xa() : Ya();
      break;
    default:
      TFP_Element::keyPressEvent(event);
      return;
  }
  if (onX)
    PlaceKnob(v, c.y());
  else
    PlaceKnob(c.x(), v);
}

void TFPJoystick::HotkeyPressed(THotkey* hotkey) {
  // The order follows the labels N, NW, W, SW, S, SE, E, NE. For example, action 4 ("= NW") gives
  // (-100, 100).
  static const QPoint kDirections[] = {{0, 100},  {-100, 100}, {-100, 0}, {-100, -100},
                                       {0, -100}, {100, -100}, {100, 0},  {100, 100}};
  const int32_t a = hotkey->Aktion;
  if (a == 1) SetPosition({0, 0});
  if (a == 2) ResetToDefault();
  if (a >= 3 && a <= 10) SetPosition(kDirections[a - 3]);
}

void TFPJoystick::HotkeyReleased(THotkey* hotkey) {
  const int32_t a = hotkey->Aktion;
  // With Rueckstellung, releasing a centre or direction hotkey returns the knob to the preset.
  // Action 2 has already put it there.
  if (Rueckstellung && (a == 1 || (a >= 3 && a <= 10))) ResetToDefault();
}

void TFPJoystick::SaveSettings(TIniFile& ini, const QString& prefix) {
  const QString section = SettingsSection(prefix);
  // The value saved is the one read back from the knob's place.
  ini.WriteInteger(section, QStringLiteral("ValueX"), FPosition.x());
  ini.WriteInteger(section, QStringLiteral("ValueY"), FPosition.y());
}

bool TFPJoystick::LoadSettings(TIniFile& ini, const QString& prefix, bool checkOnly) {
  const QString section = SettingsSection(prefix);
  // A check-only load reads nothing; it only reports whether both keys exist.
  if (checkOnly)
    return ini.ValuesExist(section, {QStringLiteral("ValueX"), QStringLiteral("ValueY")});
  // A missing key falls back to that axis of the preset.
  SetPosition({ini.ReadInteger(section, QStringLiteral("ValueX"), Vorgabe.x()),
               ini.ReadInteger(section, QStringLiteral("ValueY"), Vorgabe.y())});
  return true;
}

void TFPJoystick::WriteToStream(TStream& stream, TWriter& writer) {
  TFP_Element::WriteToStream(stream, writer);
  // Height is written before width, and ReadFromStream reads in the same order.
  WriteRaw<int16_t>(writer, int16_t(height()));
  WriteRaw<int16_t>(writer, int16_t(width()));
  writer.WriteInteger(Vorgabe.x());
  writer.WriteInteger(Vorgabe.y());
  writer.WriteBoolean(Einrasten);
  writer.WriteBoolean(Rueckstellung);
  writer.WriteInteger(int32_t(Knopf->Farbe));
}

void TFPJoystick::ReadFromStream(TStream& stream, TReader& reader, uint8_t version) {
  TFP_Element::ReadFromStream(stream, reader, version);
  const int16_t h = ReadRaw<int16_t>(reader);
  const int16_t w = ReadRaw<int16_t>(reader);
  const int32_t x = reader.ReadIntegerIn(-100, 100);
  const int32_t y = reader.ReadIntegerIn(-100, 100);
  const bool einrasten = reader.ReadBoolean();
  const bool rueck = reader.ReadBoolean();
  const TColor farbe = TColor(reader.ReadInteger());
  // Everything is read before anything is applied, so a failed read or a negative size throws with
  // the element left unchanged.
  if (w < 0 || h < 0) throw EReadError();
  Vorgabe = {x, y};
  Einrasten = einrasten;
  Rueckstellung = rueck;
  Knopf->Farbe = farbe;
  Knopf->update();
  SetBounds(Left(), Top(), w, h);
  ResetToDefault();
}

int32_t TFPJoystick::EditProperties() {
  TElementDialog dialog(*this, 18175);
  TPropScrollbox& props = dialog.Props();
  // The preset is edited through copies and clamped back into -100..100 after the dialog. The knob
  // colour is edited in place.
  int32_t x = Vorgabe.x(), y = Vorgabe.y();
  props.AddColorProp(Translate(QStringLiteral("Farbe")), Knopf->Farbe);
  dialog.AddBackground(true);
  props.AddSpinProp(Translate(QStringLiteral("Vorgabe")) + QStringLiteral(" [X]"), x, 64, 100,
                    -100);
  props.AddSpinProp(Translate(QStringLiteral("Vorgabe")) + QStringLiteral(" [Y]"), y, 64, 100,
                    -100);
  props.AddCheckProp(Translate(QStringLiteral("Mittelstellung einrastend")), Einrasten);
  props.AddCheckProp(Translate(QStringLiteral("Automatische Rückstellung")), Rueckstellung);
  const int32_t result = dialog.RunWithHotkeys();
  Vorgabe = {std::clamp(x, -100, 100), std::clamp(y, -100, 100)};
  // A changed preset does not move the knob; the next reset, resize or load uses it.
  Knopf->update();
  return result;
}

// ---- TFPRaendel ----

void TFPRaendel::Create() {
  TFP_Element::Create();
  Waagerecht = false;
  // Any steps still queued are dropped.
  Ereignisse.clear();
  SetBevelOuter(bvLowered);
  SetBevelInner(bvNone);
  SetBevelWidth(1);
  SetBorderWidth(1);
  SetColor(clBlack);
  HintergrundFarbe = 0x808080;
  FarbeVonFrontplatte = false;
  HintergrundVonFrontplatte = false;
  SetDefaultHint({"Einstellrad", "Thumbwheel", "Molette"});
  setFocusPolicy(Qt::StrongFocus);
  delete Rad;
  // As in the joystick, the old child is deleted first. The new knurl covers the element and sends
  // its mouse events to eventFilter.
  Rad = new TKnopf(this, true);
  Rad->installEventFilter(this);
  MakeHotkeys(*this, 10, {" ---", "= INC", "= DEC"});
  SetBounds(Left(), Top(), 16, 32);
}

void TFPRaendel::Append(int32_t up) {
  // Once kMaxEvents steps are waiting, each new step pushes out the oldest.
  if (Ereignisse.size() >= kMaxEvents) Ereignisse.pop_front();
  Ereignisse.push_back(TWheelEvent{up});
}

void TFPRaendel::RemoveFirstEvent() {
  if (!Ereignisse.empty()) Ereignisse.pop_front();
}

void TFPRaendel::StepUp() {
  Append(1);
  // The shift direction depends on orientation, so the lines follow the gesture on both an upright
  // and a lying wheel.
  Waagerecht ? Rad->TurnOn() : Rad->TurnBack();
}

void TFPRaendel::StepDown() {
  Append(0);
  Waagerecht ? Rad->TurnBack() : Rad->TurnOn();
}

void TFPRaendel::SetWaagerecht(bool value) {
  // Changing orientation swaps width and height, so the default 16 by 32 becomes 32 by 16.
  if (value != Waagerecht) SetBounds(Left(), Top(), height(), width());
  Waagerecht = value;
  Rad->Horizontal = value;
  update();
  Rad->update();
}

void TFPRaendel::resizeEvent(QResizeEvent* event) {
  TFP_Element::resizeEvent(event);
  if (Rad) Rad->setGeometry(rect());
}

void TFPRaendel::Paint(TCanvas& canvas) {
  TFP_Element::Paint(canvas);
  const int32_t f = FrameWidth();
  const TRect inner{f, f, width() - f, height() - f};
  // Shades the wheel as a cylinder: each half runs between the background and a tone 1.8 times
  // lighter at the middle. Shading is skipped when the element is transparent or the frame leaves
  // no inner area.
  if (!GetBisteTransparent() && inner.Width() > 0 && inner.Height() > 0) {
    const TColor light = ScaleColor(HintergrundFarbe, 1.8);
    if (Waagerecht) {
      const int32_t mid = (inner.Left + inner.Right) / 2;
      GradientRect(canvas, {inner.Left, inner.Top, mid, inner.Bottom}, HintergrundFarbe, true, true,
                   light);
      GradientRect(canvas, {mid, inner.Top, inner.Right, inner.Bottom}, light, true, true,
                   HintergrundFarbe);
    } else {
      const int32_t mid = (inner.Top + inner.Bottom) / 2;
      GradientRect(canvas, {inner.Left, inner.Top, inner.Right, mid}, HintergrundFarbe, true, false,
                   light);
      GradientRect(canvas, {inner.Left, mid, inner.Right, inner.Bottom}, light, true, false,
                   HintergrundFarbe);
    }
  }
  if (hasFocus()) DrawFocusMark(canvas);
}

bool TFPRaendel::eventFilter(QObject* watched, QEvent* event) {
  if (watched != Rad) return TFP_Element::eventFilter(watched, event);
  switch (event->type()) {
    case QEvent::MouseButtonPress: {
      auto* e = static_cast<QMouseEvent*>(event);
      const bool left = e->button() == Qt::LeftButton;
      // FPointerHidden ensures the override cursor is pushed only once, so the single restore in
      // ShowPointer balances it.
      if (left && !FPointerHidden) {
        QApplication::setOverrideCursor(Qt::BlankCursor);
        FPointerHidden = true;
      }
      // The first press after the properties dialog is swallowed and gives no focus or drag. A
      // left press has still hidden the pointer; the release shows it again.
      if (FSkipPress) {
        FSkipPress = false;
        return true;
      }
      if (isEnabled() && isVisible()) setFocus(Qt::MouseFocusReason);
      if (left) {
        FDragging = true;
        FLast = e->position().toPoint();
        FPressScreen = QCursor::pos();
      }
      return true;
    }
    case QEvent::MouseMove: {
      if (!FDragging) return true;
      const QPoint p = static_cast<QMouseEvent*>(event)->position().toPoint();
      // Each move event gives at most one step, whatever its distance. On an upright wheel, moving
      // up steps up; on a lying wheel, moving right steps up.
      if (Waagerecht) {
        if (p.x() < FLast.x()) StepDown();
        if (p.x() > FLast.x()) StepUp();
      } else {
        if (p.y() < FLast.y()) StepUp();
        if (p.y() > FLast.y()) StepDown();
      }
      FLast = p;
      return true;
    }
    case QEvent::MouseButtonRelease:
      if (isEnabled() && isVisible()) setFocus(Qt::MouseFocusReason);
      if (static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton) {
        // The pointer jumps back to where the press happened, so it reappears at the spot where
        // the drag began.
        if (FDragging) QCursor::setPos(FPressScreen);
        FDragging = false;
        ShowPointer();
      }
      return true;
    case QEvent::MouseButtonDblClick:
      ElementDblClick();
      return true;
    default:
      return TFP_Element::eventFilter(watched, event);
  }
}

void TFPRaendel::ShowPointer() {
  if (!FPointerHidden) return;
  FPointerHidden = false;
  QApplication::restoreOverrideCursor();
}

void TFPRaendel::focusOutEvent(QFocusEvent* event) {
  TFP_Element::focusOutEvent(event);
  // Losing focus or being hidden also ends a drag, so a release that never arrives cannot leave
  // the pointer hidden.
  FDragging = false;
  ShowPointer();
}

void TFPRaendel::hideEvent(QHideEvent* event) {
  TFP_Element::hideEvent(event);
  FDragging = false;
  ShowPointer();
}

void TFPRaendel::wheelEvent(QWheelEvent* event) {
  event->accept();
  // Only the vertical delta counts, at one step per event.
  const int delta = event->angleDelta().y();
  if (delta > 0) StepUp();
  if (delta < 0) StepDown();
}

void TFPRaendel::keyPressEvent(QKeyEvent* event) {
  switch (event->key()) {
    case Qt::Key_PageUp:
    case Qt::Key_Home:
      StepUp();
      break;
    case Qt::Key_PageDown:
    case Qt::Key_End:
      StepDown();
      break;
    default:
      TFP_Element::keyPressEvent(event);
      break;
  }
}

void TFPRaendel::HotkeyPressed(THotkey* hotkey) {
  if (hotkey->Aktion == 1) StepUp();
  if (hotkey->Aktion == 2) StepDown();
}

void TFPRaendel::WriteToStream(TStream& stream, TWriter& writer) {
  TFP_Element::WriteToStream(stream, writer);
  // Height comes before width, then the knurl colour and the orientation, matching ReadFromStream.
  WriteRaw<int16_t>(writer, int16_t(height()));
  WriteRaw<int16_t>(writer, int16_t(width()));
  writer.WriteInteger(int32_t(Rad->RaendelFarbe));
  writer.WriteBoolean(Waagerecht);
}

void TFPRaendel::ReadFromStream(TStream& stream, TReader& reader, uint8_t version) {
  TFP_Element::ReadFromStream(stream, reader, version);
  const int16_t h = ReadRaw<int16_t>(reader);
  const int16_t w = ReadRaw<int16_t>(reader);
  const TColor knurl = TColor(reader.ReadInteger());
  const bool waagerecht = reader.ReadBoolean();
  // Orientation is set directly, not through SetWaagerecht, because the stored size already fits
  // it.
  if (w < 0 || h < 0) throw EReadError();
  Rad->RaendelFarbe = knurl;
  Waagerecht = waagerecht;
  Rad->Horizontal = waagerecht;
  SetBounds(Left(), Top(), w, h);
  update();
}

int32_t TFPRaendel::EditProperties() {
  TElementDialog dialog(*this, 18135);
  TPropScrollbox& props = dialog.Props();
  TColor wheel = HintergrundFarbe;
  bool waagerecht = Waagerecht;
  props.AddColorProp(Translate(QStringLiteral("Rändelung")), Rad->RaendelFarbe);
  // The wheel colour row appears only when the element draws its own background. Otherwise, the
  // unchanged colour is set back after the dialog.
  if (!HintergrundVonFrontplatte && !GetBisteTransparent())
    props.AddColorProp(Translate(QStringLiteral("Rad")), wheel);
  props.AddCheckProp(Translate(QStringLiteral("Waagerecht")), waagerecht);
  const int32_t result = dialog.RunWithHotkeys();
  SetHintergrundFarbe(wheel);
  SetWaagerecht(waagerecht);
  // The next press on the wheel is swallowed by eventFilter.
  FSkipPress = true;
  Rad->update();
  return result;
}
