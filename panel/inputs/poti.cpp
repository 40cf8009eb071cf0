/*
 * A rotary knob input. Its integer position Stellung, from 0 to Aufloesung, is turned into Wert
 * between MinWert and MaxWert along a linear or one of two logarithmic curves. A mouse drag, a
 * preset or SetWert sets the position through SetIndex. SetIndex feeds Changed, which recomputes
 * Wert and repaints only the old and new marker squares. Paint draws the optional scale ring, the
 * knob picture and the marker dot on a circle. TDPoti fixes the range at 0 to 255.
 */
#include "panel/inputs/poti.h"

#include <QCursor>
#include <QMouseEvent>
#include <algorithm>
#include <cmath>
#include <vector>

#include "core/component.h"
#include "core/globals.h"
#include "core/language.h"
#include "core/property_dialog.h"
#include "panel/element_dialog.h"
#include "panel/inputs/input_rows.h"
#include "panel/inputs/pictures.h"
#include "panel/inputs/record_fields.h"
#include "platform/canvas.h"
#include "platform/colors.h"
#include "platform/ini_file.h"

namespace {

// Number of mouse moves ignored after the knob snaps to its middle position.
constexpr int32_t kPotiCatchMoves = 15;
// Half the knob's sweep in radians, shared by the marker and the scale, so both turn through twice
// this angle.
constexpr double kHalfArc = 2.4;

}  // namespace

// The order matches the pictures POTI0 to POTI9, so the combo index is the knob style.
QStringList KnopfStilNames() {
  const QString metal = Translate(QStringLiteral("Metallisch"));
  const QString plastic = Translate(QStringLiteral("Plastik"));
  auto entry = [](const QString& a, const char* b) {
    return a + u' ' + Translate(QString::fromUtf8(b));
  };
  return {entry(metal, "Silber"), entry(plastic, "Grau"), entry(plastic, "Blau"),
          entry(plastic, "Grün"), entry(plastic, "Rot"),  entry(plastic, "Gelb"),
          entry(metal, "Blau"),   entry(metal, "Grün"),   entry(metal, "Rot"),
          entry(metal, "Gelb")};
}

void TPoti::Create() {
  TScaledInput::Create();
  Stellung = 0;
  Aufloesung = 200;
  MinWert = 0;
  MaxWert = 100;
  Wert = 0;
  Vorgabe = 0;
  Digital = false;
  ZeigerFarbe = 0xC0C0C0;
  Teilungen = 10;
  Abstand = 1;
  SetKnopfStil(0);
  SetBounds(Left(), Top(), 48, 48);
  setMinimumSize(30, 30);
  setCursor(Qt::PointingHandCursor);
  SetDefaultHint({"Potentiometer", "Potentiometer", "Potentiomètre"});
  // Wert is computed once from the defaults so that it matches the position from the start.
  ComputeWert();
}

// ---- value ----

void TPoti::ComputeWert() {
  const double n = Aufloesung;
  const double i = Stellung;
  double f;
  switch (Charakteristik) {
    case 1:
      // Example with Aufloesung 200, Stellung 100 and range 0 to 100: linear gives 50, this curve
      // (10^0.5 - 1) / 9 = 0.240, so 24.0, and case 2 gives 1 - 0.240, so 76.0. All three curves
      // give f = 0 at position 0 and f = 1 at Aufloesung.
      f = (std::pow(10.0, i / n) - 1) / 9;
      break;
    case 2:
      f = 1 - (std::pow(10.0, (n - i) / n) - 1) / 9;
      break;
    default:
      f = i / n;
      break;
  }
  Wert = MinWert + (MaxWert - MinWert) * f;
}

void TPoti::SetIndex(int32_t i) {
  // Aufloesung is at most 1000, so the clamped position always fits 16 bits.
  Stellung = int16_t(std::clamp(i, 0, int32_t(Aufloesung)));
  Changed();
}

void TPoti::MoveTo(TPlace place) {
  // The middle is Aufloesung / 2 in whole numbers: 255 gives 127.
  SetIndex(place == spMinimum ? 0 : place == spMaximum ? Aufloesung : Aufloesung / 2);
}

void TPoti::Changed() {
  ComputeWert();
  const QRect now = MarkerSquare();
  // When the marker lands on the same pixels, only Wert changes and nothing is repainted.
  if (now != FDrawnMarker) {
    update(FDrawnMarker);
    update(now);
  }
}

void TPoti::SetWert(double x) {
  // Equal limits leave the position and value as they are.
  if (std::abs(MinWert - MaxWert) < 1e-6) return;
  x = std::clamp(x, std::min(MinWert, MaxWert), std::max(MinWert, MaxWert));
  ComputeWert();
  if (MaxWert > MinWert) {
    // The walk goes up while the value is below the target, then down while it is above, so it
    // ends on the highest position whose value does not exceed the target. Example: range 0 to
    // 100, Aufloesung 200, linear, x = 33.3 from position 0: up to 67 (33.5), then back to 66
    // (33.0).
    while (Wert < x && Stellung < Aufloesung) {
      ++Stellung;
      ComputeWert();
    }
    while (Wert > x && Stellung > 0) {
      --Stellung;
      ComputeWert();
    }
  } else {
    // With a falling range the value drops as the position rises, so the two directions swap.
    while (Wert > x && Stellung < Aufloesung) {
      ++Stellung;
      ComputeWert();
    }
    while (Wert < x && Stellung > 0) {
      --Stellung;
      ComputeWert();
    }
  }
  Changed();
}

void TPoti::SetDigital(bool value) {
  Digital = value;
  if (value) {
    MinWert = 0;
    MaxWert = 255;
    // Set directly rather than through SetAufloesung; 255 lies within its 10 to 1000 range, and
    // SetIndex re-clamps the position.
    Aufloesung = 255;
    SetIndex(Stellung);
  }
}

void TPoti::SetAufloesung(int32_t n) {
  // Example: 5 becomes 10 and 5000 becomes 1000; a smaller resolution can pull the position down.
  Aufloesung = int16_t(std::clamp(n, 10, 1000));
  SetIndex(Stellung);
}

void TPoti::SetMinWert(double x) {
  // A limit equal to the other one is refused, so the range never becomes empty through this
  // setter.
  if (std::abs(x - MaxWert) < 1e-16) return;
  MinWert = x;
  ComputeWert();
  update();
}

void TPoti::SetMaxWert(double x) {
  if (std::abs(x - MinWert) < 1e-16) return;
  MaxWert = x;
  ComputeWert();
  update();
}

void TPoti::SetCharakteristik(uint8_t value) {
  Charakteristik = value;
  ComputeWert();
}

void TPoti::SetKnopfStil(int32_t style) {
  KnopfStil = std::clamp(style, 0, 9);
  // Example: style 3 loads "POTI3"; styles outside 0 to 9 are clamped first.
  Knopf = InputPicture(QStringLiteral("POTI%1").arg(KnopfStil));
  update();
}

// ---- marker ----

QPoint TPoti::MarkerCentre() const {
  const double half = Aufloesung / 2.0;
  // The middle position gives the constant offset alone; the ends lie kHalfArc radians either side
  // of it.
  const double theta = (Stellung - half) / half * kHalfArc - 1.6;
  const int32_t fw = FrameWidth();
  // The marker circle's radius is a fifth of the size less the frame: width 48 with frame 2 puts
  // it 9 pixels from the centre 24.
  return {int(std::rint(std::cos(theta) * (width() - fw) / 5 + width() / 2.0)),
          int(std::rint(std::sin(theta) * (height() - fw) / 5 + height() / 2.0))};
}

// Example: width 48 and frame 2 give 44 / 30 + 2 = 3.
int32_t TPoti::MarkerRadius() const { return (width() - 2 * FrameWidth()) / 30 + 2; }

QRect TPoti::MarkerSquare() const {
  const int32_t r = MarkerRadius();
  const QPoint c = MarkerCentre();
  // One pixel beyond the dot on each side, so the square covers the dot and its outline: r = 3
  // gives a 9 x 9 square from c - 4.
  return {c.x() - r - 1, c.y() - r - 1, 2 * r + 3, 2 * r + 3};
}

// ---- painting ----

void TPoti::PaintScale(TCanvas& canvas, QPoint centre, int32_t c) {
  // Scale characteristic 0 means no scale.
  if (SkalenCharakteristik == 0) return;
  const int32_t fw = FrameWidth();
  // Lines start at the centre and reach r0 + c when long, r0 + c / 2 when short; the knob painted
  // afterwards covers their inner part, so only the ring outside it shows.
  const int32_t r0 = int32_t(std::rint((height() - 2 * fw) / 2.0 - c));
  canvas.Pen.Color = SkalenFarbe;
  canvas.Pen.Width = 1;
  auto line = [&](double phi, bool isLong) {
    const int32_t radius = isLong ? r0 + c : r0 + c / 2;
    canvas.MoveTo(centre.x(), centre.y());
    canvas.LineTo(centre.x() + int32_t(std::rint(std::sin(phi) * radius)),
                  centre.y() + int32_t(std::rint(std::cos(phi) * radius)));
  };
  // The line at the start of the sweep is drawn even when there are no divisions.
  line(M_PI + kHalfArc, Start == 1);
  if (Teilungen <= 0) return;
  TLongTicks ticks(Start, Abstand);
  // Teilungen + 1 lines, both ends included. With curve 2, f = 0.5 sits log10(5.5) = 0.74 of the
  // way along the sweep; curve 3 runs the same spacing from the other end.
  for (int32_t j = 0; j <= Teilungen; ++j) {
    const double f = double(j) / Teilungen;
    double phi;
    switch (SkalenCharakteristik) {
      case 2:
        phi = M_PI + kHalfArc - 2 * kHalfArc * std::log10(9 * f + 1);
        break;
      case 3:
        phi = M_PI - kHalfArc + 2 * kHalfArc * std::log10(9 * f + 1);
        break;
      default:
        phi = M_PI + kHalfArc - 2 * kHalfArc * f;
        break;
    }
    line(phi, ticks.IsLong(j));
  }
}

void TPoti::Paint(TCanvas& canvas) {
  TFP_Element::Paint(canvas);
  const int32_t fw = FrameWidth();
  // An eighth of the inner height is the ring left for the scale: height 48 and frame 2 give c = 5
  // and a knob from 9 to 41.
  const int32_t c = (height() - 2 * fw) / 8;
  const TRect knob{fw + c + 2, fw + c + 2, width() - fw - c - 1, height() - fw - c - 1};
  const QPoint centre(width() / 2, height() / 2);
  // The scale is painted before the knob so that the knob hides the scale lines' inner ends.
  PaintScale(canvas, centre, c);
  // Too small an element shows no knob.
  if (knob.Width() > 0 && knob.Height() > 0) {
    if (!Knopf.isNull()) canvas.StretchDraw(knob, Knopf);
    canvas.Brush.Style = bsClear;
    canvas.Pen.Color = 0xC0C0C0;
    canvas.Pen.Width = hasFocus() ? 2 : 1;
    canvas.Ellipse(knob.Left, knob.Top, knob.Right - 1, knob.Bottom - 1);
  }
  if (hasFocus()) DrawFocusMark(canvas);
  // The marker: a dot in the pointer colour, its upper left outline black, the lower right
  // light.
  const QPoint m = MarkerCentre();
  const int32_t r = MarkerRadius();
  canvas.Pen.Width = 1;
  canvas.Pen.Color = ZeigerFarbe;
  canvas.Brush.Style = bsSolid;
  canvas.Brush.Color = ZeigerFarbe;
  canvas.Ellipse(m.x() - r, m.y() - r, m.x() + r + 1, m.y() + r + 1);
  // Half outlines: from the upper right round the upper left to the lower left, and back.
  auto half = [&](TColor color, double from) {
    // Nine points over half a circle, in eight steps of pi / 8; y is subtracted because screen y
    // grows downward.
    std::vector<TPoint> points;
    for (int k = 0; k <= 8; ++k) {
      const double a = from + M_PI * k / 8;
      points.push_back({m.x() + int32_t(std::rint(std::cos(a) * r)),
                        m.y() - int32_t(std::rint(std::sin(a) * r))});
    }
    canvas.Pen.Color = color;
    canvas.Polyline(points);
  };
  // Black from the upper right round to the lower left, then the light colour from the lower left
  // back round to the upper right.
  half(clBlack, M_PI / 4);
  half(cl3DLight, M_PI / 4 + M_PI);
  // The painted square is recorded so that Changed can repaint it when the marker moves away.
  FDrawnMarker = MarkerSquare();
}

// ---- operator input ----

void TPoti::mousePressEvent(QMouseEvent* event) {
  TFP_Element::mousePressEvent(event);
  if (isEnabled() && isVisible()) setFocus(Qt::MouseFocusReason);
  // The first press after the properties dialog closes starts no drag.
  if (FSkipPress) {
    FSkipPress = false;
    return;
  }
  if (event->button() != Qt::LeftButton) return;
  FDragging = true;
  FLast = event->position().toPoint();
  // The screen position is kept so that releasing the button puts the mouse pointer back there.
  FPressScreen = QCursor::pos();
  // No hint box pops up over the knob while it turns.
  FSavedHints = ShowHints;
  ShowHints = false;
  FCatch = 0;
}

void TPoti::EndDrag() {
  // Hints are restored only when a drag had switched them off.
  if (!FDragging) return;
  FDragging = false;
  ShowHints = FSavedHints;
}

void TPoti::mouseMoveEvent(QMouseEvent* event) {
  if (!FDragging) return;
  const QPoint p = event->position().toPoint();
  if (FCatch > 0) {
    --FCatch;
    // The last point moves on during the catch, so the skipped movement is not added afterwards.
    FLast = p;
    return;
  }
  const int32_t old = Stellung;
  // Each pixel up or to the right adds one step, and each pixel down or to the left takes one
  // away: 3 up and 2 right from 50 gives 55.
  int32_t next =
      std::clamp(old + (FLast.y() - p.y()) + (p.x() - FLast.x()), 0, int32_t(Aufloesung));
  if (Einrasten) {
    const int32_t m = Aufloesung / 2;
    // Crossing the middle, or reaching it, from either side snaps to it and holds it there for the
    // next moves. Example: Aufloesung 200, so m = 100, and 97 to 104 gives 100. Starting at
    // exactly m matches neither test, so the knob can leave the middle once the catch has run out.
    if ((old < m && next >= m) || (old > m && next <= m)) {
      next = m;
      FCatch = kPotiCatchMoves;
    }
  }
  FLast = p;
  SetIndex(next);
}

void TPoti::mouseReleaseEvent(QMouseEvent* event) {
  TFP_Element::mouseReleaseEvent(event);
  if (event->button() != Qt::LeftButton || !FDragging) return;
  EndDrag();
  QCursor::setPos(FPressScreen);
}

// ---- element operations ----

void TPoti::WriteToStream(TStream& stream, TWriter& writer) {
  TFP_Element::WriteToStream(stream, writer);
  // Fields from the knob style on exist only in records of version 3 and later; the reader gives
  // older records defaults.
  WriteRaw<uint32_t>(writer, ZeigerFarbe);
  WriteRaw<double>(writer, MinWert);
  WriteRaw<double>(writer, MaxWert);
  WriteRaw<int16_t>(writer, Aufloesung);
  WriteRaw<uint8_t>(writer, Charakteristik);
  WriteRaw<double>(writer, Vorgabe);
  writer.WriteInteger(KnopfStil);
  WriteRaw<uint32_t>(writer, SkalenFarbe);
  writer.WriteInteger(SkalenCharakteristik);
  writer.WriteInteger(Teilungen);
  writer.WriteInteger(Start);
  writer.WriteInteger(Abstand);
  writer.WriteInteger(width());
  writer.WriteInteger(height());
  writer.WriteBoolean(Einrasten);
}

void TPoti::ReadFromStream(TStream& stream, TReader& reader, uint8_t version) {
  TFP_Element::ReadFromStream(stream, reader, version);
  // Everything is read before anything is applied, so a damaged record changes nothing.
  const TColor zeiger = ReadRaw<uint32_t>(reader);
  const double minWert = ReadRaw<double>(reader);
  const double maxWert = ReadRaw<double>(reader);
  const int16_t aufloesung = ReadRaw<int16_t>(reader);
  const uint8_t charakteristik = ReadCode(reader, 3);
  const double vorgabe = ReadRaw<double>(reader);
  // Infinite or NaN limits or presets reject the record.
  if (!std::isfinite(minWert) || !std::isfinite(maxWert) || !std::isfinite(vorgabe))
    throw EReadError();
  // Defaults for records of version 2 and below, which end after the preset.
  int32_t stil = 0, skala = 1, teilungen = 10, start = 1, abstand = 1, w = 40, h = 40;
  TColor skalenFarbe = 0x808080;
  bool einrasten = false;
  if (version > 2) {
    stil = reader.ReadIntegerIn(0, 9);
    skalenFarbe = ReadRaw<uint32_t>(reader);
    skala = reader.ReadIntegerIn(0, 3);
    teilungen = reader.ReadIntegerIn(0, INT16_MAX);
    start = reader.ReadIntegerIn(INT16_MIN, INT16_MAX);
    abstand = reader.ReadIntegerIn(INT16_MIN, INT16_MAX);
    w = reader.ReadIntegerIn(0, MaxCoordinate);
    h = reader.ReadIntegerIn(0, MaxCoordinate);
    einrasten = reader.ReadBoolean();
  }

  ZeigerFarbe = zeiger;
  Vorgabe = vorgabe;
  // Both limits first, so that the equality guard compares the new pair.
  MinWert = minWert;
  MaxWert = maxWert;
  // SetAufloesung also re-clamps the position, and SetCharakteristik recomputes Wert with the new
  // limits.
  SetAufloesung(aufloesung);
  SetCharakteristik(charakteristik);
  SkalenFarbe = skalenFarbe;
  SkalenCharakteristik = uint8_t(skala);
  Teilungen = int16_t(teilungen);
  Start = int16_t(start);
  Abstand = int16_t(abstand);
  Einrasten = einrasten;
  SetKnopfStil(stil);
  SetBounds(Left(), Top(), w, h);
  // The preset is applied only after the limits and resolution are in place.
  ResetToDefault();
  update();
}

int32_t TPoti::EditProperties() {
  TElementDialog dialog(*this, Digital ? 18110 : 18150);
  TPropScrollbox& props = dialog.Props();
  const TNumberLimits limits = RangeRowLimits(false);
  TRangeRows range{MinWert, MaxWert, Vorgabe};
  int32_t aufloesung = Aufloesung, charakteristik = Charakteristik, stil = KnopfStil;
  TColor zeiger = ZeigerFarbe;
  bool einrasten = Einrasten;
  // Digital knobs get no range or resolution rows; SetDigital fixes both.
  if (!Digital)
    props.AddValueRangeProp(Translate(QStringLiteral("Bereich")), range.Min, range.Max, limits,
                            u'.');
  props.AddValueProp(Translate(QStringLiteral("Vorgabe")), range.Preset, 64, limits, u'.');
  if (!Digital) props.AddSpinProp(Translate(QStringLiteral("Auflösung")), aufloesung, 64, 1000, 10);
  const QString log = Translate(QStringLiteral("Logarithmisch"));
  props.AddComboProp(
      Translate(QStringLiteral("Charakteristik")), charakteristik, 120,
      {Translate(QStringLiteral("Linear")), log + u' ' + Translate(QStringLiteral("Rechts")),
       log + u' ' + Translate(QStringLiteral("Links"))});
  props.AddCaptionProp(Translate(QStringLiteral("Knopf")));
  props.AddComboProp(Translate(QStringLiteral("Knopf")), stil, 120, KnopfStilNames());
  props.AddColorProp(Translate(QStringLiteral("Zeiger")), zeiger);
  props.AddCheckProp(Translate(QStringLiteral("Mittelstellung einrastend")), einrasten);
  int32_t result = 0;
  // When FinishDialog returns false, nothing edited is applied.
  if (!FinishDialog(dialog, result)) return result;
  ZeigerFarbe = zeiger;
  Einrasten = einrasten;
  MinWert = range.Min;
  MaxWert = range.Max;
  Vorgabe = range.Preset;
  SetAufloesung(aufloesung);
  // The combo index is kept to the three curves.
  SetCharakteristik(uint8_t(std::clamp(charakteristik, 0, 2)));
  SetKnopfStil(stil);
  if (userEdit) ResetToDefault();
  update();
  // Any drag still running is ended, and the next mouse press is skipped.
  EndDrag();
  FSkipPress = true;
  // Recomputes Wert under the new settings and repaints the marker where it has moved.
  Changed();
  return result;
}

// ---- TDPoti ----

void TDPoti::Create() {
  TPoti::Create();
  // Runs after the base Create so that the digital range replaces the defaults.
  SetDigital(true);
}
