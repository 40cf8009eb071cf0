// Cost of the display components in the cycle: 1,000 display components (LEDs, numeric,
// hexadecimal and seven-segment displays, counters, pointer meters) fed by a clock that toggles
// every cycle, so that every element's value changes in every cycle (the counter's, which counts
// falling edges, in every other one), against a ring of 1,000 inverters. The elements exist but
// their panel is hidden, as during a run with the panel closed; each kind is then timed alone,
// the kinds outside the mix too; last the panel is shown and the paint events per element over
// a batch of cycles are counted.
//
//   bench_displays [component count [cycles [kind]]]     default: 1000 2000, every kind
// A kind (a class name such as TBTLampe) times that kind alone, for a profile.
#include <QApplication>
#include <QWidget>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iterator>
#include <memory>
#include <vector>

#include "bench/bench_circuit.h"
#include "components/logic/register_logic.h"
#include "components/panel_link/display_components.h"
#include "components/panel_link/meter_component.h"
#include "core/class_registry.h"
#include "core/component.h"
#include "panel/element.h"
#include "panel_instruments/register_instruments.h"

namespace {

double WarmNsPerStep(Circuit& c, int64_t cycles) {
  c.Start();
  c.Run(cycles / 10);  // warm-up
  return NsPerStep(c, cycles);
}

// The machine may be shared: the gate and the displays are timed in turns, and the best round
// of each counts, so that both see the same load.
constexpr int kRounds = 5;

// A clock (an inverter on its own output, run first) and n display components of the given
// kinds in turn, their elements on panel.
struct Displays {
  Circuit Run;
  QWidget Panel;
  std::vector<std::unique_ptr<TFP_Element>> Elements;

  Displays(int32_t n, const std::vector<const char*>& kinds) {
    TIOBauteil* clock = Run.Add("TBTInverter");
    clock->Inputs[0].Source = &clock->Outputs[0];
    for (int32_t i = 0; i < n; ++i) {
      const char* kind = kinds[size_t(i) % kinds.size()];
      TIOBauteil* c = Run.Add(kind);
      // The counter counts on its up input; its down and reset inputs stay open (high).
      if (std::strcmp(kind, "TBTCounter") == 0)
        c->Inputs[0].Source = &clock->Outputs[0];
      else
        for (TBauteilPin& pin : c->Inputs) pin.Source = &clock->Outputs[0];
      Elements.push_back(CreateElement(c->FrontClassName()));
      Elements.back()->setParent(&Panel);
      Elements.back()->move((i % 40) * 30, (i / 40) * 30);
      c->SetFrontElement(Elements.back().get());
    }
  }
};

}  // namespace

int main(int argc, char** argv) {
  qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  RegisterLogicClasses();
  RegisterDisplayComponentClasses();
  RegisterMeterComponentClasses();
  RegisterPanelInstrumentClasses();
  const int32_t n = argc > 1 ? std::atoi(argv[1]) : 1000;
  const int64_t cycles = argc > 2 ? std::atoll(argv[2]) : 2000;

  Circuit ring;
  for (int32_t i = 0; i < n; ++i) ring.Add("TBTInverter");
  for (int32_t i = 0; i < n; ++i)
    ring.RunList[i]->Inputs[0].Source = &ring.RunList[(i + n - 1) % n]->Outputs[0];
  double gate = WarmNsPerStep(ring, cycles);

  const std::vector<const char*> mix = {"TBTLed",     "TBTNumDisplay", "TBTHexDisplay",
                                        "TBT7Segment", "TBTCounter",   "TBTZeiger"};
  Displays displays(n, mix);
  double display = WarmNsPerStep(displays.Run, cycles);
  for (int r = 1; r < kRounds; ++r) {
    gate = std::min(gate, NsPerStep(ring, cycles));
    display = std::min(display, NsPerStep(displays.Run, cycles));
  }
  std::printf("%d components, %lld cycles, best of %d rounds, panel hidden\n", n,
              static_cast<long long>(cycles), kRounds);
  std::printf("  inverter ring:       %8.1f ns per component step\n", gate);
  std::printf("  display components:  %8.1f ns per component step  (%.2f x a gate)\n", display,
              display / gate);

  std::vector<const char*> kinds = mix;
  for (const char* other : {"TBTDuoLED", "TBTRGB_LED", "TBTLampe", "TBTLedBar",
                            "TBTLeuchtbalken", "TBTLEDDisplay", "TBTTextDisplay"})
    kinds.push_back(other);
  if (argc > 3) kinds = {argv[3]};
  for (const char* kind : kinds) {
    Displays one(n, {kind});
    double ns = WarmNsPerStep(one.Run, cycles);
    for (int r = 1; r < kRounds; ++r) ns = std::min(ns, NsPerStep(one.Run, cycles));
    std::printf("    %-16s %8.1f ns  (%.2f x a gate)\n", kind, ns, ns / gate);
  }

  // Visible: many cycles between two passes of the event loop fold into one repaint each.
  displays.Panel.resize(1200, 800);
  displays.Panel.show();
  QApplication::processEvents();
  int paints = 0;
  struct Counter : QObject {
    int* Paints;
    bool eventFilter(QObject*, QEvent* e) override {
      if (e->type() == QEvent::Paint) ++*Paints;
      return false;
    }
  } counter;
  counter.Paints = &paints;
  for (auto& e : displays.Elements) e->installEventFilter(&counter);
  const int ticks = 5;
  for (int t = 0; t < ticks; ++t) {
    displays.Run.Run(50);
    QApplication::processEvents();
  }
  std::printf("panel shown: %d paint events for %d elements over %d display ticks "
              "(%.2f per element per tick)\n",
              paints, n, ticks, double(paints) / n / ticks);
  return 0;
}
