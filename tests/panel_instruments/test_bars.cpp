/*
 * Tests the two bar instruments, the LED bar TLEDBAR and the continuous TLeuchtbalken, through
 * their shared base TBarElement. The tests cover how a value becomes a percentage and a target
 * position, the LED count and colour bands, attack and decay steps, peak hold, partial repaints,
 * geometry, painting and stream records. Values go in with SetWert. GetTarget is where the bar is
 * heading and GetDrawn is where it is drawn. A rise with attack 0, or a fall with decay 0, is
 * drawn at once. Otherwise time moves only through TManualClock, and ServiceTimers takes a step
 * once the interval has passed.
 */
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <limits>

#include "instrument_fixtures.h"
#include "panel_instruments/bars.h"
#include "platform/clock.h"
#include "tests/support/paint_events.h"

namespace {

TEST(Bars, PercentageOfTheRange) {
  auto bar = NewInstrument<TLEDBAR>("TLEDBAR");
  const struct {
    Extended value;
    int percent;
  } cases[] = {{42.5L, 42}, {43.5L, 44}, {-5, 0}, {250, 100}, {100, 100},
               {std::numeric_limits<Extended>::quiet_NaN(), 0}};
  for (const auto& c : cases) {
    bar->SetWert(c.value);
    EXPECT_EQ(bar->LEDProzent, c.percent) << double(c.value);
  }
  // A range of no width (only from a hand-made record): no division, the bar shows empty.
  auto light = NewInstrument<TLeuchtbalken>("TLeuchtbalken");
  for (TBarElement* b : {static_cast<TBarElement*>(bar.get()),
                         static_cast<TBarElement*>(light.get())}) {
    b->SetLEDAttack(0);
    b->SetLEDDecay(0);
    // This first value lights part of the bar, so the 0 after the range collapses is a real change
    // and not the starting state.
    b->SetWert(70);
    b->Von = 5;
    b->Bis = 5;
    b->SetWert(70);
    EXPECT_EQ(b->LEDProzent, 0);
  }
  // Index 11 is one past LED 10, the LED at the base.
  EXPECT_EQ(bar->GetDrawn(), 11) << "no LED lit";
  EXPECT_EQ(light->GetDrawn(), light->Position(0));
}

TEST(Bars, LedCountColoursAndLitLeds) {
  auto bar = NewInstrument<TLEDBAR>("TLEDBAR");
  bar->SetLEDAnzahl(2);
  // The LED count clamps to between 3 and 50.
  EXPECT_EQ(bar->LEDAnzahl, 3);
  bar->SetLEDAnzahl(80);
  EXPECT_EQ(bar->LEDAnzahl, 50);
  bar->SetLEDAnzahl(10);
  // Entry 0 is unused. LEDs 1 to 10 start with the one farthest from the base, and the colour
  // bands cover 2, 2, 2 and 4 LEDs.
  const TColor expected[11] = {0,        0x0000FF, 0x0000FF, 0x0080FF, 0x0080FF, 0x00FFFF,
                               0x00FFFF, 0x00FF80, 0x00FF80, 0x00FF80, 0x00FF80};
  for (int i = 1; i <= 10; ++i) EXPECT_EQ(bar->LedColour(i), expected[i]) << i;

  bar->SetLEDDecay(0);
  bar->SetWert(55);  // target trunc(0.45 x 10) + 1 = 5
  EXPECT_EQ(bar->GetTarget(), 5);
  // The lit LEDs run from the target down to the base: 5 through 10.
  for (int i = 1; i <= 10; ++i) EXPECT_EQ(bar->Lit(i), i >= 5) << i;
}

TEST(Bars, DecayStepsATenthOfTheDistancePerTickOnTheClock) {
  TManualClock clock;
  TManualClockGuard guard(clock);
  auto light = NewInstrument<TLeuchtbalken>("TLeuchtbalken");
  light->SetBounds(0, 0, 16, 161);  // no frame: positions 1 (100 %) .. 160 (0 %)
  light->SetLEDDecay(50);
  light->SetWert(100);
  EXPECT_EQ(light->GetDrawn(), 1) << "a rise is drawn at once with attack 0";
  light->SetWert(0);
  EXPECT_EQ(light->GetTarget(), 160);
  EXPECT_EQ(light->GetDrawn(), 1);
  // 49 ms is one short of the 50 ms decay interval.
  clock.Advance(49);
  light->ServiceTimers();
  EXPECT_EQ(light->GetDrawn(), 1) << "the interval has not ended";
  // 159 / 10 = 15, 144 / 10 = 14, 130 / 10 = 13, 117 / 10 = 11, 106 / 10 = 10 ...
  for (int expected : {16, 30, 43, 54, 64}) {
    clock.Advance(50);
    light->ServiceTimers();
    EXPECT_EQ(light->GetDrawn(), expected);
  }
  // Enough further ticks for the shrinking steps to reach the target.
  for (int k = 0; k < 100; ++k) {
    clock.Advance(50);
    light->ServiceTimers();
  }
  EXPECT_EQ(light->GetDrawn(), 160) << "at least one pixel per tick: it arrives";

  // Attack 20 ms on the LED bar: one LED per tick near the end.
  auto bar = NewInstrument<TLEDBAR>("TLEDBAR");
  bar->SetLEDDecay(0);
  // With attack 20, a rise waits for the clock instead of being drawn at once.
  bar->SetLEDAttack(20);
  bar->SetWert(0);
  EXPECT_EQ(bar->GetDrawn(), 11);
  bar->SetWert(100);
  EXPECT_EQ(bar->GetDrawn(), 11);
  clock.Advance(20);
  bar->ServiceTimers();
  // A single 20 ms tick moves the bar from 11 to 10, so only LED 10 is lit.
  EXPECT_EQ(bar->GetDrawn(), 10);
  EXPECT_TRUE(bar->Lit(10));
  EXPECT_FALSE(bar->Lit(9));
}

TEST(Bars, PeakHoldShowsTheTopOfTheLatestRiseInBarModeOnly) {
  auto bar = NewInstrument<TLEDBAR>("TLEDBAR");
  bar->SetLEDDecay(0);
  bar->SetWert(0);
  bar->SetWert(80);  // index 3
  bar->SetWert(20);  // index 9
  // The peak stays at index 3, the top of the rise, while the bar falls to 9; LEDs 4 to 8 between
  // them stay dark.
  EXPECT_EQ(bar->Peak, 3);
  EXPECT_TRUE(bar->Lit(3));
  EXPECT_FALSE(bar->Lit(4));
  EXPECT_TRUE(bar->Lit(9));
  // In dot mode only the LED at the bar's index, 9, is lit.
  bar->SetLEDModus(Punkt);
  EXPECT_FALSE(bar->Lit(3)) << "dot mode never shows the peak";
  EXPECT_TRUE(bar->Lit(9));
  EXPECT_FALSE(bar->Lit(10));
  bar->SetLEDModus(Balken);
  // Back in bar mode, turning peak hold off hides the peak.
  bar->SetLEDPeakHold(false);
  EXPECT_FALSE(bar->Lit(3));
}

TEST(Bars, OnlyChangedLedsRepaint) {
  auto bar = NewInstrument<TLEDBAR>("TLEDBAR");
  bar->SetLEDDecay(0);
  bar->SetLEDPeakHold(false);
  bar->SetWert(50);  // LEDs 6..10
  bar->show();
  QCoreApplication::processEvents();
  // Paint rectangles are counted only from here, after the first full paint.
  TPaintEvents paints(*bar);
  // Going from 50 to 60 moves the target from LED 6 to LED 5: trunc(0.5 x 10) + 1 = 6 and
  // trunc(0.4 x 10) + 1 = 5. So only that one rectangle needs repainting.
  bar->SetWert(60);  // LED 5 lights
  QCoreApplication::processEvents();
  ASSERT_EQ(paints.Rects.size(), 1);
  const TRect r = bar->LedRect(5);
  EXPECT_EQ(paints.Rects[0], QRect(r.Left, r.Top, r.Width(), r.Height()));
}

TEST(Bars, GeometryAndPaint) {
  auto bar = NewInstrument<TLEDBAR>("TLEDBAR");
  bar->SetBisteTransparent(false);
  // 16 x 160, no frame, 10 LEDs, gap 2: s = (160 - 18) / 10 = 14, spare 2, first at 1.
  const TRect top = bar->LedRect(1);
  EXPECT_EQ(top.Top, 1);
  EXPECT_EQ(top.Bottom, 15);
  EXPECT_EQ(top.Left, 1) << "a round LED is s x s, centred across";
  EXPECT_EQ(top.Right, 15);
  EXPECT_EQ(bar->LedRect(10).Top, 1 + 9 * 16);
  bar->LEDOrientation = LBunten;
  EXPECT_EQ(bar->LedRect(10).Top, 1) << "the base is at the top when it grows down";
  bar->LEDOrientation = LBoben;
  bar->SetLEDDecay(0);
  bar->SetWert(15);  // index trunc(8.5) + 1 = 9: LEDs 9 and 10
  const QImage img = Shot(*bar);
  // The middle of LED 10 shows its band colour, while LED 8 is unlit.
  EXPECT_EQ(At(img, 8, 1 + 9 * 16 + 7), Of(0x00FF80));
  EXPECT_EQ(At(img, 8, 1 + 7 * 16 + 7), Of(0x808080));

  auto light = NewInstrument<TLeuchtbalken>("TLeuchtbalken");
  light->SetBisteTransparent(false);
  light->SetBounds(0, 0, 16, 100);
  light->show();
  EXPECT_EQ(light->height(), 101) << "4 x 25 + 1";
  light->SetLEDDecay(0);
  light->SetWert(50);  // position 1 + 99 x 50 / 100 = 50
  const QImage bright = Shot(*light);
  EXPECT_EQ(At(bright, 8, 90), Of(0x00FF80)) << "colour 1 near the base";
  EXPECT_EQ(At(bright, 8, 55), Of(0x00FFFF)) << "colour 2 above 40 % (position 60)";
  EXPECT_EQ(At(bright, 8, 20), Of(0x808080)) << "unlit above the level";
  EXPECT_EQ(At(bright, 8, 41), Of(0xC0C0C0)) << "cell line at 1 + 4 x 10";
}

TEST(BarRecords, OldLedBarAndRoundTrips) {
  auto bar = NewInstrument<TLEDBAR>("TLEDBAR");
  // A version-3 record built by hand: the base record, four colours, three limits, the LED
  // settings and the range as two doubles.
  QByteArray v3 = BaseRecordV3();
  for (TColor c : {0x000002u, 0x000003u, 0x000004u, 0x000001u}) v3 += Raw<int32_t>(int32_t(c));
  v3 += Raw<int16_t>(30) + Raw<int16_t>(50) + Raw<int16_t>(70);
  v3 += Raw<uint8_t>(2) + Raw<int16_t>(8) + Raw<uint8_t>(1) + Raw<uint8_t>(0) +
        Raw<int16_t>(0) + Raw<int16_t>(0) + Raw<uint8_t>(2) + Raw<int16_t>(0x7777) +
        Raw<double>(-10) + Raw<double>(10);
  ReadRecord(*bar, v3, 3);
  EXPECT_EQ(bar->Shape, 1) << "a triangle of an old record becomes a rectangle";
  EXPECT_EQ(bar->Gap, 0);
  EXPECT_EQ(bar->LEDAnzahl, 8);
  EXPECT_EQ(bar->LEDModus, Punkt);
  EXPECT_FALSE(bar->LEDPeakHold);
  EXPECT_EQ(bar->LEDOrientation, LBrechts);
  // The stored colours come back rotated: the last one stored becomes Colours[0], and the third
  // one Colours[3].
  EXPECT_EQ(bar->Colours[0], 0x000001u);
  EXPECT_EQ(bar->Colours[3], 0x000004u);
  EXPECT_EQ(bar->Von, -10.0);

  auto copy = NewInstrument<TLEDBAR>("TLEDBAR");
  // Written out as version 40 and read back, the gap and the limits survive.
  RoundTrip(*bar, *copy);
  EXPECT_EQ(copy->Gap, 0);
  EXPECT_EQ(copy->Limits[1], 50);

  auto light = NewInstrument<TLeuchtbalken>("TLeuchtbalken");
  // The light bar's attack and its collapsed range go through the record, and reading that range
  // still gives 0 %.
  light->SetLEDAttack(7);
  light->Von = 5;
  light->Bis = 5;  // as a hand-made record may carry it
  auto lightCopy = NewInstrument<TLeuchtbalken>("TLeuchtbalken");
  RoundTrip(*light, *lightCopy);
  EXPECT_EQ(lightCopy->LEDAttack, 7);
  EXPECT_EQ(lightCopy->LEDProzent, 0);
}

}  // namespace
