// Cost of the display components in the cycle: 1,000 display components (LEDs, numeric,
// hexadecimal and seven-segment displays, counters, pointer meters) fed by a clock that toggles every cycle,
// so that every element's value changes in every cycle, against a ring of 1,000 inverters.
// The elements exist but their panel is hidden, as during a run with the panel closed; then
// the panel is shown and the paint events per element over a batch of cycles are counted.
//
//   bench_displays [component count [cycles]]     default: 1000 2000
#include <QApplication>
#include <QWidget>
#include <chrono>
#include <cstdio>
#include <cstdlib>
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
  const double gate = WarmNsPerStep(ring, cycles);

  // The clock: an inverter on its own output toggles every cycle; it runs first.
  Circuit displays;
  TIOBauteil* clock = displays.Add("TBTInverter");
  clock->Inputs[0].Source = &clock->Outputs[0];
  QWidget panel;
  std::vector<std::unique_ptr<TFP_Element>> elements;
  const char* const kinds[] = {"TBTLed", "TBTNumDisplay", "TBTHexDisplay", "TBT7Segment",
                               "TBTCounter", "TBTZeiger"};
  for (int32_t i = 0; i < n; ++i) {
    TIOBauteil* c = displays.Add(kinds[i % std::size(kinds)]);
    for (TBauteilPin& pin : c->Inputs) pin.Source = &clock->Outputs[0];
    elements.push_back(CreateElement(c->FrontClassName()));
    elements.back()->setParent(&panel);
    elements.back()->move((i % 40) * 30, (i / 40) * 30);
    c->SetFrontElement(elements.back().get());
  }
  const double display = WarmNsPerStep(displays, cycles);
  std::printf("%d components, %lld cycles, panel hidden\n", n, static_cast<long long>(cycles));
  std::printf("  inverter ring:       %8.1f ns per component step\n", gate);
  std::printf("  display components:  %8.1f ns per component step  (%.2f x a gate)\n", display,
              display / gate);

  // Visible: many cycles between two passes of the event loop fold into one repaint each.
  panel.resize(1200, 800);
  panel.show();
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
  for (auto& e : elements) e->installEventFilter(&counter);
  const int ticks = 5;
  for (int t = 0; t < ticks; ++t) {
    displays.Run(50);
    QApplication::processEvents();
  }
  std::printf("panel shown: %d paint events for %d elements over %d display ticks "
              "(%.2f per element per tick)\n",
              paints, n, ticks, double(paints) / n / ticks);
  return 0;
}
