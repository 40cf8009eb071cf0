/*
 * Implements the slider: a knob child widget moves along a groove, and its pixel position
 * FStellung is the single source of the value. Every change of position, range, rounding or
 * characteristic goes through SetStellung or UpdateValue, which re-derive FWert from the position,
 * so a new range keeps the knob where it is and changes its value. ValueToPosition and
 * PositionToValue are inverses over the travel from TravelA to TravelB, counted from the bottom
 * when vertical and from the left when horizontal. The knob widget forwards its mouse events to
 * KnobPress, KnobMove and KnobRelease.
 */
#include "panel/inputs/slider.h"

#include <QMouseEvent>
#include <QPainter>
#include <algorithm>
#include <cmath>

#include "core/globals.h"
#include "core/language.h"
#include "core/property_dialog.h"
#include "panel/element_dialog.h"
#include "panel/inputs/input_rows.h"
#include "panel/inputs/pictures.h"
#include "panel/inputs/record_fields.h"
#include "platform/canvas.h"
#include "platform/ini_file.h"

namespace {

// How many mouse moves KnobMove swallows after the knob has caught in the middle, so it holds
// there briefly.
constexpr int32_t kSliderCatchMoves = 10;

QImage KnobPicture(bool vertical) {
  return InputPicture(vertical ? QStringLiteral("VSLIDER") : QStringLiteral("HSLIDER"));
}

}  // namespace

// ---- TSliderKnob ----

TSliderKnob::TSliderKnob(TSlider* slider) : QWidget(slider), FSlider(slider) {
  setCursor(Qt::PointingHandCursor);
}

void TSliderKnob::SetPicture(const QImage& picture) {
  FPicture = picture;
  // The widget takes the picture's size, which PlaceKnob uses to centre the knob on its position.
  resize(picture.size());
  update();
}

void TSliderKnob::paintEvent(QPaintEvent*) {
  if (FPicture.isNull()) return;
  QPainter p(this);
  p.drawImage(0, 0, FPicture);
}

void TSliderKnob::mousePressEvent(QMouseEvent* event) {
  // Any button calls KnobPress; only the left button starts a drag there.
  FSlider->KnobPress(event->button() == Qt::LeftButton);
}

void TSliderKnob::mouseMoveEvent(QMouseEvent* event) {
  // Mapped into slider coordinates, because KnobMove measures positions in the element and not in
  // the knob.
  FSlider->KnobMove(mapTo(FSlider, event->position().toPoint()));
}

void TSliderKnob::mouseReleaseEvent(QMouseEvent* event) {
  FSlider->KnobRelease(event->button() == Qt::LeftButton);
}

// ---- TSlider ----

void TSlider::Create() {
  TScaledInput::Create();
  MinWert = 0;
  MaxWert = 255;
  GanzWert = true;
  Senkrecht = true;
  BisteDigital = false;
  Vorgabe = 0;
  Teilungen = 20;
  Abstand = 2;
  SetDefaultHint({"Einsteller", "Adjustor", "Ajusteur"});
  // Knopf starts as null, so this only matters on a second Create, which would otherwise leave an
  // old knob behind.
  delete Knopf;
  Knopf = new TSliderKnob(this);
  Knopf->SetPicture(KnobPicture(true));
  SetBounds(Left(), Top(), 32, 160);
  // Runs after SetBounds because the travel, and so the knob's pixel for the preset, depends on
  // the size.
  SetWert(Vorgabe);
}

// ---- value and position ----

Extended TSlider::PositionToValue(int32_t p) const {
  // Example with a=12, b=148 and range 0..255: p=80 gives t=0.5, so linear yields 127.5, rounded
  // to 128 with whole values; characteristic 1 yields 255*(10^0.5-1)/9, about 61; characteristic 2
  // yields 255-61, about 194.
  const int32_t a = TravelA(), b = TravelB();
  const Extended d = Extended(MaxWert) - MinWert;
  // A zero range has no slope; every position then means MinWert.
  if (d == 0) return MinWert;
  const Extended t = b > a ? Extended(p - a) / (b - a) : 0.0L;
  Extended v;
  switch (Charakteristik) {
    case 1:
      v = MinWert + d * (std::pow(10.0L, t) - 1) / 9;
      break;
    case 2:
      v = MaxWert - d * (std::pow(10.0L, 1 - t) - 1) / 9;
      break;
    default:
      v = MinWert + d * t;
      break;
  }
  // MinWert may exceed MaxWert: d is then negative and the A end still shows MinWert.
  return GanzWert ? std::rint(v) : v;
}

int32_t TSlider::ValueToPosition(Extended v) const {
  const int32_t a = TravelA(), b = TravelB();
  const Extended d = Extended(MaxWert) - MinWert;
  if (d == 0) return a;
  if (GanzWert) v = std::rint(v);
  // Inverts PositionToValue: characteristic 1 solves linear=(10^t-1)/9 for t, characteristic 2
  // mirrors it from the maximum end. Example with a=12, b=148 and range 0..255: v=61 under
  // characteristic 1 gives linear 0.239, t about 0.499 and pixel 80, the same pixel that gave 61.
  const Extended linear = (v - MinWert) / d;
  Extended t;
  if (!(linear > 0))
    t = 0;  // below the range (or not a number): the minimum end
  else if (linear >= 1)
    t = 1;
  else if (Charakteristik == 1)
    t = std::log10(9 * linear + 1);
  else if (Charakteristik == 2)
    t = 1 - std::log10(1 + 9 * (1 - linear));
  else
    t = linear;
  // The positional fraction is held to 0..1 above, so a value outside the range lands on the
  // nearer end of the travel.
  return int32_t(std::rint(a + t * (b - a)));
}

void TSlider::SetWert(Extended value) { SetStellung(ValueToPosition(value)); }

void TSlider::SetStellung(int32_t p) {
  // Out-of-travel positions are pinned to the ends before the knob moves and the value is
  // recomputed.
  p = std::max(std::min(p, TravelB()), TravelA());
  FStellung = p;
  PlaceKnob();
  UpdateValue();
}

void TSlider::UpdateValue() { FWert = PositionToValue(FStellung); }

void TSlider::PlaceKnob() {
  if (!Knopf) return;
  const int32_t kw = Knopf->width(), kh = Knopf->height();
  // Vertical positions count up from the bottom edge, so y is height minus position; the knob is
  // centred on its pixel in both orientations.
  if (Senkrecht)
    Knopf->move(int32_t(std::rint(width() / 2.0 - kw / 2.0)), height() - FStellung - kh / 2);
  else
    Knopf->move(FStellung - kw / 2, int32_t(std::rint(height() / 2.0 - kh / 2.0)));
}

void TSlider::Relayout() {
  // The travel changes with the size, so the position is recomputed from the value; FWert is then
  // re-derived from the new pixel and may shift by the rounding of the new grid.
  const Extended v = FWert;
  SetWert(v);
  update();
}

void TSlider::resizeEvent(QResizeEvent* event) {
  TFP_Element::resizeEvent(event);
  // Knopf is null until Create makes it, so resizes before then skip the layout.
  if (Knopf) Relayout();
}

bool TSlider::StepsByValue() const {
  // Example: travel 136 pixels, range 0..100 with whole values gives 136 > 100, so a step moves
  // one whole value; with range 0..255 it moves one pixel instead. Stepping by value keeps a
  // one-pixel step from rounding back to the same value.
  return GanzWert && TravelB() - TravelA() > std::abs(int32_t(MaxWert) - MinWert);
}

void TSlider::StepBy(int32_t direction) {
  if (StepsByValue())
    SetLinearWert(GetWert() + direction);
  else
    SetStellung(FStellung + direction);
}

void TSlider::MoveTo(TPlace place) {
  const int32_t a = TravelA(), b = TravelB();
  // The centre uses integer halving: a=12, b=147 gives 79.
  SetStellung(place == spMinimum ? a : place == spMaximum ? b : a + (b - a) / 2);
}

void TSlider::SetBisteDigital(bool value) {
  BisteDigital = value;
  // Turning the flag off leaves the 0..255 range and whole values in place.
  if (value) {
    MaxWert = 255;
    MinWert = 0;
    GanzWert = true;
    UpdateValue();
    update();
  }
}

void TSlider::SetMinWert(int16_t value) {
  // The knob stays at its pixel and its value is recomputed against the new range, as with the
  // maximum, the rounding and the characteristic below.
  MinWert = value;
  UpdateValue();
  update();
}

void TSlider::SetMaxWert(int16_t value) {
  MaxWert = value;
  UpdateValue();
  update();
}

void TSlider::SetGanzWert(bool value) {
  GanzWert = value;
  UpdateValue();
}

void TSlider::SetCharakteristik(uint8_t value) {
  Charakteristik = value;
  UpdateValue();
}

void TSlider::SetSkalenFarbe(TColor value) {
  SkalenFarbe = value;
  update();
}

void TSlider::SetSenkrecht(bool value) {
  if (value == Senkrecht) return;
  // Remembered before the swap because Relayout on the turned element would re-derive the value;
  // SetWert then puts it back, within float precision. Knopf must already exist.
  const float remembered = float(FWert);
  Senkrecht = value;
  Knopf->SetPicture(KnobPicture(value));
  // Width and height trade places, so a 32x160 vertical slider becomes 160x32.
  SetBounds(Left(), Top(), height(), width());
  Relayout();
  SetWert(remembered);
}

// ---- operator input ----

void TSlider::KnobPress(bool left) {
  if (left) FDragging = true;
  if (isEnabled() && isVisible()) setFocus(Qt::MouseFocusReason);
  // A fresh press cancels any catch left from an earlier drag.
  FCatch = 0;
}

void TSlider::KnobMove(QPoint point) {
  if (!FDragging) return;
  if (FCatch > 0) {
    --FCatch;
    return;
  }
  // Measured from the bottom when vertical, matching PlaceKnob.
  int32_t c = Senkrecht ? height() - point.y() : point.x();
  if (Einrasten) {
    const int32_t a = TravelA(), b = TravelB();
    // For an odd travel the middle pixel lies nearer B on a vertical, nearer A on a horizontal
    // slider.
    const int32_t m = Senkrecht ? a + (b - a + 1) / 2 : a + (b - a) / 2;
    // Only a drag that crosses or reaches the middle from one side catches; a knob already resting
    // on m never does.
    if ((FStellung < m && c >= m) || (FStellung > m && c <= m)) {
      c = m;
      FCatch = kSliderCatchMoves;
    }
  }
  // The round trip snaps the knob to the pixel of the value it stands for, so with whole values it
  // jumps between value pixels instead of following the pointer pixel by pixel.
  SetStellung(ValueToPosition(PositionToValue(c)));
}

void TSlider::KnobRelease(bool left) {
  if (isEnabled() && isVisible()) setFocus(Qt::MouseFocusReason);
  if (left) FDragging = false;
}

// ---- painting ----

TRect TSlider::Groove() const {
  const int32_t fw = FrameWidth();
  // A groove 4 pixels across, centred, inset 3 pixels beyond the frame at both ends.
  if (Senkrecht) return {width() / 2 - 2, fw + 3, width() / 2 + 2, height() - fw - 3};
  return {fw + 3, height() / 2 - 2, width() - fw - 3, height() / 2 + 2};
}

void TSlider::PaintScale(TCanvas& canvas) {
  // Scale kind 0 or no divisions draws nothing.
  if (SkalenCharakteristik == 0 || Teilungen <= 0) return;
  const int32_t fw = FrameWidth();
  const int32_t a = TravelA(), b = TravelB();
  // The far edge of the cross axis; ticks run across from the frame toward it.
  const int32_t e = (Senkrecht ? width() : height()) - fw - 1;
  canvas.Pen.Color = SkalenFarbe;
  canvas.Pen.Width = 1;
  TLongTicks ticks(Start, Abstand);
  // Teilungen divisions give Teilungen+1 ticks, both ends included.
  for (int32_t j = 0; j <= Teilungen; ++j) {
    const Extended f = Extended(j) / Teilungen;
    Extended s;
    switch (SkalenCharakteristik) {
      case 2:
        // Puts tick j where characteristic 1 puts the value j/Teilungen of the range, crowding
        // ticks toward B: with 10 divisions the first tick after A sits at log10(1.9), about 0.28
        // of the travel.
        s = std::log10(1 + 9 * f);
        break;
      case 3:
        // Puts tick j where characteristic 2 puts the value j/Teilungen counted down from the
        // maximum, so ticks crowd toward A.
        s = 1 - std::log10(1 + 9 * f);
        break;
      default:
        s = Senkrecht ? f : 1 - f;
        break;
    }
    const bool isLong = ticks.IsLong(j);
    const int32_t along = int32_t(std::rint(a + s * (b - a)));
    // Long ticks span the whole width; short ones lose a sixth at each end. Example: e=28 gives
    // short ticks from fw+5 to 24.
    const int32_t from = isLong ? fw + 1 : fw + 1 + e / 6;
    const int32_t to = isLong ? e : e - e / 6;
    if (Senkrecht) {
      canvas.MoveTo(from, height() - along);
      canvas.LineTo(to, height() - along);
    } else {
      canvas.MoveTo(along, from);
      canvas.LineTo(along, to);
    }
  }
}

void TSlider::Paint(TCanvas& canvas) {
  TFP_Element::Paint(canvas);
  PaintScale(canvas);
  const TRect g = Groove();
  if (g.Width() > 0 && g.Height() > 0) {
    canvas.Brush.Style = bsSolid;
    // The groove darkens while the element has focus; the black top-left and white bottom-right
    // edges give it a sunken look.
    canvas.Brush.Color = hasFocus() ? 0x808080 : 0xC0C0C0;
    canvas.FillRect(g);
    canvas.Pen.Width = 1;
    canvas.Pen.Color = clBlack;
    canvas.MoveTo(g.Left, g.Bottom - 1);
    canvas.LineTo(g.Left, g.Top);
    canvas.LineTo(g.Right, g.Top);
    canvas.Pen.Color = clWhite;
    canvas.MoveTo(g.Right - 1, g.Top + 1);
    canvas.LineTo(g.Right - 1, g.Bottom - 1);
    canvas.LineTo(g.Left, g.Bottom - 1);
  }
  if (hasFocus()) DrawFocusMark(canvas);
}

// ---- element operations ----

void TSlider::WriteToStream(TStream& stream, TWriter& writer) {
  TFP_Element::WriteToStream(stream, writer);
  WriteRaw<uint32_t>(writer, SkalenFarbe);
  WriteRaw<uint32_t>(writer, HintergrundFarbe);
  WriteRaw<uint8_t>(writer, GanzWert ? 1 : 0);
  WriteRaw<int16_t>(writer, MaxWert);
  WriteRaw<int16_t>(writer, MinWert);
  WriteRaw<uint8_t>(writer, Senkrecht ? 1 : 0);
  // Height is written before width; ReadFromStream reads them in the same order.
  WriteRaw<int16_t>(writer, int16_t(height()));
  WriteRaw<int16_t>(writer, int16_t(width()));
  // The preset and the version 3 scale fields use the typed writer, after the raw fields.
  writer.WriteInteger(Vorgabe);
  writer.WriteInteger(Charakteristik);
  writer.WriteInteger(SkalenCharakteristik);
  writer.WriteInteger(Teilungen);
  writer.WriteInteger(Start);
  writer.WriteInteger(Abstand);
  writer.WriteBoolean(Einrasten);
}

void TSlider::ReadFromStream(TStream& stream, TReader& reader, uint8_t version) {
  TFP_Element::ReadFromStream(stream, reader, version);
  // Everything is read before anything is applied, so a damaged record changes nothing.
  const TColor skalenFarbe = ReadRaw<uint32_t>(reader);
  const TColor background = ReadRaw<uint32_t>(reader);
  const bool ganz = ReadRaw<uint8_t>(reader) != 0;
  const int16_t maxWert = ReadRaw<int16_t>(reader);
  const int16_t minWert = ReadRaw<int16_t>(reader);
  const bool senkrecht = ReadRaw<uint8_t>(reader) != 0;
  const int16_t h = ReadRaw<int16_t>(reader);
  const int16_t w = ReadRaw<int16_t>(reader);
  const int32_t vorgabe = reader.ReadIntegerIn(INT16_MIN, INT16_MAX);
  // A negative stored size rejects the record before any field is applied.
  if (w < 0 || h < 0) throw EReadError();
  int32_t charakteristik = 0, skala = 1, teilungen = 20, start = 1, abstand = 2;
  bool einrasten = false;
  // Records of version 2 or lower carry no scale fields; the defaults above are those Create sets.
  if (version > 2) {
    charakteristik = reader.ReadIntegerIn(0, 2);
    skala = reader.ReadIntegerIn(0, 3);
    teilungen = reader.ReadIntegerIn(0, INT16_MAX);
    start = reader.ReadIntegerIn(INT16_MIN, INT16_MAX);
    abstand = reader.ReadIntegerIn(INT16_MIN, INT16_MAX);
    einrasten = reader.ReadBoolean();
  }

  GanzWert = ganz;
  Vorgabe = int16_t(vorgabe);
  Charakteristik = uint8_t(charakteristik);
  SkalenCharakteristik = uint8_t(skala);
  Teilungen = int16_t(teilungen);
  Start = int16_t(start);
  Abstand = int16_t(abstand);
  Einrasten = einrasten;
  SetSkalenFarbe(skalenFarbe);
  SetHintergrundFarbe(background);
  // Each setter recomputes the value from the unchanged knob position, so their order does not
  // change the result.
  SetMaxWert(maxWert);
  SetMinWert(minWert);
  SetSenkrecht(senkrecht);
  // Comes after SetSenkrecht, whose swap of width and height would otherwise replace the stored
  // size.
  SetBounds(Left(), Top(), w, h);
  Relayout();
  // Runs last, once range, characteristic and size are final, so the knob is placed on the final
  // travel.
  ResetToDefault();
}

int32_t TSlider::EditProperties() {
  TElementDialog dialog(*this, BisteDigital ? 18115 : 18155);
  TPropScrollbox& props = dialog.Props();
  TRangeRows range{double(MinWert), double(MaxWert), double(Vorgabe)};
  bool ganz = GanzWert, senkrecht = Senkrecht, einrasten = Einrasten;
  int32_t charakteristik = Charakteristik;
  const TNumberLimits limits = RangeRowLimits(true);
  // A digital slider gets no range row; its range stays fixed at 0..255.
  if (!BisteDigital)
    props.AddValueRangeProp(Translate(QStringLiteral("Bereich")), range.Min, range.Max, limits,
                            u'.');
  props.AddCheckProp(Translate(QStringLiteral("Ganze Werte")), ganz);
  props.AddValueProp(Translate(QStringLiteral("Vorgabe")), range.Preset, 64, limits, u'.');
  props.AddComboProp(Translate(QStringLiteral("Charakteristik")), charakteristik, 120,
                     CharacteristicItems());
  props.AddCheckProp(Translate(QStringLiteral("Senkrecht")), senkrecht);
  props.AddCaptionProp(Translate(QStringLiteral("Knopf")));
  props.AddCheckProp(Translate(QStringLiteral("Mittelstellung einrastend")), einrasten);
  int32_t result = 0;
  // On cancel nothing above is taken over and the dialog's result is passed on.
  if (!FinishDialog(dialog, result)) return result;
  // Held to the three characteristics that PositionToValue knows.
  Charakteristik = uint8_t(std::clamp(charakteristik, 0, 2));
  GanzWert = ganz;
  Einrasten = einrasten;
  SetMinWert(int16_t(range.Min));
  SetMaxWert(int16_t(range.Max));
  // Holds the preset inside the range whichever end is larger: with range 100..0 a preset of 150
  // becomes 100.
  Vorgabe = int16_t(std::clamp(int32_t(range.Preset), int32_t(std::min(MinWert, MaxWert)),
                               int32_t(std::max(MinWert, MaxWert))));
  if (userEdit) ResetToDefault();
  // SetSenkrecht does nothing when the orientation is unchanged, so Relayout always runs
  // afterwards for the new range.
  SetSenkrecht(senkrecht);
  Relayout();
  update();
  return result;
}

// ---- TDSlider ----

void TDSlider::Create() {
  TSlider::Create();
  // Runs after the base Create has placed the knob; the value is re-derived from that position
  // under 0..255.
  SetBisteDigital(true);
}
