// Display elements whose picture lives in a child widget (digit, needle movement, digit cells,
// lamp painter, LED label) skip their child's repaint while the panel is hidden: showing the
// panel must then show the values set meanwhile, the same picture as an element that was on
// screen when they were set.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QPaintEvent>
#include <QPixmap>
#include <QScreen>
#include <algorithm>
#include <cstdlib>
#include <functional>

#include "instrument_fixtures.h"
#include "panel_instruments/counter_display.h"
#include "panel_instruments/led_painter.h"
#include "panel_instruments/leds.h"
#include "panel_instruments/meter.h"
#include "panel_instruments/numeric_displays.h"
#include "panel_instruments/seven_segment.h"

namespace {

struct PaintCounter : QObject {
  int Paints = 0;
  bool eventFilter(QObject*, QEvent* e) override {
    if (e->type() == QEvent::Paint) ++Paints;
    return false;
  }
};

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
       d.SetLEDFarbe(step == 0 ? 0 : 255, 0, step == 0 ? 255 : 0);
       d.SetNDValue(step == 0 ? 1.5 : -3.25);
     },
     [](TFP_Element& e) -> QWidget* { return static_cast<TLEDDisplay&>(e).LEDLabel; }},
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

    PaintCounter counter;
    c.Child(*e)->installEventFilter(&counter);
    for (int step : {0, 1}) c.Set(*e, step);
    QCoreApplication::processEvents();
    EXPECT_EQ(counter.Paints, 0);

    for (int step : {0, 1}) c.Set(*shown, step);
    hidden.show();
    QCoreApplication::processEvents();
    EXPECT_GT(counter.Paints, 0);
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

}  // namespace
