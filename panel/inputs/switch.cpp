/*
 * Implements the on/off switch and the push button (Taster), shown by Darstellung as stock
 * pictures (0), a gradient button face (1), a pair of user pictures (2) or an LED lamp (3). After
 * Create the state Eingeschaltet changes only through SetEingeschaltet, which passes it to the
 * face and the lamp; mouse, wheel, keys and hotkeys all end there. A push button is on only while
 * held, and a key hold also grabs the mouse until a key release, focus loss or hiding ends it.
 * SetFarbe reloads, rotates and sizes the stock pictures, so it runs again after a change of type,
 * rotation or frame.
 */
#include "panel/inputs/switch.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QWheelEvent>
#include <array>

#include "core/component.h"
#include "core/globals.h"
#include "core/hotkey.h"
#include "core/stream.h"
#include "panel/bitmap_rotation.h"
#include "panel/element_hotkeys.h"
#include "panel/element_settings.h"
#include "panel/gradient_button.h"
#include "panel/inputs/pictures.h"
#include "panel/inputs/record_fields.h"
#include "panel/inputs/switch_dialog.h"
#include "panel/led_painter.h"
#include "platform/canvas.h"
#include "platform/ini_file.h"

namespace {

// Picture number = colour base + 2*type + 1 when on: colour 1, type 3, on gives 12200 + 6 + 1 =
// 12207.
constexpr std::array<int32_t, kFarbeCount> kPictureBase{12100, 12200, 12300, 12400, 12500};
// A font name takes 32 bytes in the record: its length and up to 31 characters.
constexpr int kFontNameLength = 31;

}  // namespace

int32_t StockSwitchPicture(TFarbe farbe, TSchalterTyp typ, bool on) {
  return kPictureBase[farbe] + 2 * typ + (on ? 1 : 0);
}

bool SchalterTypTransparent(TSchalterTyp typ) {
  return typ == Kippschalter || typ == Kippschalter2 || typ == Drucktaster;
}

// Relies on the enum order: every type from Wippe1 through Wippe4 counts as scalable.
bool SchalterTypScalable(TSchalterTyp typ) { return typ >= Wippe1 && typ <= Wippe4; }

QStringList SchalterTypNames() {
  return {Lang3("Kippschalter I", "Flip switch I", "Modèle à levier - 1"),
          Lang3("Druckschalter", "Button switch", "Modèle à poussoir carré"),
          Lang3("Wippschalter", "Bob switch", "Modèle à bascule"),
          Lang3("Drehschalter I", "Rotary switch I", "Modèle rotatif - 1"),
          Lang3("Kippschalter II", "Flip switch II", "Modèle à levier - 2"),
          Lang3("Wippschalter ein/aus", "Bob switch on/off", "Modèle à bascule on/off"),
          Lang3("Wippschalter einfach", "Bob switch simple", "Modèle à bascule simple"),
          Lang3("Wippschalter mit Beleuchtung I", "Bob switch with illumination I",
                "Modèle à bascule avec éclairage - 1"),
          Lang3("Wippschalter mit Beleuchtung II", "Bob switch with illumination II",
                "Modèle à bascule avec éclairage - 2"),
          Lang3("Drehschalter II", "Rotary switch II", "Modèle rotatif - 2"),
          Lang3("Drucktaster", "Push button", "Modèle à poussoir rond")};
}

QStringList FarbeNames() {
  return {Lang3("schwarz/weiß", "Black / White", "Noir / Blanc"), Lang3("grün", "Green", "Vert"),
          Lang3("gelb", "Yellow", "Jaune"), Lang3("rot", "Red", "Rouge"),
          Lang3("blau", "Blue", "Bleu")};
}

// ---- TSchalter ----

TSchalter::TSchalter() = default;

TSchalter::~TSchalter() = default;

void TSchalter::Create() {
  TFP_Element::Create();
  Eingeschaltet = false;
  Taster = false;
  Farbe = schwarz;
  Typ = Kippschalter2;
  Clicksound = true;
  Darstellung = 0;
  DefaultEin = false;
  Drehung = 0;
  SetBorderWidth(3);
  HintergrundVonFrontplatte = true;
  setCursor(Qt::PointingHandCursor);
  setFocusPolicy(Qt::StrongFocus);
  SetDefaultHint({"Schalter", "Switch", "Interrupteur"});
  MakeTenHotkeys(*this);

  // Knopf-like guard: a second Create replaces the face instead of adding another.
  delete Schaltflaeche;
  Schaltflaeche = new TGradBtn(this);
  Schaltflaeche->hide();
  Schaltflaeche->SetCaption(QStringLiteral("Click"));
  Schaltflaeche->SetBeginColor(0xC0C0C0);
  Schaltflaeche->SetEndColor(0x808080);
  Schaltflaeche->SetGradientStyle(gsHorizontal);
  Schaltflaeche->SetSwapColors(false);
  Schaltflaeche->SetShowFocus(false);
  Schaltflaeche->SetBisteKnopf(true);
  // Its presses, releases and double-clicks are the element's own.
  Schaltflaeche->setAttribute(Qt::WA_TransparentForMouseEvents);
  Schaltflaeche->SetDownState(false);

  delete Lampe;
  Lampe = new TIAgaloLED(this);
  Lampe->hide();
  Lampe->setEnabled(false);
  // The lamp takes no clicks, so presses on it reach the element itself.
  Lampe->setAttribute(Qt::WA_TransparentForMouseEvents);

  // Installs the toggle action list for the hotkeys, whose count was set by MakeTenHotkeys.
  SetTaster(false);
  // Loads the stock pictures and sizes the element to them before the children are fitted.
  SetFarbe(Farbe);
  FitChildren();
}

void TSchalter::SetEingeschaltet(bool value) {
  // An unchanged state returns at once, without repainting or touching the face and the lamp.
  if (value == Eingeschaltet) return;
  Eingeschaltet = value;
  Schaltflaeche->SetDownState(value);
  update();
  Schaltflaeche->update();
  Lampe->SetLedOn(value);
  Lampe->SetOuterBorderStyle(value ? iablsDown : iablsUp);
  Lampe->update();
}

void TSchalter::SetTaster(bool value) {
  Taster = value;
  // A push button is forced to the square button type and gets only one hotkey action; switching
  // back to a toggle keeps that type and hint.
  if (value) {
    SetDefaultHint({"Taster", "Push button", "Bouton-poussoir"});
    SetTyp(Druckschalter);
    HotkeyAktionen = std::make_unique<QStringList>(
        QStringList{QStringLiteral(" --- "), QStringLiteral("= PSH")});
  } else {
    HotkeyAktionen = std::make_unique<QStringList>(
        QStringList{QStringLiteral(" ---"), QStringLiteral("= TOG"), QStringLiteral("= ON"),
                    QStringLiteral("= OFF"), QStringLiteral("= RST")});
  }
}

void TSchalter::SetFarbe(TFarbe value) {
  Farbe = value;
  // Overwrites any user pictures, which callers must set again afterwards.
  BitmapAus = InputPicture(QString::number(StockSwitchPicture(Farbe, Typ, false)));
  BitmapEin = InputPicture(QString::number(StockSwitchPicture(Farbe, Typ, true)));
  for (QImage* picture : {&BitmapAus, &BitmapEin}) {
    // A missing picture is left unrotated: 1 turns right, 2 half a turn, 3 left.
    if (picture->isNull()) continue;
    switch (Drehung) {
      case 1:
        RotateBitmapRight(*picture);
        break;
      case 2:
        RotateBitmap180(*picture);
        break;
      case 3:
        RotateBitmapLeft(*picture);
        break;
      default:
        break;
    }
  }
  ApplyTransparency(SchalterTypTransparent(Typ));
  // The vertical test returns the horizontal one, so only the scalable check matters. Example: a
  // 24x40 picture with frame width 3 sizes the element to 30x46.
  if (!(GetBisteHSkalierbar() && GetBisteVSkalierbar())) {
    const int32_t f = 2 * FrameWidth();
    SetBounds(Left(), Top(), BitmapEin.width() + f, BitmapEin.height() + f);
  }
  update();
}

void TSchalter::SetTyp(TSchalterTyp value) {
  Typ = value;
  SetFarbe(Farbe);
}

void TSchalter::SetClicksound(bool value) {
  Clicksound = value;
  update();
}

void TSchalter::SetDarstellung(int16_t kind) {
  Darstellung = kind;
  // Only kind 1 shows the face and only kind 3 the lamp; kinds 0 and 2 are painted by Paint.
  Schaltflaeche->setVisible(kind == 1);
  Lampe->setVisible(kind == 3);
  FitChildren();
  update();
}

void TSchalter::SetUserPictures(const QImage& on, const QImage& off) {
  BitmapEin = on;
  BitmapAus = off;
  // User pictures follow the element's transparency setting, not the type's rule.
  ApplyTransparency(GetBisteTransparent());
  update();
}

void TSchalter::ApplyTransparency(bool transparent) {
  // The shown copies are taken from BitmapEin and BitmapAus at this moment, so this must run again
  // after either changes.
  FShownEin = transparent ? TransparentByCorner(BitmapEin) : BitmapEin;
  FShownAus = transparent ? TransparentByCorner(BitmapAus) : BitmapAus;
}

void TSchalter::FitChildren() {
  // The face always covers the whole element even while hidden; the lamp is fitted only while it
  // is shown.
  if (Schaltflaeche) Schaltflaeche->setGeometry(rect());
  if (Lampe && Darstellung == 3) {
    Lampe->SetWidth(width());
    Lampe->SetHeight(height());
    Lampe->move(0, 0);
  }
}

void TSchalter::resizeEvent(QResizeEvent* event) {
  TFP_Element::resizeEvent(event);
  FitChildren();
}

// ---- painting ----

void TSchalter::Paint(TCanvas& canvas) {
  TFP_Element::Paint(canvas);
  const int32_t f = FrameWidth();
  const TRect inner{f, f, width() - f, height() - f};
  const QImage& picture = ShownPicture();
  switch (Darstellung) {
    case 0:
      if (picture.isNull() || inner.Width() <= 0 || inner.Height() <= 0) break;
      // Unscalable stock pictures are drawn at their own size inside the frame; kind 2 pictures
      // are always stretched.
      if (GetBisteHSkalierbar() || GetBisteVSkalierbar())
        canvas.StretchDraw(inner, picture);
      else
        canvas.Draw(f, f, picture);
      break;
    case 2:
      if (!picture.isNull() && inner.Width() > 0 && inner.Height() > 0)
        canvas.StretchDraw(inner, picture);
      break;
    case 3:
      // The lamp gets the panel background on every paint so it blends with what lies behind it.
      Lampe->SetBackgroundPicture(Hintergrund);
      Lampe->update();
      break;
    default:
      break;  // the gradient face paints itself
  }
  if (hasFocus()) DrawFocusMark(canvas);
}

// ---- operator input ----

void TSchalter::OperatorPress(bool toggle) {
  // A push button always goes on; a toggle switch flips only when asked to, otherwise the press
  // changes nothing.
  if (Taster)
    SetEingeschaltet(true);
  else if (toggle)
    SetEingeschaltet(!Eingeschaltet);
}

void TSchalter::OperatorRelease() {
  if (Taster) SetEingeschaltet(false);
}

QWidget* TSchalter::CaptureWidget() {
  // The face receives the mouse grab while shown, otherwise the element itself.
  return Schaltflaeche && !Schaltflaeche->isHidden() ? static_cast<QWidget*>(Schaltflaeche)
                                                       : this;
}

void TSchalter::mousePressEvent(QMouseEvent* event) {
  TFP_Element::mousePressEvent(event);
  // The base handler runs first, then the element takes focus so its keys work after a click.
  if (isEnabled() && isVisible()) setFocus(Qt::MouseFocusReason);
  // Qt keeps delivering the mouse to the pressed widget until the release (the capture).
  if (event->button() == Qt::LeftButton) OperatorPress(true);
}

void TSchalter::mouseReleaseEvent(QMouseEvent* event) {
  TFP_Element::mouseReleaseEvent(event);
  if (event->button() == Qt::LeftButton) OperatorRelease();
}

void TSchalter::wheelEvent(QWheelEvent* event) {
  event->accept();
  // A push button ignores the wheel; for a switch an upward turn means on and a downward one off.
  if (Taster) return;
  const int delta = event->angleDelta().y();
  if (delta > 0) SetEingeschaltet(true);
  if (delta < 0) SetEingeschaltet(false);
}

void TSchalter::keyPressEvent(QKeyEvent* event) {
  const int key = event->key();
  const bool operating = key == Qt::Key_Space || key == Qt::Key_PageUp || key == Qt::Key_PageDown ||
                         key == Qt::Key_End || key == Qt::Key_Home;
  if (!operating) {
    TFP_Element::keyPressEvent(event);
    return;
  }
  if (Taster) {
    // Auto-repeat is ignored so holding the key does not re-enter the hold.
    if (event->isAutoRepeat()) return;
    // The mouse is captured while the key holds the button, as a held mouse button would.
    if (CaptureWidget()->isVisible()) CaptureWidget()->grabMouse();
    FKeyHeld = true;
    SetEingeschaltet(true);
  } else if (key == Qt::Key_Space) {
    SetEingeschaltet(!Eingeschaltet);
  } else {
    // Page Up and End switch on, Page Down and Home switch off.
    SetEingeschaltet(key == Qt::Key_PageUp || key == Qt::Key_End);
  }
}

void TSchalter::keyReleaseEvent(QKeyEvent* event) {
  const int key = event->key();
  const bool operating = key == Qt::Key_Space || key == Qt::Key_PageUp || key == Qt::Key_PageDown ||
                         key == Qt::Key_End || key == Qt::Key_Home;
  // The key that held the button may be released where this element never hears it; any
  // release it does hear ends the hold.
  if (!event->isAutoRepeat()) EndKeyHold();
  // Operating keys are consumed here; other keys go on to the base.
  if (!operating) TFP_Element::keyReleaseEvent(event);
}

void TSchalter::focusOutEvent(QFocusEvent* event) {
  // Losing focus or being hidden ends a key hold, so a push button never stays on without its key.
  EndKeyHold();
  TFP_Element::focusOutEvent(event);
}

void TSchalter::hideEvent(QHideEvent* event) {
  EndKeyHold();
  TFP_Element::hideEvent(event);
}

void TSchalter::EndKeyHold() {
  if (!FKeyHeld) return;
  FKeyHeld = false;
  SetEingeschaltet(false);
  QWidget* grabber = QWidget::mouseGrabber();
  // A grab held by another widget is left alone; only this element's or its face's grab is
  // released.
  if (grabber && (grabber == this || grabber == Schaltflaeche)) grabber->releaseMouse();
}

void TSchalter::HotkeyPressed(THotkey* hotkey) {
  switch (hotkey->Aktion) {
    case 1:
      // For a push button, action 1 is its only action (PSH) and holds it on until HotkeyReleased.
      if (Taster)
        SetEingeschaltet(true);
      else
        SetEingeschaltet(!Eingeschaltet);
      break;
    case 2:
      SetEingeschaltet(true);
      break;
    case 3:
      SetEingeschaltet(false);
      break;
    case 4:
      ResetToDefault();
      break;
    default:
      break;
  }
}

void TSchalter::HotkeyReleased(THotkey* hotkey) {
  if (hotkey->Aktion == 1 && Taster) SetEingeschaltet(false);
}

// ---- element operations ----

void TSchalter::ResetToDefault() { SetEingeschaltet(DefaultEin); }

// Every kind but stock pictures scales, and stock pictures scale only for the rocker types.
bool TSchalter::GetBisteHSkalierbar() const { return Darstellung != 0 || SchalterTypScalable(Typ); }

bool TSchalter::GetBisteVSkalierbar() const { return GetBisteHSkalierbar(); }

void TSchalter::SetBisteTransparent(bool value) {
  TFP_Element::SetBisteTransparent(value);
  if (Darstellung == 0) {
    ApplyTransparency(true);
    SetFarbe(Farbe);  // back to the model's own rule
  } else if (Darstellung == 2) {
    ApplyTransparency(value);
  }
  update();
}

void TSchalter::EditFrame() {
  TFP_Element::EditFrame();
  // SetFarbe sizes the element to its picture plus twice the frame width.
  SetFarbe(Farbe);  // the size follows a new frame width
}

int32_t TSchalter::EditProperties() {
  TSchalterDlg dlg(this);
  dlg.LoadFrom(*this);
  const int32_t result = dlg.exec();
  // Only result 1 takes the dialog's values over; the element is repainted either way.
  if (result == 1) dlg.StoreTo(*this);
  update();
  return result;
}

void TSchalter::SaveSettings(TIniFile& ini, const QString& prefix) {
  // Push buttons keep no state between runs; LoadSettings reports success for them without reading
  // anything.
  if (!Taster) SaveElementSetting(*this, ini, prefix, QStringLiteral("Status"), Eingeschaltet);
}

bool TSchalter::LoadSettings(TIniFile& ini, const QString& prefix, bool checkOnly) {
  if (Taster) return true;
  return LoadElementSetting(*this, ini, prefix, QStringLiteral("Status"), DefaultEin, checkOnly,
                            [this](bool on) { SetEingeschaltet(on); });
}

// ---- record ----

void TSchalter::WriteToStream(TStream& stream, TWriter& writer) {
  TFP_Element::WriteToStream(stream, writer);
  WriteRaw<uint8_t>(writer, Farbe);
  WriteRaw<uint8_t>(writer, Typ);
  writer.WriteBoolean(DefaultEin);
  // Written as a flag for version 2 readers; the full display kind follows later in the record.
  writer.WriteBoolean(Darstellung == 1);
  writer.WriteString(Schaltflaeche->Caption());
  // The off-state order: the face keeps the colours exchanged while the switch is on.
  const TColor first = Eingeschaltet ? Schaltflaeche->EndColor() : Schaltflaeche->BeginColor();
  const TColor second = Eingeschaltet ? Schaltflaeche->BeginColor() : Schaltflaeche->EndColor();
  WriteRaw<uint32_t>(writer, first);
  WriteRaw<uint32_t>(writer, second);
  WriteRaw<uint8_t>(writer, Schaltflaeche->GradientStyle());
  WriteRaw<uint8_t>(writer, Schaltflaeche->TextStyle());
  writer.WriteInteger(width());
  writer.WriteInteger(height());
  const TFont& font = Schaltflaeche->Font();
  // A font name is written as a length and up to 31 characters in a fixed 32-byte field.
  WriteRawShortString(writer, font.Name, kFontNameLength);
  WriteRaw<int16_t>(writer, int16_t(font.Height));
  WriteRaw<uint8_t>(writer, font.Style);
  WriteRaw<uint32_t>(writer, font.Color);
  WriteRaw<uint16_t>(writer, uint16_t(Darstellung));
  WriteRaw<uint8_t>(writer, Drehung);
  // Only kinds 2 and 3 append their pictures or lamp settings; ReadFromStream reads them under the
  // same tests.
  if (Darstellung == 2) {
    WriteBmp(writer, BitmapEin);
    WriteBmp(writer, BitmapAus);
  } else if (Darstellung == 3) {
    WriteRaw<uint32_t>(writer, Lampe->LedPlasticColor());
    WriteRaw<uint8_t>(writer, Lampe->LedClass());
    writer.WriteInteger(Lampe->Angle());
    writer.WriteInteger(Lampe->OuterBorderDepth());
  }
}

void TSchalter::ReadFromStream(TStream& stream, TReader& reader, uint8_t version) {
  TFP_Element::ReadFromStream(stream, reader, version);
  // Everything is read before anything is applied, so a damaged record changes nothing.
  const auto farbe = TFarbe(ReadCode(reader, kFarbeCount));
  const auto typ = TSchalterTyp(ReadCode(reader, kSchalterTypCount));
  const bool defaultEin = reader.ReadBoolean();
  struct Face {
    bool Kind1 = false;
    QString Caption;
    TColor First = 0, Second = 0;
    uint8_t Gradient = 0, TextStyle = 0;
    int32_t Width = 0, Height = 0;
    TFont Font;
  } face;
  const bool v2 = version > 1;
  const bool v3 = version > 2;
  if (v2) {
    face.Kind1 = reader.ReadBoolean();
    face.Caption = reader.ReadString();
    face.First = ReadRaw<uint32_t>(reader);
    face.Second = ReadRaw<uint32_t>(reader);
    // Out-of-range gradient or text style codes reject the record.
    face.Gradient = ReadCode(reader, gsHorizCenter + 1);
    face.TextStyle = ReadCode(reader, tsInset + 1);
    face.Width = reader.ReadInteger();
    face.Height = reader.ReadInteger();
    face.Font.Name = ReadRawShortString(reader, kFontNameLength);
    face.Font.Height = ReadRaw<int16_t>(reader);
    // Only the low four style bits are kept.
    face.Font.Style = ReadRaw<uint8_t>(reader) & 0x0F;
    face.Font.Color = ReadRaw<uint32_t>(reader);
    if (face.Width < 0 || face.Height < 0 || face.Width > MaxCoordinate ||
        face.Height > MaxCoordinate)
      throw EReadError();
  }
  // Version 2 knows only face or no face, so its kind is 1 or 0.
  int16_t kind = face.Kind1 ? 1 : 0;
  uint8_t drehung = 0;
  QImage on, off;
  TColor plastic = 0;
  uint8_t ledClass = 0;
  int32_t angle = 0, depth = 0;
  if (v3) {
    kind = ReadRaw<int16_t>(reader);
    if (kind < 0 || kind > 3) throw EReadError();
    drehung = ReadCode(reader, 4);
    if (kind == 2) {
      on = ReadBmp(reader);
      off = ReadBmp(reader);
    } else if (kind == 3) {
      plastic = ReadRaw<uint32_t>(reader);
      ledClass = ReadCode(reader, ialcTrapezium + 1);
      angle = reader.ReadInteger();
      depth = reader.ReadInteger();
    }
  }

  DefaultEin = defaultEin;
  Typ = typ;
  // Loads the stock pictures with the current rotation; the version 3 branch reloads them with the
  // stored one.
  SetFarbe(farbe);
  SetEingeschaltet(defaultEin);
  if (v2) {
    // Set before SetBounds and the SetFarbe below, so the scalable test sees the stored kind: for
    // kind 0 with a non-rocker type SetFarbe then replaces the stored size by the picture's.
    Darstellung = kind;
    SetBounds(Left(), Top(), face.Width, face.Height);
    Schaltflaeche->SetCaption(face.Caption);
    // The face holds the colours exchanged while on.
    Schaltflaeche->SetBeginColor(Eingeschaltet ? face.Second : face.First);
    Schaltflaeche->SetEndColor(Eingeschaltet ? face.First : face.Second);
    Schaltflaeche->SetTxtHiliteClr(face.First);
    Schaltflaeche->SetTxtShadowClr(face.Second);
    Schaltflaeche->SetGradientStyle(TGradientStyle(face.Gradient));
    Schaltflaeche->SetTextStyle(TTextStyle(face.TextStyle));
    Schaltflaeche->SetFont(face.Font);
  }
  if (v3) {
    Drehung = drehung;
    SetFarbe(Farbe);
    if (kind == 2) {
      // Set after SetFarbe, which would otherwise overwrite them with stock pictures.
      BitmapEin = on;
      BitmapAus = off;
      ApplyTransparency(GetBisteTransparent());
    } else if (kind == 3) {
      Lampe->SetLedPlasticColor(plastic);
      Lampe->SetLedClass(TIALedClass(ledClass));
      Lampe->SetAngle(angle);
      Lampe->SetOuterBorderDepth(depth);
    }
  }
  SetDarstellung(kind);
  // Twice toggled: the face and the lamp follow the state.
  SetEingeschaltet(!Eingeschaltet);
  // SetEingeschaltet does nothing when the state is unchanged, so toggling away and back forces
  // the face and the lamp to take the read default state.
  SetEingeschaltet(!Eingeschaltet);
  update();
}
