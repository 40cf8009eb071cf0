// Display elements whose picture lives in a child widget (digit, needle movement, digit cells,
// lamp painter, LED label), the numeric display and the bars skip their repaint while the panel
// is hidden: showing the panel must then show the values set meanwhile, the same picture as an
// element that was on screen when they were set.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QPixmap>
#include <QScreen>
#include <QTest>
#include <algorithm>
#include <cstdlib>
#include <functional>

#include "instrument_fixtures.h"
#include "panel/led_painter.h"
#include "panel_instruments/bars.h"
#include "panel_instruments/counter_display.h"
#include "panel_instruments/leds.h"
#include "panel_instruments/meter.h"
#include "panel_instruments/numeric_displays.h"
#include "panel_instruments/seven_segment.h"
#include "platform/clock.h"
#include "tests/support/paint_events.h"

namespace {

struct Case {
  const char* ClassName;
  std::function<void(TFP_Element&)> Prepare;  // settings made before any value
  std::function<void(TFP_Element&, int step)> Set;
  std::function<QWidget*(TFP_Element&)> Child;
  int Grain = 0;  // the lamp's plastic has a random grain of a few levels per channel
};

const Case kCases[] = {
    {"T7Segment", [](TFP_Element&) {},
     [](TFP_Element& e, int step) {
       static_cast<T7Segment&>(e).ShowSegments(step == 0 ? 0b1111111 : 0b0000110);
     },
     [](TFP_Element& e) -> QWidget* { return static_cast<T7Segment&>(e).Display; }},
    {"TMeter", [](TFP_Element& e) { static_cast<TMeter&>(e).SetMTraegheit(0); },
     [](TFP_Element& e, int step) { static_cast<TMeter&>(e).SetMWert(step == 0 ? 20 : 70); },
     [](TFP_Element& e) -> QWidget* { return static_cast<TMeter&>(e).Movement; }},
    {"TCounter", [](TFP_Element&) {},
     [](TFP_Element& e, int step) {
       static_cast<TCounter&>(e).SetCZaehlerstand(step == 0 ? 1299 : 1234);
     },
     [](TFP_Element& e) -> QWidget* { return static_cast<TCounter&>(e).Ziffern; }},
    {"TPLampe", [](TFP_Element&) {},
     [](TFP_Element& e, int step) {
       static_cast<TPLampe&>(e).SetIstSpannung(step == 0 ? 9.0L : 2.0L);
     },
     [](TFP_Element& e) -> QWidget* { return static_cast<TPLampe&>(e).Painter; }, 4},
    {"TLEDDisplay", [](TFP_Element&) {},
     [](TFP_Element& e, int step) {
       auto& d = static_cast<TLEDDisplay&>(e);
       d.SetLEDPegel(step == 0 ? 0 : 5, 0, step == 0 ? 5 : 0);
       d.TakeNDWert(step == 0 ? 1.5L : -3.25L);
       d.SetNDEingeschaltet(step == 0);
     },
     [](TFP_Element& e) -> QWidget* { return static_cast<TLEDDisplay&>(e).LEDLabel; }},
    {"TNumDisplay", [](TFP_Element&) {},
     [](TFP_Element& e, int step) {
       static_cast<TNumDisplay&>(e).TakeNDWert(step == 0 ? 2.5L : -17.125L);
     },
     [](TFP_Element& e) -> QWidget* { return &e; }},
    // The bars draw themselves; no decay, so that a level shows without display ticks.
    {"TLEDBAR", [](TFP_Element& e) { static_cast<TBarElement&>(e).SetLEDDecay(0); },
     [](TFP_Element& e, int step) { static_cast<TBarElement&>(e).SetWert(step == 0 ? 80 : 30); },
     [](TFP_Element& e) -> QWidget* { return &e; }},
    {"TLeuchtbalken", [](TFP_Element& e) { static_cast<TBarElement&>(e).SetLEDDecay(0); },
     [](TFP_Element& e, int step) { static_cast<TBarElement&>(e).SetWert(step == 0 ? 80 : 30); },
     [](TFP_Element& e) -> QWidget* { return &e; }},
};

// What the window shows of the element now: its last painted pixels, not a fresh rendering.
QImage OnScreen(QWidget& panel, const TFP_Element& e) {
  return panel.screen()
      ->grabWindow(panel.winId(), e.x(), e.y(), e.width(), e.height())
      .toImage()
      .convertToFormat(QImage::Format_RGB32);
}

int MaxDifference(const QImage& a, const QImage& b) {
  if (a.size() != b.size()) return 256;
  int most = 0;
  for (int y = 0; y < a.height(); ++y)
    for (int x = 0; x < a.width(); ++x) {
      const QRgb p = a.pixel(x, y), q = b.pixel(x, y);
      most = std::max({most, std::abs(qRed(p) - qRed(q)), std::abs(qGreen(p) - qGreen(q)),
                       std::abs(qBlue(p) - qBlue(q))});
    }
  return most;
}

std::unique_ptr<TFP_Element> On(QWidget& panel, const Case& c) {
  auto e = NewInstrument<TFP_Element>(c.ClassName);
  e->setParent(&panel);
  e->move(0, 0);
  e->show();  // shown within its panel, as the design does
  c.Prepare(*e);
  return e;
}

TEST(HiddenDisplays, ValuesSetWhileHiddenShowWhenThePanelIsShown) {
  InstrumentsReady();
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.ClassName);
    QWidget hidden, reference;
    hidden.resize(400, 300);
    reference.resize(400, 300);
    auto e = On(hidden, c);
    reference.show();
    auto shown = On(reference, c);
    QCoreApplication::processEvents();

    TPaintEvents counter(*c.Child(*e));
    for (int step : {0, 1}) c.Set(*e, step);
    QCoreApplication::processEvents();
    EXPECT_EQ(counter.Count(), 0);

    for (int step : {0, 1}) c.Set(*shown, step);
    hidden.show();
    QCoreApplication::processEvents();
    EXPECT_GT(counter.Count(), 0);
    EXPECT_LE(MaxDifference(OnScreen(hidden, *e), OnScreen(reference, *shown)), c.Grain);

    // Hidden again, back to the first value, shown: the first value shows.
    hidden.hide();
    c.Set(*e, 0);
    hidden.show();
    c.Set(*shown, 0);
    QCoreApplication::processEvents();
    EXPECT_LE(MaxDifference(OnScreen(hidden, *e), OnScreen(reference, *shown)), c.Grain);

    // On screen, a new value repaints what changed.
    c.Set(*e, 1);
    c.Set(*shown, 1);
    QCoreApplication::processEvents();
    EXPECT_LE(MaxDifference(OnScreen(hidden, *e), OnScreen(reference, *shown)), c.Grain);
  }
}

// The display tick drives what moves over time: a shown meter's needle takes the damping steps
// of the program clock, as ServiceTimer gives them; a hidden one rests and paints nothing, and
// once shown its next tick catches up with the time it was hidden.
TEST(DisplayTick, ShownMeterSwingsHiddenRestsAndCatchesUpWhenShown) {
  constexpr double kPi = 3.14159265358979323846;
  InstrumentsReady();
  TManualClock clock;
  TManualClockGuard guard(clock);
  QWidget panel, closed;
  auto shown = NewInstrument<TMeter>("TMeter");
  auto hidden = NewInstrument<TMeter>("TMeter");
  for (auto [meter, parent] : {std::pair{shown.get(), &panel}, {hidden.get(), &closed}}) {
    meter->setParent(parent);
    meter->show();
    meter->SetMWert(100);  // a jump across the whole arc, damping 20
  }
  panel.show();
  TPaintEvents counter(*hidden->Movement);
  tmesswerk& mv = *shown->Movement;
  double expected = 1.25 * kPi;
  for (int tick = 0; tick < 3; ++tick) {
    clock.Advance(50);
    const double before = mv.CurrentAngle;
    ASSERT_TRUE(QTest::qWaitFor([&] { return mv.CurrentAngle != before; }));
    expected += 5 * (0.75 * kPi - expected) / 120;  // far away: 5/120 of the distance
    EXPECT_NEAR(mv.CurrentAngle, expected, 1e-12);
    EXPECT_EQ(mv.LastTip(), mv.NeedleTip(mv.CurrentAngle));
  }
  EXPECT_EQ(hidden->Movement->CurrentAngle, 1.25 * kPi);
  EXPECT_EQ(counter.Count(), 0);

  // Shown after a minute: the next tick brings the needle to rest at the value.
  clock.Advance(60000);
  closed.show();
  ASSERT_TRUE(QTest::qWaitFor([&] { return hidden->Movement->CurrentAngle != 1.25 * kPi; }));
  EXPECT_EQ(hidden->Movement->LastTip(), hidden->Movement->NeedleTip(0.75 * kPi));
  ASSERT_TRUE(QTest::qWaitFor([&] { return counter.Count() > 0; }));
}

// Bars: a shown bar's decay runs on the tick; a hidden bar's waits, and catches up when shown.
TEST(DisplayTick, BarsDecayOnlyWhileShown) {
  InstrumentsReady();
  TManualClock clock;
  TManualClockGuard guard(clock);
  QWidget panel, closed;
  auto shown = NewInstrument<TLeuchtbalken>("TLeuchtbalken");
  auto hidden = NewInstrument<TLeuchtbalken>("TLeuchtbalken");
  for (auto [bar, parent] : {std::pair{shown.get(), &panel}, {hidden.get(), &closed}}) {
    bar->setParent(parent);
    bar->SetBounds(0, 0, 16, 161);  // positions 1 (100 %) .. 160 (0 %)
    bar->show();
    bar->SetLEDDecay(50);
    bar->SetWert(100);  // a rise is drawn at once
    bar->SetWert(0);
  }
  panel.show();
  TPaintEvents counter(*hidden);
  for (int expected : {16, 30, 43}) {
    clock.Advance(50);
    ASSERT_TRUE(QTest::qWaitFor([&] { return shown->GetDrawn() == expected; })) << shown->GetDrawn();
  }
  EXPECT_EQ(hidden->GetDrawn(), 1);
  EXPECT_EQ(counter.Count(), 0);
  clock.Advance(60000);
  closed.show();
  ASSERT_TRUE(QTest::qWaitFor([&] { return hidden->GetDrawn() == 160; })) << hidden->GetDrawn();
  ASSERT_TRUE(QTest::qWaitFor([&] { return counter.Count() > 0; }));
}

// A hidden light bar holds the values it gets and places them when asked: level and target
// end where those of a bar on screen do, whichever of attack and decay take time.
TEST(DisplayTick, HiddenLightBarEndsWhereAShownOneDoes) {
  InstrumentsReady();
  TManualClock clock;  // still: no interval ends
  TManualClockGuard guard(clock);
  const struct {
    int Attack, Decay;
  } cases[] = {{0, 0}, {0, 50}, {50, 0}, {50, 50}};
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << "attack " << c.Attack << ", decay " << c.Decay);
    QWidget panel, closed;
    panel.show();
    auto shown = NewInstrument<TLeuchtbalken>("TLeuchtbalken");
    auto hidden = NewInstrument<TLeuchtbalken>("TLeuchtbalken");
    for (auto [bar, parent] : {std::pair{shown.get(), &panel}, {hidden.get(), &closed}}) {
      bar->setParent(parent);
      bar->SetBounds(0, 0, 16, 161);
      bar->show();
      bar->SetLEDAttack(0);
      bar->SetLEDDecay(0);
      bar->SetWert(50);
      bar->SetLEDAttack(c.Attack);
      bar->SetLEDDecay(c.Decay);
      for (Extended v : {30.0L, 80.0L, 10.0L, 65.0L, 40.0L}) bar->SetWert(v);
    }
    EXPECT_EQ(hidden->GetDrawn(), shown->GetDrawn());
    EXPECT_EQ(hidden->GetTarget(), shown->GetTarget());
    EXPECT_EQ(hidden->LEDProzent, 40);
  }
}

}  // namespace
