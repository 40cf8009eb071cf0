/*
 * Tests the analogue meter TMeter and its movement tmesswerk. It covers the default size kept at
 * the dial ratio, the needle target angle derived from value, range and characteristic, where the
 * needle is painted, colour styles and major ticks, damped needle motion driven by a manual clock,
 * version 2 and 3 records, round trips, and the property dialog. Angles run from 1.25 pi at the
 * left end of the scale through pi in the middle to 0.75 pi at the right end, so a full scale
 * spans pi / 2. Helpers build raw record fields and find the drawn needle tip in a shot.
 */
#include <QLineEdit>
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "panel_instruments/meter.h"
#include "platform/clock.h"
#include "tests/core/property_dialog_modal.h"
#include "instrument_fixtures.h"

namespace {

constexpr double kPi = 3.14159265358979323846;

std::unique_ptr<TMeter> NewMeter() { return NewInstrument<TMeter>("TMeter"); }

// The fields every record version holds, after the base record.
QByteArray MeterFieldsV2(double links, double rechts, const QByteArray& unit,
                         const QByteArray& caption, int16_t damping, int16_t divisions,
                         int16_t start, int16_t step, uint8_t style, int16_t width) {
  // Field order: left and right end as doubles, the unit as a short string of up to 255 characters
  // and the caption of up to 20, then damping, divisions, major start, major step, colour style
  // and width.
  return Raw(links) + Raw(rechts) + Short(unit, 255) + Short(caption, 20) + Raw(damping) +
         Raw(divisions) + Raw(start) + Raw(step) + Raw(style) + Raw(width);
}

// What version 3 adds: four colours, then height, layout, characteristic and scale kind as
// typed integers.
QByteArray MeterFieldsV3(std::array<int32_t, 4> colours, std::array<int32_t, 4> typed) {
  // The colours are raw 32-bit values, but the four trailing integers go through TWriter, so they
  // carry its typed encoding and must be read back with a reader.
  QByteArray b;
  for (int32_t c : colours) b += Raw(c);
  TMemoryStream out;
  TWriter writer(out);
  for (int32_t v : typed) writer.WriteInteger(v);
  return b + out.Data();
}

// The needle pixel farthest from the pivot: the needle's drawn end.
QPoint NeedleEnd(const QImage& image, QPoint pivot) {
  // Any pixel with red above 200 and green and blue below 60 counts as needle; on equal distance
  // the first pixel scanned is kept.
  QPoint best(-1, -1);
  double far = -1;
  for (int y = 0; y < image.height(); ++y)
    for (int x = 0; x < image.width(); ++x) {
      const Rgb c = At(image, x, y);
      if (!(c.R > 200 && c.G < 60 && c.B < 60)) continue;
      const double d = std::hypot(x - pivot.x(), y - pivot.y());
      if (d > far) far = d, best = QPoint(x, y);
    }
  return best;
}

TEST(Meter, DefaultsAsPlacedFromThePanelMenu) {
  auto m = NewMeter();
  // 160 wide; the dial inside the frame keeps its ratio: 156 / (5/3) = 93.6 gives 94.
  EXPECT_EQ(m->width(), 160);
  EXPECT_EQ(m->height(), 98);
  EXPECT_EQ(m->MEinheit, "mA");
  EXPECT_EQ(m->MLinks, 0.0);
  EXPECT_EQ(m->MRechts, 100.0);
  EXPECT_EQ(m->MTraegheit, 20);
  EXPECT_EQ(m->FrameWidth(), 2);
  EXPECT_EQ(m->Movement->geometry(), QRect(2, 2, 156, 94));
  EXPECT_EQ(double(m->AspectRatio()), 5.0 / 3.0);
  // Layouts 1 and 3 report ratio -1 and layouts 4 and 7 report 1, compared exactly after each
  // SetLayout.
  for (auto [layout, ratio] : {std::pair{1, -1.0}, {3, -1.0}, {4, 1.0}, {7, 1.0}}) {
    m->SetLayout(layout);
    EXPECT_EQ(double(m->AspectRatio()), ratio) << layout;
  }
}

// Linear: angle = 1.25 pi - fraction x pi / 2, so 50 of 0..100 gives pi; values beyond an end are
// clamped, and GetMWert returns the clamped value. Characteristic 1 uses the fraction log10(1 + 9
// x v / 100), and characteristic 2 counts log10(9 x (100 - v) / 100 + 1) back from the right end.
TEST(Meter, NeedleAngleFollowsTheCharacteristic) {
  auto m = NewMeter();
  struct Case {
    double links, rechts;
    int characteristic;
    double value, angle, shown;
  } cases[] = {
      {0, 100, 0, 50, kPi, 50},
      {0, 100, 0, 150, 0.75 * kPi, 100},
      {0, 100, 0, -5, 1.25 * kPi, 0},
      {0, 100, 1, 10, 1.25 * kPi - std::log10(1.9) * kPi / 2, 10},
      {0, 100, 2, 10, 0.75 * kPi + std::log10(90 * 9.0 / 100 + 1) * kPi / 2, 10},
      // A falling range is always linear, from the right end.
      {100, 0, 1, 25, 0.75 * kPi + 0.25 * kPi / 2, 25},
      {100, 0, 0, 200, 1.25 * kPi, 100},
      // Not a number shows the left end; infinities are held at the ends.
      {0, 100, 0, std::numeric_limits<double>::quiet_NaN(), 1.25 * kPi, 0},
      {0, 100, 1, std::numeric_limits<double>::infinity(), 0.75 * kPi, 100},
      {0, 100, 2, -std::numeric_limits<double>::infinity(), 1.25 * kPi, 0},
  };
  // In the falling range 100..0, the value 25 lies a quarter of the way from the right end, giving
  // 0.75 pi + 0.25 x pi / 2, and 200 clamps to the left end 100 at 1.25 pi.
  for (const Case& c : cases) {
    m->SetRange(c.links, c.rechts);
    m->SetCharacteristic(c.characteristic);
    m->SetMWert(c.value);
    EXPECT_NEAR(m->Movement->TargetAngle, c.angle, 1e-12) << c.value;
    EXPECT_EQ(m->GetMWert(), c.shown) << c.value;
  }
  // An empty range stores the value and moves nothing.
  m->SetRange(0, 100);
  m->SetCharacteristic(0);
  m->SetMWert(50);
  // Both ends are written directly because the setters refuse an empty range; the needle then
  // keeps the angle of the previous value 50.
  m->MRechts = m->MLinks = 7;
  m->SetMWert(80);
  EXPECT_EQ(m->GetMWert(), 80);
  EXPECT_NEAR(m->Movement->TargetAngle, kPi, 1e-12);
}

TEST(Meter, RangeWritesIgnoreAnEmptyRangeButTakeAReversedOne) {
  auto m = NewMeter();
  m->SetMLinks(100);  // would equal the right end
  EXPECT_EQ(m->MLinks, 0.0);
  m->SetRange(100, 0);
  EXPECT_EQ(m->MLinks, 100.0);
  EXPECT_EQ(m->MRechts, 0.0);
  // Labels 1 and 2 are the end labels, and they follow the reversed order.
  EXPECT_EQ(m->Movement->Labels[1].Text, "100");
  EXPECT_EQ(m->Movement->Labels[2].Text, "0");
}

// The needle's drawn end in layout 0 from the dial geometry: pivot (W div 2, H + H div 2),
// tip at radius H + H/5.6; the element's frame of 2 pixels shifts the movement.
TEST(MeterPaint, NeedleEndsWhereTheDialGeometryPutsIt) {
  // Damping 0 puts the needle at its target at once, so each shot shows the final position. The
  // pivot is (80, 143) and the tip radius is 94 + 94 / 5.6, about 110.8, so at angle pi the tip is
  // at (80, 143 - 110) = (80, 33).
  auto m = NewMeter();
  m->SetMTraegheit(0);
  const int W = 156, H = 94, frame = 2;
  const QPoint pivot(frame + W / 2, frame + H + H / 2);
  const double a = H + H / 5.6;
  struct Case {
    int characteristic;
    double value, angle;
  } cases[] = {
      {0, 0, 1.25 * kPi},
      {0, 50, kPi},
      {0, 80, 1.25 * kPi - 0.8 * kPi / 2},
      {1, 10, 1.25 * kPi - std::log10(1.9) * kPi / 2},
      {1, 50, 1.25 * kPi - std::log10(5.5) * kPi / 2},
      {2, 30, 0.75 * kPi + std::log10(7.3) * kPi / 2},
  };
  for (const Case& c : cases) {
    m->SetCharacteristic(c.characteristic);
    m->SetMWert(c.value);
    const QPoint tip(pivot.x() + int(a * std::sin(c.angle)), pivot.y() + int(a * std::cos(c.angle)));
    const QPoint end = NeedleEnd(Shot(*m), pivot);
    // The line stops one pixel short of its end point; the second copy lies one to the right.
    EXPECT_LE(std::hypot(end.x() - tip.x(), end.y() - tip.y()), 2.0)
        << c.value << ": end " << end.x() << "," << end.y() << " tip " << tip.x() << ","
        << tip.y();
  }
}

TEST(MeterPaint, ColourStylesAndMajorTicks) {
  auto m = NewMeter();
  m->SetFarbStil(TFarbStil::schwarz);
  EXPECT_EQ(m->Movement->Background, 0x000000u);
  EXPECT_EQ(m->Movement->ScaleColour, 0xFFFFFFu);
  EXPECT_EQ(m->Movement->NeedleColour, 0x808000u);
  m->SetFarbStil(TFarbStil::gelb);
  EXPECT_EQ(m->Movement->Background, clInfoBk);
  EXPECT_EQ(m->Movement->ScaleColour, 0x808000u);
  m->SetHintergrundFarbe(0x00FF00);
  EXPECT_EQ(At(Shot(*m), 6, 6), (Rgb{0, 255, 0}));  // the gradient starts at the left edge
  std::vector<int> major;
  // With the default start and step, ticks 1, 6, 11, 16 and 21 are major, every fifth tick
  // counting from 1; a start of 0 takes tick 1 out of that set.
  for (int k = 1; k <= 21; ++k)
    if (m->Movement->IsMajorTick(k)) major.push_back(k);
  EXPECT_EQ(major, (std::vector<int>{1, 6, 11, 16, 21}));
  m->SetMGrossStart(0);
  EXPECT_FALSE(m->Movement->IsMajorTick(1));
}

TEST(MeterDamping, ManualClockMovesTheNeedleByTheDampingSteps) {
  // Time moves only through clock.Advance, so each ServiceTimer call below sees exactly the 50 ms
  // added before it.
  TManualClock clock;
  TManualClockGuard guard(clock);
  auto m = NewMeter();
  tmesswerk& mv = *m->Movement;
  // Damping 20, a jump across the whole arc: far away, a tick moves 5/120 of the distance.
  m->SetMWert(100);
  mv.ServiceTimer();
  EXPECT_EQ(mv.CurrentAngle, 1.25 * kPi) << "nothing before 50 ms";
  clock.Advance(50);
  mv.ServiceTimer();
  const double first = 1.25 * kPi - 5 * (kPi / 2) / 120;
  EXPECT_NEAR(mv.CurrentAngle, first, 1e-12);
  clock.Advance(50);
  mv.ServiceTimer();
  // The second step takes 5/120 of the distance still left to 0.75 pi, not of the whole arc.
  EXPECT_NEAR(mv.CurrentAngle, first + 5 * (0.75 * kPi - first) / 120, 1e-12);
  // LastTip equals the tip at the current angle, so the needle is drawn wherever each step leaves
  // it.
  EXPECT_EQ(mv.LastTip(), mv.NeedleTip(mv.CurrentAngle));

  // Damping 1 towards the middle: 5/6 of the way, then 5/3 of the rest (past the target), then
  // back again.
  m->SetMTraegheit(1);
  // Putting the needle back at the left end gives the damping-1 sequence a known start.
  mv.CurrentAngle = 1.25 * kPi;
  m->SetMWert(50);
  // 5/6 of -pi/4 leaves pi + pi/24; 5/3 of the remaining -pi/24 overshoots to pi - pi/36; 5/3 of
  // the remaining pi/36 gives pi + pi/54.
  const double expected[] = {kPi + kPi / 24, kPi - kPi / 36, kPi + kPi / 54};
  for (double e : expected) {
    clock.Advance(50);
    mv.ServiceTimer();
    EXPECT_NEAR(mv.CurrentAngle, e, 1e-12);
  }
}

TEST(MeterDamping, ZeroOrNegativeDampingNeverDivides) {
  TManualClock clock;
  TManualClockGuard guard(clock);
  auto m = NewMeter();
  m->SetMTraegheit(0);
  m->SetMWert(50);
  EXPECT_EQ(m->Movement->LastTip(), m->Movement->NeedleTip(kPi)) << "drawn at once";
  const double before = m->Movement->CurrentAngle;
  clock.Advance(50);
  m->Movement->ServiceTimer();
  EXPECT_EQ(m->Movement->CurrentAngle, before);
  m->SetMTraegheit(-7);  // only a hand-made record holds this
  // Negative damping is stored as 0, and values above 100 are stored as 100.
  EXPECT_EQ(m->MTraegheit, 0);
  m->SetMTraegheit(250);
  EXPECT_EQ(m->MTraegheit, 100);
  // 2000 ticks at the slowest damping must stay finite and end within 1e-3 of the target pi.
  for (int i = 0; i < 2000; ++i) {
    clock.Advance(50);
    m->Movement->ServiceTimer();
  }
  EXPECT_TRUE(std::isfinite(m->Movement->CurrentAngle));
  EXPECT_NEAR(m->Movement->CurrentAngle, kPi, 1e-3);
}

// Version 2 has no height field, so the height follows the width through the fixed 5 : 3 ratio of
// the dial inside a 2-pixel frame.
TEST(MeterRecord, Version2TakesWidthAndHeightFromTheRatio) {
  auto m = NewMeter();
  ReadRecord(*m,
             BaseRecordV2() + MeterFieldsV2(-10, 10, "V", "Spannung", 5, 10, 2, 4, uint8_t(TFarbStil::gelb), 200),
             2);
  EXPECT_EQ(m->MLinks, -10.0);
  EXPECT_EQ(m->MRechts, 10.0);
  EXPECT_EQ(m->MEinheit, "V");
  EXPECT_EQ(m->Caption, "Spannung");
  EXPECT_EQ(m->MTraegheit, 5);
  EXPECT_EQ(m->MSkalenteile, 10);
  EXPECT_EQ(m->MGrossStart, 2);
  EXPECT_EQ(m->MGrossSchritt, 4);
  EXPECT_EQ(m->FarbStil, TFarbStil::gelb);
  EXPECT_EQ(m->Movement->ScaleColour, 0x808000u);
  EXPECT_EQ(m->width(), 200);
  EXPECT_EQ(m->height(), 118 + 4);  // (200 - 4) / (5/3) = 117.6
}

// The typed values 150, 2, 1 and 3 are read as height, layout, characteristic and scale kind.
TEST(MeterRecord, Version3AddsColoursLayoutAndScale) {
  auto m = NewMeter();
  ReadRecord(*m,
             BaseRecordV3() + MeterFieldsV2(100, 0, "%", "", 0, 0, 1, 5, uint8_t(TFarbStil::weiss), 90) +
                 MeterFieldsV3({0x111111, 0x222222, 0x333333, 0x444444}, {150, 2, 1, 3}),
             3);
  EXPECT_EQ(m->MLinks, 100.0) << "a falling range is read whole";
  EXPECT_EQ(m->MRechts, 0.0);
  EXPECT_EQ(m->MSkalenteile, 1) << "no division by a count of 0";
  EXPECT_EQ(m->Movement->ScaleColour, 0x111111u);
  EXPECT_EQ(m->Movement->NeedleColour, 0x222222u);
  EXPECT_EQ(m->Movement->MirrorColour, 0x333333u);
  EXPECT_EQ(m->Movement->Background, 0x444444u);
  EXPECT_EQ(m->Movement->Layout, 2);
  EXPECT_EQ(m->Characteristic, 1);
  EXPECT_EQ(m->Movement->ScaleKind, 3);
  EXPECT_EQ(m->size(), QSize(90, 150)) << "no fixed ratio: the stored height";

  auto bad = NewMeter();
  // This record stores layout 9 in the typed fields, and reading it must throw EReadError.
  const QByteArray damaged = BaseRecordV3() + MeterFieldsV2(0, 1, "", "", 0, 1, 1, 1, 0, 90) +
                             MeterFieldsV3({0, 0, 0, 0}, {90, 9, 0, 0});
  TMemoryStream in(damaged);
  TReader reader(in);
  EXPECT_THROW(bad->ReadFromStream(in, reader, 3), EReadError);
}

// The caption is cut to 20 characters, the capacity of its short-string field in the record, and
// layout 5 keeps the stored 120 x 120.
TEST(MeterRecord, RoundTripCutsTheCaptionToTwenty) {
  auto m = NewMeter();
  m->SetRange(-5, 5);
  m->SetMEinheit("kPa");
  m->SetCaption("A caption of 25 letters.");
  m->SetMTraegheit(3);
  m->SetMSkalenteile(40);
  m->SetLayout(5);
  m->SetCharacteristic(2);
  m->Movement->MirrorColour = 0x123456;
  m->SetBounds(0, 0, 120, 120);
  auto n = NewMeter();
  RoundTrip(*m, *n);
  EXPECT_EQ(n->Caption, "A caption of 25 lett");
  EXPECT_EQ(n->MEinheit, "kPa");
  EXPECT_EQ(n->MLinks, -5.0);
  EXPECT_EQ(n->Movement->Layout, 5);
  EXPECT_EQ(n->Characteristic, 2);
  EXPECT_EQ(n->Movement->MirrorColour, 0x123456u);
  EXPECT_EQ(n->size(), QSize(120, 120));
}

TEST(MeterDialog, ConfirmedRowsApplyAndSettleTheSize) {
  auto m = NewMeter();
  auto shown = WhenModal<TDefault_Dlg>([](TDefault_Dlg* d) {
    for (const auto& prop : d->Props->Props) {
      // Every range row gets min 100 and max 0, so OK must store a reversed range.
      if (auto* range = dynamic_cast<TRangeProp*>(prop.get())) {
        range->Ed()->MinEdit->setText("100");
        range->Ed()->MaxEdit->setText("0");
      }
    }
    d->OKBtnClick();
  });
  EXPECT_EQ(m->EditProperties(), 1);
  EXPECT_TRUE(*shown);
  EXPECT_EQ(Default_Dlg->HelpContext, 18055);
  EXPECT_EQ(m->MLinks, 100.0);
  EXPECT_EQ(m->MRechts, 0.0);
  // A size that keeps the ratio stays; one that does not settles to it.
  EXPECT_EQ(m->width(), 160);
  EXPECT_EQ(m->height(), 98);
  // 160 x 96 leaves an inner 156 x 92, which does not match 5 : 3, so the next OK works out the
  // size again.
  m->resize(160, 96);
  auto again = WhenModal<TDefault_Dlg>([](TDefault_Dlg* d) { d->OKBtnClick(); });
  EXPECT_EQ(m->EditProperties(), 1);
  EXPECT_EQ(m->height(), 96);
  EXPECT_EQ(m->width(), 153 + 4);  // wider than 92 x 5/3 = 153.3: the width follows
}

}  // namespace
