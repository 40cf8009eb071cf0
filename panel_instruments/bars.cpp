/*
 * Turns a value into a percentage of the range Von..Bis and shows it as a bar that moves towards
 * its target at separate attack and decay speeds. SetWert feeds SetLEDProzent, which either places
 * the percentage or, for a bar that holds while hidden, records the lowest, highest and last until
 * PlaceHeld replays them. Place sets Target through the subclass's TargetFor and jumps Drawn there
 * when the direction has no time. ServiceTimers, run from the display tick, walks Drawn towards
 * Target, and DrawLevel repaints only what changed. TLeuchtbalken works in pixel positions along
 * its length, TLEDBAR in LED indices with a peak and a cache of lit LEDs, and both share their
 * dialog rows through TBarRows.
 */
#include "panel_instruments/bars.h"

#include <QResizeEvent>
#include <algorithm>
#include <cmath>

#include "core/globals.h"
#include "core/language.h"
#include "core/property_dialog.h"
#include "core/stream.h"
#include "panel/element_dialog.h"
#include "panel_instruments/leds.h"
#include "platform/canvas.h"
#include "platform/clock.h"
#include "platform/colors.h"

namespace {

// Pen colour of the light bar's cell lines and of the LED outlines.
constexpr TColor kLines = 0xC0C0C0;

int32_t ReadLimit(TReader& reader) { return std::clamp<int32_t>(ReadRawInt16(reader), 0, 100); }

// Reads a one-byte enum code and throws EReadError for any code above last, so no value outside
// the enum reaches the element; with last = LBlinks an orientation byte of 4 throws.
template <class E>
E ReadCode(TReader& reader, uint8_t last) {
  const uint8_t code = ReadRawUInt8(reader);
  if (code > last) throw EReadError();
  return E(code);
}

}  // namespace

// ---- TBarElement ----

void TBarElement::Create() {
  TFP_Element::Create();
  // Default size 16 x 160; the light bar snaps this length later in its resize handler.
  SetBounds(Left(), Top(), 16, 160);
  FarbeVonFrontplatte = true;
  TakeDisplayTicks();
  // The defaults go through the setters so that both due times start from the clock of now rather
  // than from 0.
  SetLEDAttack(LEDAttack);
  SetLEDDecay(LEDDecay);
}

// Zones are tested from the top down and a percentage must lie strictly above a limit: with limits
// 40, 60, 80, a value of 80 gets Colours[2] and 81 gets Colours[3]; 40 or less gets Colours[0].
TColor TBarElement::ZoneColour(int32_t percent) const {
  if (percent > Limits[2]) return Colours[3];
  if (percent > Limits[1]) return Colours[2];
  if (percent > Limits[0]) return Colours[1];
  return Colours[0];
}

void TBarElement::SetWert(const Extended& value) {
  // Wert keeps the exact value so that a change of range, orientation or size can re-place it
  // later through SetWert(Wert).
  CopyExtended(Wert, value);
  // In double, as the range is: a whole percentage needs no more, and it spares the x87 unit.
  const double span = std::fabs(Bis - Von);
  const double share = (double(value) - Von) / span * 100;
  int32_t p = 0;
  // A zero span gives an infinite or NaN share, and NaN fails share == share, so both cases keep 0
  // %. Example: Von 0, Bis 200, value 50 gives a share of 25 and p = 25; a value of -10 is clamped
  // to 0 %.
  if (span > 0 && share == share) p = NearestInt(std::clamp(share, 0.0, 100.0));
  SetLEDProzent(p);
}

void TBarElement::SetLEDProzent(int32_t value) {
  LEDProzent = std::clamp(value, 0, 100);
  // A hidden bar that holds records only the range of percentages since the last placement:
  // hidden, 30 then 70 then 50 leaves low 30, high 70 and LEDProzent 50. The first held value sets
  // both ends.
  if (FHoldsWhileHidden && !Shown()) {
    const auto p = uint8_t(LEDProzent);
    FHeldLow = FHeld ? std::min(FHeldLow, p) : p;
    FHeldHigh = FHeld ? std::max(FHeldHigh, p) : p;
    FHeld = true;
    return;
  }
  Place(LEDProzent);
}

void TBarElement::Place(int32_t percent) {
  // TargetFor may have side effects (the LED bar updates Peak there), so it is called once per
  // placement.
  Target = TargetFor(percent);
  const bool rise = Rises(Drawn, Target);
  // Only the direction of this move counts: a rise with no attack time or a fall with no decay
  // time jumps; otherwise CatchUp walks Drawn there later.
  if ((rise && LEDAttack == 0) || (!rise && LEDDecay == 0)) Drawn = Target;
  DrawLevel(false);
}

void TBarElement::PlaceHeld() {
  if (!FHeld) return;
  // Cleared before placing, so the held values are replayed once however many callers ask.
  FHeld = false;
  // Placed one by one, the percentages leave the level at the highest of them where a rise
  // takes no time, at the lowest where a fall takes none, else where it was; the target is the
  // last one's. Targets follow the percentage in order, so these three give the same.
  Place(FHeldHigh);
  Place(FHeldLow);
  Place(LEDProzent);
}

void TBarElement::showEvent(QShowEvent* event) {
  // The held percentages are placed before the base class handles the show.
  PlaceHeld();
  TFP_Element::showEvent(event);
}

void TBarElement::SetLEDAttack(int32_t ms) {
  // Held percentages are placed first, so they are placed with the time that was in force while
  // they were held.
  PlaceHeld();
  // A negative time counts as 0, an instant rise; the due time is the current tick plus the
  // interval and wraps like the uint32_t tick count.
  LEDAttack = std::max(ms, 0);
  FAttackDue = GetTickCount() + uint32_t(LEDAttack);
}

void TBarElement::SetLEDDecay(int32_t ms) {
  PlaceHeld();
  LEDDecay = std::max(ms, 0);
  FDecayDue = GetTickCount() + uint32_t(LEDDecay);
}

void TBarElement::SetLEDModus(TModus value) {
  LEDModus = value;
  // Re-placed and then drawn in full, since switching between bar and dot changes every pixel or
  // LED, not just the band around the level.
  SetLEDProzent(LEDProzent);
  DrawLevel(true);
}

void TBarElement::ServiceTimers() {
  // Held percentages are placed first so that the steps walk towards the current target; attack
  // then acts only on a rising level and decay only on a falling one.
  PlaceHeld();
  CatchUp(LEDAttack, FAttackDue, true);
  CatchUp(LEDDecay, FDecayDue, false);
}

void TBarElement::CatchUp(int32_t ms, uint32_t& due, bool rising) {
  if (ms <= 0) return;  // an interval of 0 never ends
  // IntervalsEnded gives how many intervals of ms have ended by now; none means no step yet.
  const uint32_t ended = IntervalsEnded(due, uint32_t(ms));
  if (ended == 0) return;
  // A step never passes the target, so a level that arrived moves no more.
  for (uint32_t k = 0; k < ended && Target != Drawn && Rises(Drawn, Target) == rising; ++k) {
    // Each step is a tenth of the remaining distance, at least 1: a distance of 35 moves by 3,
    // then 3, then 2, so the level slows as it nears the target.
    const int32_t step = std::max(std::abs(Target - Drawn) / 10, 1);
    Drawn += Target > Drawn ? step : -step;
  }
  // DrawLevel itself skips the repaint when Drawn did not change.
  DrawLevel(false);
}

void TBarElement::ApplyRange(double from, double to) {
  // An unusable range leaves both ends as they were: 10 to 10.00005 is refused, 10 to 20 taken.
  if (UsableRange(from, to)) {
    Von = from;
    Bis = to;
  }
}

// Rows shared by both dialogs, in the dialog's order up to the class's own rows.
namespace {

// The dialog edits this copy; TakeRows writes it back after the dialog has run.
struct TBarRows {
  double From, To;
  int32_t Orientation, Mode, Attack, Decay;
  std::array<TColor, 4> Colours;
  std::array<int32_t, 3> Limits;
};

void AddLeadingRows(TPropScrollbox& p, TBarRows& r) {
  // The range row checks its pair with UsableRange, the same rule ApplyRange applies when the
  // values come back.
  p.AddValueRangeProp(Translate(QStringLiteral("Bereich")), r.From, r.To,
                      TNumberLimits::Of(TNumberLimits::TStored::Double), u'.')
      ->Usable = TBarElement::UsableRange;
  p.AddComboProp(Translate(QStringLiteral("Orientierung")), r.Orientation, 120,
                 {Translate(QStringLiteral("Auf")), Translate(QStringLiteral("Ab")),
                  Translate(QStringLiteral("Rechts")), Translate(QStringLiteral("Links"))});
  p.AddComboProp(Translate(QStringLiteral("Modus")), r.Mode, 120,
                 {Translate(QStringLiteral("Balken")), Translate(QStringLiteral("Punkt"))});
  // Milliseconds up to what the record holds: a narrower row would cut the decay's default of 50.
  p.AddSpinProp(Translate(QStringLiteral("Anstiegszeit")), r.Attack, 64, 32767, 0);
  p.AddSpinProp(Translate(QStringLiteral("Abfallzeit")), r.Decay, 64, 32767, 0);
}

// Four colour rows with the three limit rows between them, limit i following colour i; limits run
// 1..100 in the dialog.
void AddColourRows(TPropScrollbox& p, TBarRows& r) {
  const QString colour = Translate(QStringLiteral("Farbe"));
  const QString limit = Translate(QStringLiteral("Grenze"));
  p.AddCaptionProp(colour);
  for (int i = 0; i < 4; ++i) {
    p.AddColorProp(colour + QStringLiteral(" %1").arg(i + 1), r.Colours[size_t(i)]);
    if (i < 3)
      p.AddSpinProp(limit + QStringLiteral(" %1 [%]").arg(i + 1), r.Limits[size_t(i)], 64, 100,
                    1);
  }
}

TBarRows RowsOf(const TBarElement& e) {
  return {e.Von, e.Bis, e.LEDOrientation, e.LEDModus, e.LEDAttack, e.LEDDecay, e.Colours, e.Limits};
}

// Takes back what the shared rows edited, but for the range and the orientation, which each
// bar applies in its own order.
void TakeRows(TBarElement& e, const TBarRows& r) {
  // Colours and limits go in before the setters run, so SetLEDModus's full redraw already uses the
  // new zones.
  e.Limits = r.Limits;
  e.Colours = r.Colours;
  e.SetLEDAttack(r.Attack);
  e.SetLEDDecay(r.Decay);
  // The combo index is clamped so only Balken or Punkt is stored.
  e.SetLEDModus(TModus(std::clamp(r.Mode, 0, 1)));
}

// Tests an orientation code rather than the element's own, so the dialog's new choice can be
// compared before it is stored.
bool IsVertical(int32_t orientation) { return orientation == LBoben || orientation == LBunten; }

}  // namespace

// ---- TLeuchtbalken ----

void TLeuchtbalken::Create() {
  TBarElement::Create();
  SetDefaultHint({"Leuchtbalken", "Luminous row", "Rampe lumineuse"});
  // Target starts at the 0 % position, so the first move is measured from the bar's empty end.
  Target = Position(0);
}

int32_t TLeuchtbalken::Position(int32_t percent) const {
  // Maps 0..100 % onto the inner length one pixel in from each frame, truncating. Example:
  // vertical, height 161, frame 2, upwards (LBoben): 0 % gives 2 + 155 * 100 / 100 + 1 = 158 near
  // the bottom, 100 % gives 3 at the top.
  const int32_t f = FrameWidth();
  const int32_t length = Vertical() ? height() : width();
  const bool fromEnd = LEDOrientation == LBoben || LEDOrientation == LBlinks;
  const int32_t share = fromEnd ? 100 - percent : percent;
  return f + (length - 2 * f - 2) * share / 100 + 1;
}

bool TLeuchtbalken::Rises(int32_t from, int32_t to) const {
  const bool fromEnd = LEDOrientation == LBoben || LEDOrientation == LBlinks;
  // For bars that grow up or left, a rise means a smaller coordinate.
  return fromEnd ? to < from : to > from;
}

void TLeuchtbalken::SetLEDOrientation(TOrientation value) {
  if (value == LEDOrientation) return;
  // Held percentages are placed under the old orientation, then SetWert re-places the value for
  // the new one and the whole bar repaints.
  PlaceHeld();
  LEDOrientation = value;
  SetWert(Wert);
  update();
}

void TLeuchtbalken::DrawLevel(bool force) {
  // Hidden, nothing to mark: showing the element paints it whole.
  if (!Shown()) {
    // -1 marks nothing painted, which makes the next visible call repaint the whole bar.
    FLastPainted = -1;
    return;
  }
  if (!force && Drawn == FLastPainted) return;
  const int32_t f = FrameWidth();
  // The band between the old and the new level, the dot bands included.
  const int32_t a = std::min(Drawn, FLastPainted < 0 ? Drawn : FLastPainted) - 2;
  const int32_t b = std::max(Drawn, FLastPainted) + 2;
  // The ±2 covers the dot, which Paint draws from y - 2 to y + 1. Example: last painted 100, drawn
  // 90: positions 88..102 are repainted.
  if (force || FLastPainted < 0)
    update();
  else if (Vertical())
    update(f, a, width() - 2 * f, b - a);
  else
    update(a, f, b - a, height() - 2 * f);
  FLastPainted = Drawn;
}

void TLeuchtbalken::Paint(TCanvas& canvas) {
  // Held percentages are placed first, so the paint shows the latest value.
  PlaceHeld();
  TFP_Element::Paint(canvas);
  const int32_t f = FrameWidth(), w = width(), h = height();
  canvas.Pen.Width = 1;
  canvas.Pen.Style = psSolid;
  canvas.Brush.Style = bsSolid;
  // Fills the band between two positions across the inside of the frame, with the ends in either
  // order.
  auto fill = [&](int32_t from, int32_t to, TColor colour) {
    canvas.Pen.Color = colour;
    canvas.Brush.Color = colour;
    const int32_t lo = std::min(from, to), hi = std::max(from, to);
    if (Vertical())
      canvas.Rectangle(f + 1, lo, w - f - 1, hi);
    else
      canvas.Rectangle(lo, f + 1, hi, h - f - 1);
  };
  // The whole inside is gray first; the zones then paint over it.
  canvas.Pen.Color = clGray;
  canvas.Brush.Color = clGray;
  canvas.Rectangle(f + 1, f + 1, w - f - 1, h - f - 1);
  const int32_t y = Drawn;
  // Each zone below the value's zone is filled to its limit's position, and the value's zone up to
  // the drawn level; the zone is picked by LEDProzent. With limits 40, 60, 80 and 70 %: zone 0 up
  // to 40, zone 1 up to 60, zone 2 from 60 to the level.
  if (LEDModus == Balken) {
    const int32_t p0 = Position(0), p40 = Position(Limits[0]), p60 = Position(Limits[1]),
                  p80 = Position(Limits[2]), p100 = Position(100);
    const int32_t p = LEDProzent;
    if (p > Limits[2]) {
      fill(p80, y, Colours[3]);
      fill(p60, p80, Colours[2]);
      fill(p40, p60, Colours[1]);
      fill(p0, p40, Colours[0]);
    } else if (p > Limits[1]) {
      fill(p60, y, Colours[2]);
      fill(p40, p60, Colours[1]);
      fill(p0, p40, Colours[0]);
    } else if (p > Limits[0]) {
      fill(p40, y, Colours[1]);
      fill(p0, p40, Colours[0]);
    } else {
      fill(p0, y, Colours[0]);
    }
    // The stretch from the level to the 100 % end goes back to gray, covering any zone fill that
    // passed the level.
    fill(p100, y, clGray);
  } else {
    // Dot mode: a 3-pixel band at the level in the zone colour of the percentage.
    fill(y - 2, y + 1, ZoneColour(LEDProzent));
  }
  canvas.Pen.Color = kLines;
  if (Vertical()) {
    // Cell lines every 4 pixels from the first inner pixel: height 161 with frame 2 gives (161 - 4
    // - 2) / 4 + 1 = 39 lines.
    for (int32_t k = 0; k <= (h - 2 * f - 2) / 4; ++k) {
      canvas.MoveTo(f + 1, f + 1 + 4 * k);
      canvas.LineTo(w - f - 1, f + 1 + 4 * k);
    }
  } else {
    for (int32_t k = 0; k <= (w - 2 * f - 2) / 4; ++k) {
      canvas.MoveTo(f + 1 + 4 * k, f + 1);
      canvas.LineTo(f + 1 + 4 * k, h - f - 1);
    }
  }
  // Records what the screen now shows, so DrawLevel's next band starts from here.
  FLastPainted = Drawn;
}

void TLeuchtbalken::resizeEvent(QResizeEvent* event) {
  // Snapped first: the level is placed on the length the bar keeps. A bar that is shown for
  // the first time gets no second resize event for the snapped length.
  SnapLength();
  SetWert(Wert);
  TBarElement::resizeEvent(event);
}

void TLeuchtbalken::SnapLength() {
  if (Vertical()) {
    // The length becomes the multiple of 4 at or below it, plus 1: 160 and 163 both become 161.
    // The resize enters resizeEvent again, where the length already fits.
    const int32_t snapped = height() / 4 * 4 + 1;
    if (snapped != height()) resize(width(), snapped);
  } else {
    const int32_t snapped = width() / 4 * 4 + 1;
    if (snapped != width()) resize(snapped, height());
  }
}

void TLeuchtbalken::WriteToStream(TStream& stream, TWriter& writer) {
  TFP_Element::WriteToStream(stream, writer);
  writer.WriteInteger(width());
  writer.WriteInteger(height());
  // Colours go out in the order 1, 2, 3, 0, the same order ReadFromStream takes them back in.
  for (size_t i : {1, 2, 3, 0}) WriteRawInt32(writer, int32_t(Colours[i]));
  for (int32_t limit : Limits) WriteRawInt16(writer, int16_t(limit));
  WriteRawUInt8(writer, LEDModus);
  // Times are stored in 16 bits; the dialog keeps them within 0..32767.
  WriteRawInt16(writer, int16_t(LEDAttack));
  WriteRawInt16(writer, int16_t(LEDDecay));
  WriteRawUInt8(writer, LEDOrientation);
  WriteRawDouble(writer, Von);
  WriteRawDouble(writer, Bis);
}

void TLeuchtbalken::ReadFromStream(TStream& stream, TReader& reader, uint8_t version) {
  TFP_Element::ReadFromStream(stream, reader, version);
  // Everything is read into locals first, so a read error thrown part way, such as ReadCode's
  // EReadError, leaves the element as it was.
  const int32_t w = reader.ReadInteger();
  const int32_t h = reader.ReadInteger();
  std::array<TColor, 4> colours;
  for (size_t i : {1, 2, 3, 0}) colours[i] = TColor(ReadRawInt32(reader));
  std::array<int32_t, 3> limits;
  for (int32_t& limit : limits) limit = ReadLimit(reader);
  const TModus modus = ReadCode<TModus>(reader, Punkt);
  // Read as unsigned 16 bits, so a stored -1 comes back as 65535 ms rather than a negative time.
  const int32_t attack = uint16_t(ReadRawInt16(reader));
  const int32_t decay = uint16_t(ReadRawInt16(reader));
  const TOrientation orientation = ReadCode<TOrientation>(reader, LBlinks);
  const double von = ReadRawDouble(reader);
  const double bis = ReadRawDouble(reader);
  Colours = colours;
  Limits = limits;
  LEDModus = modus;
  LEDOrientation = orientation;
  Von = von;
  Bis = bis;
  // Bounds go in before SetWert, so the level is placed on the new length.
  SetBounds(Left(), Top(), w, h);
  SetLEDAttack(attack);
  SetLEDDecay(decay);
  SetWert(Wert);
  update();
}

int32_t TLeuchtbalken::EditProperties() {
  TElementDialog dlg(*this, 18025);
  TBarRows r = RowsOf(*this);
  AddLeadingRows(dlg.Props(), r);
  AddColourRows(dlg.Props(), r);
  dlg.AddOptions();
  const int32_t result = dlg.Run();
  TakeRows(*this, r);
  const int32_t orientation = std::clamp(r.Orientation, 0, 3);
  // A switch between vertical and horizontal swaps width and height, so the bar keeps its long
  // side along its direction.
  if (IsVertical(orientation) != Vertical()) resize(height(), width());
  // Stored directly rather than through SetLEDOrientation; SetWert below re-places the value once
  // the range is taken.
  LEDOrientation = TOrientation(orientation);
  ApplyRange(r.From, r.To);
  SetWert(Wert);
  // Snapped after the swap, since the side it snaps depends on the orientation.
  SnapLength();
  update();
  return result;
}

// ---- TLEDBAR ----

void TLEDBAR::Create() {
  TBarElement::Create();
  SetDefaultHint({"LED-Bar", "LED bar", "Bargraph à leds"});
  SetLEDAnzahl(10);
  Target = TargetFor(0);
}

int32_t TLEDBAR::TargetFor(int32_t percent) {
  // LED 1 is the top of the scale: 0 % gives n + 1, past the last LED, and 100 % gives 1. With 10
  // LEDs, 55 % gives 45 * 10 / 100 + 1 = 5.
  const int32_t target = (100 - percent) * LEDAnzahl / 100 + 1;
  // Peak follows every target not below the current one and stays on a fall: targets 3, 8, 6 leave
  // Peak at 3 after the fall to 8 and move it to 6 on the rise.
  if (Target >= target) Peak = target;
  return target;
}

void TLEDBAR::SetLEDAnzahl(int32_t value) {
  // Clamped to 3..kMaxLeds, the size of FLit and FColour.
  LEDAnzahl = std::clamp(value, 3, kMaxLeds);
  const int32_t n = LEDAnzahl;
  for (int32_t i = 1; i <= n; ++i) {
    const int32_t share100n = (n - i) * 100;  // share x n
    TColor c = Colours[0];
    // The share of LED i, (n - i) / n, is compared with each limit multiplied by n, which keeps
    // the test in integers. With 10 LEDs and limits 40, 60, 80, LED 1 (900) gets Colours[3], LED 5
    // (500) Colours[1] and LED 10 (0) Colours[0].
    if (Limits[0] * n <= share100n) c = Colours[1];
    if (Limits[1] * n <= share100n) c = Colours[2];
    if (Limits[2] * n <= share100n) c = Colours[3];
    FColour[size_t(i - 1)] = c;
  }
  update();
}

void TLEDBAR::SetLEDPeakHold(bool value) {
  LEDPeakHold = value;
  // Re-placed so the peak LED is lit or cleared at once.
  SetLEDProzent(LEDProzent);
}

TRect TLEDBAR::LedRect(int32_t i) const {
  const int32_t f = FrameWidth(), n = LEDAnzahl, g = Gap;
  const bool vertical = Vertical();
  const int32_t extent = (vertical ? height() : width()) - 2 * f;
  // Each LED is s long, s being what the count leaves after the gaps; the remainder is split
  // before the first and after the last. Example: extent 160, 10 LEDs, gap 2: s = 14, spare 2,
  // LEDs start at f + 1 + 16 * slot.
  const int32_t s = std::max((extent - g * (n - 1)) / n, 0);
  const int32_t spare = extent - s * n - g * (n - 1);
  const bool fromStart = LEDOrientation == LBoben || LEDOrientation == LBlinks;
  // Up and left count LED 1 from the start of the bar, the other two orientations from its end.
  const int32_t slot = fromStart ? i - 1 : n - i;
  const int32_t a = f + spare / 2 + slot * (s + g);
  const int32_t across = vertical ? width() : height();
  int32_t c0 = f, c1 = across - f;
  // Shape 0 gets a square of side s centred across the bar; the other shapes span the whole width
  // inside the frame.
  if (Shape == 0) {
    c0 = (across - s) / 2;
    c1 = (across + s) / 2;
  }
  return vertical ? TRect{c0, a, c1, a + s} : TRect{a, c0, a + s, c1};
}

bool TLEDBAR::LitNow(int32_t i) const {
  // In bar mode an LED is lit at or above the drawn level (index at or above Drawn), plus the peak
  // LED when peak hold is on; in dot mode only the LED at Drawn. A level of n + 1 lights none.
  return LEDModus == Balken ? (Drawn <= i || (i == Peak && LEDPeakHold)) : i == Drawn;
}

bool TLEDBAR::Lit(int32_t i) const {
  // While the cache is stale the state is worked out from the level.
  if (FLitStale) return LitNow(i);
  return FLit[size_t(i - 1)];
}

void TLEDBAR::DrawLevel(bool force) {
  // Hidden, a level that may change in every cycle costs no walk over the LEDs: showing the
  // element paints it whole, from the level of then.
  if (!Shown()) {
    FLitStale = true;
    return;
  }
  // A stale cache no longer says what the screen shows, so every LED is redrawn.
  force = force || FLitStale;
  FLitStale = false;
  for (int32_t i = LEDAnzahl; i >= 1; --i) {
    const bool lit = LitNow(i);
    // Only LEDs whose state changed are marked for repaint, each by its own rectangle.
    if (!force && lit == FLit[size_t(i - 1)]) continue;
    FLit[size_t(i - 1)] = lit;
    const TRect r = LedRect(i);
    update(r.Left, r.Top, r.Width(), r.Height());
  }
}

void TLEDBAR::Paint(TCanvas& canvas) {
  TFP_Element::Paint(canvas);
  // A cache made stale while hidden is refreshed before painting from it.
  if (FLitStale)
    for (int32_t i = 1; i <= LEDAnzahl; ++i) FLit[size_t(i - 1)] = LitNow(i);
  FLitStale = false;
  canvas.Pen = {kLines, 1, psSolid};
  canvas.Brush.Style = bsSolid;
  for (int32_t i = 1; i <= LEDAnzahl; ++i) {
    canvas.Brush.Color = FLit[size_t(i - 1)] ? FColour[size_t(i - 1)] : clGray;
    DrawLEDShape(canvas, LedRect(i), Shape, nullptr, QString());
  }
}

void TLEDBAR::WriteToStream(TStream& stream, TWriter& writer) {
  TFP_Element::WriteToStream(stream, writer);
  for (size_t i : {1, 2, 3, 0}) WriteRawInt32(writer, int32_t(Colours[i]));
  for (int32_t limit : Limits) WriteRawInt16(writer, int16_t(limit));
  WriteRawUInt8(writer, Shape);
  WriteRawInt16(writer, int16_t(LEDAnzahl));
  WriteRawUInt8(writer, LEDModus);
  WriteRawUInt8(writer, LEDPeakHold);
  WriteRawInt16(writer, int16_t(LEDAttack));
  WriteRawInt16(writer, int16_t(LEDDecay));
  WriteRawUInt8(writer, LEDOrientation);
  WriteRawInt16(writer, 0);  // reserved
  WriteRawDouble(writer, Von);
  WriteRawDouble(writer, Bis);
  // The gap goes last, after the range.
  WriteRawInt16(writer, int16_t(Gap));
}

void TLEDBAR::ReadFromStream(TStream& stream, TReader& reader, uint8_t version) {
  TFP_Element::ReadFromStream(stream, reader, version);
  std::array<TColor, 4> colours;
  for (size_t i : {1, 2, 3, 0}) colours[i] = TColor(ReadRawInt32(reader));
  std::array<int32_t, 3> limits;
  for (int32_t& limit : limits) limit = ReadLimit(reader);
  uint8_t shape = ReadCode<uint8_t>(reader, 5);
  // The count is taken raw and clamped by SetLEDAnzahl.
  const int32_t count = ReadRawInt16(reader);
  const TModus modus = ReadCode<TModus>(reader, Punkt);
  const bool peakHold = ReadRawUInt8(reader) != 0;
  const int32_t attack = uint16_t(ReadRawInt16(reader));
  const int32_t decay = uint16_t(ReadRawInt16(reader));
  const TOrientation orientation = ReadCode<TOrientation>(reader, LBlinks);
  ReadRawInt16(reader);  // reserved
  const double von = ReadRawDouble(reader);
  const double bis = ReadRawDouble(reader);
  // Records before version 40 have no gap: shape 0 gets 2 and the others 0, and shape 2 is read as
  // shape 1.
  int32_t gap = shape == 0 ? 2 : 0;
  if (version >= 40)
    gap = std::clamp<int32_t>(ReadRawInt16(reader), 0, 50);
  else if (shape == 2)
    shape = 1;
  Colours = colours;
  Limits = limits;
  Shape = shape;
  LEDModus = modus;
  LEDOrientation = orientation;
  Von = von;
  Bis = bis;
  Gap = gap;
  // Colours and limits are stored before SetLEDAnzahl, which colours the LEDs from them; SetWert
  // places the value on the new count and DrawLevel redraws every LED.
  SetLEDPeakHold(peakHold);
  SetLEDAttack(attack);
  SetLEDDecay(decay);
  SetLEDAnzahl(count);
  SetWert(Wert);
  DrawLevel(true);
}

int32_t TLEDBAR::EditProperties() {
  TElementDialog dlg(*this, 18020);
  TPropScrollbox& p = dlg.Props();
  TBarRows r = RowsOf(*this);
  AddLeadingRows(p, r);
  bool peak = LEDPeakHold;
  p.AddCheckProp(QStringLiteral("Peak hold"), peak);
  p.AddCaptionProp(QStringLiteral("LEDs"));
  // Values that only this dialog edits are copied into locals its rows edit, then stored after the
  // run.
  int32_t count = LEDAnzahl, gap = Gap, shape = Shape;
  p.AddSpinProp(Translate(QStringLiteral("Anzahl")) + QStringLiteral(" [LEDs]"), count, 64, 50,
                3);
  p.AddSpinProp(Translate(QStringLiteral("Abstand")), gap, 64, 50, 0);
  const QString triangle = Translate(QStringLiteral("Dreieck")) + u' ';
  p.AddComboProp(Translate(QStringLiteral("Form")), shape, 120,
                 {Translate(QStringLiteral("Kreis")), Translate(QStringLiteral("Rechteck")),
                  triangle + Translate(QStringLiteral("Auf")),
                  triangle + Translate(QStringLiteral("Ab")),
                  triangle + Translate(QStringLiteral("Links")),
                  triangle + Translate(QStringLiteral("Rechts"))});
  AddColourRows(p, r);
  dlg.AddOptions();
  const int32_t result = dlg.Run();
  TakeRows(*this, r);
  // The shape index is clamped to the six shapes the combo offers.
  Shape = uint8_t(std::clamp(shape, 0, 5));
  const int32_t orientation = std::clamp(r.Orientation, 0, 3);
  if (IsVertical(orientation) != Vertical()) resize(height(), width());
  LEDOrientation = TOrientation(orientation);
  LEDPeakHold = peak;
  // The count is set after TakeRows, so the LEDs are recoloured with the edited colours and
  // limits.
  SetLEDAnzahl(count);
  Gap = gap;
  ApplyRange(r.From, r.To);
  SetWert(Wert);
  DrawLevel(true);
  update();
  return result;
}

void RegisterBarClasses() {
  RegisterElementClass<TLeuchtbalken>(QStringLiteral("TLeuchtbalken"));
  RegisterElementClass<TLEDBAR>(QStringLiteral("TLEDBAR"));
}
