/*
 * Provides the light-type panel elements and the shape drawing they share. TPLED draws the colour
 * that GetLEDFarbe chooses into its frame through DrawLEDShape. TDuoLED and TRGBLED only set a
 * kind flag after the base Create, which changes the colour choice and the property rows. TPLampe
 * hands all drawing to a child TIAgaloLED painter kept inside its frame, and turns the actual
 * voltage against NennSpannung into the painter's plastic colour, putting that work off through
 * FColourStale while the lamp is not shown. Each class's WriteToStream and ReadFromStream must
 * keep the same field order.
 */
#include "panel_instruments/leds.h"

#include <QMouseEvent>
#include <algorithm>
#include <cmath>

#include "core/globals.h"
#include "core/language.h"
#include "core/property_dialog.h"
#include "core/stream.h"
#include "panel/element_dialog.h"
#include "panel/led_painter.h"
#include "platform/colors.h"

namespace {

// Pen colour of the outline around every LED shape, set in TPLED::Paint.
constexpr TColor kOutline = 0xC0C0C0;

// A colour channel from a real value: not a number or negative gives 0, above 255 gives 255,
// otherwise the nearest integer, halves to even.
uint8_t Channel(Extended v) {
  if (!(v >= 0)) return 0;
  if (v >= 255) return 255;
  return uint8_t(std::lrint(v));
}

}  // namespace

void DrawLEDShape(TCanvas& canvas, const TRect& r, int32_t shape, const TFont* font,
                  const QString& text) {
  const int32_t L = r.Left, T = r.Top, R = r.Right, B = r.Bottom;
  switch (shape) {
    case 0: canvas.Ellipse(L, T, R, B); break;
    case 1: canvas.Rectangle(L, T, R, B); break;
    // Triangles span the full width and height of r; for r = {0, 0, 16, 16} the upward one has its
    // apex at (8, 0) and its base from (0, 15) to (16, 15).
    case 2: canvas.Polygon({{L, B - 1}, {L + (R - L) / 2, T}, {R, B - 1}}); break;
    case 3: canvas.Polygon({{L, T}, {L + (R - L) / 2, B}, {R, T}}); break;
    case 4: canvas.Polygon({{R - 1, T}, {L, T + (B - T) / 2}, {R - 1, B}}); break;
    case 5: canvas.Polygon({{L, T}, {R, T + (B - T) / 2}, {L, B}}); break;
    // Shape 6 and any other number draw no shape, so only the text shows.
    default: break;
  }
  if (text.isEmpty() || !font) return;
  canvas.Font = *font;
  // For shape 6 the text takes the LED colour that the caller put in the brush, instead of the
  // font's own colour.
  if (shape == 6) canvas.Font.Color = canvas.Brush.Color;
  // A clear brush keeps TextOut from filling a box behind the text; afterwards a brush that was
  // clear before is left solid, and any other style is put back.
  const TBrushStyle style = canvas.Brush.Style;
  canvas.Brush.Style = bsClear;
  // Centred with integer halves: an r 16 wide and a text 10 wide give L + 3.
  canvas.TextOut(L + (R - L - canvas.TextWidth(text)) / 2,
                 T + (B - T - canvas.TextHeight(text)) / 2, text);
  canvas.Brush.Style = style == bsClear ? bsSolid : style;
}

// ---- TPLED ----

void TPLED::Create() {
  TFP_Element::Create();
  SetBounds(Left(), Top(), 16, 16);
  SetBorderWidth(1);
  FarbeVonFrontplatte = true;
  SetBisteTransparent(true);
  Hint = QStringLiteral("LED");
  // Mouse tracking delivers move events with no button held, which the hover state in
  // mouseMoveEvent needs.
  setMouseTracking(true);
}

void TDuoLED::Create() {
  TPLED::Create();
  // DuoKind only changes the dialog's colour rows; the colour still follows DuoLEDStatus as for
  // any TPLED.
  DuoKind = true;
  Hint = QStringLiteral("Duo-LED");
}

void TRGBLED::Create() {
  TPLED::Create();
  // With RGBKind set, GetLEDFarbe returns RGBFarbe whether or not the LED is switched on.
  RGBKind = true;
  Hint = QStringLiteral("RGB-LED");
}

void TPLED::SetEingeschaltet(bool value) {
  // Repaints only when the state changes.
  if (Eingeschaltet == value) return;
  Eingeschaltet = value;
  update();
}

void TPLED::SetDuoLEDStatus(int32_t value) {
  // Negative states also become 0; Eingeschaltet follows the state, so 0 switches the LED off and
  // 1 to 3 switch it on.
  if (value > 3 || value < 0) value = 0;
  DuoLEDStatus = uint8_t(value);
  Eingeschaltet = value != 0;
  update();
}

void TPLED::SetRGBFarbe(TColor value) {
  if (RGBFarbe == value) return;
  RGBFarbe = value;
  update();
}

TColor TPLED::GetLEDFarbe() const {
  if (RGBKind) return RGBFarbe;
  // Off shows gray; on shows the colour for DuoLEDStatus, whose default of 1 gives a one-colour
  // LED its Farbe1.
  if (!Eingeschaltet) return clGray;
  switch (DuoLEDStatus) {
    case 1: return Farbe1;
    case 2: return Farbe2;
    case 3: return Farbe3;
    default: return clGray;
  }
}

// The round style keeps a 1:1 ratio; every other style returns 0.
Extended TPLED::AspectRatio() const { return Stil == 0 ? 1.0L : 0.0L; }

void TPLED::Paint(TCanvas& canvas) {
  TFP_Element::Paint(canvas);
  const int32_t f = FrameWidth();
  canvas.Pen.Style = psSolid;
  canvas.Pen.Width = 1;
  canvas.Pen.Color = kOutline;
  canvas.Brush.Style = bsSolid;
  canvas.Brush.Color = GetLEDFarbe();
  // The shape is inset by the frame width on each side: 16 by 16 with a frame of 1 gives {1, 1,
  // 15, 15}.
  DrawLEDShape(canvas, {f, f, width() - f, height() - f}, Stil, &Font, Text);
}

void TPLED::mousePressEvent(QMouseEvent* event) {
  // The held-button flags keep the mouse grabbed in mouseMoveEvent after the pointer leaves, and
  // LeftButtonDown and RightButtonDown report them.
  if (event->button() == Qt::LeftButton) FLeftHeld = true;
  if (event->button() == Qt::RightButton) FRightHeld = true;
  TFP_Element::mousePressEvent(event);
}

void TPLED::mouseReleaseEvent(QMouseEvent* event) {
  if (event->button() == Qt::LeftButton) FLeftHeld = false;
  if (event->button() == Qt::RightButton) FRightHeld = false;
  TFP_Element::mouseReleaseEvent(event);
}

void TPLED::mouseMoveEvent(QMouseEvent* event) {
  const QPoint p = event->position().toPoint();
  // The test counts the right and bottom edges, x == width() and y == height(), as inside.
  const bool inside = p.x() >= 0 && p.x() <= width() && p.y() >= 0 && p.y() <= height();
  if (inside) {
    FMouseInside = true;
    // Grabbing the mouse while inside keeps move events coming once the pointer leaves, so
    // FMouseInside can be cleared; the grab is let go only outside and with no button held, so a
    // press that started here keeps reporting.
    if (isVisible() && QWidget::mouseGrabber() != this) grabMouse();
  } else {
    FMouseInside = false;
    if (!FLeftHeld && !FRightHeld && QWidget::mouseGrabber() == this) releaseMouse();
  }
  TFP_Element::mouseMoveEvent(event);
}

void TPLED::WriteToStream(TStream& stream, TWriter& writer) {
  TFP_Element::WriteToStream(stream, writer);
  // Field order: Farbe1, Color, Stil, a zero 16-bit slot that ReadFromStream treats as a size in
  // old records, Farbe2, Farbe3, then text and font; ReadFromStream reads in the same order.
  WriteRawInt32(writer, int32_t(Farbe1));
  WriteRawInt32(writer, int32_t(Color));
  WriteRawUInt8(writer, Stil);
  WriteRawInt16(writer, 0);
  WriteRawInt32(writer, int32_t(Farbe2));
  WriteRawInt32(writer, int32_t(Farbe3));
  writer.WriteString(Text);
  writer.WriteString(Font.Name);
  writer.WriteInteger(Font.Height);
  writer.WriteBoolean(Font.Style & fsBold);
  writer.WriteBoolean(Font.Style & fsItalic);
  writer.WriteBoolean(Font.Style & fsUnderline);
  writer.WriteBoolean(Font.Style & fsStrikeOut);
  writer.WriteInteger(int32_t(Font.Color));
}

void TPLED::ReadFromStream(TStream& stream, TReader& reader, uint8_t version) {
  TFP_Element::ReadFromStream(stream, reader, version);
  // Everything is read into locals first, so the element's own fields change only after all reads
  // have returned.
  const TColor farbe1 = TColor(ReadRawInt32(reader));
  const int32_t color = ReadRawInt32(reader);
  uint8_t stil = ReadRawUInt8(reader);
  const int32_t legacy = ReadRawInt16(reader);
  TColor farbe2 = Farbe2, farbe3 = Farbe3;
  // Records up to version 2 carry no Farbe2 and Farbe3, and records before version 40 carry no
  // text or font; those keep the element's current values.
  if (version > 2) {
    farbe2 = TColor(ReadRawInt32(reader));
    farbe3 = TColor(ReadRawInt32(reader));
  }
  QString text = Text;
  TFont font = Font;
  if (version >= 40) {
    text = reader.ReadString();
    font.Name = reader.ReadString();
    font.Height = reader.ReadInteger();
    font.Style = 0;
    if (reader.ReadBoolean()) font.Style |= fsBold;
    if (reader.ReadBoolean()) font.Style |= fsItalic;
    if (reader.ReadBoolean()) font.Style |= fsUnderline;
    if (reader.ReadBoolean()) font.Style |= fsStrikeOut;
    font.Color = TColor(reader.ReadInteger());
  }
  Farbe1 = farbe1;
  // A negative stored colour leaves Color as it is.
  if (color >= 0) SetColor(TColor(color));
  Farbe2 = farbe2;
  Farbe3 = farbe3;
  Text = text;
  Font = font;
  // In records before version 40 the 16-bit slot is a size: style 0 gives legacy by legacy, style
  // 1 legacy / 2 wide, and style 2 legacy / 2 high and then becomes style 1. With legacy 20 and
  // style 2 the LED is 20 by 10 in style 1. Other styles keep the current size.
  if (version < 40) {
    if (stil == 0) {
      SetBounds(Left(), Top(), legacy, legacy);
    } else if (stil == 1) {
      SetBounds(Left(), Top(), legacy / 2, legacy);
    } else if (stil == 2) {
      SetBounds(Left(), Top(), legacy, legacy / 2);
      stil = 1;
    }
  }
  Stil = stil;
  update();
}

int32_t TPLED::EditProperties() {
  TElementDialog dlg(*this, RGBKind ? 18012 : DuoKind ? 18010 : 18005);
  TPropScrollbox& p = dlg.Props();
  const QString colour = Translate(QStringLiteral("Farbe"));
  // The dialog edits copies; a one-colour LED gets a row only for c1, and c2 and c3 come back
  // unchanged.
  TColor c1 = Farbe1, c2 = Farbe2, c3 = Farbe3;
  if (DuoKind) {
    p.AddColorProp(colour + QStringLiteral(" [LED1]"), c1);
    p.AddColorProp(colour + QStringLiteral(" [LED2]"), c2);
    p.AddColorProp(colour + QStringLiteral(" [LED1 + LED2]"), c3);
  } else {
    p.AddColorProp(colour, c1);
  }
  dlg.AddBackground();
  int32_t stil = Stil;
  QStringList shapes;
  // The names follow DrawLEDShape's shape numbers 0 to 6, so the combo index is the style.
  for (const char* s : {"Rund", "Eckig", "Dreieck oben", "Dreieck unten", "Dreieck links",
                        "Dreieck rechts", "Leuchttext"})
    shapes << Translate(QString::fromUtf8(s));
  p.AddComboProp(Translate(QStringLiteral("Stil")), stil, 190, shapes);
  p.AddCaptionProp(Translate(QStringLiteral("Text")));
  QString text = Text;
  TFont font = Font;
  p.AddEditProp(QStringLiteral("Text"), text, 190, 0);
  p.AddFontNameProp(Translate(QStringLiteral("Schriftart")), font);
  p.AddFontStyleProp(Translate(QStringLiteral("Stil")), font);
  p.AddColorProp(colour, font.Color);
  dlg.AddOptions();
  const int32_t result = dlg.Run();
  // The copies are stored once Run returns, whatever its result; the style is then held to the
  // seven shape numbers.
  Farbe1 = c1;
  Farbe2 = c2;
  Farbe3 = c3;
  Text = text;
  Font = font;
  Stil = uint8_t(std::clamp(stil, 0, 6));
  update();
  return result;
}

// ---- TPLampe ----

TPLampe::TPLampe() = default;

TPLampe::~TPLampe() = default;

void TPLampe::Create() {
  TFP_Element::Create();
  // The painter is a child widget that does all the lamp's drawing; SetIstSpannung,
  // SetNennSpannung and the other methods use it without a null check, so they need Create to have
  // run.
  Painter = new TIAgaloLED(this);
  // Clicks pass through the painter to the element.
  Painter->setAttribute(Qt::WA_TransparentForMouseEvents);
  Painter->SetLedPlasticDepth(1);
  Painter->SetLedPlasticColor(LampenFarbe);
  setMinimumSize(16, 16);
  SetBounds(Left(), Top(), 32, 32);
  SetDefaultHint({"Plastiklampe", "Plastic lamp", "Lampe plastique"});
  AlignPainter();
}

void TPLampe::AlignPainter() {
  // FAligned is false while ReadFromStream and EditProperties change several painter settings, so
  // they align once at the end.
  if (!Painter || !FAligned) return;
  const int32_t f = FrameWidth();
  // The painter fills the inside of the frame: 32 by 32 with a frame of 2 gives 28 by 28 at (2,
  // 2); max keeps the size at 0 when the frame is wider than half the element.
  Painter->setGeometry(f, f, std::max(width() - 2 * f, 0), std::max(height() - 2 * f, 0));
}

void TPLampe::resizeEvent(QResizeEvent* event) {
  AlignPainter();
  TFP_Element::resizeEvent(event);
}

void TPLampe::SetIstSpannung(Extended value) {
  // The sign is dropped and the value is capped at twice the nominal: with NennSpannung 5, an
  // input of -12 becomes 10.
  Extended u = std::min(std::fabs(value), 2 * NennSpannung);
  // Catches a value that is not a number, which std::min passes on from fabs.
  if (!(u >= 0)) u = 0;
  if (u == FLastVoltage) return;
  FLastVoltage = u;
  IstSpannung = u;
  // The first voltage that differs from the last one switches the lamp on; only SetEingeschaltet
  // switches it off.
  if (!Eingeschaltet) {
    Eingeschaltet = true;
    Painter->SetLedOn(true);
  }
  // A voltage that changes in every cycle of a run with the panel closed costs no colour.
  FColourStale = true;
  if (Shown()) ApplyColour();
}

void TPLampe::ApplyColour() const {
  FColourStale = false;
  const Extended u = FLastVoltage;
  const TColor base = ColorToRGB(LampenFarbe);
  const Extended r = GetRValue(base), g = GetGValue(base), b = GetBValue(base);
  uint8_t rgb[3];
  if (u <= NennSpannung) {
    // At or below the nominal the channels scale down; a k below 0.5, or one that is not a number
    // as with a nominal of 0, becomes 0.3. A channel of 200 gives 160 at 4 V of 5 V, but 60 at 2
    // V.
    Extended k = u / NennSpannung;
    if (!(k >= 0.5L)) k = 0.3L;
    rgb[0] = Channel(r * k);
    rgb[1] = Channel(g * k);
    rgb[2] = Channel(b * k);
  } else {
    // Above nominal the colour whitens evenly; the brightest channel reaches 255 at twice it.
    const Extended headroom = 255 - std::max({r, g, b});
    // Every channel gets the same amount: channels 200, 100 and 0 with nominal 5 at 7.5 V have
    // headroom 55 and d 27.5, which gives 228, 128 and 28 after rounding halves to even.
    const Extended d = headroom * (u - NennSpannung) / NennSpannung;
    rgb[0] = Channel(r + d);
    rgb[1] = Channel(g + d);
    rgb[2] = Channel(b + d);
  }
  // Repaints only when the colour changed.
  Painter->SetLedPlasticColor(RGB(rgb[0], rgb[1], rgb[2]));
}

void TPLampe::showEvent(QShowEvent* event) {
  // A colour put off while hidden is applied before the lamp shows.
  if (FColourStale) ApplyColour();
  TFP_Element::showEvent(event);
}

void TPLampe::SetNennSpannung(Extended value) {
  if (FColourStale) ApplyColour();  // the colour of the last voltage was for the old nominal
  NennSpannung = value;
  // The actual voltage is set to the new nominal, which gives the lamp its full colour; when it
  // equals the last voltage, SetIstSpannung returns early and the colour is not worked out again.
  SetIstSpannung(value);
  Painter->update();
}

void TPLampe::SetEingeschaltet(bool value) {
  if (Eingeschaltet == value) return;
  Eingeschaltet = value;
  Painter->SetLedOn(value);
  Painter->update();
}

TColor TPLampe::GetAnzeigeFarbe() const {
  // Brings a postponed colour up to date before reading it back from the painter.
  if (FColourStale) ApplyColour();
  return Painter->LedPlasticColor();
}

void TPLampe::Paint(TCanvas& canvas) {
  TFP_Element::Paint(canvas);
  // Each paint hands the current background picture to the painter.
  Painter->SetBackgroundPicture(Hintergrund);
  Painter->update();
}

void TPLampe::WriteToStream(TStream& stream, TWriter& writer) {
  TFP_Element::WriteToStream(stream, writer);
  // Field order: size, LampenFarbe, painter class, angle, border depth, border style, nominal
  // voltage; ReadFromStream expects the same.
  writer.WriteInteger(width());
  writer.WriteInteger(height());
  WriteRawInt32(writer, int32_t(LampenFarbe));
  WriteRawUInt8(writer, Painter->LedClass());
  writer.WriteInteger(Painter->Angle());
  writer.WriteInteger(Painter->OuterBorderDepth());
  WriteRawUInt8(writer, Painter->OuterBorderStyle());
  writer.WriteFloat(NennSpannung);
}

void TPLampe::ReadFromStream(TStream& stream, TReader& reader, uint8_t version) {
  TFP_Element::ReadFromStream(stream, reader, version);
  const int32_t w = reader.ReadInteger();
  const int32_t h = reader.ReadInteger();
  const TColor colour = TColor(ReadRawInt32(reader));
  const uint8_t ledClass = ReadRawUInt8(reader);
  const int32_t angle = reader.ReadInteger();
  const int32_t depth = reader.ReadInteger();
  const uint8_t style = ReadRawUInt8(reader);
  // Records up to version 2 carry no nominal voltage and keep the current one.
  const bool hasNominal = version > 2;
  const Extended nominal = hasNominal ? reader.ReadFloat() : NennSpannung;
  // Class and border style are checked against their enums before any of the lamp's own fields
  // change, so a bad record throws with those fields as they were.
  if (ledClass > ialcTrapezium || style > iablsNone) throw EReadError();
  SetBounds(Left(), Top(), w, h);
  LampenFarbe = colour;
  FAligned = false;
  Painter->SetLedClass(TIALedClass(ledClass));
  Painter->SetAngle(angle);
  Painter->SetOuterBorderDepth(depth);
  Painter->SetOuterBorderStyle(TIABorderLedStyle(style));
  Painter->SetLedPlasticColor(colour);
  // The painter got LampenFarbe directly, so no postponed colour is left; SetNennSpannung below
  // then recolours for the stored nominal.
  FColourStale = false;
  FAligned = true;
  AlignPainter();
  if (hasNominal) SetNennSpannung(nominal);
}

int32_t TPLampe::EditProperties() {
  TElementDialog dlg(*this, 18015);
  TPropScrollbox& p = dlg.Props();
  Extended voltage = NennSpannung;
  p.AddValueProp(Translate(QStringLiteral("Spannung")) + QStringLiteral(" [V]"), voltage, 64, {},
                 u'.');
  TColor colour = LampenFarbe;
  p.AddColorProp(Translate(QStringLiteral("Farbe")), colour);
  int32_t shape = Painter->LedClass();
  QStringList shapes;
  for (const char* s : {"Rechteck", "Kreis", "Raute", "Halbkreis", "Dreieck", "Trapez"})
    shapes << Translate(QString::fromUtf8(s));
  p.AddComboProp(Translate(QStringLiteral("Form")), shape, 120, shapes);
  // Angles come in 900 per quarter turn, matching the combo's degree labels: -900 gives -1, then 3
  // for 270°.
  int32_t turn = Painter->Angle() / 900;
  if (turn < 0) turn += 4;
  p.AddComboProp(Translate(QStringLiteral("Drehung")), turn, 64,
                 {QStringLiteral("0°"), QStringLiteral("90°"), QStringLiteral("180°"),
                  QStringLiteral("270°")});
  p.AddCaptionProp(Translate(QStringLiteral("Rand")));
  int32_t border = Painter->OuterBorderStyle();
  p.AddComboProp(Translate(QStringLiteral("Stil")), border, 120,
                 {Translate(QStringLiteral("Erhöhung")), Translate(QStringLiteral("Vertiefung")),
                  Translate(QStringLiteral("Kein"))});
  int32_t depth = Painter->OuterBorderDepth();
  p.AddSpinProp(Translate(QStringLiteral("Breite")), depth, 64, 6, 0);
  dlg.AddOptions();
  const int32_t result = dlg.Run();
  // As for the LED, the edited values are applied whatever Run returned.
  LampenFarbe = colour;
  // The value + 1 first, so that the colour is computed anew even for an unchanged voltage.
  SetNennSpannung(voltage + 1);
  SetNennSpannung(voltage);
  // Painter changes are made unaligned and aligned once at the end, as in ReadFromStream; the
  // clamps keep combo results inside the painter's enums.
  FAligned = false;
  Painter->SetLedClass(TIALedClass(std::clamp(shape, 0, 5)));
  Painter->SetAngle(std::clamp(turn, 0, 3) * 900);
  Painter->SetOuterBorderStyle(TIABorderLedStyle(std::clamp(border, 0, 2)));
  Painter->SetOuterBorderDepth(depth);
  FAligned = true;
  AlignPainter();
  update();
  return result;
}

void RegisterLedClasses() {
  RegisterElementClass<TPLED>(QStringLiteral("TPLed"));
  // Both spellings of the class name register TPLED.
  RegisterElementClass<TPLED>(QStringLiteral("TPLED"));
  RegisterElementClass<TDuoLED>(QStringLiteral("TDuoLED"));
  RegisterElementClass<TRGBLED>(QStringLiteral("TRGBLED"));
  RegisterElementClass<TPLampe>(QStringLiteral("TPLampe"));
}
