// Cost of the instrument components at the cycle rate: the scope at 1 ms/div takes a sample of
// both channels in every cycle (its 0.1 ms interval is shorter than a cycle), stored without
// drawing; at 50 ms/div each sample is drawn on the screen at once. The analyser samples eight
// bits in every cycle on its fastest system clock. The clock is a manual one moved 0.1 ms per
// cycle. Reported: nanoseconds per cycle and heap allocations per cycle once the run started.
//
//   bench_instruments [cycles]     default: 200000
#include <QApplication>
#include <QComboBox>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <memory>

#include "bench/allocation_count.h"
#include "components/panel_link/instrument_components.h"
#include "components/panel_link/register_panel_link.h"
#include "core/class_registry.h"
#include "core/pins.h"
#include "panel/element.h"
#include "panel_instruments/register_instruments.h"
#include "platform/clock.h"

namespace {

using Clock = std::chrono::steady_clock;

struct TResult {
  double NsPerCycle;
  double AllocationsPerCycle;
};

// Runs `cycles` steps of the component after a warm-up, the clock 0.1 ms on per cycle.
template <class Step>
TResult Measure(TManualClock& clock, int cycles, Step step) {
  for (int i = 0; i < 1000; ++i) {
    clock.Counter += 100'000;
    step();
  }
  const int64_t allocations = Allocations.load();
  const Clock::time_point a = Clock::now();
  for (int i = 0; i < cycles; ++i) {
    clock.Counter += 100'000;
    step();
  }
  const Clock::time_point b = Clock::now();
  return {double(std::chrono::duration_cast<std::chrono::nanoseconds>(b - a).count()) / cycles,
          double(Allocations.load() - allocations) / cycles};
}

// The instrument component with its front-panel element and its window shown; the window
// and the element are given up again at the end.
template <class T>
class TShownInstrument {
 public:
  TShownInstrument(const QString& component, const QString& element)
      : FComponent(CreateBauteil(component)), FElement(CreateElement(element)) {
    Instrument().SetFrontElement(FElement.get());
    Instrument().CreateInstrumentWindow(false);
    FElement->show();
    QApplication::processEvents();
  }
  ~TShownInstrument() {
    Instrument().FreeInstrumentWindow();
    Instrument().SetFrontElement(nullptr);
  }
  T& Instrument() { return static_cast<T&>(*FComponent); }

 private:
  std::unique_ptr<TBauteil> FComponent;
  std::unique_ptr<TFP_Element> FElement;
};

}  // namespace

int main(int argc, char** argv) {
  qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  RegisterPanelInstrumentClasses();
  RegisterPanelLinkClasses();
  const int cycles = argc > 1 ? std::atoi(argv[1]) : 200000;
  TManualClock clock;
  clock.Counter = 1'000'000'000;
  TManualClockGuard guard(clock);

  // Two stand-in outputs feed the scope's A and B and the analyser's bits.
  TBauteilPin a, b;
  a.Value = 1.5L;
  b.Value = 4.0L;

  for (const int timebase : {0, 5}) {
    TShownInstrument<TBT_Scope> shown(QStringLiteral("TBT_Scope"), QStringLiteral("TFP_Scope"));
    TBT_Scope& scope = shown.Instrument();
    scope.Window()->CB_TimeBase->setCurrentIndex(timebase);
    scope.Window()->SetTriggerIndex(0);
    scope.Inputs[0].Source = &a;
    scope.Inputs[1].Source = &b;
    scope.SimStart();
    const TResult r = Measure(clock, cycles, [&] {
      a.Value = -a.Value;
      scope.Step();
    });
    // At 1 ms/div every cycle takes a sample; at 50 ms/div every 50th cycle does.
    const int perSample = timebase == 0 ? 1 : 50;
    std::printf("scope %s: %.1f ns per cycle, %.1f ns per sample (two channels), "
                "%.4f allocations per cycle\n",
                timebase == 0 ? "1 ms/div, stored" : "50 ms/div, drawn at once", r.NsPerCycle,
                r.NsPerCycle * perSample, r.AllocationsPerCycle);
  }

  {
    TShownInstrument<TBT_Analyser> shown(QStringLiteral("TBT_Analyser"),
                                         QStringLiteral("TFP_Analyser"));
    TBT_Analyser& analyser = shown.Instrument();
    analyser.Window()->SetTriggerIndex(1);
    for (int i = 0; i < 8; ++i) analyser.Inputs[i].Source = i % 2 ? &a : &b;
    analyser.SimStart();
    const TResult r = Measure(clock, cycles, [&] {
      a.Value = 5.0L - a.Value;
      analyser.Step();
    });
    std::printf("analyser, system clock Max: %.1f ns per sample, %.4f allocations per cycle\n",
                r.NsPerCycle, r.AllocationsPerCycle);
  }
  return 0;
}
